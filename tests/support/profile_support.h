#pragma once
// Helpers for tests, tools and benchmarks of the player profile: resources
// read from one folder, level files of a given type, and profile files built
// byte by byte.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace vexo_test {

// The resource service over one folder: "data/levels/a.xml" opens
// <folder>/data/levels/a.xml and nothing else opens.
class FolderResources : public vexo::resource::Manager::Creator {
public:
    explicit FolderResources(const std::string& folder)
        : vexo::resource::Manager::Creator([folder] {
              return vexo::resource::StrictPrefixAdapter::Create(vexo::filesystem::String(folder + "/"),
                                                                 vexo::resource::ProviderFile::Create());
          })
    {}
};

// The bytes of a file as they are on disk (empty when it cannot be read).
inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A level file giving only its level type word.
inline std::string LevelFileText(const std::string& typeWord)
{
    return "<?xml version=\"1.0\"?>\n<Level>\n  <Layers />\n  <CustomProperties>\n"
           "    <Property Name=\"levelType\"><string>" +
           typeWord + "</string></Property>\n  </CustomProperties>\n</Level>\n";
}

// Little-endian bytes of a profile file, field by field.
class ProfileBytes {
public:
    ProfileBytes& Int32(std::int32_t value) { return Little(static_cast<std::uint32_t>(value), 4); }
    ProfileBytes& Uint8(std::uint8_t value) { return Little(value, 1); }
    ProfileBytes& Uint64(std::uint64_t value) { return Little(value, 8); }
    ProfileBytes& Bytes(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // A name as its length and bytes.
    ProfileBytes& Name(const std::string& name) { return Int32(static_cast<std::int32_t>(name.size())).Bytes(name); }
    // One level record: level type, lock byte, flags.
    ProfileBytes& Level(std::int32_t levelType, std::uint8_t locked, std::int32_t flags)
    {
        return Int32(levelType).Uint8(locked).Int32(flags);
    }
    const std::string& str() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

private:
    ProfileBytes& Little(std::uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        return *this;
    }

    std::string m_bytes;
};

} // namespace vexo_test
