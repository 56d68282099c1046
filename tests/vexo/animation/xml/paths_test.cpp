// Node paths, target names and property paths over a small tree built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vexo/animation/xml/paths.h"
#include "vexo/lib3d/node/node.h"

namespace {

using vexo::Atom;
using vexo::animation::xml::FindTargetNode;
using vexo::animation::xml::ResolveNodePath;
using vexo::animation::xml::ResolvePropertyPath;
using vexo::lib3d::node::Node;

// A node of a type name of its own.
class Typed : public Node {
public:
    Typed(const char* name, Node* parent, const char* type) : Node(Atom(name), parent) { m_type_name = Atom(type); }
};

// Root
// |- "Sprite" (type Text)
// |- "Icon" (type Sprite)
// |   '- "Shadow"
// '- "Panel"
//     |- "Title"
//     '- "" (empty name)
//         '- "Deep"
struct Tree {
    Tree() : root(new Node(Atom("Root"), nullptr))
    {
        sprite = new Typed("Sprite", root.get(), "Text");
        icon = new Typed("Icon", root.get(), "Sprite");
        shadow = new Node(Atom("Shadow"), icon);
        panel = new Node(Atom("Panel"), root.get());
        title = new Node(Atom("Title"), panel);
        unnamed = new Node(Atom(), panel);
        deep = new Node(Atom("Deep"), unnamed);
        root->AddUserProperty(Atom("Width"), 640.0f);
    }
    std::unique_ptr<Node> root;
    Node *sprite, *icon, *shadow, *panel, *title, *unnamed, *deep;
};

TEST(NodePath, StepsByParentIndexTypeAndName)
{
    Tree t;
    struct Case {
        Node* from;
        const char* path;
        Node* expected;
    };
    const Case cases[] = {
        {t.root.get(), "", t.root.get()},
        {t.root.get(), "#0#", t.sprite},
        {t.root.get(), "#2#", t.panel},
        {t.root.get(), "#3#", nullptr},
        {t.root.get(), "#-1#", nullptr},
        {t.icon, "#2#", nullptr},
        {t.root.get(), "#Sprite#", t.icon}, // by type, not the child named Sprite
        {t.root.get(), "#Text#", t.sprite},
        {t.root.get(), "#Missing#", nullptr},
        {t.root.get(), "##", nullptr},
        {t.icon, "#parent#|Panel", t.panel},
        {t.icon, "#parent#|Root", t.root.get()}, // the parent bears the name itself
        {t.root.get(), "#parent#|x", nullptr},
        {t.icon, "Icon", t.icon},
        {t.root.get(), "Icon|Shadow", t.shadow},
        {t.root.get(), "Shadow", nullptr},     // not recursive
        {t.root.get(), "Panel|", t.panel},     // a trailing separator adds nothing
        {t.root.get(), "Panel||Deep", t.deep}, // the empty name between
        {t.root.get(), "|Panel", nullptr},     // the root has no child of the empty name
        {t.panel, "|Deep", t.deep},
        {t.root.get(), "#2#|#1#|#0#", t.deep},
        {t.deep, "#parent#|#parent#|#parent#", t.root.get()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveNodePath(c.from, Atom(c.path)), c.expected) << c.path;
    EXPECT_EQ(ResolveNodePath(nullptr, Atom("#0#")), nullptr);
}

TEST(TargetNode, LinksThenBelowThenAnywhereThenTheNodeItself)
{
    Tree t;
    EXPECT_EQ(FindTargetNode(t.panel, "Title"), t.title);
    EXPECT_EQ(FindTargetNode(t.icon, "Deep"), t.deep); // from the top of the tree
    EXPECT_EQ(FindTargetNode(t.icon, "Icon"), t.icon);
    EXPECT_EQ(FindTargetNode(t.icon, "Nowhere"), t.icon);
    t.icon->set_link("Title", t.shadow);
    EXPECT_EQ(FindTargetNode(t.icon, "Title"), t.shadow);
    delete t.shadow; // a link to a destroyed node is passed over
    EXPECT_EQ(FindTargetNode(t.icon, "Title"), t.title);
    EXPECT_EQ(FindTargetNode(nullptr, "Title"), nullptr);
}

TEST(PropertyPath, NodeStepsThenTheProperty)
{
    Tree t;
    t.panel->set_link("Hand", t.shadow);
    struct Case {
        Node* from;
        const char* path;
        vexo::properties::AbstractDependencyProperty* expected;
    };
    const Case cases[] = {
        {t.icon, "Opacity", &t.icon->Opacity},
        {t.deep, "$root.Width", t.root->FindProperty(Atom("Width"))},
        {t.root.get(), "Icon.Rotation", &t.icon->Rotation},
        {t.root.get(), "Root.Rotation", &t.root->Rotation}, // the node itself first
        {t.title, "Shadow.Rotation", &t.shadow->Rotation},  // anywhere in the tree
        {t.panel, "Hand.Scale", &t.shadow->Scale},          // a link first
        {t.panel, "Hand.Title.Z", &t.title->Z},
        {t.root.get(), "Panel..Opacity", &t.unnamed->Opacity},
        {t.root.get(), "Missing.X", nullptr},
        {t.root.get(), "Icon.Missing", nullptr},
        {t.root.get(), "Icon.", nullptr},
        {t.root.get(), "", nullptr},
        {nullptr, "Opacity", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePropertyPath(c.from, c.path), c.expected) << c.path;
}

TEST(AnimationPaths, AreResolvedAgainstTheTreeOfTheMoment)
{
    Tree t;
    EXPECT_EQ(ResolveNodePath(t.root.get(), Atom("Late")), nullptr);
    Node* late = new Node(Atom("Late"), t.root.get());
    EXPECT_EQ(ResolveNodePath(t.root.get(), Atom("Late")), late);
    late->Name.Set(Atom("Renamed"));
    EXPECT_EQ(ResolveNodePath(t.root.get(), Atom("Late")), nullptr);
    EXPECT_EQ(ResolvePropertyPath(t.icon, "Renamed.Opacity"), &late->Opacity);
}

} // namespace
