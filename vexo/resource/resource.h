#pragma once
// Readable byte sources, owned by whoever opened them. Sizes, counts and
// positions are signed 32-bit.
#include <cstdint>
#include <vector>

#include "vexo/filesystem/file.h"
#include "vexo/filesystem/string.h"
#include "vexo/nocopy.h"

namespace vexo::resource {

class Resource : private Nocopy {
public:
    virtual ~Resource() = default;
    // Copies up to count bytes; fewer at the end, 0 at the end or when nothing can be read.
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    // Moves the position by count bytes (backward for a negative count);
    // returns how far it moved.
    virtual std::int32_t Skip(std::int32_t count) = 0;
    virtual bool IsOk() = 0;
    virtual std::int32_t GetSize() = 0;
    virtual std::int32_t Tell() = 0;
    virtual void Seek(std::int32_t position) = 0;

protected:
    Resource() = default;
};

// A file opened for reading in binary mode. Every operation on a file that
// did not open returns 0 and does nothing.
class File : public Resource {
public:
    explicit File(const filesystem::String& path);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // A file may be skipped past its end.
    std::int32_t Skip(std::int32_t count) override;
    bool IsOk() override;
    std::int32_t GetSize() override;
    std::int32_t Tell() override;
    void Seek(std::int32_t position) override;

private:
    filesystem::StdioFile m_file;
};

// Owned bytes and a position. Seek clamps the position to 0..size, so no
// read or skip ever leaves the data.
class Memory : public Resource {
public:
    explicit Memory(std::vector<std::uint8_t> data);
    Memory(const void* data, std::size_t size);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Skip(std::int32_t count) override;
    bool IsOk() override { return true; }
    std::int32_t GetSize() override;
    std::int32_t Tell() override { return m_position; }
    void Seek(std::int32_t position) override;

    const std::vector<std::uint8_t>& GetData() const { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
    std::int32_t m_position = 0;
};

// Reading, skipping and seeking over bytes held in memory, shared by the
// resources that hold their data: nothing outside the data is ever touched.
namespace detail {
std::int32_t ReadHeld(const std::uint8_t* data, std::int32_t size, std::int32_t& position, void* buffer,
                      std::int32_t count);
// Forward up to the end, backward (a negative count) down to the start.
std::int32_t SkipHeld(std::int32_t size, std::int32_t& position, std::int32_t count);
void SeekHeld(std::int32_t size, std::int32_t& position, std::int32_t target);
} // namespace detail

// Reads every byte a resource holds from its current position on (bounded
// by its reported size); false when fewer bytes arrived than reported.
bool ReadAll(Resource& resource, std::vector<std::uint8_t>& out);

} // namespace vexo::resource
