// Folders held by descriptor: a way is taken one step at a time, through the
// links and folders of the user's own or root's only, makes what is missing
// only where it may, and what is done in a held folder stays there whatever
// happens to its path meanwhile: a link of another user put on the way, at
// any moment, leads nothing anywhere. Another user is played by root with
// files given to a user the password database does not know (only root may
// give them): those cases are skipped otherwise.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/held_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::win32::FilePlace;
using platform::win32::FolderWay;
using platform::win32::HeldFolder;
using platform::win32::WayRefusal;

// The user who plays another user (only root may give files away).
constexpr uid_t kHeldFolderStranger = 4243;

// What a folder and everything in it is: each entry's name, type, mode and
// owner, and each file's bytes; "" when it is not there.
std::string HeldFolderSnapshot(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return std::string();
    std::string text = path + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + "\n";
    if (S_ISREG(info.st_mode)) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        char buffer[256];
        std::size_t got = 0;
        while (file && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        if (file)
            std::fclose(file);
        return text;
    }
    if (!S_ISDIR(info.st_mode))
        return text;
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        text += HeldFolderSnapshot(path + "/" + name);
    return text;
}

// A link of another user's at the path, to the target.
bool HeldFolderStrangersLink(const std::string& target, const std::string& path)
{
    return symlink(target.c_str(), path.c_str()) == 0 &&
           lchown(path.c_str(), kHeldFolderStranger, kHeldFolderStranger) == 0;
}

// Root's folder that others may read, holding a file: what a link of
// another user would be pointed at.
std::string HeldFolderRootsFolder(const vexo_test::TempFolder& dir)
{
    const std::string roots = dir / "roots";
    dir.Write("roots/kept", "root's own");
    chmod(roots.c_str(), 0755);
    return roots;
}

TEST(HeldFolders, AWayTakesOnlyTheUsersOwnAndRootsLinksAndFolders)
{
    const bool asRoot = geteuid() == 0;
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    const std::string roots = HeldFolderRootsFolder(dir);
    dir.Write("data/home/file", "a file");
    ASSERT_EQ(symlink((base + "/data/home").c_str(), (base + "/own-link").c_str()), 0);
    if (asRoot) {
        ASSERT_TRUE(HeldFolderStrangersLink(roots, base + "/data/home/planted"));
        ASSERT_EQ(mkdir((base + "/data/home/theirs").c_str(), 0777), 0);
        ASSERT_EQ(chmod((base + "/data/home/theirs").c_str(), 0777), 0);
        ASSERT_EQ(chown((base + "/data/home/theirs").c_str(), kHeldFolderStranger, kHeldFolderStranger), 0);
        ASSERT_TRUE(HeldFolderStrangersLink(roots, base + "/data/home/theirs/inner"));
        ASSERT_EQ(mkdir((base + "/data/home/theirs/plain").c_str(), 0700), 0);
    }
    const std::string before = HeldFolderSnapshot(roots);
    const struct {
        const char* name;
        std::string path;
        std::string ownFrom;
        bool make;
        WayRefusal::Kind kind;
        std::string at;  // the refusal's place ("" when held)
        int error;       // Failed: its error
        bool linked;     // held: reached by a link as its last name
        bool needsRoot;
    } cases[] = {
        {"a folder of the user's", base + "/data/home", base + "/data", false, WayRefusal::Kind::None, "", 0, false,
         false},
        {"the user's own link, as the last name", base + "/own-link", base, false, WayRefusal::Kind::None, "", 0, true,
         false},
        {"the user's own link on the way", base + "/own-link/made/deeper", base, true, WayRefusal::Kind::None, "", 0,
         false, false},
        {"missing, not made", base + "/data/home/none/more", base, false, WayRefusal::Kind::Failed,
         base + "/data/home/none", ENOENT, false, false},
        {"a file in the way", base + "/data/home/file/inner", base, true, WayRefusal::Kind::Failed,
         base + "/data/home/file", ENOTDIR, false, false},
        {"another user's link", base + "/data/home/planted/made", "", true, WayRefusal::Kind::ForeignLink,
         base + "/data/home/planted", 0, false, true},
        {"another user's folder where the user's are asked for", base + "/data/home/theirs/plain", base + "/data",
         false, WayRefusal::Kind::ForeignFolder, base + "/data/home/theirs", 0, false, true},
        {"a link of another user after another user's folder is named first", base + "/data/home/theirs/inner",
         base + "/data", false, WayRefusal::Kind::ForeignLink, base + "/data/home/theirs/inner", 0, false, true},
        {"nothing made in another user's folder", base + "/data/home/theirs/new", "", true,
         WayRefusal::Kind::ForeignFolder, base + "/data/home/theirs", 0, false, true},
        {"another user's folder above the user's folders", base + "/data/home/theirs/plain",
         base + "/data/home/theirs/plain", false, WayRefusal::Kind::None, "", 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !asRoot)
            continue;
        FolderWay way;
        way.path = c.path;
        way.ownFrom = c.ownFrom;
        way.make = c.make;
        WayRefusal refusal;
        const HeldFolder folder = platform::win32::OpenFolder(way, refusal);
        EXPECT_EQ(refusal.kind, c.kind) << refusal.Text();
        EXPECT_EQ(folder.IsHeld(), c.kind == WayRefusal::Kind::None);
        if (c.kind != WayRefusal::Kind::None) {
            EXPECT_EQ(refusal.at, c.at);
            EXPECT_EQ(refusal.error, c.error);
            continue;
        }
        EXPECT_EQ(folder.GetPath(), c.path);
        EXPECT_EQ(folder.IsReachedByLink(), c.linked);
        struct stat named {};
        ASSERT_EQ(stat(c.path.c_str(), &named), 0);
        EXPECT_EQ(folder.GetFacts().inode, static_cast<std::uint64_t>(named.st_ino)) << "the folder the path names";
    }
    EXPECT_EQ(HeldFolderSnapshot(roots), before) << "nothing changed where another user's link leads";
    EXPECT_FALSE(std::filesystem::exists(base + "/data/home/theirs/new"));
}

// Folders made on the way are the user's alone and usable by their owner
// whatever the umask; folders of the user's own that an odd umask left
// unusable are given back from the folder asked for down, and only those.
TEST(HeldFolders, MadeFoldersArePrivateAndUnusableOnesAreGivenBack)
{
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    ASSERT_EQ(mkdir((base + "/above").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((base + "/above/closed").c_str(), 0), 0);
    ASSERT_EQ(chmod((base + "/above/closed").c_str(), 0), 0);
    const mode_t mask = umask(0777);
    FolderWay way;
    way.path = base + "/above/closed/new/newer";
    way.make = true;
    way.giveBackFrom = base + "/above/closed";
    WayRefusal refusal;
    const HeldFolder folder = platform::win32::OpenFolder(way, refusal);
    umask(mask);
    ASSERT_TRUE(folder.IsHeld()) << refusal.Text();
    struct stat info {};
    ASSERT_EQ(stat((base + "/above/closed").c_str(), &info), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(info.st_mode & 0700, 0700u) << "given back to its owner";
    }
    for (const char* made : {"/above/closed/new", "/above/closed/new/newer"}) {
        ASSERT_EQ(stat((base + made).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
        EXPECT_EQ(info.st_uid, geteuid());
    }
    ASSERT_EQ(stat((base + "/above").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "the folders above are left as they are";
    chmod((base + "/above/closed").c_str(), 0700);
}

// A sealed way (one whose path is used again later) passes no folder that
// another user may change: one others may write to is refused, unless its
// sticky bit keeps their hands off the names of others.
TEST(HeldFolders, ASealedWayPassesNoFolderAnotherUserMayChange)
{
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    for (const auto& [name, mode] : {std::pair<const char*, mode_t>{"open", 0777}, {"sticky", 01777}}) {
        ASSERT_EQ(mkdir((base + "/" + name).c_str(), 0700), 0);
        ASSERT_EQ(chmod((base + "/" + name).c_str(), mode), 0);
    }
    FolderWay way;
    way.sealed = true;
    way.make = true;
    WayRefusal refusal;
    way.path = base + "/open/mine";
    EXPECT_FALSE(platform::win32::OpenFolder(way, refusal).IsHeld());
    EXPECT_EQ(refusal.kind, WayRefusal::Kind::Open);
    EXPECT_EQ(refusal.at, base + "/open");
    EXPECT_FALSE(std::filesystem::exists(base + "/open/mine"));
    way.path = base + "/sticky/mine";
    EXPECT_TRUE(platform::win32::OpenFolder(way, refusal).IsHeld()) << refusal.Text();
}

// What is done in a held folder is done there, wherever its path leads
// meanwhile: moved away and replaced by another user's link to root's
// folder, it still takes the file, its second name and the removal of
// what a save left, and root's folder stays as it was.
TEST(HeldFolders, WhatIsDoneInAHeldFolderStaysThereWhateverItsPathBecomes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    const std::string roots = HeldFolderRootsFolder(dir);
    dir.Write("data/profile.dat", "old");
    dir.Write("data/profile.dat.tmp.0badf00d", "left by a killed save");
    FolderWay way;
    way.path = base + "/data";
    WayRefusal refusal;
    const HeldFolder folder = platform::win32::OpenFolder(way, refusal);
    ASSERT_TRUE(folder.IsHeld()) << refusal.Text();
    const FilePlace place = platform::win32::FindFile(folder, "profile.dat");
    ASSERT_EQ(place.kind, FilePlace::Kind::File);
    const std::string before = HeldFolderSnapshot(roots);
    ASSERT_EQ(rename((base + "/data").c_str(), (base + "/moved").c_str()), 0);
    ASSERT_TRUE(HeldFolderStrangersLink(roots, base + "/data"));

    int error = 0;
    EXPECT_TRUE(platform::win32::KeepAsideIn(place.folder, "profile.dat", "profile.dat.bad", error)) << error;
    platform::win32::RemoveFilesIn(place.folder, [](const std::string& name) { return name.find(".tmp.") != name.npos; });
    std::string reason;
    EXPECT_TRUE(platform::win32::ReplaceFileIn(place.folder, "profile.dat", "new", 3, &place.facts, reason)) << reason;
    EXPECT_TRUE(platform::win32::MakePrivate(folder));

    EXPECT_EQ(HeldFolderSnapshot(roots), before);
    const std::filesystem::path moved = base + "/moved";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(moved))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"profile.dat", "profile.dat.bad"}));
    std::FILE* file = std::fopen((moved.string() + "/profile.dat").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 3u);
    std::fclose(file);
    EXPECT_EQ(std::string(bytes), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(base + "/data")) << "the link is left as it is";
}

// A file's place: a link of the user's own is followed to the file it leads
// to, in that file's folder; another user's link is not, nor a link on the
// way to where a link leads; links in a circle are told.
TEST(HeldFolders, AFilesPlaceFollowsOnlyTheUsersOwnLinks)
{
    const bool asRoot = geteuid() == 0;
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    const std::string roots = HeldFolderRootsFolder(dir);
    dir.Write("synced/mine.dat", "mine");
    std::filesystem::create_directories(base + "/data");
    std::filesystem::create_symlink("../synced/mine.dat", base + "/data/own.dat");
    std::filesystem::create_symlink(base + "/synced/fresh.dat", base + "/data/fresh.dat");
    std::filesystem::create_symlink("circle.dat", base + "/data/circle.dat");
    if (asRoot) {
        ASSERT_TRUE(HeldFolderStrangersLink(roots + "/kept", base + "/data/planted.dat"));
        ASSERT_TRUE(HeldFolderStrangersLink(roots, base + "/data/hop"));
        std::filesystem::create_symlink("hop/kept", base + "/data/through.dat");
    }
    FolderWay way;
    way.path = base + "/data";
    WayRefusal refusal;
    const HeldFolder folder = platform::win32::OpenFolder(way, refusal);
    ASSERT_TRUE(folder.IsHeld());
    const struct {
        const char* name;
        FilePlace::Kind kind;
        FilePlace::Fault fault;
        std::string folder; // where it lies ("" when not held)
        bool needsRoot;
    } cases[] = {
        {"own.dat", FilePlace::Kind::File, FilePlace::Fault::None, base + "/data/../synced", false},
        {"fresh.dat", FilePlace::Kind::Missing, FilePlace::Fault::None, base + "/synced", false},
        {"circle.dat", FilePlace::Kind::Missing, FilePlace::Fault::Circle, "", false},
        {"planted.dat", FilePlace::Kind::Missing, FilePlace::Fault::ForeignLink, "", true},
        {"through.dat", FilePlace::Kind::Missing, FilePlace::Fault::ForeignOnTheWay, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !asRoot)
            continue;
        const FilePlace place = platform::win32::FindFile(folder, c.name);
        EXPECT_EQ(place.fault, c.fault);
        if (c.fault != FilePlace::Fault::None)
            continue;
        EXPECT_EQ(place.kind, c.kind);
        EXPECT_TRUE(place.linked);
        ASSERT_TRUE(place.folder.IsHeld());
        EXPECT_EQ(place.folder.GetPath(), c.folder);
        struct stat synced {};
        ASSERT_EQ(stat((base + "/synced").c_str(), &synced), 0);
        EXPECT_EQ(place.folder.GetFacts().inode, static_cast<std::uint64_t>(synced.st_ino));
    }
}

// A name on the way that another user flips, as fast as a thread can,
// between nothing and a link of theirs to root's folder, while the way is
// taken and its missing folders made, a thousand times: root's folder is
// never entered, made in or changed, and every way taken is refused or ends
// where its path names no link of theirs.
TEST(HeldFolders, ANameFlippedToAnotherUsersLinkNeverLeadsTheWayElsewhere)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    const std::string roots = HeldFolderRootsFolder(dir);
    // The folder the name lies in is another user's to write (sticky, as
    // /tmp): root's own folders made there are removed after each way.
    ASSERT_EQ(mkdir((base + "/shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod((base + "/shared").c_str(), 01777), 0);
    const std::string name = base + "/shared/TibboLumo";
    const std::string aside = base + "/aside";
    ASSERT_TRUE(HeldFolderStrangersLink(roots, aside));
    const std::string before = HeldFolderSnapshot(roots);
    std::atomic<bool> done{false};
    std::atomic<long> flips{0};
    std::thread flipper([&] {
        while (!done.load()) {
            if (rename(aside.c_str(), name.c_str()) == 0) {
                ++flips;
                rename(name.c_str(), aside.c_str());
            }
        }
    });
    FolderWay way;
    way.path = name + "/tibbolumo";
    way.ownFrom = base + "/shared";
    way.make = true;
    int held = 0;
    int refused = 0;
    for (int round = 0; round < 1000 || flips.load() < 1000; ++round) {
        WayRefusal refusal;
        HeldFolder folder = platform::win32::OpenFolder(way, refusal);
        if (folder.IsHeld()) {
            ++held;
            const platform::win32::FileFacts facts = folder.GetFacts();
            EXPECT_EQ(facts.owner, 0u);
            EXPECT_EQ(facts.mode & 07777, 0700u);
        } else {
            ++refused;
            EXPECT_TRUE(refusal.kind == WayRefusal::Kind::ForeignLink || refusal.kind == WayRefusal::Kind::Failed)
                << refusal.Text();
        }
        // Root's own folder, made in the shared one, goes again.
        struct stat info {};
        if (lstat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            std::filesystem::remove_all(name);
        if (round > 200000)
            break;
    }
    done = true;
    flipper.join();
    EXPECT_GE(flips.load(), 1000);
    EXPECT_GT(refused, 0) << "the link was never met";
    EXPECT_EQ(HeldFolderSnapshot(roots), before) << held << " ways held, " << refused << " refused";
}

// A replaced file of the user's passes its permissions on, but those of its
// group only where the new file has that group: where the process may not
// give it (a group it is not in), the new file's group (its own, or the
// folder's where the folder hands its group on) gets none of them. As a
// user of the password database's or not: as root, in a child that runs as
// another user (root may give any file any group).
TEST(HeldFolders, AReplacedFilesGroupPermissionsGoOnlyWithItsGroup)
{
    vexo_test::TempFolder dir;
    const std::string base = dir.path().string();
    const bool asRoot = geteuid() == 0;
    // A group the replacing process is not in.
    const gid_t foreign = asRoot ? 4245 : (getegid() == 0 ? 65534 : 0);
    const gid_t handedOn = 4246;
    dir.Write("own/profile.dat", "old");
    dir.Write("handing/profile.dat", "old");
    if (asRoot) {
        // The folders and files are the other user's; the folder "handing"
        // hands its group (one that user is not in) on to what is made in it.
        for (const char* path : {"own", "own/profile.dat", "handing", "handing/profile.dat"})
            ASSERT_EQ(chown((dir / path).c_str(), kHeldFolderStranger, kHeldFolderStranger), 0);
        ASSERT_EQ(chown((dir / "handing").c_str(), kHeldFolderStranger, handedOn), 0);
        ASSERT_EQ(chmod((dir / "handing").c_str(), 02770), 0);
        ASSERT_EQ(chown((dir / "handing/profile.dat").c_str(), kHeldFolderStranger, handedOn), 0);
    }
    const struct {
        const char* folder;
        bool foreignGroup; // the file's group is one the process is not in
        unsigned expected; // the new file's permissions
    } cases[] = {
        {"own", true, 0600},
        {"own", false, 0660},
        {"handing", false, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.foreignGroup ? ", a group not the process's" : ""));
        if (!asRoot && std::string(c.folder) == "handing")
            continue;
        const std::string path = dir / (std::string(c.folder) + "/profile.dat");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (asRoot && (setgroups(0, nullptr) != 0 || setgid(kHeldFolderStranger) != 0 ||
                           setuid(kHeldFolderStranger) != 0))
                _exit(10);
            FolderWay way;
            way.path = base + "/" + c.folder;
            WayRefusal refusal;
            const HeldFolder folder = platform::win32::OpenFolder(way, refusal);
            FilePlace place = platform::win32::FindFile(folder, "profile.dat");
            if (place.kind != FilePlace::Kind::File)
                _exit(11);
            // The file as found, 0660, of that group.
            place.facts.mode = (place.facts.mode & ~0777u) | 0660u;
            if (c.foreignGroup)
                place.facts.group = foreign;
            std::string reason;
            _exit(platform::win32::ReplaceFileIn(place.folder, "profile.dat", "new", 3, &place.facts, reason) ? 0 : 12);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "10: no other user; 11: no file; 12: not saved";
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected) << "group " << info.st_gid;
    }
}

} // namespace
