#include "vexo/resource/provider_zip.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace vexo::resource {

struct ProviderZip::Archive {
    zip_t* zip = nullptr;
    std::uint64_t packageSize = 0;     // bytes of the whole package
    std::vector<std::uint8_t> memory;  // the package itself when it was given in memory

    ~Archive()
    {
        if (zip)
            zip_discard(zip); // read-only: nothing is ever written back
    }
};

namespace {

// A declared size beyond kMaxMemberSize is more than any resource needs.
// Deflate cannot expand a member by more than about 1032 times its
// compressed size; a declared size beyond that (or beyond the package for
// stored members) is a damaged or hostile directory entry.
bool PlausibleSize(const zip_stat_t& stat, std::uint64_t packageSize)
{
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > ProviderZip::kMaxMemberSize)
        return false;
    if (!(stat.valid & ZIP_STAT_COMP_SIZE))
        return true;
    if (stat.comp_size > packageSize)
        return false;
    if (stat.valid & ZIP_STAT_COMP_METHOD) {
        if (stat.comp_method == ZIP_CM_STORE &&
            !((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE))
            return stat.size == stat.comp_size;
        if (stat.comp_method == ZIP_CM_DEFLATE)
            return stat.size <= stat.comp_size * 1032 + 1024;
    }
    return true;
}

// The first read of a member asks for at most this many bytes; each later
// read asks for as many as were read so far.
constexpr std::uint64_t kFirstRead = 64 * 1024;

} // namespace

ProviderZip::ProviderZip() = default;

ProviderZip::ProviderZip(const filesystem::String& path)
{
    threads::ScopedLock guard(m_lock);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip) {
        SetOpenError(error);
        return;
    }
    m_archive = std::make_unique<Archive>();
    m_archive->zip = zip;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path.str(), sizeError);
    m_archive->packageSize = sizeError ? 0 : static_cast<std::uint64_t>(size);
}

ProviderZip::~ProviderZip()
{
    threads::ScopedLock guard(m_lock);
    m_archive.reset();
}

std::unique_ptr<ProviderZip> ProviderZip::Create(const filesystem::String& path)
{
    return std::make_unique<ProviderZip>(path);
}

std::unique_ptr<ProviderZip> ProviderZip::CreateFromMemory(std::vector<std::uint8_t> package)
{
    std::unique_ptr<ProviderZip> provider(new ProviderZip);
    auto archive = std::make_unique<Archive>();
    archive->memory = std::move(package);
    archive->packageSize = archive->memory.size();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive->memory.data(), archive->memory.size(), 0, &error);
    if (source) {
        zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (zip) {
            archive->zip = zip;
            provider->m_archive = std::move(archive);
        } else {
            zip_source_free(source);
        }
    }
    if (!provider->m_archive)
        provider->m_openError = zip_error_strerror(&error);
    zip_error_fini(&error);
    return provider;
}

bool ProviderZip::IsOpen() const
{
    return m_archive != nullptr;
}

void ProviderZip::SetOpenError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    m_openError = zip_error_strerror(&error);
    m_missing = code == ZIP_ER_NOENT;
    zip_error_fini(&error);
}

std::int64_t ProviderZip::GetMemberCount() const
{
    threads::ScopedLock guard(m_lock);
    if (!m_archive)
        return 0;
    return std::max<zip_int64_t>(0, zip_get_num_entries(m_archive->zip, 0));
}

std::unique_ptr<Resource> ProviderZip::Open(const filesystem::String& name)
{
    std::string member = name.str();
    if (!member.empty() && member[0] == '/')
        member.erase(0, 1);
    if (member.find('\0') != std::string::npos)
        return nullptr;

    threads::ScopedLock guard(m_lock);
    if (!m_archive)
        return nullptr;
    zip_t* zip = m_archive->zip;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(zip, member.c_str(), ZIP_FL_UNCHANGED, &stat) != 0 || !(stat.valid & ZIP_STAT_INDEX))
        return nullptr;
    if (!PlausibleSize(stat, m_archive->packageSize))
        return nullptr;
    zip_file_t* file = zip_fopen_index(zip, stat.index, 0);
    if (!file)
        return nullptr;
    // The buffer grows with the bytes that really come out of the member,
    // never ahead of them to the declared size: a directory entry that
    // declares a large member but holds a few bytes costs a few bytes.
    std::vector<std::uint8_t> data;
    std::uint64_t got = 0;
    while (got < stat.size) {
        const std::uint64_t step = std::min<std::uint64_t>(stat.size - got, std::max<std::uint64_t>(got, kFirstRead));
        data.resize(static_cast<std::size_t>(got + step));
        const zip_int64_t n = zip_fread(file, data.data() + got, step);
        if (n <= 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    data.resize(static_cast<std::size_t>(got));
    // One more read must find the end: it also checks the member's CRC.
    std::uint8_t extra = 0;
    const bool complete = got == stat.size && zip_fread(file, &extra, 1) == 0;
    const bool closed = zip_fclose(file) == 0;
    if (!complete || !closed)
        return nullptr;
    return std::make_unique<Memory>(std::move(data));
}

filesystem::String ProviderZip::Resolve(const filesystem::String&)
{
    return filesystem::String();
}

} // namespace vexo::resource
