#include "vexo/resource/provider_zip.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "vexo/threads/thread.h"

namespace vexo::resource {

struct ProviderZip::Archive {
    zip_t* zip = nullptr;
    std::uint64_t packageSize = 0;     // bytes of the whole package
    std::vector<std::uint8_t> memory;  // the package itself when it was given in memory
    std::string path;                  // the package's file, when it was opened from one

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

std::string ArchiveError(zip_t* zip)
{
    const char* text = zip_strerror(zip);
    return text && *text ? text : "the member does not open";
}

std::string FileError(zip_file_t* file)
{
    const char* text = zip_file_strerror(file);
    return text && *text ? text : "the member does not read";
}

// Reads the member at the index whole into `data` (when given; else the
// bytes are only checked, through a buffer of the first read's size). True
// when it read whole: all its declared bytes, then its end, its checksum
// matching; otherwise false with the reason in `damage`.
bool ReadMember(zip_t* zip, const zip_stat_t& stat, std::uint64_t packageSize, std::vector<std::uint8_t>* data,
                std::string& damage)
{
    if (!PlausibleSize(stat, packageSize)) {
        damage = (stat.valid & ZIP_STAT_SIZE) ? "its entry declares " + std::to_string(stat.size) +
                                                    " bytes, more than the package can hold for it"
                                              : "its entry declares no size";
        return false;
    }
    zip_file_t* file = zip_fopen_index(zip, stat.index, 0);
    if (!file) {
        damage = ArchiveError(zip);
        return false;
    }
    // The buffer grows with the bytes that really come out of the member,
    // never ahead of them to the declared size: a directory entry that
    // declares a large member but holds a few bytes costs a few bytes.
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t>& buffer = data ? *data : scratch;
    buffer.clear();
    std::uint64_t got = 0;
    bool failed = false;
    while (got < stat.size) {
        std::uint64_t step = std::min<std::uint64_t>(stat.size - got, std::max<std::uint64_t>(got, kFirstRead));
        std::uint8_t* at = nullptr;
        if (data) {
            buffer.resize(static_cast<std::size_t>(got + step));
            at = buffer.data() + got;
        } else {
            step = std::min<std::uint64_t>(step, kFirstRead);
            buffer.resize(static_cast<std::size_t>(kFirstRead));
            at = buffer.data();
        }
        const zip_int64_t n = zip_fread(file, at, step);
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    if (data)
        buffer.resize(static_cast<std::size_t>(got));
    // One more read must find the end: it also checks the member's CRC.
    std::uint8_t extra = 0;
    zip_int64_t last = 0;
    if (failed)
        damage = FileError(file);
    else if (got < stat.size)
        damage = "it ends after " + std::to_string(got) + " of its " + std::to_string(stat.size) + " bytes";
    else if ((last = zip_fread(file, &extra, 1)) < 0)
        damage = FileError(file);
    else if (last > 0)
        damage = "it holds more than the " + std::to_string(stat.size) + " bytes its entry declares";
    const int closed = zip_fclose(file);
    if (damage.empty() && closed != 0) {
        zip_error_t error;
        zip_error_init_with_code(&error, closed);
        damage = zip_error_strerror(&error);
        zip_error_fini(&error);
    }
    return damage.empty();
}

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
    m_archive->path = path.str();
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path.str(), sizeError);
    m_archive->packageSize = sizeError ? 0 : static_cast<std::uint64_t>(size);
}

// The check of StartCheck: every member of a second handle on the package.
class ProviderZip::Checker : public threads::Thread {
public:
    Checker(ProviderZip& owner, std::unique_ptr<Archive> archive) : m_owner(owner), m_archive(std::move(archive)) {}

    void Stop()
    {
        m_stop.store(true);
        Join();
    }

private:
    void Run() override
    {
        const zip_int64_t count = zip_get_num_entries(m_archive->zip, 0);
        for (zip_int64_t index = 0; index < count && !m_stop.load(); ++index) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(m_archive->zip, static_cast<zip_uint64_t>(index), ZIP_FL_UNCHANGED, &stat) != 0 ||
                !(stat.valid & ZIP_STAT_NAME))
                continue;
            std::string damage;
            if (!ReadMember(m_archive->zip, stat, m_archive->packageSize, nullptr, damage))
                m_owner.ReportDamage({stat.name, damage});
        }
    }

    ProviderZip& m_owner;
    std::unique_ptr<Archive> m_archive;
    std::atomic<bool> m_stop{false};
};

ProviderZip::~ProviderZip()
{
    // The check reports to this provider: it ends first.
    if (m_checker)
        m_checker->Stop();
    m_checker.reset();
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
    return Read(name).resource;
}

ProviderZip::Reading ProviderZip::Read(const filesystem::String& name)
{
    std::string member = name.str();
    if (!member.empty() && member[0] == '/')
        member.erase(0, 1);
    Reading reading;
    if (member.find('\0') != std::string::npos)
        return reading;
    std::vector<std::uint8_t> data;
    {
        threads::ScopedLock guard(m_lock);
        if (!m_archive)
            return reading;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_archive->zip, member.c_str(), ZIP_FL_UNCHANGED, &stat) != 0 || !(stat.valid & ZIP_STAT_INDEX))
            return reading;
        if (ReadMember(m_archive->zip, stat, m_archive->packageSize, &data, reading.damage))
            reading.resource = std::make_unique<Memory>(std::move(data));
    }
    if (!reading.damage.empty())
        ReportDamage({member, reading.damage});
    return reading;
}

void ProviderZip::SetDamageHandler(DamageHandler handler)
{
    std::lock_guard<std::mutex> guard(m_damageLock);
    m_damageHandler = std::move(handler);
}

void ProviderZip::ReportDamage(const Damage& damage)
{
    std::lock_guard<std::mutex> guard(m_damageLock);
    for (const Damage& known : m_damage)
        if (known.member == damage.member)
            return;
    m_damage.push_back(damage);
    if (m_damageHandler)
        m_damageHandler(damage);
}

std::vector<ProviderZip::Damage> ProviderZip::GetDamage() const
{
    std::lock_guard<std::mutex> guard(m_damageLock);
    return m_damage;
}

std::vector<ProviderZip::Damage> ProviderZip::CheckMembers(const std::atomic<bool>* stop)
{
    std::vector<Damage> found;
    const std::int64_t count = GetMemberCount();
    for (std::int64_t index = 0; index < count && !(stop && stop->load()); ++index) {
        Damage damage;
        {
            threads::ScopedLock guard(m_lock);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (!m_archive ||
                zip_stat_index(m_archive->zip, static_cast<zip_uint64_t>(index), ZIP_FL_UNCHANGED, &stat) != 0 ||
                !(stat.valid & ZIP_STAT_NAME))
                continue;
            if (ReadMember(m_archive->zip, stat, m_archive->packageSize, nullptr, damage.reason))
                continue;
            damage.member = stat.name;
        }
        ReportDamage(damage);
        found.push_back(damage);
    }
    return found;
}

std::unique_ptr<ProviderZip::Archive> ProviderZip::OpenAgain() const
{
    threads::ScopedLock guard(m_lock);
    if (!m_archive)
        return nullptr;
    auto again = std::make_unique<Archive>();
    again->packageSize = m_archive->packageSize;
    if (!m_archive->path.empty()) {
        int error = 0;
        again->zip = zip_open(m_archive->path.c_str(), ZIP_RDONLY, &error);
    } else {
        // The bytes stay with this provider, which outlives the check.
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(m_archive->memory.data(), m_archive->memory.size(), 0, &error);
        if (source) {
            again->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!again->zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    return again->zip ? std::move(again) : nullptr;
}

bool ProviderZip::StartCheck()
{
    if (m_checker)
        return false;
    std::unique_ptr<Archive> archive = OpenAgain();
    if (!archive)
        return false;
    m_checker = std::make_unique<Checker>(*this, std::move(archive));
    if (!m_checker->Start()) {
        m_checker.reset();
        return false;
    }
    return true;
}

void ProviderZip::WaitForCheck()
{
    if (m_checker)
        m_checker->Join();
}

filesystem::String ProviderZip::Resolve(const filesystem::String&)
{
    return filesystem::String();
}

} // namespace vexo::resource
