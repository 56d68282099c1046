#pragma once
// The base of every node that draws: a material, one render model reused in
// every frame, the "Color" property (the material's colour) and the drawing
// step the render walk calls.
//
// Drawing step (render): when the node has content, its geometry is rebuilt
// first if it was marked stale (a rebuild that throws std::overflow_error,
// as texture frames do while their size is still zero, skips the node for
// this frame and is tried again next frame; its clipped children are not
// drawn either); then, when its global bounds overlap the list's view
// rectangle, the material takes the node's effective opacity and the model
// is filled and appended. Last comes Node's render (the clipped drawing of
// the children).
//
// Hooks for drawing node classes (sprites, text, shapes, planes, meshes):
//   rebuild_geometry (hardware)      rewrite the vertex data (a QuadWriter
//                                    over the node's own buffers, or none)
//   has_content ()                   false: nothing to draw, no rebuild
//   update_material_opacity (hw)     base: material "Opacity" = effective opacity
//                                    (written only when it differs)
//   fill_render_model (hw, list)     base: depth = global Z, transform =
//                                    world transform, material = the current
//                                    one, then the model is appended; classes
//                                    set their geometry fields after calling
//                                    it, or hand their quads to a batching
//                                    renderer of the list instead
//   get_width (), get_height ()      the drawn size in pixels; 0 here
// A class calls invalidate_geometry whenever an input of its vertex data
// changes.
#include <memory>

#include "vexo/color.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::material {
class Material;
}

namespace vexo::lib3d::hard {
class RenderModel2D;
}

namespace vexo::lib3d::node {

class Renderable : public Node {
public:
    using MaterialPointer = std::shared_ptr<lib3d::material::Material>;

    // A node over a new white DiffuseMaterial ("texcol") of its own.
    Renderable(const Atom& name, Node* parent);
    // A node over the given material, shared with whoever else holds it.
    Renderable(const Atom& name, Node* parent, MaterialPointer material);
    // Copies the node part; the copy draws with a new Material copied from
    // the source's (colour, opacity, shader), never with the source's own.
    Renderable(const Renderable& source);
    ~Renderable() override;

    // "Color": reads and writes the material's colour (no storage here).
    properties::VirtualDependencyProperty<vexo::Color> Color;
    // The material the node draws with; not reachable by name. Its
    // listeners hear every assignment; a new material takes effect at the
    // next fill_render_model. Never set it empty.
    properties::DependencyProperty<MaterialPointer, 0> material;

    const MaterialPointer& get_material() const { return material.Get(); }
    void set_material(MaterialPointer value) { material.Set(std::move(value)); }
    const vexo::Color& get_material_color() const;
    void set_material_color(const vexo::Color& colour);

    // The vertex data is rebuilt before the next draw.
    void invalidate_geometry() { m_geometry_dirty = true; }
    bool is_geometry_dirty() const { return m_geometry_dirty; }
    // The model appended in every frame in which the node draws.
    const std::shared_ptr<hard::RenderModel2D>& get_render_model() const { return m_model; }

    void render(hard::Hardware* hardware, hard::RenderList& list) override;
    // Renderables answer true.
    bool get_clip_children() override;

    // Whether the node's global bounds overlap the list's view rectangle by
    // a positive amount on both axes (touching edges do not). The view
    // rectangle: the gaps between the left and right and between the bottom
    // and top planes of the list's frustum, times the magnitudes of the
    // diagonal of the list's camera matrix, centred on its translation. A
    // node without area never passes; a view rectangle without area (the
    // side planes of a perspective frustum meet at the camera) lets every
    // node with area pass, the list's own culling then applies.
    bool is_in_view(const hard::RenderList& list);
    // Drops the view test's copy of the global bounds, then Node's.
    void invalidate_transform() override;

    // "Color" first, removed when each of its four components lies within
    // 2^-23 of 1 (strictly; NaN does not), else its four numbers; then Node's.
    void save_attributes(xml::Writer& writer) override;

    virtual void rebuild_geometry(hard::Hardware* hardware) = 0;
    virtual bool has_content() = 0;
    virtual void update_material_opacity(hard::Hardware* hardware);
    virtual void fill_render_model(hard::Hardware* hardware, hard::RenderList& list);
    virtual int get_width();
    virtual int get_height();

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;
    // True while the kept view bounds still match the world transform; the
    // local bounds are not re-read.
    bool has_valid_view_bounds() const { return m_view_bounds_valid; }
    // The view test on the kept view bounds (has_valid_view_bounds first).
    bool are_kept_bounds_in_view(const hard::RenderList& list) const;

private:
    void bind_color();
    const math::Rect<float>& get_view_bounds();

    bool m_geometry_dirty = true;
    // The view test's copy of get_global_bounds and the local bounds it was
    // mapped from; valid until the world transform goes out of date.
    bool m_view_bounds_valid = false;
    math::Rect<float> m_view_local;
    math::Rect<float> m_view_bounds;
    std::shared_ptr<hard::RenderModel2D> m_model;
};

} // namespace vexo::lib3d::node
