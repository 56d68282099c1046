#pragma once
// A resource that forwards to another one without owning it, so that a
// parser that takes its resource over can read a resource the caller keeps
// (to rewind it and read it again).
#include "vexo/resource/resource.h"

namespace vexo::font::detail {

class BorrowedResource : public resource::Resource {
public:
    explicit BorrowedResource(resource::Resource& resource) : m_resource(resource) {}
    std::int32_t Read(void* buffer, std::int32_t count) override { return m_resource.Read(buffer, count); }
    std::int32_t Skip(std::int32_t count) override { return m_resource.Skip(count); }
    bool IsOk() override { return m_resource.IsOk(); }
    std::int32_t GetSize() override { return m_resource.GetSize(); }
    std::int32_t Tell() override { return m_resource.Tell(); }
    void Seek(std::int32_t position) override { m_resource.Seek(position); }

private:
    resource::Resource& m_resource;
};

} // namespace vexo::font::detail
