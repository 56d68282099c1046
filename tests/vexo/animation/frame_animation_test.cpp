// Frame animations on sprites of the memory test hardware: the timing of
// frame steps and left-over time, which sprite operations each step uses,
// the holds on atlases and pictures, and the "Frames" element of animation
// files with its children, bounds and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/frame_animation.h"
#include "vexo/animation/xml/frame_animation_loader.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using vexo::Atom;
using vexo::animation::FrameAnimation;
using vexo::filesystem::String;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using vexo::lib3d::node::Sprite;

// Frames lt, top, rt, ... of a 64 x 64 picture; and "arrow", "plain".
const String kPatch("sprites/patch.atlas");
const String kTrim("sprites/trim.atlas");

// The base fixture supplies the in-memory files that Play writes to and the sprites load from.
class FrameAnimationTest : public sprite_test::SpriteTest {
protected:
    // What layer 0 shows: the picture's path, else the atlas frame's name,
    // else "-".
    static std::string Shown(Sprite& sprite)
    {
        // The order matters: a sprite with no texture is answered before its image or frame is
        // asked for, and the image path is empty when an atlas frame is shown.
        if (!sprite.get_texture_frame(0))
            return "-";
        if (!sprite.get_image(0).empty())
            return sprite.get_image(0).str();
        return sprite.get_frame(0).GetName();
    }

    // The element as animation "a" of a fresh file in the sprite's set,
    // started at once.
    NodeAnimations& Play(Node& node, const std::string& element)
    {
        // A fresh name for each call keeps the elements of one test in separate files, and
        // AFrameTheAtlasLacksNamesTheElementThatAskedForIt relies on its "frames." start and
        // ".anim" end.
        const std::string file = animationtest::FreshName("frames");
        memory.files[file] =
            "<Animations><XmlAnimation Name=\"a\" StartOnLoad=\"1\">" + element + "</XmlAnimation></Animations>";
        node.get_animations().load(file);
        return node.get_animations();
    }
    // The frame animation that the element makes for the sprite.
    FrameAnimation* Made(Sprite& node, const std::string& element)
    {
        // The result is null both when no animation was made and when "a" is of another type, so
        // callers assert it before use. The set keeps ownership; the pointer is only borrowed.
        NodeAnimations& set = Play(node, element);
        return dynamic_cast<FrameAnimation*>(set.find(Atom("a")));
    }
    // The frames as "atlas:name", "atlas#index" or "picture".
    static std::vector<std::string> Listed(const FrameAnimation& animation)
    {
        // The checks follow the kind of frame: a picture path wins, then a name, and an empty name
        // means the frame was given by index.
        std::vector<std::string> out;
        for (const FrameAnimation::Frame& f : animation.GetFrames()) {
            if (!f.picture.empty())
                out.push_back(f.picture.str());
            else if (!(f.name == Atom()))
                out.push_back(f.atlas.str() + ":" + f.name.GetName());
            else
                out.push_back(f.atlas.str() + "#" + std::to_string(f.index));
        }
        return out;
    }

    // As a member of the derived fixture, the sprite is destroyed before the base's memory files
    // and hardware.
    Sprite sprite{Atom("S"), nullptr};
};

// The first update shows the first frame and also counts its dt. Whenever the collected time
// reaches the frame time, the list moves on, by several frames if the time allows, and only the
// last one reached is set on the sprite. The last frame lasts a full frame time too, and what
// remains after it is the answer.
TEST_F(FrameAnimationTest, StepsShowOnlyTheFrameReachedLastAndAnswerTheTimeBeyondTheEnd)
{
    struct Step {
        float dt;
        const char* shown;
        float answer;
    };
    struct Case {
        const char* name;
        std::vector<const char*> frames; // of the patch atlas, frame time 0.25
        std::vector<Step> steps;
        bool resetAfter = false;
    };
    // Time left over after a step is dropped unless the end is reached, when it is answered. In
    // the second case 0.125 + 0.25 = 0.375 shows "top" and loses 0.125, so "rt" needs two more
    // eighths. With one frame, 0.125 + 0.1875 = 0.3125 is 0.0625 past the end. In the first case
    // 1.0 spends 0.25 on "top" and 0.25 on "rt" and answers 0.5. An empty list hands back each dt
    // whole.
    const std::vector<Case> cases = {
        {"two halves reach B, then four steps run past C",
         {"lt", "top", "rt"},
         {{0.125f, "lt", 0}, {0.125f, "top", 0}, {1.0f, "rt", 0.5f}, {0.1f, "rt", 0.1f}}},
        {"a step drops the time spent: B is shown 0.375 s after the start",
         {"lt", "top", "rt"},
         {{0.125f, "lt", 0}, {0.25f, "top", 0}, {0.125f, "top", 0}, {0.125f, "rt", 0}}},
        {"no time changes nothing", {"lt", "top", "rt"}, {{0.0f, "lt", 0}, {0.0f, "lt", 0}, {0.25f, "top", 0}}},
        {"three frames pass in one update, only the last is applied",
         {"lt", "top", "rt", "left", "fill"},
         {{0.0f, "lt", 0}, {0.75f, "left", 0}}},
        {"one frame", {"lt"}, {{0.125f, "lt", 0}, {0.1875f, "lt", 0.0625f}, {0.5f, "lt", 0.5f}}},
        {"no frames", {}, {{0.3f, "-", 0.3f}, {0.0f, "-", 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each case starts with nothing shown, which the case without frames
        // depends on to see "-".
        Sprite s(Atom("s"), nullptr);
        FrameAnimation animation(&s);
        for (const char* frame : c.frames)
            animation.AddFrame(kPatch, Atom(frame));
        animation.SetFrameTime(0.25f);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_FLOAT_EQ(animation.Update(c.steps[i].dt), c.steps[i].answer);
            EXPECT_EQ(Shown(s), c.steps[i].shown);
        }
    }
}

TEST_F(FrameAnimationTest, ResetShowsTheFirstFrameAtOnceAndAppendingRestartsAPlayedList)
{
    FrameAnimation animation(&sprite);
    animation.AddFrame(kPatch, Atom("lt"));
    animation.AddFrame(kPatch, Atom("top"));
    animation.SetFrameTime(0.25f);
    EXPECT_NEAR(animation.Update(0.6f), 0.1f, 1e-6); // lt shown, then two steps: top, past the end
    EXPECT_EQ(Shown(sprite), "top");
    // Reset sets the first frame itself, without waiting for an update, and clears the time: the
    // next "top" again takes a full 0.25.
    animation.Reset();
    EXPECT_EQ(Shown(sprite), "lt");
    EXPECT_FLOAT_EQ(animation.Update(0.125f), 0.0f);
    EXPECT_EQ(Shown(sprite), "lt");
    EXPECT_FLOAT_EQ(animation.Update(0.125f), 0.0f);
    EXPECT_EQ(Shown(sprite), "top");

    FrameAnimation played(&sprite);
    played.AddFrame(kPatch, Atom("lt"));
    // The default frame time is 0.1, so 0.2 runs the single frame past its end and the list counts
    // as played.
    EXPECT_GT(played.Update(0.2f), 0.0f);
    played.AddFrame(kPatch, Atom("rt"));
    EXPECT_EQ(played.GetCurrent(), 0u) << "an append moves a played list to its first frame";
    // The list is back at "lt" with no time collected, so exactly one frame time moves it to the
    // appended "rt" and leaves nothing over.
    EXPECT_FLOAT_EQ(played.Update(0.1f), 0.0f);
    EXPECT_EQ(Shown(sprite), "rt");

    // A frame time that is no positive number is ignored.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        // NaN is in the list because it compares false with everything, so a plain "not above
        // zero" test written as <= 0 would let it through. The default 0.1 must survive all four.
        played.SetFrameTime(bad);
        EXPECT_FLOAT_EQ(played.GetFrameTime(), 0.1f);
    }
    // This line proves that a null sprite throws. The try block after it only reads the error's
    // fields and would pass silently if nothing were thrown.
    EXPECT_THROW(FrameAnimation(nullptr), vexo::Gluck);
    try {
        FrameAnimation none(nullptr);
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "vexo\\animation\\FrameAnimation");
        EXPECT_EQ(error.description, "sprite");
    }
}

// Two counters tell the operations apart: a texture set replaces the whole texture, while a frame
// set only picks another frame of the atlas already on the sprite.
TEST_F(FrameAnimationTest, OnlyAChangeOfAtlasSetsTheWholeTexture)
{
    FrameAnimation animation(&sprite);
    animation.AddFrame(kPatch, Atom("lt"));
    animation.AddFrame(kTrim, Atom("arrow"));
    animation.AddFrame(kTrim, Atom("plain"));
    animation.AddFrame(kTrim, 2);  // "outside", by index
    animation.AddFrame(kPatch, 1); // "top"
    // A picture replaces the atlas, so the next patch frame needs a full texture set again,
    // although the last atlas used was also the patch atlas.
    animation.AddPicture(String("sprites/marks"));
    animation.AddFrame(kPatch, Atom("rt"));
    animation.AddFrame(kPatch, Atom("left"));
    struct Step {
        const char* shown;
        // Both are running totals since the animation was made, not counts for one step.
        int textureSets, frameSets;
    };
    const Step steps[] = {{"lt", 1, 0},  {"arrow", 2, 0},         {"plain", 2, 1}, {"outside", 2, 2},
                          {"top", 3, 2}, {"sprites/marks", 4, 2}, {"rt", 5, 2},    {"left", 5, 3}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // A first update of zero shows "lt" without moving on; after that each 0.1 is one default
        // frame time and so exactly one step.
        animation.Update(i == 0 ? 0.0f : 0.1f);
        EXPECT_EQ(Shown(sprite), steps[i].shown);
        EXPECT_EQ(animation.GetTextureSets(), steps[i].textureSets);
        EXPECT_EQ(animation.GetFrameSets(), steps[i].frameSets);
    }
    // Passing frames within one update applies the one reached only.
    animation.Reset();
    // Reset sets the whole texture even though "left" and "lt" share an atlas, so the sixth set is
    // counted here and the frame sets stay at 3.
    EXPECT_EQ(animation.GetTextureSets(), 6);
    // Five whole steps of 0.1 lead from "lt" to the picture. The extra 0.05 keeps rounding from
    // losing the fifth step, and the four frames passed on the way add to neither counter.
    animation.Update(0.55f);
    EXPECT_EQ(Shown(sprite), "sprites/marks");
    EXPECT_EQ(animation.GetTextureSets(), 7);
    EXPECT_EQ(animation.GetFrameSets(), 3);
}

// Holds are counted by distinct path, not by frame: three frames from two atlases make two holds,
// and a picture added twice adds one.
TEST_F(FrameAnimationTest, HoldsKeepEachAtlasAndPictureOnceAndAreRetakenAfterAnAppend)
{
    FrameAnimation animation(&sprite);
    animation.AddFrame(kPatch, Atom("lt"));
    animation.AddFrame(kPatch, Atom("top"));
    animation.AddFrame(kTrim, Atom("arrow"));
    EXPECT_FALSE(animation.HoldsTaken());
    // Preload takes the holds before anything is shown; without it the first update does so.
    animation.Preload();
    EXPECT_TRUE(animation.HoldsTaken());
    EXPECT_EQ(animation.GetHoldCount(), 2u);
    animation.AddPicture(String("sprites/marks"));
    animation.AddPicture(String("sprites/marks"));
    // Appending drops the taken state, because the old holds don't cover the new frame. Even an
    // update of zero time takes them again.
    EXPECT_FALSE(animation.HoldsTaken());
    animation.Update(0.0f);
    EXPECT_TRUE(animation.HoldsTaken());
    EXPECT_EQ(animation.GetHoldCount(), 3u);

    // An empty atlas path is the sprite's atlas when the frame is added.
    sprite.set_atlas_frame(kTrim, Atom("plain"));
    FrameAnimation own(&sprite);
    // The empty path is replaced by the sprite's atlas at this moment, so the later switch to the
    // patch atlas affects only the range added after it. Both bounds of that range are included: 0
    // and 1.
    own.AddFrame(String(), Atom("arrow"));
    sprite.set_atlas_frame(kPatch, Atom("lt"));
    own.AddFrameRange(String(), 0, 1);
    EXPECT_EQ(Listed(own),
              (std::vector<std::string>{"sprites/trim.atlas:arrow", "sprites/patch.atlas#0", "sprites/patch.atlas#1"}));
}

TEST_F(FrameAnimationTest, ADestroyedSpriteIsNeverTouched)
{
    // The sprite is made with new so that it can be destroyed while the animation still exists.
    auto* doomed = new Sprite(Atom("doomed"), nullptr);
    FrameAnimation animation(doomed);
    animation.AddFrame(kPatch, Atom("lt"));
    animation.AddFrame(kPatch, Atom("top"));
    EXPECT_FLOAT_EQ(animation.Update(0.0f), 0.0f);
    delete doomed;
    // With the sprite gone the whole step comes back, as from a finished animation. On a live
    // sprite 0.15 would only move to "top" and answer 0.
    EXPECT_FLOAT_EQ(animation.Update(0.15f), 0.15f);
    animation.Reset();
    EXPECT_FLOAT_EQ(animation.Update(0.15f), 0.15f);
}

// Children take the Atlas, From and To they lack from the element around them. In the long case
// the inner Frames has only To="2" and gets From="1" and the patch atlas from its parent, giving
// frames 1 and 2. Bounds are inclusive, and a range that runs backwards or is not given adds
// nothing.
TEST_F(FrameAnimationTest, FramesElementAppendsChildrenInDocumentOrder)
{
    struct Case {
        const char* element;
        std::vector<std::string> frames;
    };
    sprite.set_atlas_frame(kTrim, Atom("plain"));
    const std::vector<Case> cases = {
        {R"(<Frames Atlas="sprites/patch.atlas" From="2" To="4"/>)",
         {"sprites/patch.atlas#2", "sprites/patch.atlas#3", "sprites/patch.atlas#4"}},
        {R"(<Frames Atlas="sprites/patch.atlas" From="4" To="2"/>)", {}},
        {R"(<Frames Atlas="sprites/patch.atlas"/>)", {}}, // no range given: none
        {R"(<Frames Atlas="sprites/patch.atlas" From="1">
              <Frame Name="rt"/>
              <Frames To="2"/>
              <Frame Src="sprites/marks" Name="ignored"/>
              <FrameRange Atlas="sprites/trim.atlas" From="0" To="0"/>
              <Frame Index="5"/>
            </Frames>)",
         {"sprites/patch.atlas:rt", "sprites/patch.atlas#1", "sprites/patch.atlas#2", "sprites/marks",
          "sprites/trim.atlas#0", "sprites/patch.atlas#5"}},
        // Without an Atlas anywhere: the atlas the sprite shows when made.
        {R"(<Frames><Frame Name="arrow"/><Frame Atlas="sprites/patch.atlas" Index="0"/></Frames>)",
         {"sprites/trim.atlas:arrow", "sprites/patch.atlas#0"}},
        // 65,536 frames are the most one element may name.
        {R"(<Frames Atlas="sprites/patch.atlas" From="-65535" To="0"/>)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Sprite s(Atom("s"), nullptr);
        // The atlas has to be on the sprite before the element is loaded, since a missing Atlas is
        // filled in when the frames are made.
        s.set_atlas_frame(kTrim, Atom("plain"));
        FrameAnimation* animation = Made(s, c.element);
        ASSERT_NE(animation, nullptr);
        // Only the count is compared here: -65535 to 0 is 65,536 frames, the limit itself. The
        // negative indexes pass because an index is looked up in the atlas only when its frame is
        // shown.
        if (std::string(c.element).find("-65535") != std::string::npos) {
            EXPECT_EQ(animation->GetFrames().size(), 65536u);
            continue;
        }
        EXPECT_EQ(Listed(*animation), c.frames);
    }
}

TEST_F(FrameAnimationTest, FramesElementDurationPreloadAndPlaying)
{
    FrameAnimation* animation = Made(sprite, R"(<Frames Atlas="sprites/patch.atlas" From="0" To="2"/>)");
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->GetFrameTime(), 0.1f);
    EXPECT_FALSE(animation->HoldsTaken());
    Sprite other(Atom("other"), nullptr);
    // Duration is the time of one frame and not of the whole run, and Preload="1" takes the holds
    // while loading, before any update.
    animation = Made(other, R"(<Frames Atlas="sprites/patch.atlas" From="0" To="2" Duration="0.25" Preload="1"/>)");
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->GetFrameTime(), 0.25f);
    EXPECT_TRUE(animation->HoldsTaken());

    // Played by the sprite's set: lt at the first frame, top a quarter later.
    const auto frames = [](int count, float dt) {
        for (int i = 0; i < count; ++i)
            vexo::animate::Soul::Creator::Update(dt);
    };
    Sprite player(Atom("player"), nullptr);
    NodeAnimations& set = Play(player, R"(<Frames Atlas="sprites/patch.atlas" From="0" To="2" Duration="0.25"/>)");
    frames(1, 0.125f);
    EXPECT_EQ(Shown(player), "lt");
    frames(1, 0.125f);
    EXPECT_EQ(Shown(player), "top");
    // The time collected goes 0.1, 0.2, 0.3, so the third update passes 0.25 and shows "rt"; the
    // 0.05 left over is dropped.
    frames(3, 0.1f);
    EXPECT_EQ(Shown(player), "rt");
    EXPECT_TRUE(set.is_playing(Atom("a")));
    // The last frame needs its own quarter second before the animation ends, again on the third
    // update. The sprite keeps "rt" afterwards.
    frames(3, 0.1f);
    EXPECT_EQ(Shown(player), "rt");
    EXPECT_FALSE(set.is_playing(Atom("a")));
}

// Any of these fails the load of the whole file. The full int range holds 2^32 frames, a count
// that wraps to 0 in 32 bits, so the limit holds only if the size is computed wider. The two inner
// Frames take 0 to 40000 from their parent, 40,001 each, which would pass alone: the limit applies
// to the sum.
TEST_F(FrameAnimationTest, FramesElementRefusals)
{
    const char* refused[] = {
        R"(<Frames Atlas="sprites/patch.atlas"><Frame/></Frames>)",           // names no frame
        R"(<Frames Atlas="sprites/patch.atlas"><Frame Atlas="x"/></Frames>)", // still none
        R"(<Frames Atlas="sprites/patch.atlas" From="0" To="65536"/>)",       // 65,537 frames
        R"(<Frames From="-2147483648" To="2147483647"/>)",
        R"(<Frames From="0"><FrameRange To="65536"/></Frames>)",
        R"(<Frames From="0" To="40000"><Frames/><Frames/></Frames>)", // 80,002 in all
        R"(<Frames><Frame Index="one"/></Frames>)",
        R"(<Frames><Frame Name="a" Loop="1"/></Frames>)",
        R"(<Frames><FrameRange Src="x"/></Frames>)",
        R"(<Frames><Picture Src="x"/></Frames>)",
        R"(<Frames Speed="2"/>)",
        R"(<Frames Duration="slow"/>)",
        R"(<Frames Preload="perhaps"/>)",
    };
    for (const char* element : refused) {
        SCOPED_TRACE(element);
        EXPECT_THROW(Play(sprite, element), vexo::Gluck);
    }
}

// A frame the atlas lacks fails as the sprite's setter fails, with the same
// error, which also names the element that asked for it: a range past the
// atlas's ten frames, read from the file's second line.
TEST_F(FrameAnimationTest, AFrameTheAtlasLacksNamesTheElementThatAskedForIt)
{
    FrameAnimation* animation =
        Made(sprite, "\n<Frames Atlas=\"sprites/patch.atlas\" From=\"9\" To=\"10\" Duration=\"0.25\"/>");
    ASSERT_NE(animation, nullptr);
    const std::string source = animation->GetSource();
    // The middle of the generated file name differs from call to call, so only the two ends are
    // compared.
    EXPECT_TRUE(source.starts_with("frames.") && source.ends_with(".anim:2: <Frames>")) << source;
    // Index 9 is the last of the ten frames, so the first frame shows and the fault appears only
    // when the next step reaches index 10.
    EXPECT_NO_THROW(animation->Update(0.0f));
    EXPECT_EQ(Shown(sprite), "sliver");
    try {
        animation->Update(0.25f);
        // Without this line the test would pass when Update throws nothing.
        ADD_FAILURE() << "no error";
    } catch (const vexo::lib3d::material::TextureAtlasFrameException& error) {
        EXPECT_EQ(error.description, "Couldn't find atlas index 10");
        EXPECT_EQ(error.index, 10);
        EXPECT_EQ(error.source, source);
    }
    // One made in code says nowhere.
    Sprite other(Atom("other"), nullptr);
    FrameAnimation coded(&other);
    coded.AddFrame(kPatch, 0);
    // Adding an index the atlas lacks does not throw; the error comes from the update that has to
    // show it.
    coded.AddFrame(kPatch, 12);
    coded.SetFrameTime(0.25f);
    coded.Update(0.0f);
    EXPECT_EQ(Shown(other), "lt");
    try {
        coded.Update(0.25f);
        ADD_FAILURE() << "no error";
    } catch (const vexo::lib3d::material::TextureAtlasFrameException& error) {
        EXPECT_EQ(error.source, "");
    }
}

TEST_F(FrameAnimationTest, TheTargetMustBeASprite)
{
    Node plain(Atom("Plain Node"), nullptr);
    try {
        Play(plain, R"(<Frames Atlas="sprites/patch.atlas" From="0" To="1"/>)");
        ADD_FAILURE() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "vexo\\animation\\xml\\FrameAnimationLoader");
        EXPECT_EQ(error.description, "FrameAnimation cannot be in \"Plain Node\", node should be a Sprite");
    }
    // The failed load must not leave a half-made animation "a" in the node's set.
    EXPECT_EQ(plain.get_animations().find(Atom("a")), nullptr);
}

} // namespace
