#pragma once
// The particle renderer: one per render list. Emitter nodes start their
// drawing through it; the library hands their particles to it as 68-byte
// quads (through the atlas callbacks), and it cuts them into batches:
//
// - a batch ends at 2000 pending quads, or when the texture, the depth (by
//   more than 0.01), the colour (any component by 1.1920929e-7 or more) or
//   the blending changes; each batch becomes one render model over this
//   hardware's vertex buffer and its static index buffer (two triangles
//   (4i, 4i+1, 4i+2), (4i+2, 4i+3, 4i) per quad i, written once);
// - when the list finishes, the vertex buffer is locked once and every quad
//   of the frame is written as four "PosTexDecC" vertices (x, -y, 0, u,
//   1 - v, colour): the library's y-down space turned y-up, and its texture
//   coordinates (v from the atlas's bottom edge, the space the pictures were
//   drawn in) turned to the atlas target's rows, which run from the top.
//
// Nothing is allocated per particle: the quad vector and the model pool
// grow to the largest frame and stay. Quads given while the current atlas
// has no texture on this hardware are dropped.
#include <memory>
#include <vector>

#include "platform/magic/magic.h"
#include "vexo/color.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/renderer.h"

class MP_Emitter;

namespace vexo::lib3d::hard {
class Hardware;
class IndexBuffer;
class RenderList;
class RenderModel2D;
class TextureBase;
class VertexBuffer;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace mp {

// The buffers of one renderer on one hardware (none on a hardware without a device).
struct RendererDependentStruct {
    RendererDependentStruct();
    ~RendererDependentStruct();
    std::unique_ptr<vexo::lib3d::hard::VertexBuffer> vertices;
    std::unique_ptr<vexo::lib3d::hard::IndexBuffer> indices;
};

class Renderer : public vexo::lib3d::hard::Renderer<Renderer>,
                 public vexo::HardwareDependentObject<vexo::lib3d::hard::Manager, RendererDependentStruct> {
public:
    // Quads a batch holds at most; also the quads the index buffer covers.
    static constexpr int kBatchQuads = 2000;
    // A depth change of more than this starts a new batch.
    static constexpr float kDepthTolerance = 0.01f;
    // A colour change of this much or more starts a new batch (2^-23).
    static constexpr float kColourTolerance = 1.1920929e-7f;

    Renderer();
    ~Renderer() override;

    // The factory's creator.
    static vexo::lib3d::hard::RendererBase* Create();

    // Begins a list: the old frame's quad count is kept, the quads emptied.
    void clear() override;
    // Finishes a list on the hardware: the last batch, then the vertex upload.
    void flush(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;

    void on_add_hardware(vexo::lib3d::hard::Hardware* hardware) override;

    // Draws the emitter's particles into the list with the colour (the
    // node's colour with its effective opacity): becomes the particle
    // system's current renderer, ends the batch when the colour changes,
    // then lets the library draw the emitter.
    void begin_emitter(MP_Emitter* emitter, vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList* list,
                       const vexo::Color& colour);

    // The atlas callbacks' side.
    void set_texture(vexo::lib3d::hard::TextureBase* texture);
    void set_depth(float depth);
    void set_intense(bool intense);
    void add_quad(const MAGIC_PARTICLE_VERTEXES& quad);

    vexo::lib3d::hard::Hardware* get_hardware() const { return m_hardware; }
    const std::vector<MAGIC_PARTICLE_VERTEXES>& get_quads() const { return m_quads; }
    int get_quad_count() const { return m_quad_count; }
    int get_last_frame_quad_count() const { return m_last_frame_quad_count; }
    const vexo::Color& get_colour() const { return m_colour; }
    float get_depth() const { return m_depth; }
    bool get_intense() const { return m_intense; }
    vexo::lib3d::hard::TextureBase* get_texture() const { return m_texture; }
    std::size_t get_model_pool_size() const { return m_pool.size(); }

private:
    // Ends the pending batch as one render model (nothing when none is pending).
    void flush_batch();

    vexo::Color m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<MAGIC_PARTICLE_VERTEXES> m_quads;
    int m_first_unflushed = 0;
    int m_quad_count = 0;
    vexo::lib3d::hard::RenderList* m_list = nullptr;
    vexo::lib3d::hard::Hardware* m_hardware = nullptr;
    vexo::lib3d::hard::TextureBase* m_texture = nullptr;
    float m_depth = 0.0f;
    bool m_intense = false;
    int m_last_frame_quad_count = 0;
    // Models handed to lists, reused frame after frame; the first m_models_used are this frame's.
    std::vector<std::shared_ptr<vexo::lib3d::hard::RenderModel2D>> m_pool;
    std::size_t m_models_used = 0;
};

} // namespace mp
