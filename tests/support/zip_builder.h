#pragma once
// Builds small ZIP packages for tests with libzip.
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vexo_test {

using ZipMembers = std::vector<std::pair<std::string, std::string>>; // name, content

// Writes a package; members are deflated unless store is set. True on success.
inline bool WriteZip(const std::string& path, const ZipMembers& members, bool store = false)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto& [name, content] : members) {
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        if (!source) {
            zip_discard(zip);
            return false;
        }
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(zip) == 0;
}

} // namespace vexo_test
