#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_builder.h"
#include "vexo/filesystem/creator.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"

namespace vfs = vexo::filesystem;
namespace res = vexo::resource;
using vexo_test::PeakMemory;
using vexo_test::TempFolder;

namespace {

std::string Content(std::unique_ptr<res::Resource> resource)
{
    if (!resource)
        return "<none>";
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(res::ReadAll(*resource, bytes));
    return std::string(bytes.begin(), bytes.end());
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector, not
// an error.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MemoryResource, ReadsSkipsAndSeeksStayInside)
{
    res::Memory memory("0123456789", 10);
    char buffer[8] = {};
    // Ten bytes read in fours give 4, 4, then the 2 that are left, then 0. The short read fills
    // only the start of the buffer, so just two characters are compared.
    EXPECT_EQ(memory.Read(buffer, 4), 4);
    EXPECT_EQ(memory.Read(buffer, 4), 4);
    EXPECT_EQ(memory.Read(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(memory.Read(buffer, 4), 0);
    memory.Seek(8);
    // Skip returns the distance really moved: from 8 only 2 bytes remain. From 10, -3 leads to 7;
    // reading '7' moves to 8, and -20 is then cut to -8.
    EXPECT_EQ(memory.Skip(100), 2);
    // A negative count moves backward, never before the start.
    EXPECT_EQ(memory.Skip(-3), -3);
    EXPECT_EQ(memory.Tell(), 7);
    EXPECT_EQ(memory.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '7');
    EXPECT_EQ(memory.Skip(-20), -8);
    EXPECT_EQ(memory.Tell(), 0);
    memory.Seek(-5);
    EXPECT_EQ(memory.Tell(), 0);
    memory.Seek(50);
    EXPECT_EQ(memory.Tell(), 10);
    EXPECT_EQ(memory.Read(buffer, 4), 0);
    EXPECT_EQ(memory.Read(buffer, -1), 0);
    // Reads and moves cut short at either end are not errors, so the resource still reports that
    // it is fine.
    EXPECT_TRUE(memory.IsOk());
    EXPECT_EQ(memory.GetSize(), 10);
}

TEST(FileResource, MissingFileDoesNothing)
{
    // A file that cannot be opened still gives a usable object: calls return zero and nothing is
    // thrown, so callers have to ask IsOk to tell it from an empty file.
    res::File missing(vfs::String("/nonexistent/vexo/file.bin"));
    char buffer[4];
    EXPECT_FALSE(missing.IsOk());
    EXPECT_EQ(missing.Read(buffer, 4), 0);
    EXPECT_EQ(missing.Skip(4), 0);
    EXPECT_EQ(missing.GetSize(), 0);
    EXPECT_EQ(missing.Tell(), 0);
}

struct ListRecorder : res::ListVisitor {
    std::set<std::string> files, folders;
    // Counted down by files and folders together, and the visit stops when it reaches 0. With 1,
    // the first entry is recorded and then ends the listing; the default -1 moves away from 0 and
    // so lets the listing run to its end.
    int stopAfter = -1;
    bool OnFile(const vfs::String& path) override
    {
        files.insert(path.str());
        return --stopAfter != 0;
    }
    bool OnFolder(const vfs::String& path) override
    {
        folders.insert(path.str());
        return --stopAfter != 0;
    }
};

TEST(ProviderFile, GameNamesDropOneLeadingSlashLikeThePackage)
{
    // A rooted resource name ("/data/...") is found inside the game's folder
    // (the working folder), as the ZIP provider finds it in the package, and
    // never read as an absolute path.
    TempFolder dir;
    dir.Write("data/decorations/water.scene", "water");
    // The working folder is shared by the whole process, so it is kept here and put back before
    // the absolute-path checks.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    res::ProviderFile game(true);
    res::ProviderFile plain;
    EXPECT_EQ(Content(game.Open(vfs::String("/data/decorations/water.scene"))), "water");
    EXPECT_EQ(Content(game.Open(vfs::String("data/decorations/water.scene"))), "water");
    EXPECT_EQ(game.Resolve(vfs::String("/data/decorations/water.scene")).str(), "data/decorations/water.scene");
    // Without the flag the leading slash stays, so the name is looked up from the root of the file
    // system.
    EXPECT_EQ(plain.Open(vfs::String("/data/decorations/water.scene")), nullptr);
    std::filesystem::current_path(previous);
    // Tools still open files by their absolute path.
    EXPECT_EQ(Content(plain.Open(vfs::String(dir / "data/decorations/water.scene"))), "water");
    // Dropping the slash turns the absolute path into one relative to the working folder, where no
    // such file exists.
    EXPECT_EQ(game.Open(vfs::String(dir / "data/decorations/water.scene")), nullptr);
}

TEST(ProviderFile, ListsOneLevel)
{
    TempFolder dir;
    dir.Write("data/a.xml", "a");
    dir.Write("data/b.png", "b");
    dir.Write("data/sub/c.txt", "c");
    res::ProviderFile files;
    const std::string base = dir.path().string();

    ListRecorder all;
    // Reported paths begin with the folder as it was asked for. The subfolder is named but not
    // entered, so "c.txt" does not appear.
    EXPECT_TRUE(files.List(all, vfs::String(base + "/data")));
    EXPECT_EQ(all.files, (std::set<std::string>{base + "/data/a.xml", base + "/data/b.png"}));
    EXPECT_EQ(all.folders, (std::set<std::string>{base + "/data/sub"}));

    ListRecorder first;
    first.stopAfter = 1;
    // A visitor that stops early still gets true; false is for a folder that cannot be listed.
    // Only the number of entries is checked, because the order in which a folder is read is not
    // fixed.
    EXPECT_TRUE(files.List(first, vfs::String(base + "/data")));
    EXPECT_EQ(first.files.size() + first.folders.size(), 1u);

    ListRecorder none;
    EXPECT_FALSE(files.List(none, vfs::String(base + "/missing")));

    vexo_test::WorkingFolder here(dir.path() / "data");
    ListRecorder relative;
    // An empty path lists the working folder, and the names come back without any prefix.
    EXPECT_TRUE(files.List(relative, vfs::String()));
    EXPECT_EQ(relative.files, (std::set<std::string>{"a.xml", "b.png"}));
}

class ZipPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        package = dir / "data.pak";
        // Holds 13 entries, alias files included. The length of 10 for "g.png.alias" keeps the
        // zero byte and the text after it, where conversion from a plain literal would stop at the
        // zero.
        ASSERT_TRUE(vexo_test::WriteZip(package, {
                                                     {"Data/A.png", "upper"},
                                                     {"data/b.png", "lower b"},
                                                     {"x.png", "root x"},
                                                     {"win32/4x3/a.png", "win32 4x3 a"},
                                                     {"win32/a.png", "win32 a"},
                                                     {"common/a.png", "common a"},
                                                     {"common/b.png", "common b"},
                                                     {"common/d.png", "common d"},
                                                     {"common/e.png.alias", "b.png"},
                                                     {"common/f.png.alias", "b.png\n"},
                                                     {"common/g.png.alias", std::string("b.png\0junk", 10)},
                                                     {"common/Case.png", "case zip"},
                                                     {"common/empty.bin", ""},
                                                 }));
        zip = res::ProviderZip::Create(vfs::String(package));
        ASSERT_TRUE(zip->IsOpen());
        // "c.png" exists only as a file. "d.png" and "f.png" compete with package entries, and
        // "case.png" differs from a member in case alone.
        dir.Write("files/c.png", "file c");
        dir.Write("files/d.png", "file d");
        dir.Write("files/f.png", "file f");
        dir.Write("files/case.png", "case file");
    }

    // The game's layout in small: an alias adapter over a priority list of
    // strict prefixes over the package, then plain files.
    std::unique_ptr<res::ResourceProvider> GameLayout()
    {
        auto list = res::PriorityProvider::Create();
        // The order of the prefixes is the order of priority. The adapters only refer to the
        // package, so the returned root must not outlive the fixture's zip.
        for (const char* prefix : {"win32/4x3/", "win32/", "common/"}) {
            auto strict = res::StrictPrefixAdapter::Create(vfs::String(prefix));
            strict->AdaptUnowned(*zip);
            list->Add(std::move(strict));
        }
        list->Add(res::StrictPrefixAdapter::Create(vfs::String(dir / "files/"), res::ProviderFile::Create()));
        // The alias adapter is outermost, so both the alias file and its target are looked up
        // through the whole list. For "e.png" it finds "common/e.png.alias", reads "b.png" from it
        // and opens "common/b.png".
        return res::AliasAdapter::Create(std::move(list));
    }

    // Declared first and so destroyed last: the package is closed before its folder is removed.
    TempFolder dir;
    std::string package;
    std::unique_ptr<res::ProviderZip> zip;
};

TEST_F(ZipPackage, MembersMatchExactlyWithOneLeadingSlashDropped)
{
    EXPECT_EQ(Content(zip->Open(vfs::String("Data/A.png"))), "upper");
    EXPECT_EQ(Content(zip->Open(vfs::String("data/a.png"))), "<none>");
    EXPECT_EQ(Content(zip->Open(vfs::String("/data/b.png"))), "lower b");
    // Only one slash is dropped, which leaves "/data/b.png", and no member has that name.
    EXPECT_EQ(Content(zip->Open(vfs::String::FromRaw("//data/b.png"))), "<none>");
    EXPECT_EQ(Content(zip->Open(vfs::String("data"))), "<none>");
    // An empty member opens as a resource with no bytes, which is different from not being found.
    EXPECT_EQ(Content(zip->Open(vfs::String("common/empty.bin"))), "");
    EXPECT_TRUE(zip->Resolve(vfs::String("x.png")).empty());
    ListRecorder lister;
    EXPECT_FALSE(zip->List(lister, vfs::String()));
}

TEST_F(ZipPackage, MemoryPackageAndUnreadablePackages)
{
    auto fromMemory = res::ProviderZip::CreateFromMemory(FileBytes(package));
    EXPECT_EQ(Content(fromMemory->Open(vfs::String("x.png"))), "root x");
    // The count covers the raw entries of the package: alias files and the empty member are
    // included, and aliases are not followed.
    EXPECT_EQ(fromMemory->GetMemberCount(), 13);
    EXPECT_EQ(zip->GetMemberCount(), 13);
    EXPECT_EQ(zip->GetOpenError(), "");
    EXPECT_FALSE(zip->IsMissing());

    // A package that does not open keeps libzip's reason; only one that is
    // not there at all counts as missing.
    dir.Write("broken.pak", "PK\x03\x04 not a zip");
    dir.Write("empty.pak", "");
    const std::vector<std::uint8_t> whole = FileBytes(package);
    // A ZIP keeps its directory at the end, so the first half of a package starts correctly but
    // cannot be opened.
    dir.Write("cut.pak", std::string(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    for (const std::string& bad : {dir / "broken.pak", dir / "empty.pak", dir / "cut.pak", dir / "missing.pak",
                                   dir.path().string()}) {
        auto broken = res::ProviderZip::Create(vfs::String(bad));
        EXPECT_FALSE(broken->IsOpen()) << bad;
        EXPECT_NE(broken->GetOpenError(), "") << bad;
        // The folder passed as the last path exists, so it fails to open without counting as
        // missing.
        EXPECT_EQ(broken->IsMissing(), bad == dir / "missing.pak") << bad;
        EXPECT_EQ(broken->GetMemberCount(), 0) << bad;
        EXPECT_EQ(Content(broken->Open(vfs::String("x.png"))), "<none>");
    }
    auto junkInMemory = res::ProviderZip::CreateFromMemory(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'z', 'i', 'p'});
    EXPECT_FALSE(junkInMemory->IsOpen());
    EXPECT_NE(junkInMemory->GetOpenError(), "");
    // A broken package in a priority list does not stop the providers after it.
    auto list = res::PriorityProvider::Create(res::ProviderZip::Create(vfs::String(dir / "broken.pak")),
                                              res::ProviderFile::Create());
    EXPECT_EQ(Content(list->Open(vfs::String(dir / "files/c.png"))), "file c");
}

// Patches a 32-bit field of every central-directory and local header of a package.
void Patch(std::vector<std::uint8_t>& zip, int centralOffset, int localOffset, std::uint32_t value)
{
    // ZIP fields are little-endian, so the value is written low byte first whatever the host's
    // order is. For example, 999 is 0x3E7 and becomes E7 03 00 00.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            zip[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // 46 is the size of a central header without its name, so the bound keeps the signature test
    // and the patched fields inside the vector. Every byte position is tried, because headers have
    // no fixed alignment.
    for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
        if (std::memcmp(&zip[i], "PK\x01\x02", 4) == 0)
            put(i + static_cast<std::size_t>(centralOffset));
        else if (std::memcmp(&zip[i], "PK\x03\x04", 4) == 0)
            put(i + static_cast<std::size_t>(localOffset));
    }
}

TEST(ZipDamage, DamagedMembersGiveNone)
{
    TempFolder dir;
    // Runs once with deflated and once with stored data, since the size and checksum checks must
    // hold for both.
    for (bool store : {false, true}) {
        const std::string path = dir / (store ? "stored.pak" : "deflated.pak");
        ASSERT_TRUE(vexo_test::WriteZip(path, {{"big.bin", std::string(1000, 'x')}}, store));
        const auto good = FileBytes(path);
        // The untouched package must read correctly first; otherwise the refusals below would
        // prove nothing about the patches.
        EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(good)->Open(vfs::String("big.bin"))),
                  std::string(1000, 'x'));

        auto lyingSize = good; // declared size far beyond what the data can give
        Patch(lyingSize, 24, 22, 0x3FFFFFFF);
        EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(lyingSize)->Open(vfs::String("big.bin"))), "<none>");

        // The member holds 1000 bytes and both headers say 999. Because the headers agree with
        // each other, only the data can show that the size is wrong.
        auto shortSize = good; // declared size smaller than the data
        Patch(shortSize, 24, 22, 999);
        EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(shortSize)->Open(vfs::String("big.bin"))), "<none>");

        auto badCrc = good;
        Patch(badCrc, 16, 14, 0xDEADBEEF);
        EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(badCrc)->Open(vfs::String("big.bin"))), "<none>");

        // Each is damage, with its reason.
        for (const auto* damaged : {&lyingSize, &shortSize, &badCrc}) {
            // Open gives only null for a damaged member, while Read also returns the reason.
            const auto reading = res::ProviderZip::CreateFromMemory(*damaged)->Read(vfs::String("big.bin"));
            EXPECT_EQ(reading.resource, nullptr);
            EXPECT_NE(reading.damage, "") << store;
        }
        EXPECT_EQ(res::ProviderZip::CreateFromMemory(badCrc)->Read(vfs::String("big.bin")).damage, "CRC error");
    }
}

// The offset of a member's stored bytes (after its local header) in a package.
std::size_t StoredBytesOf(const std::vector<std::uint8_t>& zip, const std::string& member)
{
    // A local header has 30 fixed bytes followed by the name, and the bound keeps both inside the
    // package while they are compared.
    for (std::size_t i = 0; i + 30 + member.size() <= zip.size(); ++i) {
        if (std::memcmp(&zip[i], "PK\x03\x04", 4) != 0)
            continue;
        // The lengths are 16-bit little-endian values at offsets 26 and 28. For a header at 0, the
        // 12-character name "common/b.txt" and no extra field, the data starts at 30 + 12 = 42.
        const std::size_t nameLength = zip[i + 26] | (zip[i + 27] << 8);
        const std::size_t extraLength = zip[i + 28] | (zip[i + 29] << 8);
        if (nameLength == member.size() && std::memcmp(&zip[i + 30], member.data(), nameLength) == 0)
            return i + 30 + nameLength + extraLength;
    }
    // A missing member fails the test, but the caller still carries on with offset 0.
    ADD_FAILURE() << member << " not in the package";
    return 0;
}

// A member whose bytes do not match its entry is damage, not absence: the
// read names why, the damage handler hears of it once however often it is
// read, a check of every member finds it (and only it) without a read, and a
// member that is not there is no damage.
TEST(ZipDamage, AFlippedByteIsDamageNamedOnce)
{
    TempFolder dir;
    std::string text;
    // The numbers jump about (0, 919, 838 and so on), so the text does not deflate to almost
    // nothing and byte 300 of the stored data still lies inside the member.
    for (int i = 0; i < 4000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    for (bool store : {false, true}) {
        const std::string path = dir / (store ? "stored.pak" : "deflated.pak");
        ASSERT_TRUE(vexo_test::WriteZip(path, {{"common/a.txt", text}, {"common/b.txt", text}, {"common/c.txt", text}}, store));
        // One bit inside the bytes of "common/b.txt" is flipped. The headers and the two
        // neighbours stay intact, so exactly one member is damaged.
        auto package = FileBytes(path);
        package[StoredBytesOf(package, "common/b.txt") + 300] ^= 0x08;

        auto zip = res::ProviderZip::CreateFromMemory(package);
        std::vector<std::string> heard;
        zip->SetDamageHandler([&](const res::ProviderZip::Damage& damage) { heard.push_back(damage.member); });
        EXPECT_EQ(Content(zip->Open(vfs::String("common/a.txt"))), text);
        const res::ProviderZip::Reading damaged = zip->Read(vfs::String("common/b.txt"));
        EXPECT_EQ(damaged.resource, nullptr);
        EXPECT_NE(damaged.damage, "") << store;
        // The leading slash leads to the same member, so this second failure must not call the
        // handler again.
        EXPECT_EQ(Content(zip->Open(vfs::String("/common/b.txt"))), "<none>");
        const res::ProviderZip::Reading missing = zip->Read(vfs::String("common/none.txt"));
        EXPECT_EQ(missing.resource, nullptr);
        EXPECT_EQ(missing.damage, "");
        EXPECT_EQ(heard, std::vector<std::string>{"common/b.txt"}) << store;

        // The whole package checked, on the caller's thread and on a thread
        // of its own, by a provider that has read nothing yet.
        auto fresh = res::ProviderZip::CreateFromMemory(package);
        const auto found = fresh->CheckMembers();
        ASSERT_EQ(found.size(), 1u) << store;
        EXPECT_EQ(found[0].member, "common/b.txt");
        // The check and a direct read have to give the same reason for the same member.
        EXPECT_EQ(found[0].reason, damaged.damage);
        // The background check is run on a package opened from a file and on one held in memory.
        for (const bool fromFile : {false, true}) {
            dir.Write("flipped.pak", std::string(package.begin(), package.end()));
            auto checked = fromFile ? res::ProviderZip::Create(vfs::String(dir / "flipped.pak"))
                                    : res::ProviderZip::CreateFromMemory(package);
            std::vector<std::string> heardByCheck;
            checked->SetDamageHandler(
                [&](const res::ProviderZip::Damage& damage) { heardByCheck.push_back(damage.member); });
            ASSERT_TRUE(checked->StartCheck());
            // The first call starts the check and returns true; asking again is refused and starts
            // nothing.
            EXPECT_FALSE(checked->StartCheck());
            // The handler can run on the checking thread, so the recorded names are looked at only
            // after the wait.
            checked->WaitForCheck();
            EXPECT_EQ(heardByCheck, std::vector<std::string>{"common/b.txt"}) << store << fromFile;
            EXPECT_EQ(Content(checked->Open(vfs::String("common/b.txt"))), "<none>");
            // Damage already reported by the check is not reported again when the member is
            // opened.
            EXPECT_EQ(heardByCheck.size(), 1u);
            ASSERT_EQ(checked->GetDamage().size(), 1u);
            EXPECT_EQ(checked->GetDamage()[0].member, "common/b.txt");
        }
    }
    // A whole package: nothing to name.
    ASSERT_TRUE(vexo_test::WriteZip(dir / "whole.pak", {{"common/a.txt", text}}));
    auto whole = res::ProviderZip::Create(vfs::String(dir / "whole.pak"));
    EXPECT_TRUE(whole->CheckMembers().empty());
    // True means that the check was started, not that it found something; the result is in
    // GetDamage after the wait.
    EXPECT_TRUE(whole->StartCheck());
    whole->WaitForCheck();
    EXPECT_TRUE(whole->GetDamage().empty());
    // A package that did not open has nothing to check.
    EXPECT_FALSE(res::ProviderZip::Create(vfs::String(dir / "none.pak"))->StartCheck());
}

TEST(ZipDamage, MembersBeyondTheSizeBoundAreRefusedBeforeAllocation)
{
    // 128 KiB of noise deflates to about as much, so a declared size up to
    // 1032 times that passes the compression-ratio check: only the size
    // bound stands between the declared size and the allocation.
    std::string noise(128 << 10, '\0');
    // A fixed seed gives the same bytes on each run. The unsigned arithmetic wraps by definition,
    // and the characters come from bit 16 upward because the low bits of such a generator repeat
    // quickly.
    std::uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 214013u + 2531011u;
        c = static_cast<char>(state >> 16);
    }
    TempFolder dir;
    const std::string path = dir / "noise.pak";
    ASSERT_TRUE(vexo_test::WriteZip(path, {{"big.bin", noise}}));
    auto package = FileBytes(path);
    EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(package)->Open(vfs::String("big.bin"))), noise);

    // One byte above the bound is the smallest size that must be refused. The sound package was
    // read just before, so the patched size is what causes the refusal.
    Patch(package, 24, 22, static_cast<std::uint32_t>(res::ProviderZip::kMaxMemberSize + 1));
    // Taken after the package is built, so the difference covers only what the opening adds to the
    // peak.
    const long peakBefore = PeakMemory();
    EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(package)->Open(vfs::String("big.bin"))), "<none>");
    EXPECT_LT(PeakMemory() - peakBefore, long(32) << 20);
}

TEST(ZipDamage, DeclaredSizesWithinTheBoundCostOnlyTheBytesTheMemberHolds)
{
    // A member that declares the largest size the bounds allow but holds
    // 128 KiB: opening it gives none, and memory grows with the bytes
    // read, not with the declared size.
    std::string noise(128 << 10, '\0');
    std::uint32_t state = 54321;
    for (char& c : noise) {
        state = state * 214013u + 2531011u;
        c = static_cast<char>(state >> 16);
    }
    TempFolder dir;
    const std::string path = dir / "noise.pak";
    ASSERT_TRUE(vexo_test::WriteZip(path, {{"big.bin", noise}}));
    auto package = FileBytes(path);
    // Exactly the bound, so the size check lets it through and the refusal has to come from the
    // data running out. The memory limit below then shows that the buffer was not sized from the
    // declared value.
    Patch(package, 24, 22, static_cast<std::uint32_t>(res::ProviderZip::kMaxMemberSize));
    const long peakBefore = PeakMemory();
    EXPECT_EQ(Content(res::ProviderZip::CreateFromMemory(package)->Open(vfs::String("big.bin"))), "<none>");
    EXPECT_LT(PeakMemory() - peakBefore, long(32) << 20);
}

TEST_F(ZipPackage, GameLayoutResolvesInPriorityOrder)
{
    auto root = GameLayout();
    // Each row isolates one rule of the layout. "f.png" gives none although "files/f.png" exists,
    // because a found alias decides the result even when its target is missing.
    struct Case {
        const char* name;
        const char* content;
    } cases[] = {
        {"a.png", "win32 4x3 a"},   // the first prefix wins
        {"b.png", "common b"},      // only under common/
        {"c.png", "file c"},        // only a plain file
        {"d.png", "common d"},      // the package comes before plain files
        {"e.png", "common b"},      // alias
        {"f.png", "<none>"},        // alias ending with a line break names a missing file
        {"g.png", "common b"},      // alias content ends at a zero byte
        {"Case.png", "case zip"},   // exact case in the package
        {"case.png", "case file"},  // differs only in case: not the member
        {"x.png", "<none>"},        // strict prefixes never try the bare name
        {"missing.png", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Content(root->Open(vfs::String(c.name))), c.content) << c.name;

    // Both sides go through vfs::String, so any change it makes to the path applies equally to
    // each.
    EXPECT_EQ(root->Resolve(vfs::String("c.png")).str(), vfs::String(dir / "files/c.png").str());
    EXPECT_TRUE(root->Resolve(vfs::String("a.png")).empty()); // package members have no file path
}

TEST(Adapters, PrefixStrictAndAlias)
{
    TempFolder dir;
    dir.Write("win32/a.png", "win32 a");
    dir.Write("b.png", "plain b");
    dir.Write("c.png.alias", "d.png");
    dir.Write("c.png", "plain c");
    vexo_test::WorkingFolder here(dir.path());

    auto strict = res::StrictPrefixAdapter::Create(vfs::String("win32/"), res::ProviderFile::Create());
    auto loose = res::PrefixAdapter::Create(vfs::String("win32/"), res::ProviderFile::Create());
    EXPECT_EQ(Content(strict->Open(vfs::String("a.png"))), "win32 a");
    EXPECT_EQ(Content(strict->Open(vfs::String("b.png"))), "<none>");
    // The loose adapter tries "win32/b.png" first and then the bare name, where the strict one
    // stops after the first step. Resolve follows the same two steps.
    EXPECT_EQ(Content(loose->Open(vfs::String("b.png"))), "plain b");
    EXPECT_EQ(loose->Resolve(vfs::String("a.png")).str(), "win32/a.png");
    EXPECT_EQ(loose->Resolve(vfs::String("b.png")).str(), "b.png");
    EXPECT_TRUE(strict->Resolve(vfs::String("b.png")).empty());

    // The alias target is missing: none, although "c.png" itself exists.
    auto alias = res::AliasAdapter::Create(res::ProviderFile::Create());
    EXPECT_EQ(Content(alias->Open(vfs::String("c.png"))), "<none>");
    EXPECT_TRUE(alias->Resolve(vfs::String("c.png")).empty());
    // The same adapter finds the target as soon as the file exists, so the earlier miss was not
    // remembered.
    dir.Write("d.png", "plain d");
    EXPECT_EQ(Content(alias->Open(vfs::String("c.png"))), "plain d");
    EXPECT_EQ(alias->Resolve(vfs::String("c.png")).str(), "d.png");
    EXPECT_EQ(Content(alias->Open(vfs::String("b.png"))), "plain b");
}

// With an alias source, only its alias files redirect: one beside the
// adapted provider's files is never read, and targets and plain names still
// go through the adapted provider.
TEST(Adapters, AnAliasSourceIsTheOnlyPlaceAliasesAreRead)
{
    TempFolder dir;
    dir.Write("trusted/a.png.alias", "b.png");
    dir.Write("a.png", "plain a");
    dir.Write("b.png", "plain b");
    dir.Write("c.png", "plain c");
    dir.Write("c.png.alias", "b.png"); // beside the files, not in the source
    vexo_test::WorkingFolder here(dir.path());

    auto alias = res::AliasAdapter::Create(res::ProviderFile::Create());
    // The source is asked for "a.png.alias" and its own prefix turns that into
    // "trusted/a.png.alias". The target "b.png" is then opened through the adapted provider,
    // without that prefix.
    alias->SetAliasSource(res::StrictPrefixAdapter::Create(vfs::String("trusted/"), res::ProviderFile::Create()));
    EXPECT_EQ(Content(alias->Open(vfs::String("a.png"))), "plain b");
    EXPECT_EQ(alias->Resolve(vfs::String("a.png")).str(), "b.png");
    EXPECT_EQ(Content(alias->Open(vfs::String("c.png"))), "plain c");
    EXPECT_EQ(alias->Resolve(vfs::String("c.png")).str(), "c.png");
    // Unset again: every alias file counts.
    alias->SetAliasSource(nullptr);
    EXPECT_EQ(Content(alias->Open(vfs::String("c.png"))), "plain b");
}

TEST(Adapters, WithoutAdaptedProviderTheAssertionFails)
{
    res::PrefixAdapter prefix(vfs::String("p/"));
    res::AliasAdapter alias;
    // The description is the text of the failed condition, the same for each case, so only the
    // place tells the two adapters apart.
    const struct {
        std::function<void()> call;
        const char* place;
    } cases[] = {
        {[&] { prefix.Open(vfs::String("x")); }, "vexo\\resource\\PrefixAdapter"},
        {[&] { alias.Open(vfs::String("x")); }, "vexo\\resource\\AliasAdapter"},
        {[&] { alias.Resolve(vfs::String("x")); }, "vexo\\resource\\AliasAdapter"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no assertion at " << c.place;
        } catch (const vexo::Gluck& g) {
            EXPECT_EQ(g.description, "GetAdapted()");
            EXPECT_EQ(g.place, c.place);
        }
    }
    // Resolving through a prefix adapter with nothing adapted gives an empty path, while the alias
    // adapter asserts in the same situation.
    EXPECT_TRUE(prefix.Resolve(vfs::String("x")).empty());
}

// Answers a fixed text for one name and counts the questions.
struct Fixed : res::ResourceProvider {
    Fixed(std::string n, std::string t, int* d = nullptr) : name(std::move(n)), text(std::move(t)), deleted(d) {}
    ~Fixed() override
    {
        // The counter belongs to the test and must outlive the provider. Without one, the deletion
        // goes uncounted.
        if (deleted)
            ++*deleted;
    }
    std::unique_ptr<res::Resource> Open(const vfs::String& asked) override
    {
        // Counts each question, including those for other names, so a test can tell whether a list
        // got as far as this entry.
        ++opens;
        return asked == name ? std::make_unique<res::Memory>(text.data(), text.size()) : nullptr;
    }
    vfs::String Resolve(const vfs::String& asked) override { return asked == name ? vfs::String(text) : vfs::String(); }
    std::string name, text;
    int* deleted;
    int opens = 0;
};

TEST(PriorityProvider, FirstAnswerWinsAndOwnedEntriesAreDeleted)
{
    int deleted = 0;
    Fixed unowned("a", "unowned");
    {
        auto list = res::PriorityProvider::Create(std::make_unique<Fixed>("b", "first b", &deleted),
                                                  std::make_unique<Fixed>("a", "owned a", &deleted));
        // Entries added later come after those given to Create, so "owned a" precedes the unowned
        // "a", and "first b" precedes "late b".
        list->AddUnowned(unowned).Add(std::make_unique<Fixed>("b", "late b", &deleted));
        EXPECT_EQ(Content(list->Open(vfs::String("a"))), "owned a");
        EXPECT_EQ(Content(list->Open(vfs::String("b"))), "first b");
        EXPECT_EQ(list->Resolve(vfs::String("a")).str(), "owned a");
        EXPECT_TRUE(list->Resolve(vfs::String("zzz")).empty());
        EXPECT_EQ(Content(list->Open(vfs::String("zzz"))), "<none>");
        // The names "a" and "b" are answered by earlier entries, so only "zzz" gets this far.
        EXPECT_EQ(unowned.opens, 1); // reached only by the name nobody else had
    }
    // The three owned entries went with the list. The unowned one lives on the stack, so the list
    // must not delete it.
    EXPECT_EQ(deleted, 3);
}

TEST(Manager, CreatorInstallsTheRootAndRestoresThePreviousOne)
{
    // Needs a process in which no creator is alive, so a creator left over from another test would
    // fail here.
    EXPECT_EQ(res::Manager::GetRootProvider(), nullptr);
    try {
        res::Manager::CreateResource(vfs::String("a"));
        ADD_FAILURE() << "no assertion";
    } catch (const vexo::Gluck& g) {
        EXPECT_EQ(g.description, "rootResourceProvider && \"Creator not initialized\"");
        EXPECT_EQ(g.place, "vexo\\resource\\Manager_resource");
    }
    {
        res::Manager::Creator first([] { return std::make_unique<Fixed>("a", "first"); });
        EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String("a"))), "first");
        {
            // The newer root replaces the older one instead of being searched before it. Creators
            // must therefore end in reverse order, which nested scopes ensure.
            res::Manager::Creator second([] { return std::make_unique<Fixed>("a", "second"); });
            EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String("a"))), "second");
        }
        EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String("a"))), "first");
        // With a root installed, an unknown name gives null; the assertion is only for having no
        // root at all.
        EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String("b"))), "<none>");
    }
    EXPECT_EQ(res::Manager::GetRootProvider(), nullptr);
}

TEST(Manager, DefaultRootLooksInTheProgramFolderFirst)
{
    TempFolder dir;
    res::Manager::Creator service; // default root over "%app_path%/"
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // Keeps the final slash, so the probe's name can be appended directly; "/x/y/prog" becomes
    // "/x/y/".
    const std::string programFolder = exe.substr(0, exe.rfind('/') + 1);
    const std::string probe = "vexo_default_root_probe.txt";
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the lookup.
        std::ofstream(programFolder + probe) << "next to the program";
    }
    dir.Write(probe, "in the working folder");
    vexo_test::WorkingFolder here(dir.path());
    EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String(probe))), "next to the program");
    // Removing the probe leaves only the copy in the working folder, which shows the second step
    // of the search, and it also tidies the program folder.
    std::filesystem::remove(programFolder + probe);
    EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String(probe))), "in the working folder");
    // An absolute name opens that file when the program folder does not hold the joined name.
    dir.Write("abs.txt", "absolute");
    EXPECT_EQ(Content(res::Manager::CreateResource(vfs::String(dir / "abs.txt"))), "absolute");
}

} // namespace
