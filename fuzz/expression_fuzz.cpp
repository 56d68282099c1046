// Arbitrary bytes as a value expression: evaluated for each of the seven
// value types on a small tree, and assigned through AssignProperty to
// properties of every kind (the seven value types, a name, an integer).
// Refusals end in vexo::Gluck; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexo/animation/xml/value_expressions.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"

namespace {

using vexo::Atom;
using vexo::animation::xml::ValueExpressions;
using vexo::lib3d::node::Node;

template <class T>
void Evaluate(Node& node, const char* property, const std::string& text)
{
    try {
        ValueExpressions<T>::GetExpressionResult(&node, node.FindPropertyAs<T>(Atom(property)), text);
    } catch (const vexo::Gluck&) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Root (D, C, R) with the child "Other" (F, V2) and its child "Leaf".
    Node root(Atom("Root"), nullptr);
    root.AddUserProperty(Atom("D"), 2.5);
    root.AddUserProperty(Atom("C"), vexo::Color(0.5f, 0.25f, 1.0f, 0.5f));
    root.AddUserProperty(Atom("R"), vexo::math::Rect<float>(1, 2, 3, 4));
    root.AddUserProperty(Atom("I"), 7);
    Node* other = new Node(Atom("Other"), &root);
    other->AddUserProperty(Atom("F"), 3.0f);
    other->AddUserProperty(Atom("V2"), vexo::math::Vector2<float>(1, 2));
    Node* leaf = new Node(Atom("Leaf"), other);
    leaf->set_link("Up", &root);

    Evaluate<float>(*leaf, "Opacity", text);
    Evaluate<double>(root, "D", text);
    Evaluate<vexo::math::Vector2<float>>(*leaf, "Position", text);
    Evaluate<vexo::math::Vector3<float>>(*leaf, "Position3D", text);
    Evaluate<vexo::Color>(root, "C", text);
    Evaluate<vexo::math::Rect<float>>(root, "R", text);
    Evaluate<bool>(*leaf, "Visibility", text);

    for (const char* property : {"Opacity", "Rotation", "Position", "Position3D", "Visibility", "Name", "Missing"}) {
        try {
            vexo::animation::xml::AssignProperty(leaf, Atom(property), text);
        } catch (const vexo::Gluck&) {}
    }
    for (const char* property : {"D", "C", "R", "I"}) {
        try {
            vexo::animation::xml::AssignProperty(&root, Atom(property), text);
        } catch (const vexo::Gluck&) {}
    }
    return 0;
}
