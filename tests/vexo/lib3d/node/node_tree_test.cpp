// The node tree: ownership, inserts and removals, world transforms and the
// global getters and setters, visibility, opacity, lookups, copies and the
// order of destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "tests/support/scene_test_support.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::Node;
using vexo::math::Transform2D;
using Vec2 = vexo::math::Vector2<float>;
using Rect = vexo::math::Rect<float>;

// A node whose local bounds are a fixed rectangle, and that records what
// happens to it.
class TreeBox : public Node {
public:
    TreeBox(const Atom& name, Node* parent, Rect bounds = Rect(0, 0, 0, 0), std::vector<std::string>* log = nullptr)
        : Node(name, parent), m_bounds(bounds), m_log(log)
    {
    }
    ~TreeBox() override
    {
        // This body runs before the Node base destructor destroys the children, so a parent's
        // entry comes before those of its children. The log must outlive the node.
        if (m_log)
            m_log->push_back("~" + Name.Get().GetName());
    }
    Rect GetBounds() override { return m_bounds; }
    // The copy constructor also copies the log pointer, so a clone of a logging box writes its
    // destruction into the same log.
    Node* clone() const override { return new TreeBox(*this); }

private:
    Rect m_bounds;
    std::vector<std::string>* m_log;
};

// A(B(D), C), parentless and a visibility root.
struct NodeTree {
    // A parentless node that is not a visibility root counts as hidden, and so would the nodes
    // below it. Making A a root lets the visibility tests start from a visible tree.
    NodeTree() : a(new Node(Atom("A"), nullptr))
    {
        b = new Node(Atom("B"), a.get());
        d = new Node(Atom("D"), b);
        c = new Node(Atom("C"), a.get());
        a->set_visibility_root(true);
    }
    std::unique_ptr<Node> a;
    Node* b;
    Node* c;
    Node* d;
};

// The six values are two rows of three: x' = m[0]*x + m[1]*y + m[2] and y' = m[3]*x + m[4]*y +
// m[5]. Elements 2 and 5 are therefore the translation.
void ExpectTransform(const Transform2D& t, const float (&rows)[6], float tolerance = 1e-4f)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(t.m[i], rows[i], tolerance) << "element " << i;
}

void ExpectNear(const Vec2& v, float x, float y, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

TEST(NodeTree, ConstructionAppendsAndInsertsPlaceByIndex)
{
    NodeTree t;
    EXPECT_EQ(t.a->get_children(), (std::vector<Node*>{t.b, t.c}));
    EXPECT_EQ(t.d->get_parent(), t.b);
    EXPECT_EQ(t.d->get_top(), t.a.get());
    EXPECT_EQ(t.a->get_type(), Atom("Node"));

    auto* e = new Node(Atom("E"), nullptr);
    t.a->insert_child(e, 0, true);
    auto* f = new Node(Atom("F"), nullptr);
    // An index past the end appends, just as kEnd does, so F lands behind C and G behind F.
    t.a->insert_child(f, 99, true);
    auto* g = new Node(Atom("G"), nullptr);
    t.a->insert_child(g, Node::kEnd, true);
    EXPECT_EQ(t.a->get_children(), (std::vector<Node*>{e, t.b, t.c, f, g}));

    // Re-inserting a child, at another index or not, changes nothing.
    t.a->insert_child(g, 0, false);
    t.a->add_child(e, true);
    EXPECT_EQ(t.a->get_children(), (std::vector<Node*>{e, t.b, t.c, f, g}));

    // Moving to another parent takes it out of the first.
    t.c->add_child(e, true);
    EXPECT_EQ(t.a->get_children(), (std::vector<Node*>{t.b, t.c, f, g}));
    EXPECT_EQ(e->get_parent(), t.c);
}

TEST(NodeTree, WorldTransformIsParentTimesLocalAndCachedUntilAWrite)
{
    NodeTree t;
    t.a->Position.Set(Vec2(100, 0));
    t.a->Rotation.Set(std::numbers::pi_v<float> / 2);
    t.b->Position.Set(Vec2(10, 0));
    t.d->Scale.Set(Vec2(2, 2));
    // A's quarter turn sends B's offset (10, 0) to (0, 10), which gives the origin (100, 10), and
    // D's scale doubles the turned axes. The point (1, 0) then maps to (0*1 + 100, 2*1 + 10) =
    // (100, 12).
    ExpectTransform(t.d->get_world_transform(), {0, -2, 100, 2, 0, 10});
    ExpectNear(t.d->local_to_world(Vec2(1, 0)), 100, 12);
    ExpectNear(t.d->world_to_local(Vec2(100, 12)), 1, 0);
    ExpectNear(t.d->get_global_position(), 100, 10);

    int signals = 0;
    t.d->transform_changed.Connect([&signals] { ++signals; });
    // C adds 100 so that one counter tells the two nodes apart: the expected 1 means one signal
    // from D and none from C.
    t.c->transform_changed.Connect([&signals] { signals += 100; });
    t.b->Position.Set(Vec2(20, 0)); // the whole subtree of B, not C
    EXPECT_EQ(signals, 1);
    ExpectNear(t.d->get_global_position(), 100, 20);

    // A parentless node's world is its local transform, flag included.
    Node free(Atom(), nullptr);
    EXPECT_TRUE(free.get_world_transform().identity);
    // The untouched node reports its angle as kNodeFullTurn, so code that reads a global rotation
    // cannot expect 0 for an unrotated node.
    EXPECT_EQ(free.get_global_rotation(), vexo::lib3d::node::kNodeFullTurn);
    free.Rotation.Set(0.25f);
    EXPECT_NEAR(free.get_global_rotation(), 0.25f, 1e-6f);
}

TEST(NodeTree, InsertWithoutKeepingLocalKeepsThePlaceOnScreen)
{
    Node parent(Atom("parent"), nullptr);
    parent.Position.Set(Vec2(50, 60));
    parent.Rotation.Set(std::numbers::pi_v<float> / 2);
    parent.Scale.Set(Vec2(2, 2));
    auto* child = new Node(Atom("child"), nullptr);
    child->Position.Set(Vec2(10, 20));
    // This is a copy, taken while the child has no parent and its world transform equals its local
    // one. A reference could change along with the insert below.
    const Transform2D before = child->get_world_transform();

    parent.add_child(child, false);
    const Transform2D after = child->get_world_transform();
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(after.m[i], before.m[i], 1e-4f);
    // Re-expressed in the parent's space: ((10,20) - (50,60)) rotated back and halved.
    ExpectNear(child->Position.Get(), -20, 20);
    EXPECT_NEAR(child->Scale.Get().x, 0.5f, 1e-6f);

    // With keep_local it moves with its new parent instead.
    Node other(Atom("other"), nullptr);
    other.Position.Set(Vec2(1000, 0));
    other.add_child(child, true);
    ExpectNear(child->Position.Get(), -20, 20);
    // The local x of -20 is kept and now counts from the new parent: 1000 - 20 = 980.
    ExpectNear(child->get_global_position(), 980, 20);
}

TEST(NodeTree, RemovedChildKeepsItsWorldTransformUntilItMoves)
{
    Node parent(Atom(), nullptr);
    parent.Position.Set(Vec2(30, 40));
    Node* child = new Node(Atom(), &parent);
    child->Position.Set(Vec2(1, 1));
    EXPECT_EQ(child->get_world_transform().m[2], 31.0f);
    parent.remove_child(child);
    // remove_child does not delete the node, so the test has to own it until next takes it over.
    // release() below gives up that ownership, which avoids a double delete, and child stays a
    // valid pointer.
    std::unique_ptr<Node> owned(child);
    EXPECT_EQ(child->get_parent(), nullptr);
    EXPECT_TRUE(parent.get_children().empty());
    EXPECT_EQ(child->get_world_transform().m[2], 31.0f); // still the old place
    // Inserted without keeping local it therefore stays where it was.
    Node next(Atom(), nullptr);
    next.add_child(owned.release(), false);
    // The insert starts from the kept world place, x = 30 + 1 = 31. Had it started from the local
    // position, the result would be 1.
    EXPECT_NEAR(child->get_global_position().x, 31.0f, 1e-5f);
    // Removing a node that is not a child does nothing.
    parent.remove_child(child);
    EXPECT_EQ(child->get_parent(), &next);
}

TEST(NodeTree, GlobalGettersAndSetters)
{
    Node parent(Atom(), nullptr);
    parent.Position.Set(Vec2(10, 20));
    parent.Z.Set(5);
    parent.Rotation.Set(std::numbers::pi_v<float> / 2);
    parent.Scale.Set(Vec2(2, 4));
    Node* child = new Node(Atom(), &parent);

    // The offset from the parent is (0, 2). Turning it back by a quarter gives (2, 0), and
    // dividing by the scale (2, 4) gives the local position (1, 0).
    child->set_global_position(Vec2(10, 22));
    ExpectNear(child->Position.Get(), 1, 0);
    // Z adds up along the parents, untouched by rotation and scale: 2 - 5 = -3.
    child->set_global_z(2);
    EXPECT_EQ(child->Z.Get(), -3.0f);
    EXPECT_EQ(child->get_global_z(), 2.0f);
    child->set_global_scale(Vec2(1, 1));
    ExpectNear(child->Scale.Get(), 0.5f, 0.25f);
    ExpectNear(child->get_global_scale(), 1, 1);
    // The same steps as above: the offset (0, 10) turns back to (10, 0) and is divided to (5, 0).
    // The z of 0 is applied too, replacing the global 2 set before.
    child->set_global_position3d(vexo::math::Vector3<float>(10, 30, 0));
    ExpectNear(child->Position.Get(), 5, 0);
    EXPECT_EQ(child->get_global_position3d().z, 0.0f);

    Node turned(Atom(), nullptr);
    turned.Rotation.Set(0.5f);
    Node* inner = new Node(Atom(), &turned);
    inner->set_global_rotation(1.5f);
    EXPECT_NEAR(inner->Rotation.Get(), 1.0f, 1e-5f);
    EXPECT_NEAR(inner->get_global_rotation(), 1.5f, 1e-5f);

    // The setters write only when the value changes (exact values here).
    Node plain(Atom(), nullptr);
    plain.Position.Set(Vec2(10, 20));
    plain.Scale.Set(Vec2(2, 4));
    // These numbers survive the round trip without rounding: (1, 2) becomes (12, 28) in the world
    // and (2/2, 8/4) = (1, 2) again. With a rotation above, rounding could change the value and
    // cause a write.
    Node* exact = new Node(Atom(), &plain);
    exact->Position.Set(Vec2(1, 2));
    int writes = 0;
    struct Count {
        int* n;
        void Hit() { ++*n; }
    } count{&writes};
    exact->Position.ConnectPlain(&count, &Count::Hit);
    exact->Scale.ConnectPlain(&count, &Count::Hit);
    exact->set_global_position(exact->get_global_position());
    exact->set_global_scale(exact->get_global_scale());
    EXPECT_EQ(writes, 0);
    // The local value becomes ((14 - 10)/2, (28 - 20)/4) = (2, 2), which differs from (1, 2), so
    // the position is written once and the scale not at all.
    exact->set_global_position(Vec2(14, 28));
    EXPECT_EQ(exact->Position.Get(), Vec2(2, 2));
    EXPECT_EQ(writes, 1);
}

TEST(NodeTree, IgnoringParentScaleReplacesOnlyTheDiagonal)
{
    scenetest::NoProvider provider;
    Node parent(Atom(), nullptr);
    parent.Position.Set(Vec2(7, 9));
    parent.Scale.Set(Vec2(2, 2));
    Node* child = new Node(Atom(), &parent);
    child->Position.Set(Vec2(3, 4));
    ASSERT_TRUE(child->OnAttribute(provider, "IgnoresParentScale", "true"));
    EXPECT_TRUE(child->get_ignores_parent_scale());
    child->invalidate_transform();
    // The plain product would be {2, 0, 13, 0, 2, 17}. Just elements 0 and 4 are replaced, so the
    // parent's scale still acts on the child's position: 2*3 + 7 = 13 and 2*4 + 9 = 17.
    ExpectTransform(child->get_world_transform(), {1, 0, 13, 0, 1, 17});
    EXPECT_FALSE(child->get_world_transform().identity);
    // With a rotation above, the off-diagonal entries keep the product's values.
    parent.Rotation.Set(std::numbers::pi_v<float> / 2);
    // The product is {0, -2, -1, 2, 0, 15}, with x = -2*4 + 7 and y = 2*3 + 9. The diagonal
    // becomes 1 while -2 and 2 remain, so the result is no longer a pure rotation and scale.
    ExpectTransform(child->get_world_transform(), {1, -2, -1, 2, 1, 15});
    // A value that cannot be read as a flag is refused with false and leaves the earlier setting
    // in place.
    EXPECT_FALSE(child->OnAttribute(provider, "IgnoresParentScale", "yes"));
    EXPECT_TRUE(child->get_ignores_parent_scale());
}

TEST(NodeTree, SingularParentLeavesThePlacementUnchanged)
{
    Node parent(Atom(), nullptr);
    parent.Position.Set(Vec2(5, 5));
    // An x scale of 0 leaves the parent's transform without an inverse, so no local placement can
    // be worked out from a world one. The setters below then have to leave position, rotation and
    // scale exactly as they were.
    parent.Scale.Set(Vec2(0, 2));
    Node* child = new Node(Atom(), &parent);
    child->Position.Set(Vec2(1, 2));
    child->Rotation.Set(0.5f);
    child->Scale.Set(Vec2(3, 3));
    const auto unchanged = [&] {
        EXPECT_EQ(child->Position.Get(), Vec2(1, 2));
        EXPECT_EQ(child->Rotation.Get(), 0.5f);
        EXPECT_EQ(child->Scale.Get(), Vec2(3, 3));
    };
    child->set_global_position(Vec2(10, 10));
    unchanged();
    child->set_global_scale(Vec2(1, 1));
    unchanged();
    child->set_global_rotation(1.0f);
    unchanged();
    child->set_world_transform(Transform2D(1, 0, 4, 0, 1, 4));
    unchanged();

    // A world-preserving insert under the singular parent: placement kept,
    // and the world transform follows the new parent.
    Node other(Atom(), nullptr);
    Node* mover = new Node(Atom(), &other);
    mover->Position.Set(Vec2(8, 9));
    mover->get_world_transform();
    parent.add_child(mover, false);
    EXPECT_EQ(mover->Position.Get(), Vec2(8, 9));
    EXPECT_EQ(mover->Scale.Get(), Vec2(1, 1));
    EXPECT_EQ(mover->get_world_transform().m[2], 5.0f); // 0 * 8 + 5
    EXPECT_EQ(mover->get_global_rotation(), 0.0f); // a zero-length row: angle 0
}

TEST(NodeTree, VisibilityFollowsOwnFlagsParentsAndVisibilityRoots)
{
    Node free(Atom(), nullptr);
    EXPECT_FALSE(free.is_visible()); // no parent, no root
    free.set_visibility_root(true);
    EXPECT_TRUE(free.is_visible());

    NodeTree t;
    EXPECT_TRUE(t.d->is_visible());
    t.b->Visibility.Set(false);
    EXPECT_FALSE(t.b->is_visible());
    EXPECT_FALSE(t.d->is_visible());
    EXPECT_TRUE(t.c->is_visible());
    // D's own flag is cleared while B already hides it. Showing B again must therefore not bring D
    // back.
    t.d->Visibility.Set(false);
    t.b->Visibility.Set(true);
    EXPECT_TRUE(t.b->is_visible());
    EXPECT_FALSE(t.d->is_visible()); // follows its own flag
    t.d->set_visibility_root(true);
    EXPECT_FALSE(t.d->is_visible()); // a root still needs its own flag
    t.d->Visibility.Set(true);
    t.b->Visibility.Set(false);
    EXPECT_TRUE(t.d->is_visible()); // a root ignores its parent

    // A removed node is free, and so hidden.
    t.a->remove_child(t.c);
    std::unique_ptr<Node> c(t.c);
    EXPECT_FALSE(c->is_visible());

    // on_visibility_changed runs only when the effective value changes.
    struct Watch : Node {
        using Node::Node;
        void on_visibility_changed() override { ++changes; }
        int changes = 0;
    };
    auto* w = new Watch(Atom(), t.a.get());
    // The count after construction is the baseline, so the test does not depend on whether
    // attaching to a visible parent already reported a change. The flag starts as true, which
    // makes the next write one without effect.
    const int first = w->changes;
    w->Visibility.Set(true);
    EXPECT_EQ(w->changes, first);
    w->Visibility.Set(false);
    EXPECT_EQ(w->changes, first + 1);
}

TEST(NodeTree, OpacityMultipliesDownTheTreeAndCachesAreClearedOnEveryInputChange)
{
    Node parent(Atom(), nullptr);
    parent.Opacity.Set(0.5f);
    Node* child = new Node(Atom(), &parent);
    child->Opacity.Set(0.5f);
    EXPECT_FLOAT_EQ(child->get_global_opacity(), 0.25f);
    // The read above may have cached 0.25 in the child. A write to the parent has to clear that
    // cache as well, giving 0.8 * 0.5 = 0.4.
    parent.Opacity.Set(0.8f);
    EXPECT_FLOAT_EQ(child->get_global_opacity(), 0.4f);

    // Transparency is 1 - Opacity both ways.
    auto* transparency = child->FindProperty(Atom("Transparency"));
    ASSERT_NE(transparency, nullptr);
    child->Opacity.Set(0.75f);
    EXPECT_EQ(transparency->GetAsString(), "0.25");
    // Writing through the derived property changes Opacity itself, 1 - 1 = 0, and must clear the
    // cached global value too.
    EXPECT_TRUE(transparency->SetFromString("1"));
    EXPECT_EQ(child->Opacity.Get(), 0.0f);
    EXPECT_EQ(child->get_global_opacity(), 0.0f);
    child->Opacity.Set(0.5f);

    // The ignore flag takes effect also after a first read.
    EXPECT_FLOAT_EQ(child->get_global_opacity(), 0.4f);
    child->set_ignores_parent_opacity(true);
    EXPECT_FLOAT_EQ(child->get_global_opacity(), 0.5f);
    child->set_ignores_parent_opacity(false);
    EXPECT_FLOAT_EQ(child->get_global_opacity(), 0.4f);

    // Re-parenting clears the cache of the moved subtree.
    Node* grandchild = new Node(Atom(), child);
    EXPECT_FLOAT_EQ(grandchild->get_global_opacity(), 0.4f);
    Node other(Atom(), nullptr);
    // The grandchild keeps its own opacity of 1, so both nodes now give 0.1 * 0.5 = 0.05. The
    // grandchild was read before the move, so a cache cleared just in the child would still show
    // 0.4 there.
    other.Opacity.Set(0.1f);
    other.add_child(child, true);
    EXPECT_FLOAT_EQ(child->get_global_opacity(), 0.05f);
    EXPECT_FLOAT_EQ(grandchild->get_global_opacity(), 0.05f);
    other.remove_child(child);
    std::unique_ptr<Node> owned(child);
    // Opacity drops the old parent as soon as the child is removed, unlike the world transform,
    // which keeps its last value until the node moves.
    EXPECT_FLOAT_EQ(grandchild->get_global_opacity(), 0.5f);
}

TEST(NodeTree, FindChildIsPreOrderSelfFirst)
{
    NodeTree t;
    EXPECT_EQ(t.a->find_child(Atom("A"), false), t.a.get());
    EXPECT_EQ(t.a->find_child(Atom("C"), false), t.c);
    // Without recursion the search covers the node itself and its direct children, so the
    // grandchild D is not found.
    EXPECT_EQ(t.a->find_child(Atom("D"), false), nullptr);
    EXPECT_EQ(t.a->find_child(Atom("D"), true), t.d);
    EXPECT_EQ(t.a->find_child(Atom("nobody"), true), nullptr);
    // The first match in pre-order wins: D (under B) before a later C named D.
    t.c->Name.Set(Atom("D"));
    EXPECT_EQ(t.a->find_child(Atom("D"), true), t.d);
    // The first child's subtree is searched before the later children.
    t.d->Name.Set(Atom("X"));
    // The new node is owned by A and sits nearer to it than the renamed D, yet the deeper one wins
    // because B's subtree comes first.
    new Node(Atom("X"), t.a.get());
    EXPECT_EQ(t.a->find_child(Atom("X"), true), t.d);
}

TEST(NodeTree, LinksAreWeak)
{
    NodeTree t;
    t.a->set_link("target", t.d);
    t.a->set_link("other", t.c);
    EXPECT_EQ(t.a->get_link("target"), t.d);
    t.a->set_link("target", t.b);
    EXPECT_EQ(t.a->get_link("target"), t.b);
    EXPECT_EQ(t.a->get_link("missing"), nullptr);
    // Deleting the target makes the link read as null instead of leaving a dangling pointer. A
    // does not own a node through a link.
    delete t.c;
    EXPECT_EQ(t.a->get_link("other"), nullptr);
}

TEST(NodeTree, DestructionGoesLastChildFirstAndSignalsAfterLeavingTheParent)
{
    std::vector<std::string> log;
    auto root = std::make_unique<TreeBox>(Atom("root"), nullptr, Rect(), &log);
    auto* x = new TreeBox(Atom("x"), root.get(), Rect(), &log);
    auto* y = new TreeBox(Atom("y"), root.get(), Rect(), &log);
    new TreeBox(Atom("y1"), y, Rect(), &log);
    new TreeBox(Atom("y2"), y, Rect(), &log);
    auto* z = new TreeBox(Atom("z"), root.get(), Rect(), &log);
    bool leftParent = false;
    vexo::WowPtr<Node> weak(y);
    bool weakValid = false;
    // When this signal fires, y has left its parent and lost its children, but weak pointers still
    // reach it. Its TreeBox part is already destroyed, so a handler may compare the pointer but
    // not use it as a TreeBox.
    y->destroyed.Connect([&] {
        leftParent = root->get_children() == std::vector<Node*>{x, z};
        weakValid = weak.get() == y;
        log.push_back("destroyed y");
    });
    // y is deleted on its own, while root still holds its pointer. During root.reset() the handler
    // would dereference a unique_ptr that is already null.
    delete y;
    EXPECT_TRUE(leftParent);
    EXPECT_TRUE(weakValid);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(root->get_children(), (std::vector<Node*>{x, z}));
    root.reset();
    // In both deletions the node's own entry comes first and its children follow from last to
    // first: y2 before y1, z before x. The destroyed signal comes after the children are gone.
    EXPECT_EQ(log, (std::vector<std::string>{"~y", "~y2", "~y1", "destroyed y", "~root", "~z", "~x"}));
}

TEST(NodeTree, CloneCopiesTheSubtreeWithChildAnimationsButNotTheTopsParts)
{
    NodeTree t;
    t.a->Name.Set(Atom("A"));
    t.a->Visibility.Set(false);
    t.a->Opacity.Set(0.5f);
    // get_animations makes the part on first use. B and A both get one, so the clone can show that
    // a child's part is copied while the top's is left behind.
    t.b->get_animations();
    t.a->get_animations();
    t.a->get_broadcast();
    t.a->set_link("to", t.c);
    t.a->set_layout_properties(std::make_unique<vexo::lib3d::node::layout::Properties>());
    t.b->set_layout_properties(std::make_unique<vexo::lib3d::node::layout::Properties>());

    std::unique_ptr<Node> copy(t.a->clone());
    EXPECT_EQ(copy->get_parent(), nullptr);
    EXPECT_EQ(copy->Name.Get(), Atom("A"));
    EXPECT_FALSE(copy->Visibility.Get());
    EXPECT_EQ(copy->Opacity.Get(), 0.5f);
    EXPECT_FALSE(copy->has_animations());
    EXPECT_FALSE(copy->has_broadcast());
    EXPECT_EQ(copy->get_link("to"), nullptr);
    EXPECT_EQ(copy->get_layout_properties(), nullptr);
    EXPECT_FALSE(copy->is_visibility_root());
    ASSERT_EQ(copy->get_children().size(), 2u);
    Node* b = copy->get_children()[0];
    EXPECT_EQ(b->Name.Get(), Atom("B"));
    EXPECT_EQ(copy->get_children()[1]->Name.Get(), Atom("C"));
    EXPECT_TRUE(b->has_animations());
    // The copied animations must belong to the copied node. If they still pointed at the original
    // B, they would act on the wrong tree and dangle once it is gone.
    EXPECT_EQ(b->get_animations().get_node(), b);
    EXPECT_NE(b->get_layout_properties(), nullptr);
    EXPECT_FALSE(copy->get_children()[1]->has_animations());
    ASSERT_EQ(b->get_children().size(), 1u);
    EXPECT_EQ(b->get_children()[0]->Name.Get(), Atom("D"));

    // duplicate adds the top's own parts; duplicate_in_parent appends it.
    Node* twin = t.b->duplicate_in_parent();
    EXPECT_EQ(t.a->get_children().back(), twin);
    EXPECT_TRUE(twin->has_animations());
    EXPECT_NE(twin->get_layout_properties(), nullptr);

    // Node classes keep their class.
    TreeBox box(Atom(), nullptr, Rect(1, 2, 3, 4));
    std::unique_ptr<Node> boxCopy(box.clone());
    EXPECT_EQ(boxCopy->GetBounds(), Rect(1, 2, 3, 4));
}

TEST(NodeTree, BoundsAreTheUnionOfChildrenWhoseOwnFlagIsSet)
{
    Bounds bounds(Atom(), nullptr);
    EXPECT_EQ(bounds.GetBounds(), Rect(0, 0, 0, 0));
    EXPECT_EQ(bounds.get_type(), Atom("Node"));
    auto* a = new TreeBox(Atom(), &bounds, Rect(0, 0, 10, 10));
    a->Position.Set(Vec2(5, 5));
    auto* b = new TreeBox(Atom(), &bounds, Rect(-1, -1, 2, 2));
    b->Scale.Set(Vec2(3, 3));
    // The first box covers (5, 5) to (15, 15), the second, scaled by 3, (-3, -3) to (3, 3). Their
    // union starts at (-3, -3) and is 15 + 3 = 18 wide and high.
    EXPECT_EQ(bounds.GetBounds(), Rect(-3, -3, 18, 18));
    // The child's own flag counts, not its effective visibility (the Bounds is free).
    a->Visibility.Set(false);
    EXPECT_EQ(bounds.GetBounds(), Rect(-3, -3, 6, 6));
    b->Rotation.Set(std::numbers::pi_v<float> / 4);
    const Rect turned = bounds.GetBounds();
    // The remaining box is a 6 x 6 square centred on the origin. Turned by 45 degrees, its
    // enclosing rectangle is as wide as the diagonal, 6 * sqrt(2), or about 8.49.
    EXPECT_NEAR(turned.width, 6 * std::sqrt(2.0f), 1e-4f);

    bounds.Position.Set(Vec2(100, 0));
    const Rect global = bounds.get_global_bounds();
    EXPECT_NEAR(global.x, 100 - 3 * std::sqrt(2.0f), 1e-4f);
    std::unique_ptr<Node> copy(bounds.clone());
    EXPECT_NE(dynamic_cast<Bounds*>(copy.get()), nullptr);

    // get_type gives "Node" for a Bounds too, so the visitor is what tells them apart. TreeBox has
    // no accept of its own and arrives as a plain Node.
    struct Visitor : vexo::lib3d::node::NodeVisitor {
        void visit(Bounds&) override { ++bounds; }
        void visit(Node&) override { ++nodes; }
        int bounds = 0, nodes = 0;
    } visitor;
    bounds.accept(visitor);
    a->accept(visitor);
    EXPECT_EQ(visitor.bounds, 1);
    EXPECT_EQ(visitor.nodes, 1);
}

TEST(NodeTree, NodePropertiesByName)
{
    NodeTree t;
    for (const char* name : {"Visibility", "Transparency", "Opacity", "GlobalPosition3D", "GlobalPosition",
                             "ClipChildren", "Name", "ScaleY"})
        EXPECT_NE(t.d->FindProperty(Atom(name)), nullptr) << name;
    t.b->Position.Set(Vec2(10, 10));
    // The text is a world position, and B stands at (10, 10), so D's local position becomes (15 -
    // 10, 20 - 10) = (5, 10). Reading it through GlobalPosition3D adds the z of 0.
    EXPECT_TRUE(t.d->SetPropertyFromString("GlobalPosition", "15 20"));
    EXPECT_EQ(t.d->Position.Get(), Vec2(5, 10));
    EXPECT_EQ(t.d->FindProperty(Atom("GlobalPosition3D"))->GetAsString(), "15 20 0");
    EXPECT_TRUE(t.d->SetPropertyFromString("Visibility", "False"));
    EXPECT_FALSE(t.d->is_visible());
    // Flags accept "False" and "1" as text, but "no" is refused and reported through the return
    // value.
    EXPECT_FALSE(t.d->SetPropertyFromString("Visibility", "no"));
    EXPECT_TRUE(t.a->SetPropertyFromString("ClipChildren", "1"));
    EXPECT_TRUE(t.a->get_clip_children());
}

} // namespace
