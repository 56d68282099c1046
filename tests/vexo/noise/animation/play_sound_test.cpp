// The "PlaySound" action kind: its attributes, the action it makes, and on
// DirectSound's virtual clock an animation file that cues a sound through
// the animation system into the sound list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/sound_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/creator.h"
#include "vexo/animation/xml/action/loader_factory.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/noise/animation/creator.h"
#include "vexo/noise/animation/play_sound.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/sounds.h"
#include "vexo/service_trace.h"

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
    // Names are matched with their case, so "sound" is refused although "Sound" is accepted.
    for (const char* other : {"sound", "Loop", "Volume", "Path", ""})
        EXPECT_FALSE(loader.OnAttribute(other, "x")) << other;
    // A refused attribute leaves the name read earlier in place.
    EXPECT_EQ(loader.sound(), Atom("IceMeltdown"));
}

TEST(PlaySoundLoader, TheActionPlaysTheNamedSoundOnceWithoutLoop)
{
    // Stands in for a sound device, so the list can be tested without DirectSound.
    vexo::noise::hard::null::Creator silent;
    Sounds::Instance().add_sound(Atom("ActionPop"), vexo::filesystem::String("anything"), false, true);
    PlaySoundLoader loader;
    loader.OnAttribute("Sound", "ActionPop");
    // The action is made before the loader reads "Other". It must keep its own copy of the name,
    // since one loader can go on reading after its action was handed out.
    const auto action = loader.create_action();
    loader.OnAttribute("Sound", "Other");
    action(nullptr);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("ActionPop")), 1u) << "bound to the name read before";
    action(nullptr);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("ActionPop")), 2u);
    // On the silent hardware even a step of zero time is enough for the list to drop both sounds.
    Sounds::Instance().update(0.0f);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("ActionPop")), 0u);
    PlaySoundLoader nameless;
    EXPECT_NO_THROW(nameless.create_action()(nullptr)) << "an empty name plays nothing";
}

// The hook's lambda captures nothing, so it reaches the running test's vector through this
// pointer. It is set only while the hook is installed.
std::vector<std::string>* g_sound_trace = nullptr;

TEST(PlaySoundCreator, RegistersTheKindOnceAndReportsToTheServiceTrace)
{
    std::vector<std::string> trace;
    g_sound_trace = &trace;
    const vexo::ServiceTraceHook previous = vexo::SetServiceTraceHook([](const char* service, bool started) {
        g_sound_trace->push_back((started ? "+" : "-") + std::string(service));
    });
    {
        vexo::noise::animation::Creator first;
        // The loader is a temporary that dies with this statement; its pointer is only compared
        // with null and must not be kept.
        EXPECT_NE(dynamic_cast<PlaySoundLoader*>(
                      vexo::animation::xml::action::LoaderFactory::Instance().Create("PlaySound").get()),
                  nullptr);
    }
    {
        // A second creator meets a kind that is already registered and has to accept that without
        // failing.
        vexo::noise::animation::Creator again;
    }
    // The old hook goes back before the pointer is cleared; the other way round, a service
    // reported in between would write through null.
    vexo::SetServiceTraceHook(previous);
    g_sound_trace = nullptr;
    EXPECT_EQ(trace,
              (std::vector<std::string>{"+vexo::noise::animation::Creator", "-vexo::noise::animation::Creator",
                                        "+vexo::noise::animation::Creator", "-vexo::noise::animation::Creator"}));
    EXPECT_TRUE(vexo::animation::xml::action::LoaderFactory::Instance().IsRegistered("PlaySound"))
        << "kinds stay registered";
}

// DirectSound on the virtual clock, files in memory, the animation loaders
// and the sound service's action kind.
class PlaySoundInAnimations : public ::testing::Test {
protected:
    // The bases are virtual, so services they have in common exist once, and this most derived
    // class has to pass the factory to the resource manager itself. Being listed first, the
    // resource manager is built before the sound and animation services and goes after them.
    struct Services : public virtual vexo::resource::Manager::Creator,
                      public virtual vexo::noise::hard::directx8::Creator,
                      public virtual vexo::animation::Creator,
                      public virtual vexo::noise::animation::Creator {
        explicit Services(vexo::resource::Manager::Factory factory)
            : vexo::resource::Manager::Creator(std::move(factory))
        {}
    };

    void SetUp() override
    {
        // The clock is switched before the hardware is made, so sound time moves only when Frame()
        // advances it.
        platform::dsound_test::SetVirtualClock(true);
        platform::dsound_test::ResetCounters();
        // The factory hands out readers with a pointer to m_files, so files added after
        // Initialize() are found too.
        m_services = std::make_unique<Services>([this] { return std::make_unique<sound_test::MemoryFiles>(&m_files); });
        m_services->Initialize(sound_test::FakeWindow());
        ASSERT_NE(vexo::noise::hard::directx8::Creator::get_hardware(), nullptr);
        // A tenth of a second of a constant level.
        m_files["s/pop.wav"] = sound_test::WaveFile(std::vector<std::int16_t>(2205, 8000));
        // The path has no extension; opening the sound finds the file stored as "s/pop.wav".
        Sounds::Instance().add_sound(Atom("AnimPop"), vexo::filesystem::String("s/pop"), false, true);
    }
    void TearDown() override
    {
        // The list gets its last update while the hardware still exists; the real clock returns
        // only after the services are gone.
        Sounds::Instance().update(0.0f);
        m_services.reset();
        platform::dsound_test::SetVirtualClock(false);
    }

    // One game frame of dt: the animations and the sound list in the pump,
    // the hardware's update, then dt of sound mixed; the mix's peak.
    int Frame(float dt = 0.02f)
    {
        // The order carries a cue through in one frame: the animation's action starts the sound,
        // the list and the hardware are updated, and only then is the time mixed.
        vexo::animate::Soul::Creator::Update(dt);
        Sounds::Instance().update(dt);
        m_services->update(dt);
        // Adding 0.5 rounds to the nearest sample: 0.02 s gives 441, even if the float product
        // falls just short of it.
        const std::vector<std::int16_t> mix =
            platform::dsound_test::Advance(static_cast<std::size_t>(dt * 22050.0f + 0.5f));
        int peak = 0;
        for (std::int16_t v : mix)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }

    // A file that the loaders refuse comes out of here as a vexo::Gluck.
    void Load(vexo::lib3d::node::Node& node, const std::string& animations)
    {
        // The animation-file cache keeps every name it read: a fresh one.
        const std::string name = animationtest::FreshName("play_sound");
        m_files[name] = animations;
        node.get_animations().load(name);
    }

    // Declared before the services so that it outlives them, as their readers point into it.
    std::map<std::string, std::string> m_files;
    std::unique_ptr<Services> m_services;
};

TEST_F(PlaySoundInAnimations, AnAnimationCuesItsSoundAtItsTurnAndTheListPlaysIt)
{
    vexo::lib3d::node::Node node(Atom("n"), nullptr);
    Load(node, R"(<Animations>
  <XmlAnimation Name="Pop" StartOnLoad="true">
    <Sequence><Pause Duration="0.05"/><Action Type="PlaySound" Sound="AnimPop"/></Sequence>
  </XmlAnimation>
  <XmlAnimation Name="Twice" Broadcast="Again">
    <Loop Repeats="2"><Action Type="PlaySound" Name="AnimPop"/></Loop>
  </XmlAnimation>
</Animations>)");
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("AnimPop")), 0u);
    Frame(); // the pause ends at 0.06 s: the action plays the sound
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("AnimPop")), 1u);
    EXPECT_GT(Frame(), 0) << "heard";
    // The sound lasts 0.1 s, five frames. With the frame before, these make seven after the one
    // that cued it, 0.14 s, so a sound still heard afterwards would have to be looping.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(Frame(), 0) << "played once, not looped";
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("AnimPop")), 0u);

    // "Twice" does not start on load but waits for this broadcast. The action takes no time, so
    // both rounds of the loop run within the next frame.
    node.get_broadcast().broadcast(Atom("Again"), false);
    Frame();
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("AnimPop")), 2u) << "once per round, overlapping";
}

TEST_F(PlaySoundInAnimations, OtherAttributesFailTheFile)
{
    vexo::lib3d::node::Node node(Atom("n"), nullptr);
    EXPECT_THROW(Load(node, R"(<Animations><XmlAnimation Name="a">
        <Action Type="PlaySound" Sound="AnimPop" Loop="true"/></XmlAnimation></Animations>)"),
                 vexo::Gluck);
    // These two attributes load in the opposite order in the test above, so Type has to come
    // before the attributes of its kind.
    EXPECT_THROW(Load(node, R"(<Animations><XmlAnimation Name="a">
        <Action Sound="AnimPop" Type="PlaySound"/></XmlAnimation></Animations>)"),
                 vexo::Gluck);
}

} // namespace
