#pragma once
// A drawing node for the tests and benchmarks of the render walk: a solid
// rectangle of its own space drawn with a "col" material, written through
// the quad writer into a vertex buffer of its own (made on the first
// rebuild, for the hardware of that rebuild).
#include <memory>

#include "vexo/color.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/node/renderable.h"
#include "vexo/math/rect.h"

namespace node_test {

class SolidQuad : public vexo::lib3d::node::Renderable {
public:
    using Rect = vexo::math::Rect<float>;

    // A 1 x 1 white quad at the origin (the registry's factory).
    SolidQuad(const vexo::Atom& name, vexo::lib3d::node::Node* parent) : SolidQuad(name, parent, Rect(0, 0, 1, 1)) {}
    SolidQuad(const vexo::Atom& name, vexo::lib3d::node::Node* parent, const Rect& rect,
              const vexo::Color& colour = vexo::Color(1, 1, 1, 1));
    SolidQuad(const SolidQuad& source);

    // The type name of the class, for node::Creator<SolidQuad>: "SolidQuad".
    static const vexo::Atom& class_type_name();

    Node* clone() const override;
    Rect GetBounds() override { return m_rect; }
    bool has_content() override { return content; }
    // Throws std::overflow_error while overflows_left counts down (like a
    // texture frame without a size), else writes the quad.
    void rebuild_geometry(vexo::lib3d::hard::Hardware* hardware) override;
    // The base fill, then the buffer and its two triangles.
    void fill_render_model(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;

    void set_rect(const Rect& rect);
    vexo::lib3d::hard::VertexBuffer* get_buffer() const { return m_buffer.get(); }

    bool content = true;
    int overflows_left = 0;
    int rebuilds = 0;

private:
    Rect m_rect;
    std::unique_ptr<vexo::lib3d::hard::VertexBuffer> m_buffer;
};

} // namespace node_test
