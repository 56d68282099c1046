// The sound services: which hardware is current, the silent back end, the
// refusals of the creators and the immortal channels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/sound_test_support.h"
#include "vexo/gluck.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/manager.h"
#include "platform/dsound/test_hooks.h"

namespace {

using vexo::noise::DataSource;
using vexo::noise::Manager;
namespace sound_hard = vexo::noise::hard;

TEST(SoundServices, WithoutHardwareThereIsNothingCurrent)
{
    // The creator makes the list of hardwares but puts nothing in it, so get_hardware() has a list
    // to look at and throws because that list is empty.
    sound_hard::Manager::Creator list;
    try {
        Manager::get_hardware();
        FAIL() << "no hardware lives";
    } catch (const vexo::Gluck& g) {
        // FAIL() returns from the test instead of throwing, so this handler runs only for the
        // error of get_hardware() itself.
        EXPECT_EQ(g.place, "vexo::noise::Manager::get_hardware");
        EXPECT_EQ(g.description, "get_hardwares().empty()");
    }
}

TEST(SoundServices, SilentHardwareIsCurrentUntilDirectSoundStartsAndAfterItEnds)
{
    // Switched on before Initialize and off only after the inner scope has destroyed the creator,
    // so the DirectSound hardware lives on one clock from start to end.
    platform::dsound_test::SetVirtualClock(true);
    {
        sound_hard::directx8::Creator sound;
        // Constructing the DirectSound creator already brings up the silent service, which is why
        // a current hardware exists before Initialize.
        ASSERT_NE(sound_hard::null::Creator::get(), nullptr);
        EXPECT_EQ(Manager::get_hardware().name(), "null");
        sound.Initialize(sound_test::FakeWindow());
        EXPECT_EQ(Manager::get_hardware().name(), "directx8");
        // DirectSound joins the silent hardware in the list instead of replacing it; with both
        // present, get_hardware() answers "directx8".
        EXPECT_EQ(sound_hard::Manager::get_hardwares().size(), 2u);
        try {
            sound.Initialize(sound_test::FakeWindow());
            FAIL() << "a second DirectSound hardware";
        } catch (const vexo::Gluck& g) {
            EXPECT_EQ(g.place, "vexo::noise::hard::directx8::Creator::Initialize");
            EXPECT_EQ(g.description, "Hardware already exists");
        }
    }
    EXPECT_FALSE(sound_hard::Manager::exists());
    EXPECT_EQ(sound_hard::null::Creator::get(), nullptr);
    platform::dsound_test::SetVirtualClock(false);
}

TEST(SoundServices, WithoutAnAudioDeviceTheSilentHardwareStaysCurrent)
{
    // As on a machine without sound: SDL finds no driver, so DirectSound
    // does not start, and nothing is thrown.
    platform::dsound_test::SetVirtualClock(false);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the string that getenv returned. After that, the
    // old pointer is only tested for null, never read.
    const std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        sound_hard::directx8::Creator sound;
        EXPECT_NO_THROW(sound.Initialize(sound_test::FakeWindow()));
        EXPECT_EQ(Manager::get_hardware().name(), "null");
        // An update must also work when only the silent hardware is there.
        sound.update(0.02);
    }
    // A variable that was not set before is removed again, so later tests in this process see the
    // environment they would have had.
    if (old)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundServices, ASecondServiceIsRefusedByItsFirstBaseAndTheFirstStays)
{
    sound_hard::null::Creator first;
    // The address is kept to show after both refusals that the very same object is still current,
    // not an equal replacement.
    sound_hard::Hardware* silent = &Manager::get_hardware();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Attempt 0 builds the silent creator and attempt 1 the plain manager creator. Both
            // must report the same place, the constructor of the base they share.
            if (attempt == 0)
                sound_hard::null::Creator second;
            else
                Manager::Creator second;
            FAIL() << "a second sound service";
        } catch (const vexo::Gluck& g) {
            EXPECT_EQ(g.place, "vexo::HardwareManager<class vexo::noise::hard::Hardware>::Creator::Creator");
            EXPECT_EQ(g.description, "hardwares already exist");
        }
    }
    EXPECT_EQ(&Manager::get_hardware(), silent);
    EXPECT_NE(Manager::get_immortal_channels(), nullptr);
}

TEST(SoundServices, SilentChannelsDestroyTheirSourcesAndHaveNoProperties)
{
    sound_hard::null::Creator services;
    sound_hard::Hardware& hardware = Manager::get_hardware();
    EXPECT_EQ(hardware.name(), "null");
    EXPECT_TRUE(hardware.GetProperties().empty());
    for (const vexo::Atom& kind :
         {sound_hard::kind_2d(), sound_hard::kind_3d(), sound_hard::kind_surround(), vexo::Atom("Odd")}) {
        // Neither the missing sound nor the unknown kind "Odd" is refused: the silent hardware
        // still returns a channel that can be used.
        std::unique_ptr<sound_hard::Channel> channel = hardware.create_static_channel(kind, "no/such/sound");
        bool destroyed = false;
        // The channel takes ownership of the source, which sets the flag when it is destroyed.
        channel->play(std::make_unique<sound_test::ToneSource>(1, 22050, 10, [](int) { return 0; }, &destroyed));
        EXPECT_TRUE(destroyed) << "the source goes during play";
        EXPECT_TRUE(channel->is_finished());
        EXPECT_TRUE(channel->GetProperties().empty());
        EXPECT_FALSE(sound_hard::set_channel_property(*channel, vexo::Atom("Volume"), 0.5));
        channel->update(0.02);
        channel->stop();
        EXPECT_TRUE(hardware.create_streaming_channel(kind)->is_finished());
    }
}

TEST(SoundServices, ImmortalChannelsGoWithTheService)
{
    // Declared outside the inner scope because the source writes to it while the service is being
    // torn down.
    bool destroyed = false;
    {
        sound_hard::null::Creator services;
        // A channel that notices its own end through a source it keeps.
        struct Keeper : sound_hard::Channel {
            void play(std::unique_ptr<DataSource>) override {}
            void stop() override {}
            // Finished from the start, yet still in the list at the end of the scope: nothing here
            // calls update, so only the end of the service destroys the channel.
            bool is_finished() override { return true; }
            void update(double) override {}
            std::unique_ptr<DataSource> kept;
        };
        auto channel = std::make_unique<Keeper>();
        channel->kept = std::make_unique<sound_test::ToneSource>(1, 8000, 1, [](int) { return 0; }, &destroyed);
        Manager::get_immortal_channels()->push_back(std::move(channel));
        // The list now owns the channel, and through it the source, so both outlive the moved-from
        // local pointer.
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Manager::get_immortal_channels(), nullptr);
}

} // namespace
