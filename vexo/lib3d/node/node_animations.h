#pragma once
// A node's set of named animations.
//
// A node makes its set on first request (Node::get_animations) and owns it;
// every node read from a scene file has one. This is the set's frame: what
// scene files and node copies call on it. Its definitions, starts and stops
// come with the animation engine; until then a set holds nothing, so loading
// and starting are empty steps.
#include <string>

#include "vexo/nocopy.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::node {

class Node;

class NodeAnimations : public xml::ObjectANSI, private Nocopy {
public:
    // The set of a node, or (null) a set without a node.
    explicit NodeAnimations(Node* node = nullptr);
    ~NodeAnimations() override;

    Node* get_node() const { return m_node; }

    // Read as an XML target, a set offers every child element to the
    // registered animation loaders and refuses text and attributes.
    bool OnNode(xml::Provider& provider, const std::string& name) override;
    bool OnText(xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    // Merges the animation file of that resource name, then starts the
    // start-on-load definitions. Called at the end of a node's scene element
    // that named the file in "Animations".
    void load(const std::string& resource);
    // Copies the definitions and triggers of the other set (node copies).
    void merge(const NodeAnimations& other);
    // Starts the definitions marked to start on load. Called at the end of a
    // node's scene element that named no animation file.
    void start_on_load();

private:
    Node* m_node;
};

} // namespace vexo::lib3d::node
