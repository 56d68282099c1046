// The wrapper classes: the manager's settings, templates, duplicates and
// deletion, the packing of pictures into atlases with its queue of changes,
// the drawing callbacks in their order, the device's per-frame check, the
// frame step, files by path through the platform, and the platform's
// defaults. A recording device and atlas stand in for the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/magic/mp.h"
#include "tests/support/particle_support.h"
#include "tests/support/temp_folder.h"

namespace {

using particle_support::Bytes;
using particle_support::StillEmitter;
using platform::magic::PtcEmitter;
using platform::magic::PtcFile;

// The device and its atlases write to one log, so the order of calls between them can be checked.
// The lost flag goes the other way: a test sets it and the device reports it.
struct Log {
    std::vector<std::string> calls;
    std::vector<MAGIC_CHANGE_ATLAS> loads;
    int atlases_made = 0;
    int atlases_deleted = 0;
    bool lost = false;

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

class RecordingAtlas : public MP_Atlas {
public:
    RecordingAtlas(Log& log, int width, int height, const char* file) : MP_Atlas(width, height, file), m_log(log)
    {
        ++m_log.atlases_made;
    }
    // Counted apart from the Destroy call, which is logged by name, so a test can tell an atlas
    // being deleted from its texture being given up.
    ~RecordingAtlas() override { ++m_log.atlases_deleted; }
    void Destroy() override { m_log.calls.push_back("Destroy"); }
    void LoadTexture(const MAGIC_CHANGE_ATLAS* change) override
    {
        m_log.calls.push_back("LoadTexture");
        // Keeps a copy of the change, but its data is still the manager's pointer and not a copy
        // of the pixels, so the tests compare the pointer and do not read through it.
        m_log.loads.push_back(*change);
    }
    void BeginDrawingEmitter(MP_Emitter* emitter) override
    {
        m_log.calls.push_back(std::string("BeginDrawingEmitter ") + emitter->GetEmitterName());
    }
    void BeginDrawingParticles() override { m_log.calls.push_back("BeginDrawingParticles"); }
    void EndDrawingParticles() override { m_log.calls.push_back("EndDrawingParticles"); }
    void EndDrawingEmitter(MP_Emitter*) override { m_log.calls.push_back("EndDrawingEmitter"); }
    void Draw(const MAGIC_PARTICLE_VERTEXES*) override { m_log.calls.push_back("Draw"); }
    // The flag goes into the text, so comparing the list of calls also checks which blending each
    // emitter asked for.
    void SetIntense(bool intense) override { m_log.calls.push_back(intense ? "SetIntense 1" : "SetIntense 0"); }

private:
    Log& m_log;
};

class RecordingDevice : public MP_Device {
public:
    explicit RecordingDevice(Log& log) : MP_Device(960, 640), m_log(log) {}
    bool Create() override
    {
        m_log.calls.push_back("Create");
        return true;
    }
    bool IsLost() override { return m_log.lost; }
    // The manager receives a bare pointer and deletes the atlas itself, as the count of deleted
    // atlases shows.
    MP_Atlas* NewAtlas(int width, int height, const char* file) override
    {
        return new RecordingAtlas(m_log, width, height, file);
    }

private:
    Log& m_log;
};

// The manager is a single object shared by all tests, so each one starts from a fresh
// Initialization and must leave nothing behind.
class ManagerTest : public testing::Test {
protected:
    void SetUp() override { init(); }
    void TearDown() override
    {
        // The atlases hold a reference to the log and count themselves in their destructors, so
        // they have to go while the fixture's members still exist.
        manager.Destroy();
        // A global setting that one test turns off; it is put back here so that it does not reach
        // the tests that follow.
        Magic_SetCleverModeForAtlas(true);
    }
    // Can be called again inside a test to start over with other settings, since it destroys the
    // old state first. For loop and position, 0 switches the mode off for all emitters and 2 keeps
    // what the file says. One atlas size serves as both width and height, and the frame step is in
    // milliseconds.
    void init(int loop = 0, int position = 2, int atlas = 1024, int frameStep = 0, bool copy = true)
    {
        manager.Destroy();
        manager.Initialization(nullptr, 1, loop, position, atlas, atlas, frameStep, 1.0f, 0.1f, copy);
    }
    // Returns the manager's answer: the number of emitters loaded, or -1 for a refused file.
    int load(const PtcFile& file)
    {
        const Bytes bytes = particle_support::Write(file);
        return manager.LoadAllEmittersFromFileInMemory(bytes.data(), bytes.size());
    }
    MP_Emitter* named(const char* name) { return manager.GetEmitterByName(name); }

    // Declared before the device, which refers to it, so it is made first and destroyed last.
    Log log;
    RecordingDevice device{log};
    MP_Manager& manager = MP_Manager::GetInstance();
};

// Emitters a and c use the same picture, so three emitters need only two places in an atlas. The
// pictures differ in size, which lets a test tell their places apart.
PtcFile TwoPictures()
{
    PtcFile file;
    file.pictures.push_back(particle_support::Picture("wide", particle_support::SolidPng(16, 8, 0xFFFF0000u)));
    file.pictures.push_back(particle_support::Picture("small", particle_support::SolidPng(4, 4, 0xFF00FF00u)));
    PtcEmitter a = StillEmitter("a");
    a.picture = 0;
    PtcEmitter b = StillEmitter("b");
    b.picture = 1;
    PtcEmitter c = StillEmitter("c");
    c.picture = 0;
    file.emitters = {a, b, c};
    return file;
}

TEST_F(ManagerTest, LoadedEmittersAreStoppedTemplatesWithTheManagersSettings)
{
    // The file asks for both looping and following, so the checks show which of the two the
    // manager's settings override.
    PtcEmitter a = StillEmitter("a");
    a.loop = true;
    a.follow = true;
    ASSERT_EQ(load(particle_support::FileOf({a, StillEmitter("b")})), 2);
    MP_Emitter* ea = named("a");
    ASSERT_NE(ea, nullptr);
    EXPECT_TRUE(ea->IsTemplate());
    EXPECT_EQ(ea->GetState(), MAGIC_STATE_STOP);
    EXPECT_EQ(Magic_GetLoopMode(ea->GetEmitter()), 0);           // loop mode 0 given to all
    EXPECT_TRUE(Magic_GetEmitterPositionMode(ea->GetEmitter())); // mode 2: as in the file
    EXPECT_TRUE(Magic_GetInterpolationMode(ea->GetEmitter()));
    EXPECT_FALSE(Magic_GetEmitterPositionMode(named("b")->GetEmitter()));
    EXPECT_EQ(named("nope"), nullptr);
    EXPECT_EQ(manager.GetEmitterCount(), 2);

    // The two modes change roles: looping now comes from the file and following is switched off.
    // Emitters are looked up afresh from here on, as the earlier ones belong to the setup that
    // init ends.
    init(2, 0);
    PtcEmitter again = a;
    again.name = "again";
    ASSERT_EQ(load(particle_support::FileOf({again})), 1);
    EXPECT_EQ(Magic_GetLoopMode(named("again")->GetEmitter()), 1); // as in the file
    EXPECT_FALSE(Magic_GetEmitterPositionMode(named("again")->GetEmitter()));
}

TEST_F(ManagerTest, DuplicatesShareTheirTemplatesCopyAndAreDeletedAlone)
{
    ASSERT_EQ(load(particle_support::FileOf({StillEmitter("a")})), 1);
    MP_Emitter* templ = named("a");
    const HM_EMITTER id = manager.DuplicateEmitter(templ->GetEmitter());
    ASSERT_NE(id, 0);
    MP_Emitter* copy = manager.GetEmitter(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_EQ(copy->GetCopy(), templ->GetCopy());
    EXPECT_TRUE(Magic_IsSharingDefinition(id, templ->GetEmitter()));
    EXPECT_EQ(named("a"), templ); // a duplicate never answers for its name
    // The walk goes from the template to its duplicate and ends with 0.
    EXPECT_EQ(manager.GetNextEmitter(templ->GetEmitter()), id);
    EXPECT_EQ(manager.GetNextEmitter(id), 0);

    copy->SetState(MAGIC_STATE_UPDATE);
    // Sharing a definition does not share the run: starting the duplicate leaves its template
    // stopped.
    EXPECT_EQ(copy->GetState(), MAGIC_STATE_UPDATE);
    EXPECT_EQ(templ->GetState(), MAGIC_STATE_STOP);
    EXPECT_TRUE(manager.DeleteEmitter(id));
    // A second deletion of the same handle is refused and not an error that stops the program. The
    // pointer in copy must not be used after the first one.
    EXPECT_FALSE(manager.DeleteEmitter(id));
    EXPECT_EQ(manager.GetEmitter(id), nullptr);
    EXPECT_FALSE(Magic_IsEmitter(id));
    EXPECT_EQ(manager.GetEmitterCount(), 1);

    // Without the copy option a duplicate has a copy of its own.
    init(0, 2, 1024, 0, false);
    ASSERT_EQ(load(particle_support::FileOf({StillEmitter("b")})), 1);
    const HM_EMITTER own = manager.DuplicateEmitter(named("b")->GetEmitter());
    EXPECT_NE(manager.GetEmitter(own)->GetCopy(), named("b")->GetCopy());
    // Even with copies of their own, both use one stored picture, so a duplicate needs no second
    // place in the atlas.
    EXPECT_EQ(manager.GetEmitter(own)->GetCopy()->GetPicture(), named("b")->GetCopy()->GetPicture());
    EXPECT_FALSE(Magic_IsSharingDefinition(own, named("b")->GetEmitter()));
}

TEST_F(ManagerTest, PicturesArePackedIntoOneAtlasAndQueuedOncePerPicture)
{
    ASSERT_EQ(load(TwoPictures()), 3);
    EXPECT_EQ(manager.GetAtlasCount(), 1);
    EXPECT_EQ(log.atlases_made, 1);
    // Loading only finds the places and queues the changes; LoadTexture is not called until
    // ApplyAtlasChanges empties the queue.
    ASSERT_EQ(manager.GetPendingChangeCount(), 2);
    manager.ApplyAtlasChanges();
    EXPECT_EQ(manager.GetPendingChangeCount(), 0);
    ASSERT_EQ(log.loads.size(), 2u);
    // References into the list of loads, good only while it does not grow. The second file below
    // is loaded but its changes are not applied, so they hold to the end of the test.
    const MAGIC_CHANGE_ATLAS& wide = log.loads[0];
    const MAGIC_CHANGE_ATLAS& small = log.loads[1];
    // The first picture at the top-left corner, a pixel in; y counts from the bottom edge.
    EXPECT_EQ(wide.x, 1);
    EXPECT_EQ(wide.y, 1024 - 1 - 8);
    EXPECT_EQ(wide.width, 16);
    EXPECT_EQ(wide.height, 8);
    EXPECT_NE(wide.data, nullptr);
    // With its free border the first picture takes up 18 pixels, so the next begins at 18 and its
    // own pixels at 19.
    EXPECT_EQ(small.x, 16 + 2 + 1); // beside it, with a free pixel each side
    EXPECT_EQ(small.width, 4);
    EXPECT_NE(small.data, wide.data);

    int atlas = -1;
    MAGIC_TEXTURE_RECT rect;
    ASSERT_TRUE(manager.GetPicturePlace(*named("a")->GetCopy(), atlas, rect));
    EXPECT_EQ(atlas, 0);
    // Texel centres of the picture's outer texels; v from the bottom edge, as the rectangle.
    EXPECT_FLOAT_EQ(rect.left, 1.5f / 1024);
    EXPECT_FLOAT_EQ(rect.right, 16.5f / 1024);
    EXPECT_FLOAT_EQ(rect.top, 1022.5f / 1024);
    EXPECT_FLOAT_EQ(rect.bottom, 1015.5f / 1024);
    EXPECT_EQ(named("c")->GetCopy()->GetPicture(), named("a")->GetCopy()->GetPicture());

    // A second file's pictures join the same atlas.
    PtcFile more = TwoPictures();
    // The manager finds templates by name, so the second set gets names of its own.
    for (PtcEmitter& e : more.emitters)
        e.name += "2";
    ASSERT_EQ(load(more), 3);
    EXPECT_EQ(manager.GetAtlasCount(), 1);
    // The queue was emptied above, so these two are new: pictures equal to those of an earlier
    // file still get places of their own.
    EXPECT_EQ(manager.GetPendingChangeCount(), 2);
}

TEST_F(ManagerTest, APictureLargerThanAnAtlasShrinksByTheScaleStep)
{
    PtcFile file = particle_support::FileOf({StillEmitter("big")});
    file.pictures[0] = particle_support::Picture("big", particle_support::SolidPng(1024, 1024, 0xFFFFFFFFu));
    ASSERT_EQ(load(file), 1);
    ASSERT_EQ(manager.GetPendingChangeCount(), 1);
    manager.ApplyAtlasChanges();
    // With a free pixel on each side 1024 would need 1026. One step of 0.1 down gives 921.6,
    // rounded to 922, which needs 924 and fits.
    EXPECT_EQ(log.loads[0].width, 922); // 1024 does not fit with its free border; 0.9 does
    EXPECT_EQ(log.loads[0].height, 922);
}

TEST_F(ManagerTest, FullAtlasesOpenNewOnesUpToTheCapAndAPictureWithoutRoomDrawsNothing)
{
    // A picture of 40 takes 42 with its border, and two side by side would need 84, so each atlas
    // of 64 holds just one. One picture more than the cap is then sure to be left over.
    init(0, 2, 64);
    PtcFile file;
    for (int i = 0; i <= MP_Manager::kMaxAtlases; ++i) {
        file.pictures.push_back(
            particle_support::Picture("p" + std::to_string(i), particle_support::SolidPng(40, 40, 0xFFFFFFFFu)));
        PtcEmitter e = StillEmitter("e" + std::to_string(i));
        e.picture = static_cast<std::uint16_t>(i);
        e.bursts = {{0, 1}};
        file.emitters.push_back(e);
    }
    // A picture without a place does not fail the load: every emitter is there, and only the last
    // error tells of it.
    ASSERT_EQ(load(file), MP_Manager::kMaxAtlases + 1);
    EXPECT_EQ(manager.GetAtlasCount(), MP_Manager::kMaxAtlases);
    EXPECT_NE(manager.GetLastError().find("no room"), std::string::npos);
    const std::string last = "e" + std::to_string(MP_Manager::kMaxAtlases);
    int atlas = 0;
    MAGIC_TEXTURE_RECT rect;
    EXPECT_FALSE(manager.GetPicturePlace(*named(last.c_str())->GetCopy(), atlas, rect));
    MP_Emitter* homeless = manager.GetEmitter(manager.DuplicateEmitter(named(last.c_str())->GetEmitter()));
    homeless->SetState(MAGIC_STATE_UPDATE);
    homeless->Update(10);
    // The particle lives, so the empty log below is due to the missing place and not to an emitter
    // with nothing to draw.
    ASSERT_EQ(homeless->GetParticleCount(), 1);
    log.calls.clear();
    homeless->Render();
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ManagerTest, WithoutCleverModeEveryPictureHasAnAtlasOfItsOwnSize)
{
    Magic_SetCleverModeForAtlas(false); // after Initialization, which switches it on
    ASSERT_EQ(load(TwoPictures()), 3);
    ASSERT_EQ(manager.GetAtlasCount(), 2);
    EXPECT_EQ(manager.GetAtlas(0)->GetWidth(), 16);
    EXPECT_EQ(manager.GetAtlas(0)->GetHeight(), 8);
    EXPECT_EQ(manager.GetAtlas(1)->GetWidth(), 4);
    manager.ApplyAtlasChanges();
    EXPECT_EQ(log.loads[1].index, 1);
    // An atlas made to the picture's own size has no free border, so the picture starts at 0 and
    // not one pixel in.
    EXPECT_EQ(log.loads[1].x, 0);
    EXPECT_EQ(log.loads[1].y, 0);
}

TEST_F(ManagerTest, RecreatingAtlasesMakesNewOnesAndQueuesEveryPictureAgain)
{
    ASSERT_EQ(load(TwoPictures()), 3);
    manager.ApplyAtlasChanges();
    // This atlas is deleted by the next call, and a new one may be given the same address, so
    // comparing the two pointers would prove nothing. The counts of atlases made and deleted show
    // the change.
    MP_Atlas* before = manager.GetAtlas(0);
    manager.RecreateAtlases();
    EXPECT_EQ(log.atlases_deleted, 1);
    EXPECT_EQ(log.atlases_made, 2);
    EXPECT_NE(manager.GetAtlas(0), nullptr);
    (void)before;
    // The queue was empty before. A new atlas starts without pictures, so both must be loaded
    // again although neither changed.
    EXPECT_EQ(manager.GetPendingChangeCount(), 2);

    // The device's per-frame check does the same when the device is lost.
    manager.ApplyAtlasChanges();
    log.calls.clear();
    // A device that is not lost answers false and leaves the log empty.
    EXPECT_FALSE(device.Beginning());
    log.lost = true;
    EXPECT_TRUE(device.Beginning());
    // Destroy comes from the atlas and Create from the device: the old texture is given up before
    // the device is made again. LoadTexture is missing because the pictures wait in the queue for
    // the next ApplyAtlasChanges.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Destroy", "Create"}));
    EXPECT_EQ(log.atlases_made, 3);
    EXPECT_EQ(manager.GetPendingChangeCount(), 2);
}

TEST_F(ManagerTest, RenderDrawsEveryParticleBetweenTheAtlasCallbacks)
{
    PtcFile file = particle_support::FileOf({StillEmitter("plain"), StillEmitter("bright")});
    file.emitters[0].bursts = {{0, 3}};
    file.emitters[1].bursts = {{0, 1}};
    file.emitters[1].intense = true;
    ASSERT_EQ(load(file), 2);
    MP_Emitter* plain = manager.GetEmitter(manager.DuplicateEmitter(named("plain")->GetEmitter()));
    MP_Emitter* bright = manager.GetEmitter(manager.DuplicateEmitter(named("bright")->GetEmitter()));
    log.calls.clear();
    plain->Render(); // nothing lives: no calls
    EXPECT_TRUE(log.calls.empty());
    plain->SetState(MAGIC_STATE_UPDATE);
    bright->SetState(MAGIC_STATE_UPDATE);
    plain->Update(5);
    bright->Update(5);
    plain->Render();
    bright->Render();
    // Each emitter is a closed block of calls, with its blending set before the first particle.
    // The number of Draw calls is the number of living particles, three and one here.
    const std::vector<std::string> expected = {"BeginDrawingEmitter plain",
                                               "SetIntense 0",
                                               "BeginDrawingParticles",
                                               "Draw",
                                               "Draw",
                                               "Draw",
                                               "EndDrawingParticles",
                                               "EndDrawingEmitter",
                                               "BeginDrawingEmitter bright",
                                               "SetIntense 1",
                                               "BeginDrawingParticles",
                                               "Draw",
                                               "EndDrawingParticles",
                                               "EndDrawingEmitter"};
    EXPECT_EQ(log.calls, expected);
}

TEST_F(ManagerTest, UpdatesAdvanceInWholeFrameSteps)
{
    init(0, 2, 1024, 10);
    PtcEmitter e = StillEmitter("e");
    e.rate = 1000; // a birth a millisecond
    ASSERT_EQ(load(particle_support::FileOf({e})), 1);
    MP_Emitter* copy = manager.GetEmitter(manager.DuplicateEmitter(named("e")->GetEmitter()));
    copy->SetState(MAGIC_STATE_UPDATE);
    // Time short of a step is kept, not lost. 4 + 4 = 8 ms is less than 10, so nothing moves; the
    // third update makes 12, advances 10 and keeps 2; with the 8 after it the sum is 10 again, one
    // more step. At a birth a millisecond the count equals the time advanced.
    copy->Update(4);
    copy->Update(4);
    EXPECT_EQ(copy->GetParticleCount(), 0);
    copy->Update(4); // 12 ms given: 10 advanced
    EXPECT_EQ(copy->GetParticleCount(), 10);
    copy->Update(8); // 10 more
    EXPECT_EQ(copy->GetParticleCount(), 20);
}

TEST_F(ManagerTest, RefusedFilesLoadNothing)
{
    const Bytes junk = {'M', 'P', 'T', 'C', 9, 0};
    // A refusal is -1 and not 0, and it leaves no emitters or atlases behind.
    EXPECT_EQ(manager.LoadAllEmittersFromFileInMemory(junk.data(), junk.size()), -1);
    EXPECT_FALSE(manager.GetLastError().empty());
    EXPECT_EQ(manager.GetEmitterCount(), 0);
    EXPECT_EQ(manager.GetAtlasCount(), 0);
}

// Notes each path and then lets the base class open it, so the test sees the request and still
// gets a real file.
class RecordingPlatform : public MP_Platform {
public:
    HM_FILE OpenPTC(const char* path) override
    {
        opened.push_back(path);
        return MP_Platform::OpenPTC(path);
    }
    std::vector<std::string> opened;
};

TEST_F(ManagerTest, FilesByPathAreOpenedThroughThePlatform)
{
    vexo_test::TempFolder folder;
    const Bytes bytes = particle_support::Write(particle_support::FileOf({StillEmitter("a"), StillEmitter("b")}));
    // Built from both ends of the bytes, so zero bytes inside the file do not cut the text short.
    folder.Write("fx.ptc", std::string(bytes.begin(), bytes.end()));
    RecordingPlatform platform;
    // Called directly because init passes no platform of its own.
    manager.Initialization(&platform, 1, 0, 2, 1024, 1024, 0, 1.0f, 0.1f, true);
    EXPECT_EQ(manager.LoadAllEmittersFromFile((folder / "fx.ptc").c_str()), 2);
    EXPECT_EQ(manager.LoadAllEmittersFromFile((folder / "none.ptc").c_str()), -1);
    // The missing file is in the list too: the platform is asked first, and its failure becomes
    // the -1 above.
    EXPECT_EQ(platform.opened, (std::vector<std::string>{folder / "fx.ptc", folder / "none.ptc"}));

    MP_PTC ptc;
    ASSERT_TRUE(ptc.OpenFile((folder / "fx.ptc").c_str(), nullptr));
    ASSERT_EQ(ptc.GetEmitterCount(), 2);
    EXPECT_STREQ(ptc.GetEmitterName(1), "b");
    EXPECT_EQ(ptc.GetEmitterName(2), nullptr);
    // Only the first ten bytes are offered, so a file cut short is refused with an error text,
    // even by an object that opened a whole file before.
    EXPECT_FALSE(ptc.OpenMemory(bytes.data(), 10));
    EXPECT_FALSE(ptc.GetError().empty());
}

TEST(MagicPlatform, DefaultsAnswerNoneAndRemoveFilesByTheirPath)
{
    vexo_test::TempFolder folder;
    folder.Write("gone.txt", "x");
    MP_Platform platform;
    EXPECT_EQ(platform.GetTemporaryFolder(), nullptr);
    EXPECT_EQ(platform.GetCacheFolder(), nullptr);
    EXPECT_STREQ(platform.GetDataFolder(), "");
    // Here -1 means the file was removed and 0 that it was not, the reverse of what the loading
    // calls might suggest. The second call finds the file already gone.
    EXPECT_EQ(platform.RemoveFile((folder / "gone.txt").c_str()), -1);
    EXPECT_EQ(platform.RemoveFile((folder / "gone.txt").c_str()), 0);
    EXPECT_EQ(platform.UTF16to8(u"\u00e9"), "\xC3\xA9");
}

} // namespace
