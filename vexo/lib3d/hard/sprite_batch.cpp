/*
 * Merges the frame's sprites into render models so that alike ones are drawn together. add_sprite
 * picks a batch by the sprite's first texture, and the batch files the sprite in a group of alike
 * ones. On flush a batch writes its groups one after another into one vertex buffer and appends a
 * model to the list for each run. Only pointers to the sprites are kept, so a sprite must stay in
 * place and unchanged until the batches are cleared. Batches themselves outlive a clear and are
 * filled again.
 */
#include "vexo/lib3d/hard/sprite_batch.h"

#include <cstring>

#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::hard {

namespace {

void Combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9E3779B9u + (seed << 6) + (seed >> 2);
}

std::uint32_t DepthBits(float depth)
{
    // -0 and 0 compare equal in AreAlike but differ in their bits, so both are turned into +0 to
    // give alike sprites the same hash.
    if (depth == 0.0f)
        depth = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    return bits;
}

} // namespace

SpriteModel::SpriteModel() : material(std::make_shared<material::DiffuseMaterial>())
{
    // With the flag off, flush runs the corners through the matrix instead of copying them as they
    // are.
    transform.identity = false;
    textures.reserve(1);
}

bool AreAlike(const SpriteModel& a, const SpriteModel& b)
{
    if (a.depth != b.depth || a.filtering != b.filtering || a.textures.size() != b.textures.size())
        return false;
    for (std::size_t i = 0; i < a.textures.size(); ++i) {
        if (a.textures[i].texture != b.textures[i].texture || a.textures[i].wrap != b.textures[i].wrap)
            return false;
    }
    // Covers a shared material without a deep comparison, and also two null ones, so past the next
    // test both pointers can be dereferenced.
    if (a.material == b.material)
        return true;
    if (!a.material || !b.material)
        return false;
    return a.material->equals(*b.material);
}

std::size_t RenderSpriteBatch::Hash::operator()(const SpriteModel* s) const
{
    // Mixes in just the state that AreAlike compares; hashing anything more, such as has_alpha,
    // could separate sprites that belong in one group.
    std::size_t seed = s->material ? s->material->hash() : 0;
    for (const TextureSlot& slot : s->textures) {
        Combine(seed, reinterpret_cast<std::uintptr_t>(slot.texture));
        Combine(seed, slot.wrap ? 1 : 0);
    }
    Combine(seed, s->filtering ? 1 : 0);
    Combine(seed, DepthBits(s->depth));
    return seed;
}

RenderSpriteBatch::RenderSpriteBatch(const SpriteModel* first)
{
    m_pool.reserve(kSpriteBatchPoolSize);
    for (int i = 0; i < kSpriteBatchPoolSize; ++i)
        m_pool.push_back(std::make_shared<RenderModel2D>());
    add(first);
    RegisterDependent();
}

RenderSpriteBatch::~RenderSpriteBatch()
{
    UnregisterDependent();
}

void RenderSpriteBatch::on_add_hardware(Hardware* hardware)
{
    // A vertex buffer needs no working device to exist: it makes its device
    // buffer at its first lock.
    add_device_data(hardware, hardware->create_vertex_buffer(1));
}

void RenderSpriteBatch::add(const SpriteModel* sprite)
{
    // A run of alike sprites skips the hash lookup. The count is tested first because after a
    // clear group 0 may exist but be empty, without a front().
    if (m_group_count != 0 && AreAlike(*sprite, *m_groups[m_last_group].front())) {
        m_groups[m_last_group].push_back(sprite);
    } else {
        const auto [it, inserted] = m_group_index.try_emplace(sprite, m_group_count);
        if (inserted) {
            // Vectors left from earlier frames are reused; those at or beyond m_group_count are
            // spare.
            if (m_group_count == m_groups.size())
                m_groups.emplace_back();
            m_groups[m_group_count].clear();
            ++m_group_count;
        }
        m_last_group = it->second;
        m_groups[m_last_group].push_back(sprite);
    }
    ++m_sprite_count;
}

void RenderSpriteBatch::clear()
{
    for (std::size_t g = 0; g < m_group_count; ++g)
        m_groups[g].clear();
    m_group_count = 0;
    m_sprite_count = 0;
    m_last_group = 0;
    m_group_index.clear();
}

void RenderSpriteBatch::flush(Hardware* hardware, RenderList& list)
{
    // Past this point at least one group exists, which the last emit() relies on to have a sprite
    // to describe.
    if (m_sprite_count == 0)
        return;
    VertexBuffer* buffer = find_device_data(hardware);
    if (!buffer)
        return;

    // Only layer 0's coordinates are written: the layout holds one set per
    // vertex, and nothing may be written past the room it gives.
    if (buffer->set_declaration("PosTexDec") != kSpriteVertexStride)
        return;
    float* out = static_cast<float*>(buffer->Lock(static_cast<int>(m_sprite_count) * kSpriteVertexCount));
    if (!out)
        return;
    // Two triangles, 0 1 2 and 3 0 2, share the diagonal between corners 0 and 2.
    static constexpr int kOrder[kSpriteVertexCount] = {0, 1, 2, 3, 0, 2};
    for (std::size_t g = 0; g < m_group_count; ++g) {
        for (const SpriteModel* s : m_groups[g]) {
            float x[4];
            float y[4];
            const math::Affine2D& t = s->transform;
            if (t.identity) {
                for (int c = 0; c < 4; ++c) {
                    x[c] = s->corners[c].x;
                    y[c] = s->corners[c].y;
                }
            } else {
                const float* m = t.m;
                for (int c = 0; c < 4; ++c) {
                    const float cx = s->corners[c].x;
                    const float cy = s->corners[c].y;
                    x[c] = m[0] * cx + m[1] * cy + m[2];
                    y[c] = m[3] * cx + m[4] * cy + m[5];
                }
            }
            for (const int c : kOrder) {
                // Shifts every vertex half a unit in x and y after the transform: a corner at (10,
                // 20) is written as (9.5, 20.5).
                out[0] = x[c] - 0.5f;
                out[1] = y[c] + 0.5f;
                // The depth travels in the model and reaches z through the world matrix, so a z
                // here would be added to it.
                out[2] = 0.0f;
                out[3] = s->uvs.uv[c].x;
                out[4] = s->uvs.uv[c].y;
                out += 5;
            }
        }
    }
    buffer->Unlock();

    // One model per run of alike sprites. Every sprite of a group was found
    // alike the group's first one when it was added, so a group is one run;
    // neighbouring groups that are alike join into one run too.
    std::size_t models = 0;
    // Both count sprites, not vertices. After a run of 3, a run of 2 has start 3: base vertex 18,
    // first primitive 6, 4 primitives, 12 vertices.
    int start = 0;
    int length = 0;
    const SpriteModel* describing = nullptr;
    auto emit = [&]() {
        if (models == m_pool.size())
            m_pool.push_back(std::make_shared<RenderModel2D>());
        RenderModel2D& model = *m_pool[models++];
        model.vertex_buffer = buffer;
        model.index_buffer = nullptr;
        model.base_vertex = start * kSpriteVertexCount;
        model.primitive_count = length * 2;
        model.first_primitive = start * 2;
        model.vertex_count = length * kSpriteVertexCount;
        model.depth = describing->depth;
        model.texture_filtering = describing->filtering;
        model.material = describing->material;
        model.textures = describing->textures;
        // The vertices already hold transformed positions; a sprite's own transform here would be
        // applied twice.
        model.transform = math::Affine2D();
        model.bounds = math::Sphere();
        model.blend_mode = BlendAlpha;
        model.clip_rect = nullptr;
        // The list shares the pooled object, and the next flush overwrites it from the start of
        // the pool, so the entry has to be drawn before then.
        list.entries.push_back(m_pool[models - 1]);
        start += length;
        length = 0;
    };
    for (std::size_t g = 0; g < m_group_count; ++g) {
        const std::vector<const SpriteModel*>& group = m_groups[g];
        // Joining neighbours works because the vertices were written in this same group order and
        // therefore lie side by side.
        if (describing && !AreAlike(*group.front(), *describing))
            emit();
        length += static_cast<int>(group.size());
        describing = group.back();
    }
    // The loop emits a run only when a different one follows, so the last is still pending.
    emit();
}

SpriteBatchRenderer::SpriteBatchRenderer() = default;

SpriteBatchRenderer::~SpriteBatchRenderer() = default;

void SpriteBatchRenderer::clear()
{
    for (auto& batch : m_batches)
        batch->clear();
}

void SpriteBatchRenderer::flush(Hardware* hardware, RenderList& list)
{
    for (auto& batch : m_batches)
        batch->flush(hardware, list);
}

void SpriteBatchRenderer::add_sprite(const SpriteModel& sprite)
{
    // Without a texture slot there is no key to choose a batch by, so the sprite is dropped.
    if (sprite.textures.empty())
        return;
    const TextureBase* key = sprite.textures.front().texture;
    // The batch pointer is tested too, so that no key, not even a null texture, matches before the
    // first batch exists.
    if (m_last_batch && key == m_last_key) {
        m_last_batch->add(&sprite);
        return;
    }
    const auto it = m_batch_index.find(key);
    if (it == m_batch_index.end()) {
        // The constructor adds the sprite itself; a further add here would draw it twice.
        m_batches.push_back(std::make_unique<RenderSpriteBatch>(&sprite));
        m_batch_index.emplace(key, m_batches.size() - 1);
        m_last_batch = m_batches.back().get();
    } else {
        m_last_batch = m_batches[it->second].get();
        m_last_batch->add(&sprite);
    }
    m_last_key = key;
}

RenderSpriteBatch* SpriteBatchRenderer::find_batch(const TextureBase* texture) const
{
    // A batch is still found after clear, then holding no sprites.
    const auto it = m_batch_index.find(texture);
    return it == m_batch_index.end() ? nullptr : m_batches[it->second].get();
}

} // namespace vexo::lib3d::hard
