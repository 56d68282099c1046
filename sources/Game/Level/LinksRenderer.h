#pragma once
// The links renderer: one per render list (the game registers its creator
// with the engine's renderer factory at start-up). Link nodes drawn into the
// list add their records; the flush turns all of them into one render model
// over this hardware's buffers, so every link of a list is one draw call
// with the first link's picture, shader and depth.
//
// One link is kVerticesPerLink "PosTexDecC" vertices (x, y, 0, u, v, ARGB)
// and kIndicesPerLink 16-bit indices: its left edge (corners 0 and 1), two
// inner edges at kFirstThird and kSecondThird of the way to the right edge,
// and the right edge; the four left vertices take colour 0, the four right
// ones colour 1, so each colour fills its third and the middle third blends
// them. The index pattern does not depend on the links: the index buffer is
// written only when it must grow.
//
// 16-bit indices reach kLinksPerModel links (65536 vertices): a list with
// more links gets one model per kLinksPerModel of them over the same
// buffers, the k-th drawing with base vertex kLinksPerModel x
// kVerticesPerLink x k.
//
// The vertices are written only when they may differ from what the vertex
// buffer holds: a list of as many records as the last one written, each
// with the revision it had then (LinkRecord::revision, never 0), into a
// buffer still valid, is drawn from the buffer as it is.
//
// A frame is skipped (no model) when the first record's texture is not
// loaded on the hardware, or when a buffer refuses its lock; the next frame
// tries again. Models are made once and reused, records are pointers into
// the link nodes: nothing is allocated per frame once the largest frame has
// been seen.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/renderer.h"

namespace vexo::lib3d::hard {
class IndexBuffer;
class RenderModel2D;
class VertexBuffer;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

struct LinkRecord;

// The buffers of one renderer on one hardware.
struct LinksBuffers {
    LinksBuffers();
    ~LinksBuffers();
    std::unique_ptr<vexo::lib3d::hard::VertexBuffer> vertices; // dynamic
    std::unique_ptr<vexo::lib3d::hard::IndexBuffer> indices;
    // What the vertex buffer holds: the revisions of the records whose
    // strips it was last written with, in order, and in which layout; empty
    // when it holds nothing to draw again.
    std::vector<std::uint64_t> written;
    const char* declaration = nullptr;
};

class LinksRenderer : public vexo::lib3d::hard::Renderer<LinksRenderer>,
                      public vexo::HardwareDependentObject<vexo::lib3d::hard::Manager, LinksBuffers> {
public:
    static constexpr int kVerticesPerLink = 8;
    static constexpr int kIndicesPerLink = 18;
    static constexpr int kTrianglesPerLink = 6;
    // Where the two inner edges lie between the left and the right edge.
    static constexpr float kFirstThird = 0.33f;
    static constexpr float kSecondThird = 0.66f;
    // Links one model draws at most: all the vertices 16-bit indices reach.
    static constexpr int kLinksPerModel = 8192;

    // No records, no model; the buffers of every live hardware.
    LinksRenderer();
    ~LinksRenderer() override;

    // The renderer factory's creator.
    static vexo::lib3d::hard::RendererBase* Create();
    // Adds the creator (Create when null) to the engine's renderer factory,
    // once per process (later calls do nothing): render lists made
    // afterwards own a links renderer.
    static void Register(vexo::lib3d::hard::RendererBase* (*creator)() = nullptr);

    // The record must stay as it is until the list is flushed.
    void Add(const LinkRecord* record) { m_records.push_back(record); }

    void clear() override;
    void flush(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;

    void on_add_hardware(vexo::lib3d::hard::Hardware* hardware) override;

    std::size_t GetRecordCount() const { return m_records.size(); }
    // The models made so far (the first one draws links 0 to 8191).
    const std::vector<std::shared_ptr<vexo::lib3d::hard::RenderModel2D>>& GetModels() const { return m_models; }

private:
    std::vector<const LinkRecord*> m_records;
    std::vector<std::shared_ptr<vexo::lib3d::hard::RenderModel2D>> m_models;
};

// The material shaders of the links: with and without a separate alpha image.
namespace linkshaders {
const char* TexColAlphaVertex();
const char* TexColVertex();
} // namespace linkshaders
