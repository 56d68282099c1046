// Drawing a sorted render list into a render target: effects, textures,
// shader vectors, blend modes and clip rectangles as scissor.
#include "vexo/lib3d/hard/directx8/frame_render.h"


#include "platform/d3d9/d3dx9.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/directx8/shader.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::hard::directx8 {

namespace {

// Maps 0..1 to 0..255, dropping the fraction: 0.5 gives 127.5 and so 127. The result fits in eight
// bits, which PackColor relies on when it shifts channels together.
DWORD Channel(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0 and does not reach the integer cast.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<DWORD>(scaled);
}

// The scissor state applied during one render. It starts unknown at every
// scene begin, so the first model always sets it, and compares rectangles by
// value: a clip rectangle that moved is applied again even at the same address.
struct ScissorCache {
    // While false, the other two fields say nothing about the device, and apply sets the state
    // whatever they hold.
    bool known = false;
    bool enabled = false;
    // Meaningful only while enabled is true; a copy, so it does not depend on the model's
    // rectangle staying alive.
    math::Rect<float> rect;

    // Skips device calls when the wanted state is already set. The comparison covers the rectangle
    // but not the matrices, so one cache may serve only models drawn under the same view and
    // viewport.
    void apply(IDirect3DDevice9* device, const math::Rect<float>* clip, const D3DMATRIX& viewProjection,
               const D3DMATRIX& viewportMatrix)
    {
        if (!clip) {
            if (known && !enabled)
                return;
            device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
            known = true;
            enabled = false;
            return;
        }
        if (known && enabled && rect == *clip)
            return;
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        const RECT scissor = ScissorRect(*clip, viewProjection, viewportMatrix);
        device->SetScissorRect(&scissor);
        known = true;
        enabled = true;
        rect = *clip;
    }
};

} // namespace

// Packs as 0xAARRGGBB: opaque red, with a and r at 1 and the rest at 0, gives 0xFFFF0000.
D3DCOLOR PackColor(const Color& c)
{
    return (Channel(c.a) << 24) | (Channel(c.r) << 16) | (Channel(c.g) << 8) | Channel(c.b);
}

// Transposes, because math::Matrix is used here with column vectors and Direct3D with row vectors:
// a translation in column 3 of the input ends up in row 3 of the output.
D3DMATRIX ToD3D(const math::Matrix& m)
{
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[c][r] = m(r, c);
    return out;
}

// The inverse of ToD3D, transposing back.
math::Matrix FromD3D(const D3DMATRIX& d)
{
    math::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(r, c) = d.m[c][r];
    return out;
}

namespace {

// A row-vector Direct3D matrix in the storage order TransformRect reads.
math::Matrix RowVectorMatrix(const D3DMATRIX& d)
{
    // Copies index for index, unlike FromD3D; a transpose here would give TransformRect the other
    // convention.
    math::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(r, c) = d.m[r][c];
    return out;
}

} // namespace

// Takes the rectangle through the view-projection and then through the viewport to get pixels. The
// right and bottom edges are summed before the fraction is dropped: x 10.6 with width 20.6 gives
// left 10 and right 31, where truncating each part first would give 30.
RECT ScissorRect(const math::Rect<float>& clip, const D3DMATRIX& viewProjection, const D3DMATRIX& viewportMatrix)
{
    const math::Rect<float> r1 = math::TransformRect(clip, RowVectorMatrix(viewProjection));
    const math::Rect<float> r2 = math::TransformRect(r1, RowVectorMatrix(viewportMatrix));
    RECT out;
    out.left = static_cast<LONG>(r2.x);
    out.top = static_cast<LONG>(r2.y);
    out.right = static_cast<LONG>(r2.x + r2.width);
    out.bottom = static_cast<LONG>(r2.y + r2.height);
    return out;
}

// Sets the blend factors for one model. With a source alpha of 0.25, mode 0 mixes 0.25 of the
// source with 0.75 of the target, mode 1 swaps these weights, mode 2 adds the two unweighted, and
// mode 3 adds 0.25 of the source to the full target. Any other number leaves the factors of the
// previous model in force.
void SetBlendMode(IDirect3DDevice9* device, int mode)
{
    switch (mode) {
    case 0:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        break;
    case 1:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
        // Alpha gets its own factors, zero for the source and one for the target, so the target's
        // alpha is kept. The other modes switch this off again so that it does not carry over to
        // them.
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
        break;
    case 2:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        break;
    case 3:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        break;
    default:
        break;
    }
}

// Draws the list's models in sorted order within one scene. False means that there is no device or
// that the target could not start its scene; models skipped for lack of an effect do not change
// the answer.
bool draw_render_list(Hardware& hardware, RenderList& list, hard::RenderTarget* target)
{
    // Both steps run before the device check, so the list is flushed and sorted even when nothing
    // can be drawn.
    list.flush_renderers(&hardware);
    list.sort();
    IDirect3DDevice9* const device = hardware.get_device();
    if (!device)
        return false;
    // The hardware is itself a render target and stands in when none is given.
    if (!target)
        target = &hardware;

    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Leaving here needs no EndScene, which is paired only with a successful start.
    if (!target->start_scene(list.viewport_left, list.viewport_right, list.viewport_top, list.viewport_bottom))
        return false;
    // Clears colour only; the depth and stencil arguments have no effect without their flags.
    if (list.clear_flag)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, PackColor(list.clear_color), 1.0f, 0);

    // Column-vector order: the rightmost matrix acts first, so a point goes through the view and
    // then the projection. It is computed once because it is the same for every model.
    const math::Matrix viewProjectionColumns = list.projection * list.view;
    const D3DMATRIX viewProjection = ToD3D(viewProjectionColumns);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);

    ScissorCache scissor;
    math::Matrix world;
    for (const RenderList::SortRecord& record : list.get_sort_records()) {
        const RenderModel& model = *list.entries[static_cast<std::size_t>(record.index)];
        model.get_world_matrix(world);
        // Replaces the z translation with the model's depth. It must precede both uses of the
        // matrix, the world transform and the combined one.
        world(2, 3) = model.depth;
        const D3DMATRIX worldD3D = ToD3D(world);
        device->SetTransform(D3DTS_WORLD, &worldD3D);

        // Gives null for a missing shader as well as for one of another back end, so a single test
        // of the effect below covers every case.
        auto* shader = model.material ? dynamic_cast<Shader*>(model.material->get_shader()) : nullptr;
        ID3DXEffect* effect = shader ? shader->get_effect() : nullptr;
        if (!effect)
            continue; // no Direct3D shader (or no effect): the model is skipped

        SetBlendMode(device, model.blend_mode);
        UINT passes = 0;
        // With this flag the effect does not save and restore device state, so what is set around
        // it stays set for the next model.
        effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
        for (std::size_t stage = 0; stage < model.textures.size(); ++stage) {
            const TextureSlot& slot = model.textures[stage];
            // An empty slot is passed over but still counts: textures in slots 0 and 2 bind to
            // stages 0 and 2.
            if (slot.texture)
                slot.texture->bind(shader, static_cast<int>(stage), model.texture_filtering, slot.wrap);
        }
        const std::vector<material::ShaderVector>& vectors = model.material->get_shader_vectors();
        const std::vector<std::string>& names = shader->get_vector_names();
        // Vectors and names are matched by position up to the shorter list: three vectors and two
        // names set two values.
        for (std::size_t i = 0; i < vectors.size() && i < names.size(); ++i) {
            const D3DXVECTOR4 value{vectors[i][0], vectors[i][1], vectors[i][2], vectors[i][3]};
            effect->SetVector(names[i].c_str(), &value);
        }
        const D3DXMATRIX combined(ToD3D(viewProjectionColumns * world));
        effect->SetMatrix("Matr", &combined);
        // Gets the view-projection without the world matrix, so a clip rectangle does not move
        // with its model.
        scissor.apply(device, model.clip_rect, viewProjection, hardware.get_viewport_matrix());

        // A model without a vertex buffer draws nothing but still passes through Begin and End.
        // Without an index buffer, base_vertex serves as the first vertex to draw.
        if (model.vertex_buffer) {
            if (model.index_buffer)
                model.vertex_buffer->draw_indexed(shader, model.index_buffer, model.first_primitive,
                                                  model.primitive_count, model.base_vertex, model.vertex_count);
            else
                model.vertex_buffer->draw(shader, model.base_vertex, model.primitive_count);
        }
        effect->End();
    }
    device->EndScene();
    return true;
}

} // namespace vexo::lib3d::hard::directx8
