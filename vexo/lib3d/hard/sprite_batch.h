#pragma once
// Sprite batching: sprites are grouped by their first texture; at flush each
// batch transforms its sprites' corners to world space on the processor,
// writes all quads into one vertex buffer per hardware and appends one
// render model per run of alike sprites.
//
// Order: alike sprites are kept together, the groups in the order in which
// their first sprite was added, and batches flush in the order in which they
// were created, so a scene draws the same way on every run.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/renderer.h"
#include "vexo/lib3d/hard/sprite_model.h"

namespace vexo::lib3d::hard {

class Hardware;
class RenderList;
class RenderModel2D;
class VertexBuffer;
using Manager = HardwareManager<Hardware>;

// Six "PosTexDec" vertices per sprite: corners c0, c1, c2, c3, c0, c2.
constexpr int kSpriteVertexCount = 6;
constexpr int kSpriteVertexStride = 20;
// Render models made when a batch is created.
constexpr int kSpriteBatchPoolSize = 100;

class RenderSpriteBatch : public HardwareDependentObject<Manager, VertexBuffer> {
public:
    // Creates the model pool, takes the first sprite, makes a vertex buffer
    // on every operational hardware and registers with the manager.
    explicit RenderSpriteBatch(const SpriteModel* first);
    ~RenderSpriteBatch();
    RenderSpriteBatch(const RenderSpriteBatch&) = delete;

    void on_add_hardware(Hardware* hardware) override;

    // The sprite must stay alive and unchanged until the list is drawn.
    void add(const SpriteModel* sprite);
    void clear();
    // Writes the vertices and appends one model per run of alike sprites.
    void flush(Hardware* hardware, RenderList& list);

    std::size_t get_sprite_count() const { return m_sprite_count; }
    std::size_t get_pool_size() const { return m_pool.size(); }

private:
    struct Hash {
        std::size_t operator()(const SpriteModel* s) const;
    };
    struct Alike {
        bool operator()(const SpriteModel* a, const SpriteModel* b) const { return AreAlike(*a, *b); }
    };

    std::vector<std::shared_ptr<RenderModel2D>> m_pool;
    // Groups of alike sprites; the first m_group_count are in use.
    std::vector<std::vector<const SpriteModel*>> m_groups;
    std::size_t m_group_count = 0;
    std::size_t m_sprite_count = 0;
    std::size_t m_last_group = 0;
    // First sprite of a group -> group index.
    std::unordered_map<const SpriteModel*, std::size_t, Hash, Alike> m_group_index;
};

class SpriteBatchRenderer : public Renderer<SpriteBatchRenderer> {
public:
    SpriteBatchRenderer();
    ~SpriteBatchRenderer() override;

    void clear() override;
    void flush(Hardware* hardware, RenderList& list) override;

    // Adds the sprite to the batch of its first texture, making the batch on
    // first use. A sprite without a texture slot is ignored.
    void add_sprite(const SpriteModel& sprite);

    std::size_t get_batch_count() const { return m_batches.size(); }
    RenderSpriteBatch* find_batch(const TextureBase* texture) const;

    // A creator for the renderer factory.
    static RendererBase* Create() { return new SpriteBatchRenderer; }

private:
    std::vector<std::unique_ptr<RenderSpriteBatch>> m_batches;
    std::unordered_map<const TextureBase*, std::size_t> m_batch_index;
    const TextureBase* m_last_key = nullptr;
    RenderSpriteBatch* m_last_batch = nullptr;
};

} // namespace vexo::lib3d::hard
