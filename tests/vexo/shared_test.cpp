/*
 * Checks the handle classes that share one representation per key. Handles with equal keys refer
 * to the same object, the last one to go deletes it, and the registry itself disappears once it
 * has no entries. Global counters filled by the test representation show when objects are made and
 * deleted. The later tests cover precached representations, which stay pending until their loaded
 * flag is set, and walks over them during which handles may be released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/shared.h"

namespace {

struct Counts {
    int made = 0;
    int deleted = 0;
};
// Global because the representations are created inside Shared, where a test cannot hand them a
// counter.
Counts g_counts;

struct FontRep {
    explicit FontRep(const std::string& n) : name(n) { ++g_counts.made; }
    ~FontRep() { ++g_counts.deleted; }
    std::string name;
};

class Font : public vexo::Shared<std::string, FontRep> {
public:
    Font() = default;
    explicit Font(const std::string& name) : Shared(name) {}
    using Shared::Rebind;
};

class SharedTest : public ::testing::Test {
protected:
    // The counters outlive each test, so they are zeroed here to let every test state absolute
    // numbers.
    void SetUp() override { g_counts = Counts(); }
};

TEST_F(SharedTest, OneRepresentationPerNameWhileUsed)
{
    {
        Font a("sans"), b("sans");
        EXPECT_EQ(&a.GetRep(), &b.GetRep());
        EXPECT_EQ(Font::UseCount("sans"), 2);
        EXPECT_EQ(g_counts.made, 1);
        Font other("serif");
        EXPECT_NE(&other.GetRep(), &a.GetRep());
    }
    // Two keys were used, "sans" by two handles and "serif" by one, hence two made and two
    // deleted.
    EXPECT_EQ(g_counts.made, 2);
    EXPECT_EQ(g_counts.deleted, 2);
    EXPECT_EQ(Font::GetRegistry(), nullptr);
    {
        Font again("sans"); // a new representation after the last one went
        EXPECT_EQ(g_counts.made, 3);
    }
    EXPECT_EQ(Font::GetRegistry(), nullptr);
}

TEST_F(SharedTest, CopiesKeepTheRepresentationAlive)
{
    auto first = std::make_unique<Font>("sans");
    Font copy(*first);
    // Drops the handle that created the representation; the copy alone now has to keep it alive.
    first.reset();
    EXPECT_EQ(g_counts.deleted, 0);
    EXPECT_EQ(copy.GetRep().name, "sans");
    Font assigned("serif");
    assigned = copy;
    EXPECT_EQ(g_counts.deleted, 1); // "serif" had no other user
    EXPECT_EQ(Font::UseCount("sans"), 2);
    // Releasing the old representation without care for self-assignment would upset the count,
    // which must stay at 2 for copy and assigned.
    assigned = assigned;
    EXPECT_EQ(Font::UseCount("sans"), 2);
}

TEST_F(SharedTest, UnboundHandlesReleaseNothingAndRebindReleasesFirst)
{
    {
        Font unbound;
        EXPECT_FALSE(unbound.IsBound());
        Font copy(unbound);
        EXPECT_FALSE(copy.IsBound());
    }
    EXPECT_EQ(Font::GetRegistry(), nullptr);
    Font font("a");
    font.Rebind("b");
    // "b" is in use and "a" had no other handle, so exactly one representation has gone.
    EXPECT_EQ(g_counts.deleted, 1);
    EXPECT_EQ(font.GetRep().name, "b");
    EXPECT_EQ(font.GetName(), "b");
}

struct ThrowingRep {
    explicit ThrowingRep(int) { throw 1; }
};
struct Bad : vexo::Shared<int, ThrowingRep> {
    explicit Bad(int n) : Shared(n) {}
};

TEST_F(SharedTest, AFailingRepresentationLeavesNoRegistry)
{
    // The representation throws while the handle is being built, so the entry begun for key 1 must
    // be withdrawn, and the registry with it.
    EXPECT_THROW(Bad(1), int);
    EXPECT_EQ(Bad::GetRegistry(), nullptr);
}

struct PictureRep : vexo::SharedPrecachedRepBase {
    explicit PictureRep(const vexo::filesystem::String&) {}
};

class SharedPicture : public vexo::SharedPrecached<vexo::filesystem::String, PictureRep> {
public:
    explicit SharedPicture(const char* name) : SharedPrecached(vexo::filesystem::String(name)) {}
};

// Byte-wise order puts capitals first: 'B' is 0x42 and 'a' is 0x61, so "B.png" comes before
// "a.png". "c.png" is already loaded and is left out of both the count and the walk.
TEST_F(SharedTest, PendingRepresentationsInByteWiseKeyOrder)
{
    EXPECT_EQ(SharedPicture::CountPending(), 0);
    auto b = std::make_unique<SharedPicture>("b.png");
    SharedPicture upper("B.png"), a("a.png"), done("c.png");
    done.GetRep().loaded = true;
    EXPECT_EQ(SharedPicture::CountPending(), 3);

    std::vector<std::string> visited;
    SharedPicture::ForEachPending([&](const vexo::filesystem::String& name, PictureRep& rep) {
        visited.push_back(name.str());
        rep.loaded = true;
        // Releases the entry that would come next. "b.png" therefore never reaches the visitor,
        // and the walk must not follow a position that has just been erased.
        if (name == "a.png")
            b.reset(); // the visited entry stays valid while handles go
        return true;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"B.png", "a.png"}));
    EXPECT_EQ(SharedPicture::CountPending(), 0);

    upper.GetRep().loaded = false;
    a.GetRep().loaded = false;
    int calls = 0;
    // The first call raises calls to 1, and 1 < 1 is false, so the walk ends although a second
    // entry is pending.
    SharedPicture::ForEachPending([&](const vexo::filesystem::String&, PictureRep&) { return ++calls < 1; });
    EXPECT_EQ(calls, 1); // a false answer stops the walk
}

TEST_F(SharedTest, VisitorReleasingTheLastHandleEndsTheWalkCleanly)
{
    auto only = std::make_unique<SharedPicture>("x.png");
    int calls = 0;
    SharedPicture::ForEachPending([&](const vexo::filesystem::String&, PictureRep&) {
        ++calls;
        // Deletes the entry being visited and, as it was the only one, the registry too. The walk
        // must notice this before looking for a next entry.
        only.reset();
        return true;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SharedPicture::GetRegistry(), nullptr);
}

} // namespace
