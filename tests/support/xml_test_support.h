#pragma once
// Resources held in memory for the XML, property and settings tests.
#include <map>
#include <memory>
#include <string>

#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace xmltest {

// A resource over a copy of the text.
std::unique_ptr<vexo::resource::Resource> MemoryResource(const std::string& bytes);

// The bytes of a file under tests/data.
std::string ReadTestData(const std::string& relative);

// Names mapped to byte strings.
class MemoryProvider : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override;
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override;

    std::map<std::string, std::string> files;
};

// A resource service whose root is a memory provider.
class MemoryResources {
public:
    MemoryResources();
    ~MemoryResources();
    void Add(const std::string& name, const std::string& bytes) { m_provider->files[name] = bytes; }

private:
    MemoryProvider* m_provider = nullptr;
    std::unique_ptr<vexo::resource::Manager::Creator> m_service;
};

} // namespace xmltest
