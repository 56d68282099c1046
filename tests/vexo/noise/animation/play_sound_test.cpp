// The "PlaySound" action loader: its attributes and the action it makes.
#include <gtest/gtest.h>

#include "vexo/noise/animation/play_sound.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/sounds.h"

namespace {

using vexo::Atom;
using vexo::noise::Sounds;
using vexo::noise::animation::PlaySoundLoader;

TEST(PlaySoundLoader, SoundAndNameAreSynonymsAndNothingElseIsAccepted)
{
    PlaySoundLoader loader;
    EXPECT_TRUE(loader.OnAttribute("Sound", "BubblePop"));
    EXPECT_EQ(loader.sound(), Atom("BubblePop"));
    EXPECT_TRUE(loader.OnAttribute("Name", "IceMeltdown"));
    EXPECT_EQ(loader.sound(), Atom("IceMeltdown")) << "the later one wins";
    for (const char* other : {"sound", "Loop", "Volume", "Path", ""})
        EXPECT_FALSE(loader.OnAttribute(other, "x")) << other;
    EXPECT_EQ(loader.sound(), Atom("IceMeltdown"));
}

TEST(PlaySoundLoader, TheActionPlaysTheNamedSoundOnceWithoutLoop)
{
    vexo::noise::hard::null::Creator silent;
    Sounds::Instance().add_sound(Atom("ActionPop"), vexo::filesystem::String("anything"), false, true);
    PlaySoundLoader loader;
    loader.OnAttribute("Sound", "ActionPop");
    const auto action = loader.create_action();
    loader.OnAttribute("Sound", "Other");
    action(nullptr);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("ActionPop")), 1u) << "bound to the name read before";
    action(nullptr);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("ActionPop")), 2u);
    Sounds::Instance().update(0.0f);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("ActionPop")), 0u);
    PlaySoundLoader nameless;
    EXPECT_NO_THROW(nameless.create_action()(nullptr)) << "an empty name plays nothing";
}

} // namespace
