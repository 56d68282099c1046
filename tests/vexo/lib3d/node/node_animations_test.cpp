// Node animation sets: names and groups, starts and stops, the per-frame
// update and when objects die, triggers, pausing, merging and node copies,
// and the sets' safety when callbacks change them in the middle of an update.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace {

using animationtest::Log;
using animationtest::Probe;
using vexo::Atom;
using vexo::animation::AbstractAnimation;
using vexo::lib3d::node::AnimationDefinition;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using Names = std::vector<Atom>;

constexpr float kFrame = 0.25f;

class NodeAnimationsTest : public ::testing::Test {
protected:
    // A definition whose factory makes a probe "<name><n>" (n counting the
    // objects made for that name) lasting the duration, and notes its
    // objects so that hooks can be set on them.
    std::unique_ptr<AnimationDefinition> Recipe(const std::string& name, float duration, const std::string& group = "")
    {
        auto definition = std::make_unique<AnimationDefinition>();
        definition->group = group;
        definition->factory = [this, name, duration](Node*) -> std::unique_ptr<AbstractAnimation> {
            auto probe = std::make_unique<Probe>(name + std::to_string(++made[name]), duration, log);
            last[name] = probe.get();
            return probe;
        };
        return definition;
    }
    Atom Define(const std::string& name, float duration, const std::string& group = "")
    {
        return set.add(Atom(name), Recipe(name, duration, group));
    }
    Log Frame(float dt = kFrame)
    {
        log.clear();
        vexo::animate::Soul::Creator::Update(dt);
        return log;
    }

    vexo::animate::Soul::Creator souls;
    Log log;
    std::map<std::string, int> made;
    std::map<std::string, Probe*> last;
    Node node{Atom("node"), nullptr};
    NodeAnimations& set = node.get_animations();
};

TEST_F(NodeAnimationsTest, AddKeepsTheFirstDefinitionOfANameAndNamesTheUnnamedAutomatically)
{
    EXPECT_EQ(Define("a", 1), Atom("a"));
    EXPECT_EQ(set.add(Atom("a"), Recipe("other", 1)), Atom("a")); // dropped: the first stays
    set.start(Atom("a"));
    EXPECT_EQ(made["a"], 1);
    EXPECT_EQ(made["other"], 0);

    // Automatic names: prefix, index, "_", the set's generator id. The index
    // advances also for definitions that are dropped.
    const Atom first = set.add(Atom(), Recipe("x", 1));
    const Atom dropped = set.add(Atom(), std::make_unique<AnimationDefinition>()); // neither factory nor animation
    const Atom third = set.add(Atom(), Recipe("y", 1));
    std::smatch m;
    const std::string text = first.GetName();
    ASSERT_TRUE(std::regex_match(text, m, std::regex("aUtO-gEnEraTeD_0_([0-9]+)")));
    const std::string id = m[1];
    EXPECT_EQ(dropped.GetName(), "aUtO-gEnEraTeD_1_" + id);
    EXPECT_EQ(third.GetName(), "aUtO-gEnEraTeD_2_" + id);
    EXPECT_EQ(set.get_definition(dropped), nullptr);
    EXPECT_EQ(set.get_names(), (Names{Atom("a"), first, third}));

    // Another set has its own generator.
    Node other(Atom("other"), nullptr);
    const std::string otherName = other.get_animations().add(Atom(), Recipe("z", 1)).GetName();
    EXPECT_EQ(otherName.rfind("aUtO-gEnEraTeD_0_", 0), 0u);
    EXPECT_NE(otherName, text);
}

TEST_F(NodeAnimationsTest, ANodeHoldsAThousandAnimationsAndSaysOnceThatItLeavesTheRestOut)
{
    // Each starts as it comes, as animations that start on load do: the
    // thousand fill the set, the rest are left out with one line on stderr.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1200; ++i) {
        const std::string name = "a" + std::to_string(i);
        Define(name, 1, "g" + std::to_string(i % 7));
        set.start(Atom(name));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(set.get_names().size(), 1000u);
    EXPECT_NE(set.get_definition(Atom("a999")), nullptr);
    EXPECT_EQ(set.get_definition(Atom("a1000")), nullptr);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // One plays per group: the last of each.
    EXPECT_EQ(set.get_playing().size(), 7u);
}

TEST_F(NodeAnimationsTest, StartRestartAndStopByNameAndGroup)
{
    Define("a", 10, "g");
    Define("b", 10, "g");
    Define("c", 10, "h");
    EXPECT_FALSE(set.is_active());

    set.start(Atom("a"), false);
    Probe* a1 = last["a"];
    EXPECT_TRUE(set.is_active());
    set.start(Atom("a"), false); // running: goes on unchanged
    EXPECT_EQ(set.find(Atom("a")), a1);
    set.start(Atom("a"), true); // a fresh object; the old one waits for the end of the next update
    EXPECT_EQ(set.find(Atom("a")), last["a"]);
    EXPECT_EQ(Frame(), (Log{"a2", "~a1"}));

    set.start(Atom("c"));
    set.start(Atom("b")); // stops its group-mate a, not c of the other group
    EXPECT_EQ(set.find(Atom("a")), nullptr);
    EXPECT_EQ(set.get_playing(), (Names{Atom("c"), Atom("b")}));
    EXPECT_EQ(Frame(), (Log{"c1", "b1", "~a2"}));

    set.stop_group(Atom("h"));
    EXPECT_EQ(set.get_playing(), (Names{Atom("b")}));
    set.set_playing(Atom("b"), false);
    EXPECT_FALSE(set.is_active());
    // Nothing plays, so no update comes: the stopped objects wait for the
    // set's next update, or go with the set.
    EXPECT_EQ(Frame(), Log{});
    set.start(Atom("a"));
    EXPECT_EQ(Frame(), (Log{"a3", "~c1", "~b1"}));
    set.stop(Atom("a"));

    // Unknown names do nothing.
    set.start(Atom("nope"));
    set.stop(Atom("nope"));
    set.stop_group(Atom("nope"));
    EXPECT_EQ(set.find(Atom("nope")), nullptr);
    EXPECT_FALSE(set.is_active());
}

TEST_F(NodeAnimationsTest, AFactoryThatGivesNoneLeavesTheNamePlayingWithoutAnAnimation)
{
    auto empty = std::make_unique<AnimationDefinition>();
    int calls = 0;
    empty->factory = [&calls](Node*) {
        ++calls;
        return std::unique_ptr<AbstractAnimation>();
    };
    set.add(Atom("empty"), std::move(empty));
    Define("mate", 10);

    set.start(Atom("empty"));
    EXPECT_TRUE(set.is_playing(Atom("empty")));
    EXPECT_TRUE(set.is_active()); // it never finishes and keeps the set updated
    Frame();
    set.stop(Atom("empty")); // no animation: stop leaves it alone
    EXPECT_TRUE(set.is_playing(Atom("empty")));
    set.start(Atom("empty"), false); // asks the factory again
    EXPECT_EQ(calls, 2);
    set.start(Atom("mate")); // a group-mate's start ends it
    EXPECT_EQ(set.get_playing(), (Names{Atom("mate")}));
}

TEST_F(NodeAnimationsTest, FinishedAnimationsStopAfterEveryoneWasAdvancedAndDieAtTheEndOfTheUpdate)
{
    Define("short", 0.1f, "s");
    Define("long", 10, "l");
    set.start(Atom("short"));
    set.start(Atom("long"));
    Probe* shortOne = last["short"];
    shortOne->onDestroy = [this] { log.push_back(set.is_playing(Atom("short")) ? "still playing" : "stopped"); };
    EXPECT_EQ(Frame(), (Log{"short1", "long1", "~short1", "stopped"}));
    EXPECT_EQ(set.get_playing(), (Names{Atom("long")}));
    EXPECT_NE(set.get_definition(Atom("short")), nullptr); // not delete-on-finish: it stays defined
}

TEST_F(NodeAnimationsTest, AnimationsStartedDuringAnUpdateFirstRunInTheNextOne)
{
    Define("first", 10, "a");
    Define("later", 10, "b");
    set.start(Atom("first"));
    last["first"]->onUpdate = [this] { set.start(Atom("later"), false); };
    EXPECT_EQ(Frame(), (Log{"first1"}));
    EXPECT_EQ(Frame(), (Log{"first1", "later1"}));
}

TEST_F(NodeAnimationsTest, AnAnimationThatRestartsItsOwnNameInItsLastUpdateStaysPlaying)
{
    Define("pulse", 0.1f);
    set.start_on_event(Atom("pulse"), Atom("Again"));
    set.start(Atom("pulse"));
    last["pulse"]->onUpdate = [this] { node.get_broadcast().broadcast(Atom("Again"), false); };
    EXPECT_EQ(Frame(), (Log{"pulse1", "~pulse1"}));
    EXPECT_TRUE(set.is_playing(Atom("pulse")));
    EXPECT_EQ(set.find(Atom("pulse")), last["pulse"]);
    EXPECT_EQ(Frame(), (Log{"pulse2", "~pulse2"})); // the fresh one ran and ended in turn
    EXPECT_FALSE(set.is_active());
}

TEST_F(NodeAnimationsTest, CodeBuiltAnimationsShareTheUnnamedGroupAndLeaveWhenTheyEnd)
{
    Define("ungrouped", 10);
    set.start(Atom("ungrouped"));
    const Atom one = set.run(std::make_unique<Probe>("one", 10, log));
    EXPECT_FALSE(set.is_playing(Atom("ungrouped")));
    const Atom two = set.run(std::make_unique<Probe>("two", 0.1f, log));
    EXPECT_EQ(set.get_definition(one), nullptr); // removed at once
    EXPECT_EQ(set.get_playing(), (Names{two}));
    EXPECT_EQ(Frame(), (Log{"two", "~ungrouped1", "~one", "~two"}));
    EXPECT_EQ(set.get_definition(two), nullptr); // gone with its end
    EXPECT_FALSE(set.is_active());
    EXPECT_EQ(set.run(nullptr), Atom());

    // Another group, of choice; it cannot be restarted.
    const Atom three = set.add_and_start(std::make_unique<Probe>("three", 10, log), "fx");
    set.start(three, true);
    EXPECT_EQ(Frame(), (Log{"three"}));
}

TEST_F(NodeAnimationsTest, DeleteOnFinishRemovesTheNameAndItsTrigger)
{
    auto definition = Recipe("once", 0.1f);
    definition->delete_on_finish = true;
    set.add(Atom("once"), std::move(definition));
    set.start_on_event(Atom("once"), Atom("Go"));
    node.get_broadcast().broadcast(Atom("Go"), false);
    EXPECT_EQ(Frame(), (Log{"once1", "~once1"}));
    EXPECT_EQ(set.find(Atom("once")), nullptr);
    EXPECT_EQ(set.get_definition(Atom("once")), nullptr);
    set.start(Atom("once"));
    node.get_broadcast().broadcast(Atom("Go"), false);
    EXPECT_EQ(made["once"], 1);
    EXPECT_FALSE(set.is_active());
}

TEST_F(NodeAnimationsTest, AnEventRestartsItsAnimationAndTheOldObjectDiesAtTheNextUpdate)
{
    Define("pop", 10);
    set.start_on_event(Atom("pop"), Atom("Finish"));
    set.start(Atom("pop"));
    Frame();
    node.get_broadcast().broadcast(Atom("Finish"), false);
    EXPECT_EQ(set.find(Atom("pop")), last["pop"]);
    EXPECT_EQ(Frame(), (Log{"pop2", "~pop1"}));
}

TEST_F(NodeAnimationsTest, StartOnLoadLeavesTheLastOfEachGroupPlaying)
{
    // Names interned here for the first time, so their order is this one.
    for (const char* name : {"onLoad.first", "onLoad.second", "onLoad.other"}) {
        auto definition = Recipe(name, 10, std::string(name) == "onLoad.other" ? "onLoad.group" : "");
        definition->start_on_load = true;
        set.add(Atom(name), std::move(definition));
    }
    Define("onLoad.unmarked", 10);
    set.start_on_load();
    EXPECT_EQ(set.get_playing(), (Names{Atom("onLoad.second"), Atom("onLoad.other")}));
    EXPECT_EQ(made["onLoad.first"], 1); // started, then stopped by its group-mate
    EXPECT_EQ(made["onLoad.unmarked"], 0);
}

TEST_F(NodeAnimationsTest, PauseStopsTheUpdatesOfASubtreeAndResumingPicksUpAtTheFirstUpdate)
{
    Node* child = new Node(Atom("child"), &node);
    Node* grandchild = new Node(Atom("grandchild"), child);
    set.pause(true, true);
    EXPECT_TRUE(child->has_animations());
    EXPECT_TRUE(grandchild->get_animations().is_paused());

    Define("a", 10);
    set.start(Atom("a")); // recorded, not advanced
    EXPECT_TRUE(set.is_playing(Atom("a")));
    EXPECT_FALSE(set.is_active());
    EXPECT_EQ(Frame(), Log{});

    grandchild->get_animations().pause(false, false); // nothing playing: stays unregistered
    EXPECT_FALSE(grandchild->get_animations().is_active());
    set.pause(false, true);
    EXPECT_TRUE(set.is_active());
    EXPECT_EQ(Frame(), (Log{"a1"}));
    EXPECT_EQ(last["a"]->updates, 1);

    // A set without a node ignores pausing.
    NodeAnimations loose;
    loose.pause(true, false);
    EXPECT_FALSE(loose.is_paused());
}

TEST_F(NodeAnimationsTest, MergingTheSameSetTwiceAddsNothingNewButSubscribesItsTriggersAgain)
{
    NodeAnimations source; // a template, as the file cache keeps
    auto looped = Recipe("spin", 10);
    looped->start_on_load = true;
    source.add(Atom("spin"), std::move(looped));
    source.add(Atom("blink"), Recipe("blink", 10, "b"));
    source.start_on_event(Atom("blink"), Atom("Hit"));

    set.merge(source);
    EXPECT_EQ(set.get_names(), (Names{Atom("spin"), Atom("blink")}));
    EXPECT_EQ(set.get_playing(), (Names{Atom("spin")}));
    set.merge(source);
    EXPECT_EQ(set.get_names(), (Names{Atom("spin"), Atom("blink")}));
    EXPECT_EQ(made["spin"], 2); // started again
    EXPECT_EQ(set.get_triggers().count(Atom("Hit")), 2u);

    node.get_broadcast().broadcast(Atom("Hit"), false); // two handlers: two restarts in a row
    EXPECT_EQ(made["blink"], 2);
    EXPECT_EQ(Frame(), (Log{"spin2", "blink2", "~spin1", "~blink1"}));
}

TEST_F(NodeAnimationsTest, ADuplicateCopiesRecipesAndTriggersButNoRunningObject)
{
    Node* child = new Node(Atom("child"), &node);
    // Groups go in the order their names were first interned in the
    // process: names no other test uses, interned here in this order.
    auto onLoad = Recipe("glow", 10, "duplicate.glow");
    onLoad->start_on_load = true;
    child->get_animations().add(Atom("glow"), std::move(onLoad));
    child->get_animations().add(Atom("hop"), Recipe("hop", 10, "duplicate.hop"));
    child->get_animations().start_on_event(Atom("hop"), Atom("Jump"));
    child->get_animations().start(Atom("hop"));
    child->get_animations().run(std::make_unique<Probe>("code", 10, log));

    std::unique_ptr<Node> copy(child->duplicate());
    NodeAnimations& copied = copy->get_animations();
    EXPECT_EQ(copied.get_node(), copy.get());
    EXPECT_EQ(copied.get_names(), (Names{Atom("glow"), Atom("hop")}));
    EXPECT_EQ(copied.get_playing(), (Names{Atom("glow")})); // started afresh
    EXPECT_EQ(made["glow"], 1);
    copy->get_broadcast().broadcast(Atom("Jump"), false); // subscribed on the copy
    EXPECT_TRUE(copied.is_playing(Atom("hop")));
    EXPECT_EQ(made["hop"], 2);

    // A copy of a node that only plays code-built animations plays nothing.
    Node plain(Atom("plain"), nullptr);
    plain.get_animations().run(std::make_unique<Probe>("solo", 10, log));
    std::unique_ptr<Node> plainCopy(plain.duplicate());
    EXPECT_TRUE(plainCopy->get_animations().get_playing().empty());
    EXPECT_TRUE(plainCopy->get_animations().get_names().empty());
}

// A completion callback of one code-built animation runs another on the same
// node: the start stops, and so removes, a definition further on in the pass
// list. The walk must not touch it again.
TEST_F(NodeAnimationsTest, TheWalkNeverReadsADefinitionRemovedDuringTheUpdate)
{
    auto* first = new Probe("first", 10, log);
    set.add_and_start(std::unique_ptr<AbstractAnimation>(first), "a");
    auto* doomed = new Probe("doomed", 10, log);
    set.add_and_start(std::unique_ptr<AbstractAnimation>(doomed), "b");
    first->onUpdate = [this] { set.add_and_start(std::make_unique<Probe>("replacement", 10, log), "b"); };
    EXPECT_EQ(Frame(), (Log{"first", "~doomed"})); // never updated after its removal
    first->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (Log{"first", "replacement"}));
}

TEST_F(NodeAnimationsTest, ANodeDestroyedByItsOwnAnimationEndsTheUpdateSafely)
{
    Node* parent = new Node(Atom("parent"), nullptr);
    Node* victim = new Node(Atom("victim"), parent);
    NodeAnimations& victimSet = victim->get_animations();
    auto* killer = new Probe("killer", 10, log);
    victimSet.add_and_start(std::unique_ptr<AbstractAnimation>(killer), "a");
    victimSet.add_and_start(std::make_unique<Probe>("after", 10, log), "b");
    killer->onUpdate = [parent] { delete parent; };
    // The update ends after the killer's step; the objects go with the set,
    // once that step has returned.
    Log seen = Frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "killer");
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Log{"killer", "~after", "~killer"}));
    EXPECT_EQ(Frame(), Log{});
}

TEST_F(NodeAnimationsTest, AnErrorOfAnAnimationLeavesTheUpdateAndRetiredObjectsWaitForTheNext)
{
    Define("bad", 10, "a");
    Define("next", 10, "b");
    set.start(Atom("bad"));
    set.start(Atom("next"));
    set.start(Atom("bad")); // retires bad1
    last["bad"]->onUpdate = [] { throw vexo::Gluck("test", "broken"); };
    log.clear();
    EXPECT_THROW(vexo::animate::Soul::Creator::Update(kFrame), vexo::Gluck);
    EXPECT_EQ(log, (Log{"bad2"})); // next not advanced, bad1 not yet deleted
    last["bad"]->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (Log{"bad2", "next1", "~bad1"}));
}

} // namespace
