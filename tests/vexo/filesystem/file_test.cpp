/*
 * Exercises file access from single reads and writes up to whole-file replacement and binary
 * serialization, against real files in temporary folders. Results are mostly checked through the
 * standard library, so a fault in the tested code cannot hide itself. The failure cases build real
 * obstacles, such as small or read-only tmpfs mounts and a child process under another user, and
 * compare the exact reason text. Those cases need root and skip themselves otherwise. The
 * serialization tests fix the byte layout first, then read it back from a file and from damaged
 * input.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/filesystem/file.h"

namespace vfs = vexo::filesystem;
namespace ser = vexo::serialization;
using vexo_test::TempFolder;

namespace {

// Reads through the standard library instead of StdioFile, so the check is independent of the code
// under test. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StdioFile, ModesSkipSizeAndPosition)
{
    TempFolder dir;
    const vfs::String path(dir / "f.bin");
    {
        // Each writer has a block of its own, so it is destroyed before the next one opens the
        // path and before the bytes are compared.
        vfs::StdioFile out(path, vfs::StdioFile::ModeWrite);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_EQ(out.Write("abcd", 4), 4);
    }
    {
        vfs::StdioFile append(path, vfs::StdioFile::ModeAppend);
        EXPECT_EQ(append.Write("ef", 2), 2);
    }
    {
        vfs::StdioFile other(path, 7); // any other non-zero mode appends too
        EXPECT_EQ(other.Write("g", 1), 1);
    }
    EXPECT_EQ(ReadBytes(path.str()), "abcdefg");

    vfs::StdioFile in(path, vfs::StdioFile::ModeRead);
    ASSERT_TRUE(in.IsOpen());
    char buffer[4] = {};
    EXPECT_EQ(in.Read(buffer, 2), 2);
    EXPECT_EQ(in.GetSize(), 7);
    EXPECT_EQ(in.Tell(), 2); // GetSize keeps the position
    EXPECT_EQ(in.Skip(10), 10); // a position may pass the end
    // The position is now 2 + 10 = 12 in a file of 7 bytes. Reading there gives a count of 0.
    EXPECT_EQ(in.Read(buffer, 4), 0);
    // Seek counts from the start and brings the position back from beyond the end: from 5, only
    // two of the seven bytes are left, so a request for four answers 2.
    in.Seek(5);
    EXPECT_EQ(in.Read(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "fg");
    in.Close();
    EXPECT_FALSE(in.IsOpen());
    // A closed file answers every one of these calls with 0, so callers see the same result as at
    // the end of a file.
    EXPECT_EQ(in.Read(buffer, 4), 0);
    EXPECT_EQ(in.Skip(1), 0);
    EXPECT_EQ(in.GetSize(), 0);
}

TEST(StdioFile, MissingFilesAndFoldersDoNotOpenForReading)
{
    TempFolder dir;
    vfs::StdioFile missing(vfs::String(dir / "none.bin"), vfs::StdioFile::ModeRead);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetOpenError(), ENOENT);
    // On Linux a folder can be opened read-only and fails only when read, so the refusal has to be
    // made while opening for IsOpen to be false here.
    vfs::StdioFile folder(vfs::String(dir.path().string()), vfs::StdioFile::ModeRead);
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_EQ(folder.GetOpenError(), EISDIR);
}

TEST(StdioFile, OnlyFilesOpenForReadingAndAFifoIsNeverWaitedFor)
{
    TempFolder dir;
    // No one writes to the FIFO: opening it as a file would wait for ever.
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, dir / "link_to_fifo");
    // The link is judged by what it points to, and the two character devices are refused like the
    // FIFO. /dev/zero would otherwise supply bytes without end.
    for (const std::string& path : {fifo, dir / "link_to_fifo", std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        vfs::StdioFile file(vfs::String(path), vfs::StdioFile::ModeRead);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetOpenError(), ENODEV);
        char byte = 0;
        EXPECT_EQ(file.Read(&byte, 1), 0);
    }
    // A file through a link opens, and reads as blocking as ever.
    {
        std::ofstream(dir / "real.bin", std::ios::binary) << "abc";
    }
    std::filesystem::create_symlink(dir / "real.bin", dir / "link_to_real");
    vfs::StdioFile linked(vfs::String(dir / "link_to_real"), vfs::StdioFile::ModeRead);
    ASSERT_TRUE(linked.IsOpen());
    EXPECT_EQ(linked.GetOpenError(), 0);
    char bytes[4] = {};
    EXPECT_EQ(linked.Read(bytes, 4), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
}

TEST(Folders, WritingCreatesRelativeParentFolders)
{
    TempFolder dir;
    // The relative path below resolves against the working folder, so the test moves into its
    // temporary folder first.
    vexo_test::WorkingFolder here(dir.path());
    {
        vfs::StdioFile out(vfs::String("x/y/z.dat"), vfs::StdioFile::ModeWrite);
        ASSERT_TRUE(out.IsOpen());
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "x/y"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "x/y/z.dat"));
    // With the trailing slash the path exists only if z.dat is a folder. This catches code that
    // creates a folder for the last part of the path too.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x/y/z.dat/"));
}

TEST(Folders, AbsolutePathKeepsItsRoot)
{
    TempFolder dir;
    // Run from another folder, so that a lost leading "/" would create the
    // folders under the working folder instead.
    TempFolder elsewhere;
    vexo_test::WorkingFolder here(elsewhere.path());
    const vfs::String path(dir / "tibbolumo/save/profile.dat");
    EXPECT_TRUE(vfs::CreateParentFolders(path));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tibbolumo/save"));
    // Only the parts before the last slash become folders; the last part is left for whoever
    // writes the file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "tibbolumo/save/profile.dat"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    // An empty path and a bare root have no parent to create, which counts as success.
    EXPECT_TRUE(vfs::CreateParentFolders(vfs::String("")));
    EXPECT_TRUE(vfs::CreateParentFolders(vfs::String("/")));
}

TEST(Folders, DeleteFile)
{
    TempFolder dir;
    dir.Write("gone.txt", "x");
    EXPECT_TRUE(vfs::DeleteFile(vfs::String(dir / "gone.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone.txt"));
    EXPECT_FALSE(vfs::DeleteFile(vfs::String(dir / "gone.txt")));
    std::filesystem::create_directory(dir.path() / "folder");
    // The folder is empty, so the C function remove() would delete it. The false answer shows that
    // DeleteFile takes no folders.
    EXPECT_FALSE(vfs::DeleteFile(vfs::String(dir / "folder")));
}

// The permission bits of a file (0777 part).
unsigned FileTestMode(const std::string& path)
{
    // status() follows links, so this is the mode of the target. The mask drops the set-user,
    // set-group and sticky bits.
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777u;
}

TEST(ReplaceFileContents, NewFilesArePrivateAndExistingOnesKeepTheirPermissions)
{
    // The permissions a file had (none: it is new) and has after the save.
    const struct {
        // -1 stands for no file. In that case the save folder is missing as well, so the call has
        // to create it before it can write.
        int before;
        unsigned after;
    } cases[] = {{-1, 0600}, {0600, 0600}, {0640, 0640}, {0644, 0644}, {0664, 0664}, {0604, 0604}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempFolder dir;
        const std::string path = dir / "save/profile.dat";
        if (c.before >= 0) {
            dir.Write("save/profile.dat", "old");
            // The mode is set separately because the umask limits what a newly created file gets:
            // under 022, a wanted 0664 would come out as 0644.
            std::filesystem::permissions(path, static_cast<std::filesystem::perms>(c.before));
        }
        std::string reason;
        ASSERT_TRUE(vfs::ReplaceFileContents(vfs::String(path), "new", 3, &reason)) << reason;
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(FileTestMode(path), c.after);
        // The new contents go through a neighbour named with ".tmp", which must not remain after a
        // successful save.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

TEST(ReplaceFileContents, ReadOnlyFilesAreNotReplaced)
{
    // None of these modes has the owner's write bit. Renaming a file over another needs write
    // permission on the folder only, so a save by rename would succeed unless the file's own mode
    // were considered.
    for (const unsigned mode : {0444u, 0400u, 0040u}) {
        SCOPED_TRACE(mode);
        TempFolder dir;
        const std::string path = dir / "profile.dat";
        dir.Write("profile.dat", "old");
        std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
        std::string reason;
        EXPECT_FALSE(vfs::ReplaceFileContents(vfs::String(path), "new", 3, &reason));
        EXPECT_EQ(reason, "the file is read-only");
        // With mode 0040 an ordinary owner cannot read the file, so the read bit is added before
        // the contents are compared. That is why the expected mode is mode | 0400, here 0440.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(FileTestMode(path), mode | 0400u);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

// A tmpfs of its own over a folder (made writable, given a folder, then
// remounted as asked): false where mounting is not allowed.
bool MountTmpfs(const std::string& at, const char* options, bool readOnly, const std::string& folder)
{
    std::filesystem::create_directories(at);
    if (::mount("none", at.c_str(), "tmpfs", 0, options) != 0)
        return false;
    if (!folder.empty())
        std::filesystem::create_directories(at + "/" + folder);
    // The read-only state comes last, since the folder could not be created on a disk that is
    // already read-only. If the remount fails, the first mount is taken down again.
    if (readOnly && ::mount("none", at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options) != 0) {
        ::umount(at.c_str());
        return false;
    }
    return true;
}

// ReplaceFileContents of the path in a child process under another user
// (uid and gid 65534): its result and reason.
bool ReplaceAsAnotherUser(const std::string& path, std::size_t size, std::string& reason)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    // The change of user cannot be undone by the process that makes it, so it happens in a child
    // and the test itself stays root. The pipe carries the outcome back.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The question mark survives only if the user could not be changed. The caller takes it as
        // a sign to skip rather than as a failed save.
        std::string text = "?";
        // The group has to change first: once the user id is no longer root, the process has no
        // right to change its group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const std::string data(size, 'x');
            std::string why;
            text = vfs::ReplaceFileContents(vfs::String(path), data.data(), data.size(), &why) ? "saved" : why;
        }
        (void)!::write(pipeEnds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    reason.clear();
    char buffer[512];
    ssize_t n = 0;
    // The read answers 0 only when no write end is open any more, so the parent must have closed
    // its own copy before this loop or it would wait for ever. The loop joins a text that arrives
    // in pieces.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        reason.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return reason == "saved";
}

TEST(ReplaceFileContents, AFailedSaveNamesTheRealCause)
{
    // Where the file goes (under a folder `place` made as asked), how much is
    // written, and the reason given, with the folder at fault. "@" stands
    // for the place.
    enum class Place { ReadOnly, Full, NotOurs, NotEntered };
    const struct {
        const char* name;
        Place place;
        const char* existing; // folder already there in the place
        const char* file;
        std::size_t size;
        const char* reason;
    } cases[] = {
        // The data folder on a read-only disk with no profile folder yet:
        // the folder that could not be made, and why.
        {"read-only, no folder", Place::ReadOnly, "", "TibboLumo/tibbolumo/profile.dat", 3,
         "cannot create the folder @/TibboLumo: Read-only file system"},
        {"read-only, folder there", Place::ReadOnly, "TibboLumo/tibbolumo", "TibboLumo/tibbolumo/profile.dat", 3,
         "cannot create the temporary file in @/TibboLumo/tibbolumo: Read-only file system"},
        {"disk full", Place::Full, "", "TibboLumo/tibbolumo/profile.dat", 256 * 1024,
         "cannot write the temporary file: No space left on device"},
        {"another user's folder, no folder", Place::NotOurs, "", "TibboLumo/tibbolumo/profile.dat", 3,
         "cannot create the folder @/TibboLumo: Permission denied"},
        {"another user's folder, folder there", Place::NotOurs, "TibboLumo/tibbolumo",
         "TibboLumo/tibbolumo/profile.dat", 3, "cannot create the temporary file in @/TibboLumo/tibbolumo: Permission denied"},
        // A folder on the way that the user may not even enter.
        {"another user's folder, closed", Place::NotEntered, "TibboLumo/tibbolumo", "TibboLumo/tibbolumo/profile.dat",
         3, "cannot enter the folder @: Permission denied"},
    };
    // Root ignores ordinary permission bits, so the permission cases need a second user, and
    // mounting needs the privilege as well.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounts and another user need root";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string place = dir / "place";
        bool mounted = false;
        std::string reason;
        bool saved = false;
        const std::string path = place + "/" + c.file;
        // The permission cases use a plain folder owned by root and save as the other user. The
        // disk cases mount a tmpfs and save in this process, because a read-only or full disk
        // stops root too.
        if (c.place == Place::NotOurs || c.place == Place::NotEntered) {
            std::filesystem::create_directories(place + "/" + c.existing);
            // 0755 lets the other user enter but not create anything, while 0700 stops it at the
            // door. The two give different reasons: "cannot create" against "cannot enter".
            std::filesystem::permissions(place, static_cast<std::filesystem::perms>(
                                                    c.place == Place::NotEntered ? 0700 : 0755));
            if (*c.existing)
                std::filesystem::permissions(place + "/" + c.existing, static_cast<std::filesystem::perms>(0755));
            // The child must reach the place.
            std::filesystem::permissions(dir.path(), static_cast<std::filesystem::perms>(0755));
            saved = ReplaceAsAnotherUser(path, c.size, reason);
            if (reason == "?")
                GTEST_SKIP() << "cannot run as another user";
        } else {
            // The full disk holds 64 KiB and the save brings 256 KiB, so creating the folder and
            // the temporary file succeeds and the failure comes while writing. The read-only case
            // has room enough and fails earlier.
            mounted = MountTmpfs(place, c.place == Place::Full ? "size=64k" : "size=1m", c.place == Place::ReadOnly,
                                 c.existing);
            if (!mounted)
                GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
            const std::string data(c.size, 'x');
            saved = vfs::ReplaceFileContents(vfs::String(path), data.data(), data.size(), &reason);
        }
        // The temporary folder has a new path in each run, so the place is filled in here. The
        // disk-full reason names no folder and stays as it is.
        std::string expected = c.reason;
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, place);
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, expected);
        if (mounted) {
            // Nothing left behind on the full disk: the temporary went.
            std::error_code ignored;
            const auto folder = std::filesystem::path(path).parent_path();
            // Where the save failed to create the folder there is nothing to look into, so the
            // check applies only to folders that exist.
            if (std::filesystem::exists(folder, ignored)) {
                EXPECT_TRUE(std::filesystem::is_empty(folder, ignored));
            }
            ::umount(place.c_str());
        }
    }
}

TEST(BinaryStream, ValuesAreLittleEndianAndByteExact)
{
    ser::MemoryBinaryStream out;
    EXPECT_TRUE(ser::Write(out, std::int32_t(0x01020304)));
    EXPECT_TRUE(ser::WriteString(out, "abc"));
    EXPECT_TRUE(ser::WriteString(out, ""));
    EXPECT_TRUE(ser::Write(out, true));
    EXPECT_TRUE(ser::Write(out, std::uint8_t(0xFE)));
    EXPECT_TRUE(ser::Write(out, std::int16_t(-2)));
    EXPECT_TRUE(ser::Write(out, std::uint64_t(0x0102030405060708ull)));
    EXPECT_TRUE(ser::Write(out, 1.0f));
    // A text is a four-byte length followed by its bytes, without a closing zero, so an empty text
    // still takes four bytes. No value carries a type mark or padding.
    const std::vector<std::uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01,                         // int32
        0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63,       // "abc"
        0x00, 0x00, 0x00, 0x00,                         // ""
        0x01,                                           // flag
        0xFE,                                           // byte
        0xFE, 0xFF,                                     // int16 -2
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // int64, low half first
        0x00, 0x00, 0x80, 0x3F,                         // 1.0f
    };
    EXPECT_EQ(out.GetBytes(), expected);
}

TEST(BinaryStream, FileRoundTrip)
{
    TempFolder dir;
    const vfs::String path(dir / "save/profile.dat");
    {
        ser::BinaryFile file(path, vfs::StdioFile::ModeWrite);
        ASSERT_TRUE(file.IsOpen());
        ser::Write(file, std::int32_t(3));
        // The explicit length keeps the zero byte and the x behind it: six letters, the zero and
        // the x make 8. A plain literal would end at the zero and test nothing.
        ser::WriteString(file, std::string("Player\0x", 8));
        ser::Write(file, false);
        ser::Write(file, std::int32_t(-1));
        ser::Write(file, 0.25f);
        ser::Write(file, std::int64_t(-5));
        ser::Write(file, std::numeric_limits<std::uint32_t>::max());
    }
    ser::BinaryFile file(path, vfs::StdioFile::ModeRead);
    // The starting values differ from the ones expected, so a read that reports success without
    // storing anything is noticed.
    std::int32_t version = 0, minusOne = 0;
    std::string name;
    bool flag = true;
    float quarter = 0;
    std::int64_t minusFive = 0;
    std::uint32_t max = 0;
    // The reads repeat the order and the types of the writes, because the stream holds nothing to
    // tell values apart. The flag after the name comes out right only if the text read consumed
    // exactly what was written.
    EXPECT_TRUE(ser::Read(file, version));
    EXPECT_TRUE(ser::ReadString(file, name));
    EXPECT_TRUE(ser::Read(file, flag));
    EXPECT_TRUE(ser::Read(file, minusOne));
    EXPECT_TRUE(ser::Read(file, quarter));
    EXPECT_TRUE(ser::Read(file, minusFive));
    EXPECT_TRUE(ser::Read(file, max));
    EXPECT_EQ(version, 3);
    EXPECT_EQ(name, "Player"); // a text ends at its first zero byte
    EXPECT_FALSE(flag);
    EXPECT_EQ(minusOne, -1);
    EXPECT_EQ(quarter, 0.25f);
    EXPECT_EQ(minusFive, -5);
    EXPECT_EQ(max, 0xFFFFFFFFu);
    std::int32_t beyond = 42;
    EXPECT_FALSE(ser::Read(file, beyond)); // the end: the value stays
    EXPECT_EQ(beyond, 42);

    ser::BinaryFile missing(vfs::String(dir / "none.dat"), vfs::StdioFile::ModeRead);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(ser::Read(missing, beyond));
}

TEST(BinaryStream, DamagedLengthsFailTheRead)
{
    // The first four bytes are the length, lowest byte first: 05 00 00 00 promises five bytes
    // where two follow, FF FF FF 7F promises 2147483647, and four times FF is -1 as a signed
    // number. Two bytes alone cannot even fill the length.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"length longer than the rest", {0x05, 0, 0, 0, 'a', 'b'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"cut inside the length", {0x01, 0x00}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        ser::MemoryBinaryStream in(c.bytes);
        // The text starts with contents of its own, so a failed read that clears it or leaves part
        // of the data in it is caught.
        std::string text = "kept";
        EXPECT_FALSE(ser::ReadString(in, text)) << c.what;
        EXPECT_EQ(text, "kept") << c.what;
    }
    // A length that spans more than one read chunk still works when the bytes are there.
    std::string big(200000, 'z');
    ser::MemoryBinaryStream stream;
    ser::WriteString(stream, big);
    std::string back;
    // The same stream is read right after writing, and reading starts at the first byte, not where
    // the writing stopped.
    EXPECT_TRUE(ser::ReadString(stream, back));
    EXPECT_EQ(back, big);
}

} // namespace
