// Tutorials on a level: reading the file at attach, the order of show, hide
// and advance on reports and frames (fixed 1/64 s frames, exact in binary),
// the fades, the tap gates, named events, the bomb hint and the files'
// faults.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Level/LevelTutorial.h"
#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "tutorial_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

using tutorialtest::AttachedLevel;
using Point = vexo::math::Vector2<float>;

constexpr float kTutorialFrame = 1.0f / 64.0f;

// A hint scene with a bubble "Frame" at (100, 100) (400 x 300 until it is
// built) and a touch area "Touch" (10, 20, 100, 50).
const char* const kScene = R"(<Scene>
  <TutorialNode Name="Frame" Position="100 100"/>
  <Void Name="Touch" Position="10 20" Width="100" Height="50"/>
</Scene>)";

std::string Hint(const std::string& attributes, const std::string& show, const std::string& hide = "")
{
    std::string text = "<Hint Scene=\"data/tutorials/test.scene\" " + attributes + ">";
    if (!show.empty())
        text += "<ShowAction " + show + "/>";
    if (!hide.empty())
        text += "<HideAction " + hide + "/>";
    return text + "</Hint>";
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage.Put("data/tutorials/test.scene", kScene);
        profile.number = 1;
    }

    // Level 1 with the tutorial file and the layers, attached and started.
    Tutorial& Run(const std::string& hints, const std::string& layers = "")
    {
        stage.Put("data/tutorials/1.tutorial", "<Tutorial>" + hints + "</Tutorial>");
        level = AttachedLevel(stage, profile, layers);
        level->Start();
        EXPECT_NE(level->GetTutorial(), nullptr);
        return *TutorialOf(*level);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            stage.Pump(kTutorialFrame, level.get());
    }

    // Frames until the shown hint, just shown, has come and been read (ten
    // seconds at most); the frames it took.
    int ReadThrough(Tutorial& tutorial)
    {
        int frames = 0;
        for (; !tutorial.IsBeingRead() && frames < 640; ++frames)
            Frames(1);
        for (; tutorial.IsBeingRead() && frames < 640; ++frames)
            Frames(1);
        return frames;
    }

    vexo::lib3d::node::Node& Scene(Tutorial& tutorial, std::size_t index)
    {
        return *tutorial.GetHints().at(index)->GetScene();
    }

    tutorialtest::Stage stage;
    LevelProfile profile;
    std::unique_ptr<Level> level;
};

TEST_F(TutorialTest, NoFileMeansNoTutorialAndNoBlockedTap)
{
    stage.Hide("data/tutorials/1.tutorial");
    level = AttachedLevel(stage, profile);
    level->Start();
    EXPECT_EQ(level->GetTutorial(), nullptr);
    EXPECT_FALSE(level->TutorialTakesTap({1, 1}, {1, 1}));
}

TEST_F(TutorialTest, AFileWithoutHintsFinishesAtTheStart)
{
    for (const char* text : {"<Tutorial><Other/></Tutorial>", "<Tutorial><Hint", "not xml"}) {
        SCOPED_TRACE(text);
        stage.Put("data/tutorials/1.tutorial", text);
        level = AttachedLevel(stage, profile);
        ASSERT_NE(level->GetTutorial(), nullptr);
        EXPECT_TRUE(TutorialOf(*level)->GetHints().empty());
        level->Start();
        EXPECT_TRUE(TutorialOf(*level)->IsFinished());
        Frames(1);
        EXPECT_EQ(level->GetTutorial(), nullptr);
    }
}

TEST_F(TutorialTest, AStartHintFadesInOverHalfASecond)
{
    for (const char* show : {R"(Value="StartLevel")", R"(Value="Any")"}) {
        SCOPED_TRACE(show);
        Tutorial& tutorial = Run(Hint("", show));
        auto& scene = Scene(tutorial, 0);
        EXPECT_TRUE(tutorial.IsHintShown());
        EXPECT_EQ(tutorial.GetShownHint(), tutorial.GetHints()[0].get());
        EXPECT_NE(tutorial.GetFrame(), nullptr);
        EXPECT_FLOAT_EQ(scene.Opacity.Get(), 0.0f);
        Frames(16);
        EXPECT_TRUE(scene.Visibility.Get());
        EXPECT_NEAR(scene.Opacity.Get(), 0.5f, 1e-5);
        Frames(16);
        EXPECT_FLOAT_EQ(scene.Opacity.Get(), 1.0f);
        // The bubble springs open with the fade and keeps its own opacity.
        EXPECT_NEAR(tutorial.GetFrame()->Scale.Get().x, 1.0f, 1e-3);
        EXPECT_TRUE(tutorial.GetFrame()->get_ignores_parent_opacity());
    }
    EXPECT_FLOAT_EQ(HintFade::ElasticOut(0.0f), 0.0f);
    EXPECT_NEAR(HintFade::ElasticOut(1.0f), 1.0f, 1e-3);
}

TEST_F(TutorialTest, ALifeTimeMovesOnWhateverTheNextShowAction)
{
    // Four seconds of play: the level's cannon keeps it from being lost.
    Tutorial& tutorial = Run(Hint(R"(LifeTime="3")", R"(Value="StartLevel")") + Hint("", R"(Value="Unknown")"),
                             tutorialtest::KeepAliveCannon());
    Frames(191);
    EXPECT_EQ(tutorial.GetCurrentIndex(), 0u);
    Frames(1);
    EXPECT_EQ(tutorial.GetCurrentIndex(), 1u);
    EXPECT_EQ(tutorial.GetShownHint(), tutorial.GetHints()[1].get());
    // Cross-fade: the old one fades out while the new one waits 0.5 s, then
    // fades in over 0.5 s.
    // (The frame that switched ran the fades' first step.)
    Frames(31);
    EXPECT_FALSE(Scene(tutorial, 0).Visibility.Get());
    EXPECT_FALSE(Scene(tutorial, 1).Visibility.Get());
    Frames(33);
    EXPECT_TRUE(Scene(tutorial, 1).Visibility.Get());
    EXPECT_FLOAT_EQ(Scene(tutorial, 1).Opacity.Get(), 1.0f);
    // The life of a pending hint counts down too.
    Tutorial& second = Run(Hint(R"(LifeTime="1")", R"(Value="Unknown")") + Hint("", ""));
    Frames(64);
    EXPECT_EQ(second.GetCurrentIndex(), 1u);
}

TEST_F(TutorialTest, FastAppearSwitchesAtOnce)
{
    Tutorial& tutorial =
        Run(Hint("", R"(Value="StartLevel")", R"(Value="Any")") + Hint(R"(FastAppear="true")", R"(Value="Any")"));
    Frames(128);
    level->ReportToTutorial();
    EXPECT_EQ(tutorial.GetCurrentIndex(), 1u);
    EXPECT_FALSE(Scene(tutorial, 0).Visibility.Get());
    EXPECT_TRUE(Scene(tutorial, 1).Visibility.Get());
    EXPECT_TRUE(tutorial.IsHintShown());

    // Switched while the first hint still fades in (a hint without a
    // bubble, which has nothing to read): its fade ends with it, and it does
    // not come back over the next one.
    stage.Put("data/tutorials/plain.scene", "<Scene><Void Name=\"Touch\" Width=\"10\" Height=\"10\"/></Scene>");
    Tutorial& quick = Run(R"(<Hint Scene="data/tutorials/plain.scene"><ShowAction Value="StartLevel"/>)"
                          R"(<HideAction Value="Any"/></Hint>)" +
                          Hint(R"(FastAppear="true")", R"(Value="Any")"));
    Frames(8);
    level->ReportToTutorial();
    EXPECT_EQ(quick.GetCurrentIndex(), 1u);
    Frames(64);
    EXPECT_FALSE(Scene(quick, 0).Visibility.Get());
    EXPECT_TRUE(Scene(quick, 1).Visibility.Get());
}

// A hint's life, state by state (HintState), through every transition and
// what a tap meets in each state, as a table: each case a tutorial file and
// its steps, each step followed by the states it leaves (HINT=STATE, and
// cur=N the current position), and for a tap what became of it. The field
// is held (a tap answered and dropped) only while a lesson is being read,
// and the level's clock stands still then and only then.
//
// Steps: "wait S" (frames of 1/64 s for S seconds, the current bubble
// following its target as drawing does), "report" (the level's statistics,
// nothing done), "act" (an action that took a group), "tap X,Y", "event
// NAME", "resume" (the screen's), "box" / "nobox" (what the current bubble
// points at comes / goes).
TEST_F(TutorialTest, TheHintsStatesAndTransitions)
{
    // A bubble that points at "Box" (which the steps put in and take out),
    // and one that waits ten seconds for it to hold still once found.
    stage.Put("data/tutorials/target.scene", R"(<Scene>
  <TutorialNode Name="Frame" Position="100 100" Target="Box"/>
</Scene>)");
    stage.Put("data/tutorials/settle.scene", R"(<Scene>
  <TutorialNode Name="Frame" Position="100 100" Target="Box" Settle="10"/>
</Scene>)");
    const auto sceneHint = [](const char* scene, const std::string& attributes, const std::string& show,
                              const std::string& hide) {
        return "<Hint Scene=\"data/tutorials/" + std::string(scene) + "\" " + attributes + "><ShowAction " + show +
               "/>" + (hide.empty() ? "" : "<HideAction " + hide + "/>") + "</Hint>";
    };
    const std::string start = R"(Value="StartLevel")";
    const std::string any = R"(Value="Any")";
    const std::string collect = R"(Value="CollectShapes")";
    const std::string next = Hint("", R"(Value="PreviousHintHide")");
    struct Row {
        const char* step;
        const char* expected;
    };
    struct Case {
        const char* name;
        std::string hints;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"Show, Seen, ReadOut, Close: held while read, a tap closes it once read",
         Hint("", start, any) + next,
         {{"", "0=Coming"},
          {"wait 0.02", "0=BeingRead"},
          {"tap 500,500", "Held 0=BeingRead"},
          {"report", "0=BeingRead"},
          {"wait 2", "0=Read"},
          {"tap 500,500", "Plays 0=Gone 1=Coming cur=1"}}},
        {"a lesson read, not acted on: the tap that ends it is spent ending it",
         Hint(R"(DisableGameActions="true")", start, any) + next,
         {{"wait 0.02", "0=BeingRead"},
          {"tap 500,500", "Held 0=BeingRead"},
          {"wait 2", "0=Read"},
          {"tap 500,500", "Closed 0=Gone 1=Coming"}}},
        {"one that blocks the act that closes it holds the field only while it is read",
         Hint(R"(DisableGameActions="true")", start, collect) + next,
         {{"wait 0.02", "0=BeingRead"},
          {"tap 500,500", "Held"},
          {"wait 2", "0=Read"},
          {"tap 500,500", "Plays 0=Read"},
          {"act", "0=Gone 1=Coming"}}},
        {"the minimum time counts from the moment it is seen",
         Hint(R"(MinimumTime="3")", start, any) + next,
         {{"wait 0.02", "0=BeingRead"},
          {"wait 2", "0=Read"},
          {"report", "0=Read"},
          {"wait 1", "0=Read"},
          {"report", "0=Gone 1=Coming"}}},
        {"a life time closes it only once it has been read",
         Hint(R"(LifeTime="1")", start) + Hint("", R"(Value="Unknown")"),
         {{"wait 1.5", "0=BeingRead"}, {"wait 0.6", "0=Gone 1=Coming"}}},
        {"a waiting hint's life time moves on whatever the next show action",
         Hint(R"(LifeTime="1")", R"(Value="Unknown")") + Hint("", ""),
         {{"wait 0.9", "0=Waiting"}, {"wait 0.2", "0=Gone 1=BeingRead"}}},
        {"PassOver: the act a lesson teaches, done while it was about to come",
         sceneHint("settle.scene", "", start, collect) + next,
         {{"wait 0.5", "0=Coming"},
          {"act", "0=Coming"},
          {"box", "0=Coming"},
          {"tap 500,500", "Plays 0=Coming"},
          {"report", "0=Coming"},
          {"act", "0=Gone 1=Coming"}}},
        {"a coming lesson that is read, not acted on, waits to be seen",
         sceneHint("target.scene", R"(DisableGameActions="true")", start, any) + next,
         {{"wait 0.5", "0=Coming"},
          {"tap 500,500", "Plays 0=Coming"},
          {"act", "0=Coming"},
          {"box", "0=Coming"},
          {"wait 0.02", "0=BeingRead"},
          {"tap 500,500", "Held 0=BeingRead"},
          {"wait 2", "0=Read"},
          {"tap 500,500", "Closed 0=Gone 1=Coming"}}},
        {"PassOver: what it points at never came within its life time",
         sceneHint("target.scene", R"(LifeTime="3")", start, any) + next,
         {{"wait 2.9", "0=Coming"}, {"wait 0.2", "0=Gone 1=Coming"}}},
        {"what it points at went before its bubble was placed: it comes without pointing",
         sceneHint("settle.scene", "", start, any) + next,
         {{"box", "0=Coming"},
          {"wait 0.5", "0=Coming"},
          {"nobox", "0=Coming"},
          {"wait 1.4", "0=Coming"},
          {"wait 0.2", "0=BeingRead"}}},
        {"a cross-faded lesson comes half a second later; the field is not held meanwhile",
         Hint(R"(LifeTime="1")", start) + Hint("", R"(Value="PreviousHintHide")", any) + Hint("", R"(Value="Unknown")"),
         {{"wait 2.05", "0=Gone 1=Coming"},
          {"tap 500,500", "Plays 1=Coming"},
          {"wait 0.4", "1=Coming"},
          {"wait 0.15", "1=BeingRead"}}},
        {"a tap on its bubble, once read, hides it without moving on",
         Hint("", start, collect) + Hint("", ""),
         {{"wait 0.02", "0=BeingRead"},
          {"tap 200,200", "Held 0=BeingRead"},
          {"wait 2.1", "0=Read"},
          {"tap 200,200", "Closed 0=Gone cur=0"},
          {"tap 600,600", "Plays 0=Gone cur=0"},
          {"act", "0=Gone 1=Waiting cur=1"}}},
        {"outside the touch area of a lesson read a tap is held, a point on its border too",
         Hint(R"(TouchBoundsNode="Touch")", start),
         {{"wait 2.1", "0=Read"}, {"tap 10,45", "Held"}, {"tap 60,20", "Held"}, {"tap 60,45", "Plays 0=Read"}}},
        {"named events show it and close it once read",
         Hint("", R"(Value="Ping")", R"(Value="Pong")") + Hint("", R"(Value="Pong")", R"(Value="Pong")"),
         {{"event Pong", "0=Waiting"},
          {"event Ping", "0=Coming"},
          {"wait 0.02", "0=BeingRead"},
          {"event Pong", "0=BeingRead"},
          {"wait 2", "0=Read"},
          {"event Pong", "0=Gone 1=Coming"}}},
        {"the screen's resume hides a lesson read, not one coming or being read",
         Hint("", start, collect),
         {{"resume", "0=Coming"},
          {"wait 0.02", "0=BeingRead"},
          {"resume", "0=BeingRead"},
          {"wait 2", "0=Read"},
          {"resume", "0=Gone cur=0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seconds of play: the level's cannon keeps it from being lost.
        Tutorial& tutorial = Run(c.hints, tutorialtest::KeepAliveCannon());
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.step);
            std::istringstream step(row.step);
            std::string kind;
            step >> kind;
            std::string tap;
            if (kind == "wait") {
                float seconds = 0.0f;
                step >> seconds;
                for (int frame = std::lround(seconds * 64.0f); frame > 0; --frame) {
                    Frames(1);
                    if (TutorialNode* frameNode = tutorial.GetFrame(); frameNode && !frameNode->GetTarget().empty())
                        frameNode->FollowTarget();
                    // The clock stands still exactly while a lesson is read.
                    EXPECT_EQ(HudOf(*level)->GetTimeLabel().IsEnabled(), !tutorial.IsBeingRead());
                }
            } else if (kind == "report") {
                level->ReportToTutorial();
            } else if (kind == "act") {
                ActionRecord removed;
                removed.removed.resize(2);
                tutorial.OnAction(TutorialReport{&removed, true, false});
            } else if (kind == "tap") {
                float x = 0.0f, y = 0.0f;
                char comma = 0;
                step >> x >> comma >> y;
                const std::size_t sounds = stage.services.calls.size();
                switch (tutorial.OnTap({x, y}, {x, y}, level->GetTutorialReport())) {
                case TutorialTap::Plays:
                    tap = "Plays";
                    break;
                case TutorialTap::Held:
                    tap = "Held";
                    break;
                case TutorialTap::Closed:
                    tap = "Closed";
                    break;
                }
                // Through the level a held tap is answered with a sound.
                EXPECT_EQ(stage.services.calls.size(), sounds);
            } else if (kind == "event") {
                std::string name;
                step >> name;
                tutorial.OnNamedEvent(vexo::Atom(name));
            } else if (kind == "resume") {
                tutorial.HideCurrentHint();
            } else if (kind == "box") {
                auto* box = new vexo::lib3d::node::Void(vexo::Atom("Box"), tutorial.GetShownHint()->GetScene());
                box->Position.Set({300, 300});
                box->set_size(100, 50);
                tutorial.GetFrame()->FollowTarget();
            } else if (kind == "nobox") {
                delete tutorial.GetShownHint()->GetScene()->find_child(vexo::Atom("Box"), true);
                tutorial.GetFrame()->FollowTarget();
            }
            std::istringstream expected(row.expected);
            for (std::string word; expected >> word;) {
                const std::size_t equals = word.find('=');
                if (equals == std::string::npos) {
                    EXPECT_EQ(tap, word);
                } else if (word.substr(0, equals) == "cur") {
                    EXPECT_EQ(tutorial.GetCurrentIndex(), std::stoul(word.substr(equals + 1)));
                } else {
                    const std::size_t index = std::stoul(word.substr(0, equals));
                    EXPECT_STREQ(HintStateName(tutorial.GetHints().at(index)->GetState()),
                                 word.substr(equals + 1).c_str())
                        << "hint " << index;
                }
            }
            // Being read is a state of the current hint.
            const TutorialHint* current = tutorial.GetCurrentHint();
            EXPECT_EQ(tutorial.IsBeingRead(), current && current->GetState() == HintState::BeingRead);
        }
    }
}

// Through the level, a tap the tutorial holds is answered with the refused
// tap's sound and never reaches the field; one it lets through plays.
TEST_F(TutorialTest, AHeldTapIsAnsweredThroughTheLevel)
{
    Run(Hint("", R"(Value="StartLevel")", R"(Value="CollectShapes")"));
    Frames(1);
    ASSERT_TRUE(TutorialOf(*level)->IsBeingRead());
    EXPECT_TRUE(level->TutorialTakesTap({500, 500}, {500, 500}));
    ASSERT_FALSE(stage.services.calls.empty());
    EXPECT_EQ(stage.services.calls.back(), "sound RemoveFailed");
    Frames(128);
    EXPECT_FALSE(TutorialOf(*level)->IsBeingRead());
    const std::size_t sounds = stage.services.calls.size();
    EXPECT_FALSE(level->TutorialTakesTap({500, 500}, {500, 500}));
    EXPECT_EQ(stage.services.calls.size(), sounds);
}

// A tap hits a lesson's bubble where it lies on the layer, as the bubble
// does: the touch area's own point, which leaves the layer's once the
// picture is scaled between bars, does not hide a lesson from a tap
// elsewhere.
TEST_F(TutorialTest, ATapHitsTheBubbleWhereItLiesOnTheLayer)
{
    Tutorial& tutorial = Run(Hint("", R"(Value="StartLevel")", R"(Value="CollectShapes")"));
    Frames(130);
    ASSERT_EQ(tutorial.GetShownHint()->GetState(), HintState::Read);
    // The bubble: (100, 100, 400, 300).
    EXPECT_FALSE(level->TutorialTakesTap({700, 600}, {200, 200}));
    EXPECT_EQ(tutorial.GetHints()[0]->GetState(), HintState::Read);
    EXPECT_TRUE(level->TutorialTakesTap({200, 200}, {700, 600}));
    EXPECT_EQ(tutorial.GetHints()[0]->GetState(), HintState::Gone);
    EXPECT_EQ(tutorial.GetCurrentIndex(), 0u);
}

// A bubble that waits for what it points at to hold still shows once it has
// for half a second; its hint's life time counts from there, not while the
// player could not see it.
TEST_F(TutorialTest, AHintWhoseBubbleWaitsForAStillTargetComesWhenItShows)
{
    stage.Put("data/tutorials/target.scene", R"(<Scene>
  <Void Name="Box" Position="300 300" Width="100" Height="50"/>
  <TutorialNode Name="Frame" Position="100 100" Target="Box" Settle="0.5"/>
</Scene>)");
    // Seconds of play: the level's cannon keeps it from being lost.
    Tutorial& tutorial = Run(R"(<Hint Scene="data/tutorials/target.scene" LifeTime="1">)"
                             R"(<ShowAction Value="StartLevel"/></Hint>)",
                             tutorialtest::KeepAliveCannon());
    TutorialNode* frame = tutorial.GetFrame();
    ASSERT_NE(frame, nullptr);
    vexo::lib3d::node::Node& scene = Scene(tutorial, 0);
    vexo::lib3d::node::Node* box = scene.find_child(vexo::Atom("Box"), false);
    // Two seconds of a box that keeps moving: twice the hint's life time.
    for (int i = 0; i < 128; ++i) {
        box->Position.Set({300.0f + 20.0f * static_cast<float>(i % 2), 300.0f});
        Frames(1);
        frame->FollowTarget();
        ASSERT_TRUE(frame->IsWaitingForTarget()) << "frame " << i;
    }
    EXPECT_FALSE(tutorial.IsHintShown());
    EXPECT_EQ(tutorial.GetCurrentIndex(), 0u);
    // Still: it shows after half a second.
    int waited = 0;
    for (; frame->IsWaitingForTarget() && waited < 64; ++waited) {
        Frames(1);
        frame->FollowTarget();
    }
    EXPECT_GE(waited, 31);
    EXPECT_LE(waited, 34);
    EXPECT_TRUE(tutorial.IsHintShown());
    // Its second of life counts from there, and it is read for a second
    // and a half (Tutorial::kLeastReading) before it goes.
    Frames(88);
    EXPECT_EQ(tutorial.GetCurrentIndex(), 0u);
    Frames(16);
    EXPECT_EQ(tutorial.GetCurrentIndex(), 1u);
}

// A bubble whose object goes before the bubble was placed (a tap took it
// while the bubble waited for it to hold still) waits for its target again,
// and its hint's life time runs; when it runs out the hint is not passed
// over unseen: its bubble shows without pointing, is read for its whole life
// time from then (its reading time, when that is longer), and the tutorial
// moves on after that, whether the object went at once or moments later. A bubble waiting for the level's title to
// go ("ShowAfter") does not wait for ever either: a title that stays holds
// it kShowAfterLimit seconds at most.
TEST_F(TutorialTest, AWaitingBubbleWhoseObjectGoesShowsUnpointedOrWhoseTitleStaysShowsAnyway)
{
    stage.Put("data/tutorials/target.scene", R"(<Scene>
  <Void Name="Box" Position="300 300" Width="100" Height="50"/>
  <TutorialNode Name="Frame" Position="100 100" Target="Box" Settle="0.5"/>
</Scene>)");
    for (int gone : {1, 20}) {
        SCOPED_TRACE(gone);
        Tutorial& tutorial = Run(R"(<Hint Scene="data/tutorials/target.scene" LifeTime="1">)"
                                 R"(<ShowAction Value="StartLevel"/></Hint>)" +
                                 Hint("", R"(Value="PreviousHintHide")"));
        TutorialNode* frame = tutorial.GetFrame();
        ASSERT_NE(frame, nullptr);
        vexo::lib3d::node::Node* box = Scene(tutorial, 0).find_child(vexo::Atom("Box"), false);
        for (int i = 0; i < gone; ++i) {
            box->Position.Set({300.0f + 20.0f * static_cast<float>(i % 2), 300.0f});
            Frames(1);
            frame->FollowTarget();
            ASSERT_TRUE(frame->IsSettling()) << "frame " << i;
        }
        delete box;
        int frames = 0;
        for (; !tutorial.IsHintShown() && frames < 640; ++frames) {
            EXPECT_EQ(tutorial.GetCurrentIndex(), 0u) << "passed over unseen after " << frames << " frames";
            Frames(1);
            frame->FollowTarget();
        }
        // Its second of life, less the frames it was seen settling.
        EXPECT_LE(frames, 64);
        EXPECT_TRUE(frame->IsUnpointed());
        EXPECT_FALSE(frame->IsWaitingForTarget());
        int read = 0;
        for (; tutorial.GetCurrentIndex() == 0 && read < 640; ++read) {
            Frames(1);
            if (tutorial.GetCurrentIndex() == 0)
                frame->FollowTarget();
        }
        EXPECT_EQ(tutorial.GetCurrentIndex(), 1u) << "still shown after " << read << " frames";
        // Its second of life is shorter than the second and a half it is
        // read for.
        EXPECT_NEAR(read, 96, 2);
    }

    // A circle's object, found while a title node stays on the level's
    // display for good.
    stage.Put("data/tutorials/title.scene", R"(<Scene>
  <TutorialCircle Name="Highlight" Fade="false"/>
  <TutorialNode Name="Frame" Position="100 100" Target="Highlight" ShowAfter="StayingTitle"/>
</Scene>)");
    // Eight seconds of play: the level's cannon keeps it from being lost.
    Tutorial& titled = Run(R"(<Hint Scene="data/tutorials/title.scene" LifeTime="1">)"
                           R"(<ShowAction Value="StartLevel"/></Hint>)" +
                               Hint("", R"(Value="PreviousHintHide")"),
                           tutorialtest::KeepAliveCannon());
    // The stand-in site's layers are not on a screen: the display's root
    // counts as shown, as the game screen's does.
    level->GetDisplayNode()->set_visibility_root(true);
    auto* title = new vexo::lib3d::node::Void(vexo::Atom("StayingTitle"), level->GetDisplayNode());
    title->set_size(200, 40);
    ASSERT_TRUE(titled.GetFrame()->IsShowAfterSeen());
    auto* circle = dynamic_cast<TutorialCircle*>(Scene(titled, 0).find_child(vexo::Atom("Highlight"), false));
    ASSERT_NE(circle, nullptr);
    circle->Follow(vexo::math::Rect<float>(300, 300, 40, 40));
    TutorialNode* frame = titled.GetFrame();
    ASSERT_NE(frame, nullptr);
    int waited = 0;
    for (; frame->IsWaitingForTarget() && waited < 64 * 20; ++waited) {
        Frames(1);
        frame->FollowTarget();
    }
    EXPECT_FALSE(frame->IsWaitingForTarget());
    EXPECT_NEAR(waited / 64.0f, 8.0f, 0.1f); // TutorialNode::kShowAfterLimit
    EXPECT_TRUE(titled.IsHintShown());
    EXPECT_EQ(titled.GetCurrentIndex(), 0u);
    delete title;
    level->GetDisplayNode()->set_visibility_root(false);
}

TEST_F(TutorialTest, TheShowActionCountsAtEveryReportAlsoWhileShown)
{
    Tutorial& tutorial = Run(Hint("", R"(Value="AfterStepsCount" StepsCount="1")"));
    level->ReportToTutorial();
    level->ReportToTutorial();
    auto* show = dynamic_cast<TutorialAfterStepsCountAction*>(tutorial.GetHints()[0]->GetShowAction());
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->count, 3);
    EXPECT_TRUE(tutorial.IsHintShown());
}

TEST_F(TutorialTest, AFinishedTutorialIsDeletedAtTheNextFrame)
{
    Tutorial& tutorial = Run(Hint("", R"(Value="StartLevel")", R"(Value="Any")"));
    Frames(1);
    EXPECT_TRUE(tutorial.IsHintShown());
    ReadThrough(tutorial);
    // Ended: the next report finishes the tutorial, the next frame deletes it.
    level->ReportToTutorial();
    EXPECT_FALSE(tutorial.IsHintShown());
    level->ReportToTutorial();
    Frames(1);
    EXPECT_EQ(level->GetTutorial(), nullptr);
}

TEST_F(TutorialTest, ALossClosesTheTutorialAtOnce)
{
    Run(Hint("", R"(Value="StartLevel")"));
    auto* layer = stage.site.Layer("Tutorial");
    EXPECT_EQ(layer->get_children().size(), 1u);
    level->Lose(LossReason::NoMoveLeft);
    EXPECT_EQ(level->GetTutorial(), nullptr);
    EXPECT_TRUE(layer->get_children().empty());
}

// A win closes the tutorial at its start, as a loss does: no hint shows or
// stays over the level's end.
TEST_F(TutorialTest, AWinClosesTheTutorialAtOnce)
{
    Run(Hint("", R"(Value="StartLevel")") + Hint("", R"(Value="FinishLevel")"));
    auto* layer = stage.site.Layer("Tutorial");
    EXPECT_EQ(layer->get_children().size(), 2u);
    level->Win();
    EXPECT_EQ(level->GetTutorial(), nullptr);
    EXPECT_TRUE(layer->get_children().empty());
}

// A lesson shows without its object only for an object that went, never
// for one that has not come yet: a bubble whose object went shows without
// pointing once none has come back for Tutorial::kGoneLimit seconds; one
// whose object never came waits for it, unseen (the clock runs, the taps
// play), however long that takes, and when it has a life time that runs
// out first, the hint is passed over, as there is nothing it could show.
TEST_F(TutorialTest, ALessonShowsUnpointedOnlyForAnObjectThatWent)
{
    stage.Put("data/tutorials/target.scene", R"(<Scene>
  <TutorialNode Name="Frame" Position="100 100" Target="Box"/>
</Scene>)");
    const struct {
        const char* name;
        bool went;
        const char* life;
    } cases[] = {{"went", true, ""}, {"never came", false, ""}, {"never came, with a life time", false, "LifeTime=\"3\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seconds of play: the level's cannon keeps it from being lost.
        Tutorial& tutorial = Run(std::string(R"(<Hint Scene="data/tutorials/target.scene" )") + c.life +
                                     R"(><ShowAction Value="StartLevel"/><HideAction Value="Any"/></Hint>)" +
                                     Hint("", R"(Value="PreviousHintHide")"),
                                 tutorialtest::KeepAliveCannon());
        TutorialNode* frame = tutorial.GetFrame();
        ASSERT_NE(frame, nullptr);
        if (c.went) {
            // Found, then taken before the bubble was placed.
            auto* box = new vexo::lib3d::node::Void(vexo::Atom("Box"), &Scene(tutorial, 0));
            box->Position.Set({300, 300});
            box->set_size(100, 50);
            frame->SetSettle(10.0f);
            frame->FollowTarget();
            ASSERT_TRUE(frame->IsSettling());
            delete box;
        }
        int frames = 0;
        for (; !tutorial.IsHintShown() && tutorial.GetCurrentIndex() == 0 && frames < 64 * 10; ++frames) {
            Frames(1);
            frame->FollowTarget();
        }
        if (c.went) {
            EXPECT_NEAR(frames / 64.0f, Tutorial::kGoneLimit, 0.05f);
            EXPECT_TRUE(frame->IsUnpointed());
            EXPECT_EQ(tutorial.GetCurrentIndex(), 0u);
        } else {
            EXPECT_FALSE(frame->IsUnpointed());
            EXPECT_FALSE(frame->IsPlaced());
            // Without a life time it still waits; with one it is passed
            // over when that runs out.
            EXPECT_EQ(tutorial.GetCurrentIndex(), *c.life ? 1u : 0u);
            EXPECT_EQ(frames, *c.life ? 3 * 64 : 10 * 64);
        }
    }
}

// The one-time bomb hint waits while the level's own tutorial has lessons
// left (it would take them away; the next bomb offers it again), and then
// replaces the finished tutorial, once per profile.
TEST_F(TutorialTest, TheBombHintReplacesTheTutorialOncePerProfile)
{
    // The recorded services keep the profile's bombHintCount.
    int& count = stage.services.bombHintCount;
    count = 0;
    Tutorial& lessons = Run(Hint("", R"(Value="Unknown")"));
    stage.Put("data/tutorials/bomb.tutorial", "<Tutorial>" + Hint("", R"(Value="Any")") + "</Tutorial>");
    level->OfferBombHint();
    EXPECT_EQ(level->GetTutorial(), &lessons);
    EXPECT_EQ(count, 0);
    // A tutorial whose lessons are all given finishes at its next report.
    Run("");
    Frames(1);
    ASSERT_EQ(level->GetTutorial(), nullptr);
    level->OfferBombHint();
    ASSERT_NE(level->GetTutorial(), nullptr);
    EXPECT_EQ(count, 1);
    // The level's hints left the "Tutorial" layer; the bomb's are under the
    // display node.
    EXPECT_TRUE(stage.site.Layer("Tutorial")->get_children().empty());
    EXPECT_EQ(stage.site.Layer("Default")->get_children().back()->Name.Get().GetName(), "Hint");
    Tutorial* bomb = TutorialOf(*level);
    level->OfferBombHint();
    EXPECT_EQ(level->GetTutorial(), bomb);

    // Without a bomb file the level is left without a tutorial.
    stage.Hide("data/tutorials/bomb.tutorial");
    Run("");
    Frames(1);
    count = 0;
    level->OfferBombHint();
    EXPECT_EQ(level->GetTutorial(), nullptr);
    EXPECT_EQ(count, 1);
}

// The game's own bomb hint (data/tutorials/bomb.tutorial of the package),
// loaded by the action that made the first bomb, whose report is its first:
// its bubble shows with that action, before the player can tap again,
// pointing at the earned bomb, and takes no tap: while no bomb is there to
// point at (this level has no shapes: a bomb spent before the player saw
// the hint) it waits unseen and every tap plays; it never shows without its
// bomb, and once its life time has run out unseen the level closes it and
// gives it back for a later bomb.
TEST_F(TutorialTest, TheGamesBombHintShowsWithTheActionThatMadeTheBombAndTakesNoTap)
{
    stage.services.bombHintCount = 0;
    ActionRecord grant;
    grant.removed.resize(6);
    Run("");
    Frames(1);
    level->OfferBombHint();
    Tutorial* tutorial = TutorialOf(*level);
    ASSERT_NE(tutorial, nullptr);
    tutorial->OnAction(TutorialReport{&grant, true, false});
    ASSERT_NE(tutorial->GetShownHint(), nullptr);
    TutorialNode* frame = tutorial->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTextId(), "Tutorial/Bomb");
    EXPECT_FALSE(frame->GetTarget().empty());
    EXPECT_FALSE(tutorial->IsHintShown());
    EXPECT_FALSE(level->TutorialTakesTap({500, 300}, {500, 300}));
    EXPECT_FALSE(level->TutorialTakesTap({500, 300}, {500, 300}));
    EXPECT_EQ(stage.services.bombHintCount, 1);
    for (int frame = 0; frame < 64 * 6 && level->GetTutorial(); ++frame) {
        EXPECT_FALSE(tutorial->IsHintShown()) << "frame " << frame;
        EXPECT_FALSE(frame % 16 == 0 && level->TutorialTakesTap({500, 300}, {500, 300})) << "frame " << frame;
        Frames(1);
    }
    EXPECT_EQ(level->GetTutorial(), nullptr);
    EXPECT_EQ(stage.services.bombHintCount, 0);
}

TEST_F(TutorialTest, AttributesThatDoNotReadKeepTheirDefaults)
{
    Tutorial& tutorial = Run(Hint(R"(FastAppear="false" DisableGameActions="1")", R"(Value="StartLevel")"));
    const TutorialHint& hint = *tutorial.GetHints()[0];
    EXPECT_FLOAT_EQ(hint.GetMinimumTime(), 0.0f);
    EXPECT_FALSE(hint.HasLifeTime());
    EXPECT_FLOAT_EQ(hint.GetLifeLeft(), -1.0f);
    EXPECT_FALSE(hint.IsFast());
    EXPECT_TRUE(hint.DisablesGameActions());
}

// A hint the game would never show or never end is refused before the
// level plays, naming the tutorial file, the hint's line and what is wrong.
TEST_F(TutorialTest, RefusesHintsItCouldNeverShowOrEnd)
{
    const std::string candy = leveltest::Layer("Shapes", leveltest::Candy("candy1", 300, 200));
    const struct {
        std::string hint;
        std::string description;
    } cases[] = {
        {Hint(R"(LifeTime="abc")", ""),
         R"(<Hint>: LifeTime "abc" is no number of seconds (allowed: a number from 0))"},
        {Hint(R"(LifeTime="6s")", ""), R"(<Hint>: LifeTime "6s" is no number of seconds (allowed: a number from 0))"},
        {Hint(R"(FastAppear="yes")", ""),
         R"(<Hint>: FastAppear "yes" is not taken (allowed: one of false, true, 0.0, 1.0, 0, 1, False, True, FALSE, )"
         R"(TRUE))"},
        {Hint(R"(MinimumTime="-1")", ""),
         R"(<Hint>: MinimumTime "-1" is no number of seconds (allowed: a number from 0))"},
        {Hint(R"(Highlight="Any Bubled Character")", ""),
         R"(<Hint>: Highlight "Any Bubled Character": word 2 "Bubled" is none of a colour, Bubbled, Frozen, )"
         R"(Character, Monster, Obstacle)"},
        {Hint(R"(Highlight="Pile With 3 Monster")", ""),
         R"(<Hint>: Highlight "Pile With 3 Monster": word 4 "Monster" is none of a colour (Red, Yellow, Blue, )"
         R"(Purple, Orange))"},
        {Hint(R"(Highlight="Any Character Named candy1 now")", ""),
         R"(<Hint>: Highlight "Any Character Named candy1 now": word 5 "now" is none of nothing (the query ends))"},
    };
    for (const auto& c : cases) {
        stage.Put("data/tutorials/1.tutorial", "<Tutorial>\n" + c.hint + "</Tutorial>");
        try {
            level = AttachedLevel(stage, profile, candy);
            ADD_FAILURE() << "no error for " << c.hint;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place, "TutorialLoader::CheckHints");
            EXPECT_EQ(error.description, "data/tutorials/1.tutorial:2: " + c.description);
            EXPECT_EQ(error.resource.str(), "data/tutorials/1.tutorial");
        }
    }
    // A hint naming a shape the level has is taken.
    Run(Hint(R"(Highlight="Any Character Named candy1" LifeTime="2.5")", R"(Value="StartLevel")"), candy);

    // Given the level's shapes (the content check gives them), a target it
    // lacks is refused too.
    const std::string text = "<Tutorial>\n\n" + Hint(R"(Highlight="Any Obstacle Named rock9")", "") + "</Tutorial>";
    const vexo::xml::parser::SimpleParser parser(text.data(), static_cast<int>(text.size()));
    const std::set<std::string> shapes{"candy1", "rock1"};
    try {
        TutorialLoader::CheckHints(parser.GetRoot(), "data/tutorials/6.tutorial", &shapes);
        ADD_FAILURE() << "no error for a target the level lacks";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.description, "data/tutorials/6.tutorial:3: <Hint>: Highlight \"Any Obstacle Named rock9\": "
                                     "Named \"rock9\" is no shape of the level");
    }
    EXPECT_NO_THROW(TutorialLoader::CheckHints(parser.GetRoot(), "data/tutorials/6.tutorial", nullptr));
}

// The words the game passes over, which the content check refuses with the
// file, the line and what is allowed: a hint misspelt, an attribute or an
// element a hint does not read, an action the game never raises.
TEST_F(TutorialTest, CheckWordsRefusesWhatTheGamePassesOver)
{
    const std::string actions = "StartLevel, FinishLevel, PreviousHintHide, CollectMonster, CreateMonster, "
                                "ShapesCollectedForMonster, CollectShapes, CollectGroup, AfterStepsCount, Any";
    const struct {
        std::string tutorial;
        std::string description;
    } cases[] = {
        {"<Hnit Scene=\"data/tutorials/test.scene\"/>", "<Hnit> is no element of a tutorial (allowed: Hint)"},
        {Hint(R"(Colr="1")", R"(Value="StartLevel")"),
         "<Hint>: attribute Colr is not read (allowed: Scene, TextId, Highlight, TouchBoundsNode, MinimumTime, "
         "LifeTime, FastAppear, DisableGameActions)"},
        {Hint("", R"(Value="PreviousHintHid")"),
         "<ShowAction>: Value \"PreviousHintHid\" is no action the game raises (allowed: " + actions + ")"},
        {"<Hint Scene=\"data/tutorials/test.scene\"><ShowActon Value=\"StartLevel\"/></Hint>",
         "<ShowActon> is no element of a hint (allowed: ShowAction, HideAction)"},
    };
    for (const auto& c : cases) {
        const std::string text = "<Tutorial>\n" + c.tutorial + "</Tutorial>";
        const vexo::xml::parser::SimpleParser parser(text.data(), static_cast<int>(text.size()));
        try {
            TutorialLoader::CheckWords(parser.GetRoot(), "data/tutorials/1.tutorial");
            ADD_FAILURE() << "no error for " << c.tutorial;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.description, "data/tutorials/1.tutorial:2: " + c.description);
        }
    }
    // Every word of the game's own.
    const std::string good = "<Tutorial>" + Hint(R"(TextId="T" FastAppear="true")", R"(Value="StartLevel")",
                                                 R"(Value="CollectShapes")") + "</Tutorial>";
    const vexo::xml::parser::SimpleParser parser(good.data(), static_cast<int>(good.size()));
    EXPECT_NO_THROW(TutorialLoader::CheckWords(parser.GetRoot(), "data/tutorials/1.tutorial"));
}

TEST_F(TutorialTest, FaultsOfHintScenes)
{
    stage.Put("data/tutorials/1.tutorial", "<Tutorial>" + Hint(R"(TouchBoundsNode="Nowhere")", "") + "</Tutorial>");
    try {
        level = AttachedLevel(stage, profile);
        FAIL() << "no assertion";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "TutorialLoader::CheckHints");
        EXPECT_EQ(error.description, "data/tutorials/1.tutorial:1: <Hint>: TouchBoundsNode \"Nowhere\" is no node of "
                                     "data/tutorials/test.scene (allowed: Frame, Touch)");
    }
    EXPECT_TRUE(stage.site.Layer("Tutorial")->get_children().empty());
    stage.Put("data/tutorials/1.tutorial", R"(<Tutorial><Hint Scene="data/tutorials/none.scene"/></Tutorial>)");
    try {
        level = AttachedLevel(stage, profile);
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "vexo::lib3d::node::CreateFromResource");
        EXPECT_EQ(error.description, "error parsing resource");
    }
    EXPECT_TRUE(stage.site.Layer("Tutorial")->get_children().empty());
}

} // namespace
