#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
//
// Every member carries a checksum: a member that is in the package but does
// not read whole (its checksum fails, its bytes end early, its compressed
// data does not inflate, its directory entry declares a size it cannot
// hold) opens as none, like a missing one, and is damage: the damage handler
// hears of each damaged member once, the first time it is found.
class ProviderZip : public ResourceProvider {
public:
    // A member that is in the package but does not read whole: its stored
    // name and why (libzip's reason, "CRC error", or what did not add up).
    struct Damage {
        std::string member;
        std::string reason;
    };
    // Called once per damaged member, on the thread that found it (a reader's,
    // or the check's of StartCheck), with the provider's damage lock held:
    // it must not call back into the provider.
    using DamageHandler = std::function<void(const Damage&)>;
    // What reading one member found: its bytes, whole, or no resource; then
    // `damage` says why when the member is there but did not read whole, and
    // is empty when the package has no such member.
    struct Reading {
        std::unique_ptr<Resource> resource;
        std::string damage;
    };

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
    // Read's resource.
    std::unique_ptr<Resource> Open(const filesystem::String& name) override;
    // The member of that name read whole; damage goes to the handler too.
    Reading Read(const filesystem::String& name);
    // Always the empty path: members are not files.
    filesystem::String Resolve(const filesystem::String& name) override;

    // Set before the provider is shared or checked.
    void SetDamageHandler(DamageHandler handler);
    // Every member read to its end (its checksum checked), in package order,
    // on the calling thread: the damaged ones, each also reported. Stops
    // between two members once `stop` reads true.
    std::vector<Damage> CheckMembers(const std::atomic<bool>* stop = nullptr);
    // CheckMembers on a thread of its own, over a handle of its own on the
    // package (readers never wait for it). False when the package did not
    // open or a check already runs. The provider stops and waits for it
    // when it is deleted.
    bool StartCheck();
    // Waits for the check of StartCheck, if one runs.
    void WaitForCheck();
    // The damaged members found so far, first found first.
    std::vector<Damage> GetDamage() const;

private:
    struct Archive;
    class Checker;
    ProviderZip();

    // Keeps libzip's reason for a package that did not open.
    void SetOpenError(int code);
    // Hands a damaged member to the handler the first time it is found.
    void ReportDamage(const Damage& damage);
    // A second handle on the package (its file, or its bytes in memory), or
    // null.
    std::unique_ptr<Archive> OpenAgain() const;

    mutable threads::Mutex m_lock;
    std::unique_ptr<Archive> m_archive;
    std::string m_openError;
    bool m_missing = false;

    mutable std::mutex m_damageLock;
    DamageHandler m_damageHandler;
    std::vector<Damage> m_damage;
    std::unique_ptr<Checker> m_checker;
};

} // namespace vexo::resource
