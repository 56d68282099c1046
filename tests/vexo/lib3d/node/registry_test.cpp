// The node-type registry and the scene service that fills it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/registry.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::CreateByName;
using vexo::lib3d::node::HasRegistry;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::RegisterCreator;
using vexo::lib3d::node::UnregisterCreator;

// The tag tells which of several creators for the same type name made the node.
class Tagged : public Node {
public:
    Tagged(const Atom& name, Node* parent, int tag) : Node(name, parent), tag(tag) {}
    int tag;
};

TEST(NodeRegistry, ReRegistrationReplacesAndTheLastRemovalDropsTheRegistry)
{
    // The registry is shared by the whole process, so a name left behind by another test would
    // spoil the checks here.
    ASSERT_FALSE(HasRegistry());
    const Atom type("TaggedNode");
    RegisterCreator(type, [](const Atom& name, Node* parent) { return new Tagged(name, parent, 1); });
    RegisterCreator(type, [](const Atom& name, Node* parent) { return new Tagged(name, parent, 2); });
    std::unique_ptr<Node> made(CreateByName(nullptr, type, Atom("made")));
    ASSERT_NE(made, nullptr);
    // Tag 2 shows that the second creator took the place of the first.
    EXPECT_EQ(static_cast<Tagged*>(made.get())->tag, 2);
    EXPECT_EQ(made->get_parent(), nullptr);
    EXPECT_EQ(made->Name.Get(), Atom("made"));

    UnregisterCreator(type); // one removal takes the name out entirely
    // Asking for a type is allowed even without a registry and answers null.
    EXPECT_EQ(CreateByName(nullptr, type, Atom()), nullptr);
    EXPECT_FALSE(HasRegistry());
    UnregisterCreator(type); // without a registry: nothing

    RegisterCreator(Atom("Other"), [](const Atom& name, Node* parent) { return new Node(name, parent); });
    EXPECT_TRUE(HasRegistry());
    EXPECT_EQ(CreateByName(nullptr, type, Atom()), nullptr); // a fresh, empty registry
    UnregisterCreator(Atom("Other"));
    EXPECT_FALSE(HasRegistry());
}

TEST(NodeRegistry, UnregisteredNamesMakeNothingAndNodesJoinTheirParentLast)
{
    EXPECT_EQ(CreateByName(nullptr, Atom("Bounds"), Atom()), nullptr); // no registry at all
    // Constructing this object is what registers Bounds: the same request one line earlier found
    // nothing.
    vexo::lib3d::node::Creator<Bounds> bounds;
    Node parent(Atom(), nullptr);
    // The constructor itself adds the node to the parent, so the pointer need not be kept.
    new Node(Atom("first"), &parent);
    EXPECT_EQ(CreateByName(&parent, Atom("NoSuchType"), Atom()), nullptr);
    // The failed request must leave the parent's children as they were: still just the first node.
    EXPECT_EQ(parent.get_children().size(), 1u);
    Node* made = CreateByName(&parent, Atom("Bounds"), Atom("second"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(parent.get_children().back(), made);
    EXPECT_NE(dynamic_cast<Bounds*>(made), nullptr);
}

TEST(NodeRegistry, ExceptionsOfNodeConstructorsPassThrough)
{
    const Atom type("Refusing");
    // The return type must be spelled out, because a lambda that only throws would be deduced to
    // return void.
    RegisterCreator(type, [](const Atom&, Node*) -> Node* { throw std::runtime_error("no"); });
    EXPECT_THROW(CreateByName(nullptr, type, Atom()), std::runtime_error);
    // The throw does not remove the creator, so the name is taken out by hand for the tests that
    // follow.
    UnregisterCreator(type);
}

TEST(SceneService, RegistersBoundsAndNodeAsBoundsAndUndoesItAtTheEnd)
{
    {
        // The block sets the service's lifetime; its end must empty the registry.
        vexo::lib3d::Creator service;
        for (const char* type : {"Bounds", "Node"}) {
            // Without a parent the test owns the node, and it is deleted before the service goes.
            std::unique_ptr<Node> node(CreateByName(nullptr, Atom(type), Atom()));
            ASSERT_NE(node, nullptr) << type;
            EXPECT_NE(dynamic_cast<Bounds*>(node.get()), nullptr) << type;
            // Both names make a Bounds object, yet it reports its type as Node.
            EXPECT_EQ(node->get_type(), Atom("Node")) << type;
        }
        EXPECT_EQ(CreateByName(nullptr, Atom("NoSuchType"), Atom()), nullptr);
    }
    EXPECT_FALSE(HasRegistry());
}

} // namespace
