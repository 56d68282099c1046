#pragma once
// The visitor of node classes: one operation per class, each falling back to
// the operation of its base class, so a visitor overrides only what it needs.
// Node classes call the operation of their own class from accept.

namespace mp::node {
class Emitter;
}

namespace vexo::lib3d::node {

class Node;
class Bounds;
class Camera;
class Root;

class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    virtual void visit(Bounds& node);
    // Both concrete cameras use the camera's operation.
    virtual void visit(Camera& node);
    virtual void visit(Root& node);
    // The particle emitter node.
    virtual void visit(mp::node::Emitter& node);
    virtual void visit(Node& node);
};

} // namespace vexo::lib3d::node
