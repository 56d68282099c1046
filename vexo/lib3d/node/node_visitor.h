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
class Sprite;
class FragmentSprite;
class TiledSprite;
class Pie;
class Text;
class Void;
class Plane;
class Mesh;
namespace layout {
class Layouter;
class Panel;
class Grid;
class StackPanel;
class GroupPanel;
class Margins;
} // namespace layout
namespace shape {
class Spline;
}

class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    virtual void visit(Bounds& node);
    // Both concrete cameras use the camera's operation.
    virtual void visit(Camera& node);
    virtual void visit(Root& node);
    // Sprites: SimpleSprite and NinePatchSprite use the sprite's operation;
    // the fragment, tiled and pie sprites fall back to it.
    virtual void visit(Sprite& node);
    virtual void visit(FragmentSprite& node);
    virtual void visit(TiledSprite& node);
    virtual void visit(Pie& node);
    // The text node.
    virtual void visit(Text& node);
    // The particle emitter node.
    virtual void visit(mp::node::Emitter& node);
    // The layouters: each panel falls back to the layouter's operation, the
    // layouter to the one of Bounds.
    virtual void visit(layout::Layouter& node);
    virtual void visit(layout::Panel& node);
    virtual void visit(layout::Grid& node);
    virtual void visit(layout::StackPanel& node);
    virtual void visit(layout::GroupPanel& node);
    virtual void visit(layout::Margins& node);
    // Of the shapes only splines have an operation of their own.
    virtual void visit(shape::Spline& node);
    // Voids, planes and meshes fall back to the plain node's operation.
    virtual void visit(Void& node);
    virtual void visit(Plane& node);
    virtual void visit(Mesh& node);
    virtual void visit(Node& node);
};

} // namespace vexo::lib3d::node
