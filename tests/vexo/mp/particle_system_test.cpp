// The particle system on a memory hardware: the process-wide instance,
// loading files once per name, files that fail, and keeping atlases: every
// picture drawn into its own rectangle of a target cleared once, pictures
// that do not load, atlases without a target, lost textures and targets
// made again after a device restore, and atlases of a picture file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/magic/mp.h"
#include "tests/support/particle_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_test_support.h"
#include "vexo/logs.h"
#include "vexo/mp/device.h"
#include "vexo/mp/particle_system.h"
#include "vexo/mp/platform.h"
#include "vexo/resource/active.h"

namespace {

using particle_support::Bytes;
using particle_support::StillEmitter;
using particle_support::TargetDraw;
using platform::magic::PtcEmitter;
using platform::magic::PtcFile;

// The lines go into a vector held by the test, because InstallSink takes over the sink object and
// the test keeps no pointer to it.
class Lines : public vexo::logs::Sink {
public:
    explicit Lines(std::vector<std::string>& lines) : m_lines(lines) {}
    void Write(const std::string& line) override { m_lines.push_back(line); }

private:
    std::vector<std::string>& m_lines;
};

// Built from a range, so zero bytes inside the file are kept and do not end the string.
std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The sizes, 16 x 8 and 4 x 4, fix the rectangles the tests check. A caller can pass other bytes
// for the first picture, such as a damaged one.
PtcFile TwoPictures(Bytes first = particle_support::SolidPng(16, 8, 0xFFFF0000u))
{
    PtcFile file;
    file.pictures.push_back(particle_support::Picture("red", std::move(first)));
    file.pictures.push_back(particle_support::Picture("green", particle_support::SolidPng(4, 4, 0xFF00FF00u)));
    PtcEmitter a = StillEmitter("a");
    PtcEmitter b = StillEmitter("b");
    // An index into file.pictures, so b shows the green one.
    b.picture = 1;
    file.emitters = {a, b};
    return file;
}

struct ParticleSystemTest : testing::Test {
    particle_support::Setup setup;
    xmltest::MemoryResources files;
    std::vector<std::string> log;
    MP_Manager& manager = MP_Manager::GetInstance();

    void SetUp() override
    {
        vexo::logs::InstallSink(0, std::make_unique<Lines>(log));
        // Begins with no instance, whatever ran before. Destroying when there is none must be
        // harmless: here, and in TearDown after a test that has already destroyed its system.
        mp::ParticleSystem::destroy();
    }
    void TearDown() override { mp::ParticleSystem::destroy(); }

    // Creating replaces the current instance, so a reference from an earlier call must not be used
    // after the next one.
    mp::ParticleSystem& make()
    {
        mp::ParticleSystem* system = mp::ParticleSystem::create("data/game/");
        EXPECT_EQ(system, mp::ParticleSystem::instance());
        return *system;
    }
    // Adding a name again replaces its content, which is how a refused file is mended later.
    void add(const std::string& name, const PtcFile& file) { files.Add(name, Text(particle_support::Write(file))); }
    // The cast is to a reference, so an atlas of any other type throws instead of giving null.
    const mp::MP_Atlas_WRAP& atlas(int i) const { return dynamic_cast<const mp::MP_Atlas_WRAP&>(*manager.GetAtlas(i)); }
    // The hardware's record keeps growing through a test. The counts checked are therefore totals,
    // not draws per update.
    std::vector<TargetDraw>& draws() { return setup.hardware.target_draws; }
    bool logged(const std::string& part) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
};

TEST_F(ParticleSystemTest, OneProcessWideInstanceMadeAgainByCreate)
{
    EXPECT_EQ(mp::ParticleSystem::instance(), nullptr);
    mp::ParticleSystem& system = make();
    EXPECT_EQ(system.get_base_folder(), "data/game/");
    ASSERT_NE(system.get_device(), nullptr);
    EXPECT_EQ(system.get_device()->GetWidth(), 960);
    EXPECT_EQ(system.get_device()->GetHeight(), 640);
    EXPECT_EQ(manager.GetDevice(), system.get_device());
    EXPECT_NE(manager.GetPlatform(), nullptr);
    EXPECT_STREQ(manager.GetPlatform()->GetTextureFolder(), "textures\\");
    EXPECT_EQ(manager.GetPlatform()->GetTemporaryFolder(), nullptr);
    EXPECT_TRUE(Magic_IsCleverModeForAtlas());

    add("data/game/fx.ptc", particle_support::FileOf({StillEmitter("a")}));
    system.load_file("data/game/fx.ptc");
    EXPECT_EQ(manager.GetEmitterCount(), 1);
    // A new system starts over: the library forgets what the old one loaded.
    mp::ParticleSystem& again = make();
    // The library's manager outlives the system, so its emitters have to be cleared on purpose
    // when a new system is made.
    EXPECT_EQ(manager.GetEmitterCount(), 0);
    EXPECT_TRUE(again.get_loaded_files().empty());
    mp::ParticleSystem::destroy();
    EXPECT_EQ(mp::ParticleSystem::instance(), nullptr);
}

TEST_F(ParticleSystemTest, EachFileNameIsGivenToTheLibraryOnce)
{
    add("data/game/fx.ptc", particle_support::FileOf({StillEmitter("a"), StillEmitter("b")}));
    // Differs from the first name only in case. Names are compared exactly, so it counts as a
    // separate file.
    add("data/game/FX.ptc", particle_support::FileOf({StillEmitter("c")}));
    add("data/game/more.ptc", particle_support::FileOf({StillEmitter("d")}));
    mp::ParticleSystem& system = make();
    system.load_file("data/game/fx.ptc");
    system.load_file("data/game/fx.ptc");
    // Still the two emitters of the first load: the repeated call did not reach the library, or
    // there would be duplicates.
    EXPECT_EQ(manager.GetEmitterCount(), 2);
    system.load_file("data/game/FX.ptc"); // another name
    EXPECT_EQ(manager.GetEmitterCount(), 3);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(manager.GetEmitterByName(name)->GetState(), MAGIC_STATE_STOP) << name;

    // A second file leaves the first one's emitters as they are.
    MP_Emitter* playing = manager.GetEmitter(manager.DuplicateEmitter(manager.GetEmitterByName("a")->GetEmitter()));
    // A duplicate is played, not the template, so that a running emitter exists while the next
    // file is loaded.
    playing->SetState(MAGIC_STATE_UPDATE);
    system.load_file("data/game/more.ptc");
    EXPECT_EQ(playing->GetState(), MAGIC_STATE_UPDATE);
    EXPECT_EQ(manager.GetEmitterByName("d")->GetState(), MAGIC_STATE_STOP);
    // The repeated name is counted once: fx.ptc, FX.ptc and more.ptc.
    EXPECT_EQ(system.get_loaded_files().size(), 3u);
}

TEST_F(ParticleSystemTest, AFileThatDoesNotOpenOrIsRefusedIsLoggedAndTriedAgainLater)
{
    mp::ParticleSystem& system = make();
    system.load_file("data/game/none.ptc");
    EXPECT_TRUE(logged("data/game/none.ptc: cannot be opened"));
    // Only five bytes, too few for a header, so the library refuses it after it was opened without
    // trouble.
    files.Add("data/game/bad.ptc", "MPTC?");
    system.load_file("data/game/bad.ptc");
    EXPECT_TRUE(logged("data/game/bad.ptc: header is cut short"));
    // Neither name is recorded as loaded. If a failure were recorded, the second load of bad.ptc
    // below would be skipped and the mended file never read.
    EXPECT_TRUE(system.get_loaded_files().empty());
    EXPECT_EQ(manager.GetEmitterCount(), 0);

    add("data/game/bad.ptc", particle_support::FileOf({StillEmitter("mended")}));
    system.load_file("data/game/bad.ptc");
    EXPECT_NE(manager.GetEmitterByName("mended"), nullptr);
}

TEST_F(ParticleSystemTest, PicturesAreDrawnIntoTheirRectanglesOfATargetClearedOnce)
{
    add("data/game/fx.ptc", TwoPictures());
    mp::ParticleSystem& system = make();
    system.load_file("data/game/fx.ptc");
    // Both pictures share one atlas, and so one target.
    ASSERT_EQ(manager.GetAtlasCount(), 1);
    ASSERT_EQ(setup.hardware.target_names.size(), 1u);
    EXPECT_EQ(setup.hardware.target_names[0], vexo::Atom("MPAtlasRenderTarget"));
    vexo::lib3d::hard::RenderTarget* target = atlas(0).get_first_target();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->get_width(), 1024);

    // Loading only queues the pictures; they are drawn by this call.
    system.update_atlases();
    ASSERT_EQ(draws().size(), 2u);
    // Only the first draw into the target clears it. A clear on the second would wipe the red
    // picture.
    EXPECT_TRUE(draws()[0].clear);
    EXPECT_FALSE(draws()[1].clear); // the first picture stays
    for (const TargetDraw& d : draws()) {
        EXPECT_EQ(d.target, target);
        EXPECT_EQ(d.models, 1u);
        EXPECT_EQ(d.blend_mode, 2);
        EXPECT_NE(d.picture, nullptr);
    }
    // The first picture's rectangle, on pixel centres: x 1..17, y 1015..1023 from the bottom.
    EXPECT_FLOAT_EQ(draws()[0].left, 0.5f);
    EXPECT_FLOAT_EQ(draws()[0].right, 16.5f);
    EXPECT_FLOAT_EQ(draws()[0].bottom, 1015.5f);
    EXPECT_FLOAT_EQ(draws()[0].top, 1023.5f);
    // 19 - 0.5: the second picture starts two pixels after the first one's end at 17.
    EXPECT_FLOAT_EQ(draws()[1].left, 18.5f);

    system.update_atlases(); // nothing pending
    EXPECT_EQ(draws().size(), 2u);
}

TEST_F(ParticleSystemTest, APictureThatDoesNotLoadIsNotDrawn)
{
    Bytes broken = particle_support::SolidPng(16, 8, 0xFFFF0000u);
    // A PNG begins with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes together, so the
    // size can still be read but there are no pixels.
    broken.resize(33); // the header only
    add("data/game/fx.ptc", TwoPictures(broken));
    mp::ParticleSystem& system = make();
    system.load_file("data/game/fx.ptc");
    system.update_atlases();
    ASSERT_EQ(draws().size(), 1u); // the green one
    // The clear belongs to the first draw that takes place, not to the first picture, so losing
    // the red one does not leave the target uncleared.
    EXPECT_TRUE(draws()[0].clear);
    // The same place as with both pictures loaded: the failed one keeps its rectangle.
    EXPECT_FLOAT_EQ(draws()[0].left, 18.5f);
    EXPECT_TRUE(logged("picture was not loaded"));
}

TEST_F(ParticleSystemTest, AnAtlasWithoutATargetIsSkippedAndATargetMadeLaterIsFilledAgain)
{
    add("data/game/fx.ptc", TwoPictures());
    mp::ParticleSystem& system = make();
    // Must come before the load, because an atlas asks for its target when it is made.
    setup.hardware.operational = false; // no device: no targets
    system.load_file("data/game/fx.ptc");
    EXPECT_EQ(atlas(0).get_first_target(), nullptr);
    system.update_atlases(); // skipped, not made again: the changes were handed on (and found no device)
    // The queue is emptied although nothing was drawn, so these changes will not come back by
    // themselves. Filling the later target depends on the content-lost mark.
    EXPECT_EQ(manager.GetPendingChangeCount(), 0);
    EXPECT_TRUE(draws().empty());

    // The device comes back: the hardware is removed and added again.
    setup.hardware.operational = true;
    // Adding the hardware again is what makes the atlas ask for a target once more; setting the
    // operational flag does not do it.
    memory_hardware::Manager::remove_hardware(&setup.hardware);
    memory_hardware::Manager::add_hardware(&setup.hardware);
    ASSERT_NE(atlas(0).get_first_target(), nullptr);
    EXPECT_TRUE(atlas(0).is_content_lost());
    system.update_atlases(); // every atlas made again, every picture queued again
    EXPECT_FALSE(atlas(0).is_content_lost());
    // One pending change for each picture. This update only queues them, and the next one draws.
    EXPECT_EQ(manager.GetPendingChangeCount(), 2);
    EXPECT_TRUE(draws().empty());
    system.update_atlases();
    EXPECT_EQ(draws().size(), 2u);
}

TEST_F(ParticleSystemTest, ARestoredDeviceGetsItsAtlasesFilledAgain)
{
    add("data/game/fx.ptc", TwoPictures());
    mp::ParticleSystem& system = make();
    system.load_file("data/game/fx.ptc");
    system.update_atlases();
    ASSERT_EQ(draws().size(), 2u);

    // A restore removes and adds the hardware: the new target is empty although it has a texture.
    memory_hardware::Manager::remove_hardware(&setup.hardware);
    memory_hardware::Manager::add_hardware(&setup.hardware);
    ASSERT_NE(atlas(0).get_first_target()->get_texture(), nullptr);
    // Two calls are needed: the first notices the lost content and queues the pictures, the second
    // draws them, giving 2 + 2 = 4 draws.
    system.update_atlases();
    system.update_atlases();
    ASSERT_EQ(draws().size(), 4u);
    // Index 2 is the first draw after the restore, and it has to clear the new target again.
    EXPECT_TRUE(draws()[2].clear);
    EXPECT_EQ(draws()[2].target, atlas(0).get_first_target());

    // A texture lost on its own has the atlases made again too.
    static_cast<particle_support::MemoryRenderTarget*>(atlas(0).get_first_target())->lose();
    system.update_atlases();
    system.update_atlases();
    EXPECT_EQ(draws().size(), 6u);
}

TEST(ParticlePlatform, TicksFoldersAndFileDeletionComeFromTheEngine)
{
    vexo_test::TempFolder folder;
    folder.Write("old.ptc", "x");
    mp::Platform platform;
    EXPECT_GT(platform.GetTick(), 0u);
    EXPECT_STREQ(platform.GetDataFolder(), "");
    const char* textures = platform.GetTextureFolder();
    EXPECT_STREQ(textures, "textures\\");
    // Compares the pointers, not the text: repeated calls return the same buffer.
    EXPECT_EQ(platform.GetTextureFolder(), textures); // made once
    EXPECT_EQ(platform.GetTemporaryFolder(), nullptr);
    EXPECT_EQ(platform.GetLogFolder(), nullptr);
    // Success is -1 and failure is 0, the reverse of the common convention where 0 means success.
    EXPECT_EQ(platform.RemoveFile((folder / "old.ptc").c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "old.ptc"));
    EXPECT_EQ(platform.RemoveFile((folder / "old.ptc").c_str()), 0);
}

TEST(ParticleAtlasFile, AnAtlasOfAPictureFileTakesItsSizeAndAMissingOneGetsNoTarget)
{
    particle_support::Setup setup;
    vexo::resource::ActiveMultithreaded::Creator resources;
    vexo_test::TempFolder folder;
    folder.Write("pics/spot.png", Text(particle_support::SolidPng(12, 6, 0xFFFFFFFFu)));
    // The trailing slash is needed, as the base folder is put in front of relative names such as
    // "pics/spot.png".
    mp::ParticleSystem::create(folder.path().string() + "/");
    {
        // Width and height are given as 0, so the target takes the picture's own 12 x 6.
        mp::MP_Atlas_WRAP spot(0, 0, "pics/spot.png");
        ASSERT_NE(spot.get_first_target(), nullptr);
        EXPECT_EQ(spot.get_first_target()->get_width(), 12);
        EXPECT_EQ(spot.get_first_target()->get_height(), 6);
        // Drawn while the atlas was being constructed; no update_atlases() call is involved.
        ASSERT_EQ(setup.hardware.target_draws.size(), 1u);
        EXPECT_TRUE(setup.hardware.target_draws[0].clear);
        // The picture fills the whole target, so its right edge is 12 - 0.5 = 11.5.
        EXPECT_FLOAT_EQ(setup.hardware.target_draws[0].right, 11.5f);

        mp::MP_Atlas_WRAP missing(0, 0, "pics/none.png");
        EXPECT_EQ(missing.get_first_target(), nullptr);
        // Still the one target made for spot: for the missing file none was made, not even one
        // that was dropped again.
        EXPECT_EQ(setup.hardware.targets_made, 1);
    }
    // Comes after the inner block, so both atlases are gone before the system is.
    mp::ParticleSystem::destroy();
}

} // namespace
