/*
 * Serves named byte strings as resources and reads test files whole. MemoryResources gives the
 * resource service a function that builds a MemoryProvider; once that has run, Add fills the
 * provider's map and Open wraps its entries.
 */
#include "tests/support/tree_paths.h"
#include "tests/support/xml_test_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace xmltest {

std::unique_ptr<vexo::resource::Resource> MemoryResource(const std::string& bytes)
{
    return std::make_unique<vexo::resource::Memory>(bytes.data(), bytes.size());
}

std::string ReadTestData(const std::string& relative)
{
    // Binary mode keeps line endings and every other byte unchanged.
    std::ifstream in(std::string(test_support::TestDataFolder()) + "/" + relative, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing test data " + relative);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<vexo::resource::Resource> MemoryProvider::Open(const vexo::filesystem::String& name)
{
    // Names must match exactly; an unknown one gives null.
    auto it = files.find(name.str());
    if (it == files.end())
        return nullptr;
    return MemoryResource(it->second);
}

vexo::filesystem::String MemoryProvider::Resolve(const vexo::filesystem::String&)
{
    return vexo::filesystem::String();
}

MemoryResources::MemoryResources()
{
    m_service = std::make_unique<vexo::resource::Manager::Creator>([this] {
        auto provider = std::make_unique<MemoryProvider>();
        // Taken before the move gives the provider away; Add writes through this pointer without
        // owning it.
        m_provider = provider.get();
        return std::unique_ptr<vexo::resource::ResourceProvider>(std::move(provider));
    });
}

MemoryResources::~MemoryResources() = default;

} // namespace xmltest
