#pragma once
// The top of a scene tree: a parentless node with a size, the registry of
// the cameras below it and the one layout pass before it is first drawn.
// The screen framework makes one per screen layer and window, the engine
// application one for the cursor scene.
//
// Properties: "Width" and "Height" (read-only: setting either throws
// vexo::Gluck, "Cannot change root size") and "Size" (a 2-vector; setting
// it stores both, as set_size). None of them notifies anyone; neither does
// the scene-file attribute "Size" (two numbers).
//
// Layout: the first render at which no texture is waiting to be precached
// runs update_layouts once (sprite sizes are known by then); ensure_layout
// and layout run it from code. Later passes come only from layout or from
// the layouters themselves.
//
// A root destroys its children in its own destructor, so cameras leave a
// registry that still exists.
#include "vexo/lib3d/node/camera_root.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node {

class Root : public Node, public CameraRoot {
public:
    explicit Root(const Atom& name);
    // Copies the node part, the size and the layout flag; no cameras are
    // registered in the copy.
    Root(const Root& source);
    ~Root() override;

    // Both the node render operation and the registry's: the layout pass
    // when it is due, then Node's render.
    void render(hard::Hardware* hardware, hard::RenderList& list) override;
    // The root itself.
    CameraRoot* get_camera_root() override;
    // (0, 0, width, height) once a width is set; else the first camera's
    // size when it is a CameraParallel; else empty.
    math::Rect<float> GetBounds() override;
    void accept(NodeVisitor& visitor) override;
    Node* clone() const override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    // Stores the size; lays nothing out.
    void set_size(const Vector2& size);
    Vector2 get_size() const { return Vector2(m_width, m_height); }
    float get_width() const { return m_width; }
    float get_height() const { return m_height; }

    // update_layouts on the root unless it ran already; then done.
    void ensure_layout();
    // update_layouts on the root; then done.
    void layout();
    bool is_layout_done() const { return m_layout_done; }
    // Every topmost layouter below the node gets its layout update (forced);
    // other nodes are searched through their children.
    void update_layouts(Node& node);

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    struct Computed;

    void register_properties();

    float m_width = -1.0f; // -1: not set
    float m_height = -1.0f;
    bool m_layout_done = false;
    std::unique_ptr<Computed> m_computed;
};

} // namespace vexo::lib3d::node
