// The "Action" element and its kinds: the order of "Type" and the kind's
// attributes, the registry of kinds, DeleteNode's deferred and single
// deletion, SetValue, SwitchTexture on sprites of the memory test hardware,
// Broadcast, actions without a kind, and targets destroyed before their
// action runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/scene_test_support.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/animate/scheduler.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/animation/xml/action/loader_factory.h"
#include "vexo/animation/xml/action/set_value_loader.h"
#include "vexo/animation/xml/action_loader.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using vexo::Atom;
using vexo::animation::xml::ActionLoader;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using vexo::lib3d::node::Sprite;
namespace action = vexo::animation::xml::action;
using Attributes = std::vector<std::pair<std::string, std::string>>;

class Actions : public sprite_test::SpriteTest {
protected:
    // Loading only starts the animation; its action runs in the next call of Frames. The element
    // is stored under a fresh name in the in-memory files of the fixture.
    NodeAnimations& Play(Node& node, const std::string& element)
    {
        const std::string file = animationtest::FreshName("action");
        memory.files[file] =
            "<Animations><XmlAnimation Name=\"a\" StartOnLoad=\"1\">" + element + "</XmlAnimation></Animations>";
        node.get_animations().load(file);
        return node.get_animations();
    }
    static void Frames(int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i)
            vexo::animate::Soul::Creator::Update(dt);
    }
    // The animation an "Action" with these attributes, read in this order,
    // makes for the node; false when an attribute is refused.
    static bool Read(ActionLoader& loader, const Attributes& attributes)
    {
        scenetest::NoProvider provider;
        // Reading stops at the first refused attribute, but those accepted before it stay in the
        // loader, so one loader can be fed in several calls.
        for (const auto& [name, value] : attributes)
            if (!loader.OnAttribute(provider, name, value))
                return false;
        return true;
    }
    // Goes from loader to factory to animation without a file. The loader is gone when this
    // returns, so the animation must not depend on it.
    static std::unique_ptr<vexo::animation::AbstractAnimation> Make(const Attributes& attributes, Node* node)
    {
        ActionLoader loader;
        EXPECT_TRUE(Read(loader, attributes));
        return loader.MakeFactory()(node);
    }

    Node root{Atom("root"), nullptr};
    // These nodes belong to the tree under root and are destroyed with it. Once an action or a
    // parent has deleted one, its pointer here dangles and must not be used.
    Node* a = new Node(Atom("A"), &root);
    Node* a1 = new Node(Atom("A1"), a);
    Node* b = new Node(Atom("B"), &root);
};

TEST_F(Actions, TheRegistryHoldsTheEngineKindsAndKeepsTheFirstCreatorOfAName)
{
    action::LoaderFactory& kinds = action::LoaderFactory::Instance();
    for (const char* kind : {"DeleteNode", "SetValue", "SwitchTexture", "Broadcast"})
        EXPECT_NE(kinds.Create(kind), nullptr) << kind;
    EXPECT_EQ(kinds.Create("setvalue"), nullptr) << "names are compared exactly";
    EXPECT_EQ(kinds.Create("Teleport"), nullptr);

    // The number tells which creator built a loader, so a replaced registration would show up.
    struct Marked : action::AbstractLoader {
        explicit Marked(int mark_) : mark(mark_) {}
        bool OnAttribute(const std::string&, const std::string&) override { return false; }
        action::ActionFunction create_action() override { return {}; }
        int mark;
    };
    EXPECT_TRUE(kinds.Register("Marked", [] { return std::make_unique<Marked>(1); }));
    // A name that is taken is refused with false and the first creator stays in place, as the 1
    // below shows. The engine's own kinds are protected in the same way, and an empty creator is
    // not entered at all.
    EXPECT_FALSE(kinds.Register("Marked", [] { return std::make_unique<Marked>(2); }));
    EXPECT_EQ(dynamic_cast<Marked&>(*kinds.Create("Marked")).mark, 1);
    EXPECT_FALSE(kinds.Register("SetValue", [] { return std::make_unique<Marked>(3); }));
    EXPECT_NE(dynamic_cast<action::SetValueLoader*>(kinds.Create("SetValue").get()), nullptr);
    EXPECT_FALSE(kinds.Register("Empty", nullptr));
    EXPECT_FALSE(kinds.IsRegistered("Empty"));
}

TEST_F(Actions, TypeComesFirstAndASecondTypeReplacesTheFirst)
{
    // The kind chosen by Type is what accepts Property and Value, so a Property ahead of Type
    // finds nobody to take it. The other lines fail on attributes foreign to the kind, unreadable
    // values or child elements, all while loading.
    EXPECT_THROW(Play(*a, R"(<Action Property="Z" Type="SetValue" Value="1"/>)"), vexo::Gluck);
    EXPECT_THROW(Play(*a, R"(<Action Type="SetValue" Property="Z" Value="1" Colour="red"/>)"), vexo::Gluck);
    EXPECT_THROW(Play(*a, R"(<Action Type="SetValue" Property="Z"><Pause/></Action>)"), vexo::Gluck);
    EXPECT_THROW(Play(*a, R"(<Action Type="Broadcast" IncludeChildren="maybe"/>)"), vexo::Gluck);
    EXPECT_THROW(Play(*a, R"(<Action Type="SwitchTexture" Index="first"/>)"), vexo::Gluck);
    EXPECT_THROW(Play(*a, R"(<Action Type="DeleteNode" Value="1"/>)"), vexo::Gluck);

    ActionLoader loader;
    EXPECT_TRUE(Read(loader, {{"Type", "SetValue"}, {"Property", "Z"}, {"Value", "3"}}));
    // The second Type drops the SetValue kind together with its stored Property and Value. When
    // the animation runs, only the broadcast is heard and Z stays 0.
    EXPECT_TRUE(Read(loader, {{"Type", "Broadcast"}, {"Broadcast", "Go"}}));
    EXPECT_FALSE(Read(loader, {{"Value", "3"}})) << "the SetValue attributes went with the first kind";
    int heard = 0;
    a->get_broadcast().subscribe(Atom("Go"), [&heard] { ++heard; });
    // The refused Value just before did no harm: the loader still holds the Broadcast kind and can
    // make its animation.
    loader.MakeFactory()(a)->Update(0.1f);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(a->Z.Get(), 0);

    // The common attributes still work after the kind's own.
    a->Z.Set(0);
    // Child is common to all elements, so it is still accepted after the kind's own attributes and
    // sends the value to A instead of root.
    Play(root, R"(<Action Type="SetValue" Property="Z" Value="4" Child="A"/>)");
    Frames(1);
    EXPECT_EQ(a->Z.Get(), 4);
}

TEST_F(Actions, SetValueRunsOnceAndOncePerRoundOfALoop)
{
    NodeAnimations& set = Play(*a, R"(<Action Type="SetValue" Property="Opacity" Value="0.5"/>)");
    // Set after loading, so the 0.5 seen after the frame proves that the action ran in the update
    // and not during load.
    a->Opacity.Set(1);
    Frames(1);
    EXPECT_EQ(a->Opacity.Get(), 0.5f);
    EXPECT_FALSE(set.is_playing(Atom("a"))) << "an action ends in its update";
    a->Opacity.Set(1);
    Frames(2);
    EXPECT_EQ(a->Opacity.Get(), 1.0f) << "set once only";

    b->Position.Set({0, 0});
    // An action takes no time, so all three rounds fit into one update. The expression is worked
    // out anew in each round, from 0 to 10, 20 and 30; a value read once would end at 10.
    Play(*b, R"(<Loop Repeats="3"><Action Type="SetValue" Property="Position" Value="$current+[10 0]"/></Loop>)");
    Frames(1);
    EXPECT_EQ(b->Position.Get(), vexo::math::Vector2<float>(30, 0));
    Play(*b, R"(<Action Type="SetValue" Property="Nothing" Value="1"/>)");
    EXPECT_NO_THROW(Frames(1));
}

// The action does not delete the node itself but leaves a task with the scheduler. Deleting at
// once would destroy a node that the running sequence, or the set being updated, still uses.
TEST_F(Actions, DeleteNodeDeletesLaterAndOnce)
{
    // From a node's set (updated by the pump, after the scheduler): the next
    // frame. The rest of the sequence still sees the node in its update.
    a->Z.Set(0);
    Play(root, R"(<Sequence><Action Type="DeleteNode" Child="A"/><Action Type="DeleteNode" Child="A"/>
                            <Action Type="SetValue" Child="A" Property="Z" Value="7"/></Sequence>)");
    Frames(1);
    // Everything in the sequence ran in this frame, yet A is still a child of root and took the
    // value 7. Both delete actions have queued a task, hence the count of 2.
    ASSERT_EQ(root.get_children().size(), 2u);
    EXPECT_EQ(a->Z.Get(), 7);
    EXPECT_EQ(vexo::animate::Scheduler::Instance().GetCount(), 2u);
    Frames(1);
    // The first task deletes A and with it A1; the second finds its node gone and does nothing.
    // Both tasks leave the queue.
    EXPECT_EQ(root.find_child(Atom("A"), true), nullptr);
    EXPECT_EQ(root.find_child(Atom("A1"), true), nullptr);
    EXPECT_EQ(vexo::animate::Scheduler::Instance().GetCount(), 0u);

    // From the animation manager (updated before the pump): the same frame.
    auto deleter = Make({{"Type", "DeleteNode"}}, b);
    vexo::animation::AnimationManager::Instance().Add(std::move(deleter));
    // Updating the manager runs the action, which again only queues the task, so B is still there.
    // The scheduler's turn at the start of the next pump removes it.
    vexo::animation::AnimationManager::Instance().Update(0.1f);
    EXPECT_EQ(root.get_children().size(), 1u);
    Frames(1);
    EXPECT_TRUE(root.get_children().empty());

    // A node destroyed before the task runs, and a top node, are left alone.
    Node* c = new Node(Atom("C"), &root);
    Make({{"Type", "DeleteNode"}}, c)->Update(0.1f);
    // The task is already queued when the node is deleted by hand, so it has to notice that its
    // target is gone rather than delete it twice.
    delete c;
    EXPECT_NO_THROW(Frames(1));
    // This node has no parent and lives on the stack, so deleting it would be undefined behaviour.
    // The task must leave it alone.
    Node top(Atom("top"), nullptr);
    Make({{"Type", "DeleteNode"}}, &top)->Update(0.1f);
    Frames(1);
    EXPECT_EQ(top.get_top(), &top);
    // Drops the shared manager, so that no animation added here carries over into another test.
    vexo::animation::AnimationManager::DeleteInstance();
}

// Every node listens, and the recorded names show who was reached and in what order: a node hears
// the broadcast before its children. B1 stays silent when IncludeChildren is false.
TEST_F(Actions, BroadcastReachesTheSubtreeUnlessIncludeChildrenIsFalse)
{
    std::vector<std::string> heard;
    Node* b1 = new Node(Atom("B1"), b);
    for (Node* node : {a, a1, b, b1})
        node->get_broadcast().subscribe(Atom("Ring"), [&heard, node] { heard.push_back(node->Name.Get().GetName()); });
    Play(*a, R"(<Action Type="Broadcast" Broadcast="Ring"/>)");
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "A1"}));
    heard.clear();
    Play(*b, R"(<Action Type="Broadcast" Broadcast="Ring" IncludeChildren="false"/>)");
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"B"}));
}

TEST_F(Actions, SwitchTextureChoosesTextureThenAtlasThenTheSpritesOwnAtlas)
{
    // An empty string means that the sprite should have no image or no atlas of that kind after
    // the switch. For an empty frame nothing is compared.
    struct Case {
        Attributes attributes;
        const char* image;
        const char* atlas;
        const char* frame;
    };
    // The rows go down the order of preference. Texture wins even with Atlas and Frame given; next
    // comes the named atlas, then the one the sprite already uses. Within an atlas Frame picks by
    // name and Index by position, with position 0 when neither is given.
    const std::vector<Case> cases = {
        {{{"Texture", "sprites/marks"}, {"Atlas", "sprites/patch.atlas"}, {"Frame", "top"}}, "sprites/marks", "", ""},
        {{{"Atlas", "sprites/patch.atlas"}, {"Frame", "rt"}}, "", "sprites/patch.atlas", "rt"},
        {{{"Atlas", "sprites/patch.atlas"}, {"Index", "4"}}, "", "sprites/patch.atlas", "fill"},
        {{{"Atlas", "sprites/patch.atlas"}}, "", "sprites/patch.atlas", "lt"}, // Index 0
        {{{"Frame", "arrow"}}, "", "sprites/trim.atlas", "arrow"},
        {{{"Index", "2"}}, "", "sprites/trim.atlas", "outside"},
        {{}, "", "sprites/trim.atlas", "arrow"}, // Index 0 of the sprite's atlas
    };
    for (const Case& c : cases) {
        Attributes attributes = {{"Type", "SwitchTexture"}};
        attributes.insert(attributes.end(), c.attributes.begin(), c.attributes.end());
        Sprite sprite(Atom("s"), nullptr);
        // The starting frame is none of the expected ones, so a switch that did nothing would be
        // noticed.
        sprite.set_atlas_frame(vexo::filesystem::String("sprites/trim.atlas"), Atom("plain"));
        SCOPED_TRACE(attributes.size() > 1 ? attributes[1].first : "none");
        Make(attributes, &sprite)->Update(0.1f);
        EXPECT_EQ(sprite.get_image(0).str(), c.image);
        EXPECT_EQ(sprite.get_atlas(0).str(), c.atlas);
        if (*c.frame) {
            EXPECT_EQ(sprite.get_frame(0).GetName(), c.frame);
        }
    }

    Sprite sprite(Atom("s"), nullptr);
    sprite.set_atlas_frame(vexo::filesystem::String("sprites/trim.atlas"), Atom("plain"));
    // The frame name is looked up when the action runs, so a missing one throws from Update and
    // not while the animation is made.
    EXPECT_THROW(Make({{"Type", "SwitchTexture"}, {"Frame", "missing"}}, &sprite)->Update(0.1f),
                 vexo::lib3d::material::TextureAtlasFrameException);

    Node plain(Atom("Plain Node"), nullptr);
    auto animation = Make({{"Type", "SwitchTexture"}, {"Frame", "arrow"}}, &plain); // made without complaint
    // Caught by hand because both the place and the full description are checked, which
    // EXPECT_THROW alone cannot do.
    try {
        animation->Update(0.1f);
        ADD_FAILURE() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "vexo\\animation\\xml\\action\\SwitchTextureLoader");
        // The element (made here without a file) and what it cannot do.
        EXPECT_EQ(error.description,
                  "<Action> SwitchTexture: TextureSwitcher cannot be in \"Plain Node\", node should be a Sprite");
    }
}

TEST_F(Actions, AnActionWithoutAKnownKindLoadsAndEndsAtOnce)
{
    // No Type, an unregistered one and an empty one all behave alike: the action does nothing and
    // uses no time, so the SetValue after it runs in the same frame.
    for (const char* element :
         {R"(<Action/>)", R"(<Action Type="PlaySoundLater"/>)", R"(<Action Type="" Child="A"/>)"}) {
        SCOPED_TRACE(element);
        Node n(Atom("n"), nullptr);
        NodeAnimations& set = Play(n, std::string("<Sequence>") + element +
                                          R"(<Action Type="SetValue" Property="Z" Value="2"/></Sequence>)");
        EXPECT_TRUE(set.is_playing(Atom("a")));
        Frames(1);
        EXPECT_EQ(n.Z.Get(), 2) << "the sequence went on in the same update";
        EXPECT_FALSE(set.is_playing(Atom("a")));
    }
    // The attributes of a kind that is not registered are passed over, so a
    // file that uses it still loads; without any Type they are refused.
    Node n(Atom("n"), nullptr);
    NodeAnimations& set = Play(n, R"(<Action Type="PlaySoundLater" Sound="Pop" Volume="2"/>)");
    EXPECT_TRUE(set.is_playing(Atom("a")));
    Frames(1);
    EXPECT_FALSE(set.is_playing(Atom("a")));
    EXPECT_THROW(Play(*a, R"(<Action Sound="Pop"/>)"), vexo::Gluck);
    ActionLoader loader;
    // Sound is passed over only while the unregistered kind is current. The later SetValue ends
    // that, and the next call is refused.
    EXPECT_TRUE(Read(loader, {{"Type", "PlaySoundLater"}, {"Sound", "Pop"}, {"Type", "SetValue"}}));
    EXPECT_FALSE(Read(loader, {{"Sound", "Pop"}})) << "a registered kind again: its attributes only";
}

TEST_F(Actions, ATargetDestroyedBeforeItsActionRunsIsLeftAlone)
{
    for (const Attributes& attributes :
         std::vector<Attributes>{{{"Type", "SetValue"}, {"Property", "Z"}, {"Value", "1"}},
                                 {{"Type", "Broadcast"}, {"Broadcast", "Ring"}},
                                 {{"Type", "SwitchTexture"}, {"Frame", "arrow"}},
                                 {{"Type", "DeleteNode"}}}) {
        SCOPED_TRACE(attributes[0].second);
        Node* doomed = new Node(Atom("doomed"), &root);
        // The animation is made while the node exists and updated after its deletion. It must
        // notice that and return its whole step of 0.1 s.
        auto animation = Make(attributes, doomed);
        delete doomed;
        EXPECT_FLOAT_EQ(animation->Update(0.1f), 0.1f);
        // Runs the scheduler once more, in case the DeleteNode action queued a task for the node
        // that no longer exists.
        EXPECT_NO_THROW(Frames(1));
    }
}

} // namespace
