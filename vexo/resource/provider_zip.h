#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexo/resource/provider.h"
#include "vexo/threads/lock.h"

namespace vexo::resource {

// A ZIP package opened read-only. Members are found by their exact stored
// name (case included; one leading "/" of the asked name is dropped) and
// decompressed whole into a Memory resource when opened, so the resource is
// independent of the archive. A package that did not open answers none to
// everything. All archive access is serialised by the provider's lock.
class ProviderZip : public ResourceProvider {
public:
    // Members larger than this are refused before anything is allocated. The
    // largest resource the game reads is a picture: a 4096 x 4096 picture of
    // 32-bit pixels with its whole mip chain, uncompressed (BMP or PVR), takes
    // 4/3 x 64 MiB; sounds and documents are far smaller. 128 MiB leaves room
    // for that and caps what one member of a small package can cost.
    static constexpr std::uint64_t kMaxMemberSize = std::uint64_t(128) << 20;

    explicit ProviderZip(const filesystem::String& path);
    ~ProviderZip() override;

    static std::unique_ptr<ProviderZip> Create(const filesystem::String& path);
    // A package held in memory (the bytes are kept by the provider).
    static std::unique_ptr<ProviderZip> CreateFromMemory(std::vector<std::uint8_t> package);

    bool IsOpen() const;
    // Why the package did not open (libzip's reason: "No such file", "Not a
    // zip archive", ...); empty when it opened.
    const std::string& GetOpenError() const { return m_openError; }
    // The package was not there at all (its absence is no fault: names then
    // resolve elsewhere).
    bool IsMissing() const { return m_missing; }
    // The members of the open package; 0 when it did not open.
    std::int64_t GetMemberCount() const;
    std::unique_ptr<Resource> Open(const filesystem::String& name) override;
    // Always the empty path: members are not files.
    filesystem::String Resolve(const filesystem::String& name) override;

private:
    struct Archive;
    ProviderZip();

    // Keeps libzip's reason for a package that did not open.
    void SetOpenError(int code);

    mutable threads::Mutex m_lock;
    std::unique_ptr<Archive> m_archive;
    std::string m_openError;
    bool m_missing = false;
};

} // namespace vexo::resource
