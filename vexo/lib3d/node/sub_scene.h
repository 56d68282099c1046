#pragma once
// SubScene: a node whose children are a little scene of their own, drawn
// through its own camera into a texture of a fixed pixel size; the texture
// is drawn as one quad at the node's place in the outer scene. Scene files
// make it as "SubScene"; it reports the type name "Node".
//
// The first child must be a camera (looked up at the first draw that finds
// one and kept while it lives). The node is the camera registry of its
// subtree: cameras made below it register here, not in the outer root. The
// inner scene is drawn on a transparent background (0, 0, 0, 0), so outer
// content shows through where it draws nothing.
//
// Scene-file attributes: "Width", "Height" (integers, pixels) and
// "Dimensions" (two integers) make the render targets anew; "Anchor" (two
// numbers: the point of the quad, as a fraction of its size, at the node's
// origin). A size of 0 or less makes no target. Bounds (-width x anchor.x,
// -height x anchor.y, width, height). Saving writes the node's attributes.
//
// Drawing (the node's render, reached by an outer camera's walk): the inner
// scene is drawn into this hardware's render target, then the quad (opaque
// white, unfiltered, the node's opacity not applied) is appended to the
// outer list. The walk does not go on into the children: they appear only
// inside the texture. Nothing is drawn, silently, without a camera as first
// child, without a size, or when the device was not ready or could not make
// the target. The inner camera's walk, which starts at this node, reaches
// the node again: then it draws like a plain node, and its children are
// walked.
//
// Per rendering hardware: a render target and a "PosTexDec" buffer for the
// quad, made anew when the hardware is added (so after a device reset).
#include <memory>

#include "vexo/lib3d/node/camera_root.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::hard {
class RenderTarget;
class VertexBuffer;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class Camera;
class SubScenePrivates;

class SubScene : public Node, public CameraRoot {
public:
    // Size (0, 0), anchor (0, 0); an entry for every live rendering hardware.
    SubScene(const Atom& name, Node* parent);
    // The node part with the inner scene's children; an empty camera
    // registry; the size and anchor; no camera yet (the copy finds its own
    // first child at its first draw).
    SubScene(const SubScene& source);
    // Destroys the children first, while the registry is whole.
    ~SubScene() override;

    // The registry name of the class: "SubScene".
    static const Atom& class_type_name();

    // Both the node render operation and the registry's (see above).
    void render(hard::Hardware* hardware, hard::RenderList& list) override;
    // The node itself.
    CameraRoot* get_camera_root() override;
    math::Rect<float> GetBounds() override;
    Node* clone() const override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    int get_width() const;
    int get_height() const;
    // Sets the size in pixels and makes the targets anew.
    void set_size(int width, int height);
    const Vector2& get_anchor() const;
    // The quads are written anew before the next draw.
    void set_anchor(const Vector2& anchor);
    // The inner camera once found, else null.
    Camera* get_camera() const;
    // This hardware's render target and quad buffer, or null.
    hard::RenderTarget* get_render_target(const hard::Hardware* hardware) const;
    hard::VertexBuffer* get_quad_buffer(const hard::Hardware* hardware) const;

private:
    class RenderingScope;
    std::unique_ptr<SubScenePrivates> m_private;
};

} // namespace vexo::lib3d::node
