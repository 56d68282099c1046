/*
 * Walks the node tree from a starting node along a textual path, to reach another node or one of
 * its properties. Both notations are read left to right by a loop that cuts off one segment, takes
 * one step with a helper, and gives up with null at the first step that fails. The helpers differ:
 * node paths know the "#...#" forms, property paths know "$root" and links.
 */
#include "vexo/animation/xml/paths.h"

#include <string_view>

#include "vexo/converter.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::animation::xml {

namespace {

using lib3d::node::Node;

// One step of a node path from the node; null when it leads to nothing.
Node* NodeStep(Node* node, std::string_view segment)
{
    // Tested before the general "#...#" form, which would otherwise look for a child whose type is
    // named "parent".
    if (segment == "#parent#")
        return node->get_parent();
    // The size test keeps a lone "#", which is both first and last character, out of this branch,
    // where size() - 2 would wrap around; it is looked up as a name instead.
    if (segment.size() >= 2 && segment.front() == '#' && segment.back() == '#') {
        const std::string between(segment.substr(1, segment.size() - 2));
        const auto& children = node->get_children();
        int index = 0;
        // Once the text reads as an integer, type names are not tried, even when the index is out
        // of range.
        if (converter::ParseInt(between, index)) {
            if (index < 0 || static_cast<std::size_t>(index) >= children.size())
                return nullptr;
            return children[static_cast<std::size_t>(index)];
        }
        for (Node* child : children)
            if (child->get_type().GetName() == between)
                return child;
        return nullptr;
    }
    return node->find_child(Atom(std::string(segment)), false);
}

// One node step of a property path; null when it leads to nothing.
Node* PropertyPathStep(Node* node, std::string_view segment)
{
    if (segment == "$root")
        return node->get_top();
    const std::string name(segment);
    if (Node* linked = node->get_link(name))
        return linked;
    const Atom atom(name);
    if (Node* child = node->find_child(atom, false))
        return child;
    return node->get_top()->find_child(atom, true);
}

} // namespace

Node* ResolveNodePath(Node* node, const Atom& path)
{
    if (!node || path.IsEmpty())
        return node;
    const std::string& text = path.GetName();
    std::size_t start = 0;
    // Segments as a line reader splits lines: every separator ends one, so a
    // trailing separator adds none.
    while (start < text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        node = NodeStep(node, std::string_view(text).substr(start, end - start));
        if (!node)
            return nullptr;
        // Steps over the separator. For "A|B" start goes 0, 2, 4 and the loop ends; for "A|" it
        // goes 0, 2 and ends with no empty segment.
        start = end + 1;
    }
    return node;
}

Node* FindTargetNode(Node* node, const std::string& name)
{
    if (!node)
        return nullptr;
    if (Node* linked = node->get_link(name))
        return linked;
    const Atom atom(name);
    if (Node* below = node->find_child(atom, true))
        return below;
    if (Node* anywhere = node->get_top()->find_child(atom, true))
        return anywhere;
    return node;
}

properties::AbstractDependencyProperty* ResolvePropertyPath(Node* node, const std::string& path)
{
    Node* holder = nullptr;
    return ResolvePropertyPath(node, path, holder);
}

properties::AbstractDependencyProperty* ResolvePropertyPath(Node* node, const std::string& path, Node*& holder)
{
    if (!node || path.empty())
        return nullptr;
    // Each dot ends a node step, and what follows the last dot is the property name.
    // "Hand.Rotation" steps to Hand, then start is 5 and "Rotation" is looked up there; "Opacity"
    // has no dot and is looked up on the starting node.
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            break;
        node = PropertyPathStep(node, std::string_view(path).substr(start, dot - start));
        if (!node)
            return nullptr;
        start = dot + 1;
    }
    properties::AbstractDependencyProperty* property = node->FindProperty(Atom(path.substr(start)));
    if (property)
        holder = node;
    return property;
}

} // namespace vexo::animation::xml
