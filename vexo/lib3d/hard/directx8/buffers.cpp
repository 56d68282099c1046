/*
 * Fills Direct3D 9 vertex, index and point buffers and draws from them. For vertices the caller
 * chooses a layout, locks room for a count, writes, unlocks and then draws; the layout comes first
 * because its stride sets the byte size of the lock. An indexed draw is shared: the vertex buffer
 * binds the streams and opens the effect pass, and the index buffer's draw checks the index range
 * and issues the call. In each class m_count is the number of elements in use, not the room
 * m_buffer may have, and the range checks go by it.
 */
#include "vexo/lib3d/hard/directx8/buffers.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3dx9.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/directx8/shader.h"

namespace vexo::lib3d::hard::directx8 {

namespace {

// Kinds outside the enumeration fall to the default and draw as a triangle list, like
// PrimitiveTriangleList itself.
D3DPRIMITIVETYPE D3dPrimitive(int kind)
{
    switch (kind) {
    case PrimitiveTriangleStrip:
        return D3DPT_TRIANGLESTRIP;
    case PrimitiveLineList:
        return D3DPT_LINELIST;
    case PrimitiveLineStrip:
        return D3DPT_LINESTRIP;
    default:
        return D3DPT_TRIANGLELIST;
    }
}

// The shader's effect, or null when the shader is of another back end or
// has no effect.
ID3DXEffect* EffectOf(hard::Shader* shader)
{
    auto* ours = dynamic_cast<Shader*>(shader);
    return ours ? ours->get_effect() : nullptr;
}

// Takes null as not operational, so callers can pass get_hardware() unchecked and use the hardware
// freely once this has answered true.
bool Operational(Hardware* hardware)
{
    return hardware && hardware->is_operational();
}

} // namespace

// ---------------------------------------------------------------------------
// Vertex buffer.

VertexBuffer::VertexBuffer(Hardware* hardware) : Dependent(hardware) {}

VertexBuffer::~VertexBuffer() = default;

// The buffer is created in the default pool, and Direct3D 9 refuses to reset a device while such a
// resource is alive, so it has to be let go before a reset.
void VertexBuffer::release()
{
    m_buffer.release();
}

int VertexBuffer::vertices_per_primitive() const
{
    return m_primitive == PrimitiveLineList || m_primitive == PrimitiveLineStrip ? 2 : 3;
}

// Must come before Lock, which multiplies by the stride set here. An unknown name, or a
// declaration of another back end, answers 0 and leaves the former layout and stride in force.
int VertexBuffer::set_declaration(const char* name)
{
    Hardware* hardware = get_hardware();
    auto* declaration =
        hardware ? dynamic_cast<VertexDeclaration*>(hardware->get_vertex_declaration(Atom(name ? name : ""))) : nullptr;
    if (!declaration)
        return 0;
    m_declaration = declaration->get_d3d_declaration();
    const int stride = declaration->get_stride();
    // Room is counted in vertices but allocated in bytes, so a buffer made for another stride
    // cannot be kept: 100 vertices take 2000 bytes at a stride of 20 but 3200 at 32.
    if (stride != m_stride)
        m_buffer.invalidate();
    m_stride = stride;
    return stride;
}

// A count of 0 or less ends the use of the buffer without touching the device: m_count becomes 0,
// and the draws then answer true with nothing drawn.
void* VertexBuffer::Lock(int count)
{
    static const char* const kPlace = "vexo::lib3d::hard::directx8::VertexBuffer::Lock";
    count = std::max(0, count);
    if (count == 0) {
        m_count = 0;
        return nullptr;
    }
    // Bytes for the vertices asked for: 6 vertices at a stride of 20 make 120. Without a chosen
    // layout the stride gives a length of 0, which the creation below turns into an error.
    const UINT length = static_cast<UINT>(m_stride) * static_cast<UINT>(count);
    if (m_buffer.needs_remaking(count)) {
        Hardware* hardware = get_hardware();
        IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
        // The callback reports a missing device or an empty length as a failed call, so remake
        // handles these like a refusal by Direct3D, with the same place and text.
        m_buffer.remake(count, kPlace, "create_internal_vertex_buffer() failed", [&](IDirect3DVertexBuffer9** made) {
            if (!device || length == 0)
                return D3DERR_INVALIDCALL;
            return device->CreateVertexBuffer(length, 0, 0, D3DPOOL_DEFAULT, made, nullptr);
        });
    }
    // Only the vertices asked for are locked (and so handed on at the unlock).
    void* data = m_buffer.lock(length, kPlace, "vertex_buffer->Lock() failed");
    m_count = count;
    m_buffer.set_valid();
    return data;
}

void VertexBuffer::Unlock()
{
    m_buffer.unlock();
}

// Gathers what the draws need before they may touch the device: vertices in use, a valid buffer
// and operational hardware. When it is false they answer true, as there is nothing to draw, even
// if the shader is unusable.
bool VertexBuffer::has_work() const
{
    return m_count > 0 && m_buffer.valid() && m_buffer.get() && Operational(get_hardware());
}

// Shader and range are checked before any device state changes, so a refused draw leaves the
// device as it was.
bool VertexBuffer::draw(hard::Shader* shader, int startVertex, int primitiveCount)
{
    if (!has_work())
        return true;
    ID3DXEffect* effect = EffectOf(shader);
    if (!effect || startVertex < 0 || primitiveCount < 0)
        return false;
    // Widened to 64 bits because the product could overflow an int. With 6 vertices in use as a
    // triangle list, start 3 and 1 primitive need 3 + 3 = 6 and pass; 2 primitives need 9 and are
    // refused.
    if (static_cast<long long>(m_count) <
        static_cast<long long>(startVertex) + static_cast<long long>(primitiveCount) * vertices_per_primitive())
        return false;
    IDirect3DDevice9* device = get_hardware()->get_device();
    device->SetStreamSource(0, m_buffer.get(), 0, static_cast<UINT>(m_stride));
    device->SetVertexDeclaration(m_declaration);
    effect->BeginPass(0);
    device->DrawPrimitive(D3dPrimitive(m_primitive), static_cast<UINT>(startVertex),
                          static_cast<UINT>(primitiveCount));
    effect->EndPass();
    return true;
}

// Does not check the index range itself: the index buffer's draw does, and its answer is handed
// back after the pass has been closed, so a refusal still ends the pass.
bool VertexBuffer::draw_indexed(hard::Shader* shader, hard::IndexBuffer* indices, int startPrimitive,
                                int primitiveCount, int baseVertex, int vertexCount)
{
    if (!has_work())
        return true;
    ID3DXEffect* effect = EffectOf(shader);
    if (!effect || !indices)
        return false;
    IDirect3DDevice9* device = get_hardware()->get_device();
    device->SetStreamSource(0, m_buffer.get(), 0, static_cast<UINT>(m_stride));
    device->SetVertexDeclaration(m_declaration);
    effect->BeginPass(0);
    // The start is given in primitives here but in indices there: for triangles, primitive 4
    // begins at index 12.
    const bool drawn = indices->draw(startPrimitive * vertices_per_primitive(), primitiveCount, baseVertex, vertexCount);
    effect->EndPass();
    return drawn;
}

// Stream 0 comes from this buffer and stream 1 from the second, each with its own stride.
// Primitive kind and range follow this buffer.
bool VertexBuffer::draw_two_streams(hard::Shader* shader, hard::VertexBuffer* second, int startVertex,
                                    int primitiveCount)
{
    if (!has_work())
        return true;
    ID3DXEffect* effect = EffectOf(shader);
    auto* other = dynamic_cast<VertexBuffer*>(second);
    // Both streams are read with the same vertex number, so the two buffers must have equally many
    // vertices in use. A null second buffer, or one of another back end, fails the cast and is
    // refused too.
    if (!effect || !other || !other->m_buffer.get() || other->m_count != m_count || startVertex < 0 || primitiveCount < 0)
        return false;
    if (static_cast<long long>(m_count) <
        static_cast<long long>(startVertex) + static_cast<long long>(primitiveCount) * vertices_per_primitive())
        return false;
    IDirect3DDevice9* device = get_hardware()->get_device();
    effect->BeginPass(0);
    device->SetStreamSource(0, m_buffer.get(), 0, static_cast<UINT>(m_stride));
    device->SetStreamSource(1, other->m_buffer.get(), 0, static_cast<UINT>(other->m_stride));
    device->DrawPrimitive(D3dPrimitive(m_primitive), static_cast<UINT>(startVertex),
                          static_cast<UINT>(primitiveCount));
    effect->EndPass();
    return true;
}

// Unlike draw_indexed, the start is already an index and goes on unscaled. The index buffer checks
// it against its own count, and the vertex counts of both streams must match as in
// draw_two_streams.
bool VertexBuffer::draw_indexed_two_streams(hard::Shader* shader, hard::VertexBuffer* second,
                                            hard::IndexBuffer* indices, int startIndex, int primitiveCount,
                                            int baseVertex, int vertexCount)
{
    if (!has_work())
        return true;
    ID3DXEffect* effect = EffectOf(shader);
    auto* other = dynamic_cast<VertexBuffer*>(second);
    if (!effect || !indices || !other || !other->m_buffer.get() || other->m_count != m_count)
        return false;
    IDirect3DDevice9* device = get_hardware()->get_device();
    effect->BeginPass(0);
    device->SetStreamSource(0, m_buffer.get(), 0, static_cast<UINT>(m_stride));
    device->SetStreamSource(1, other->m_buffer.get(), 0, static_cast<UINT>(other->m_stride));
    // Drawn within the pass, so that the effect's program draws it.
    const bool drawn = indices->draw(startIndex, primitiveCount, baseVertex, vertexCount);
    effect->EndPass();
    return drawn;
}

// ---------------------------------------------------------------------------
// Index buffer.

IndexBuffer::IndexBuffer(Hardware* hardware) : Dependent(hardware) {}

IndexBuffer::~IndexBuffer() = default;

void IndexBuffer::release()
{
    m_buffer.release();
}

// Makes room for count 16-bit indices, two bytes each, so 300 indices take 600 bytes. The managed
// pool lets Direct3D restore the contents after a device reset, which it does not do for the
// default-pool vertex buffers. The buffer is write-only, so locked memory must not be read back.
void IndexBuffer::create(int count, const char* place)
{
    Hardware* hardware = get_hardware();
    IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
    m_buffer.remake(count, place, "hardware->get_device()->CreateIndexBuffer() failed", [&](IDirect3DIndexBuffer9** made) {
        if (!device)
            return D3DERR_INVALIDCALL;
        return device->CreateIndexBuffer(static_cast<UINT>(count) * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, made, nullptr);
    });
}

// Replaces all indices at once. On hardware that is not operational it answers true and stores
// nothing, so the caller cannot tell from the result that the indices were taken.
bool IndexBuffer::Update(const unsigned* indices, int count)
{
    static const char* const kPlace = "vexo::lib3d::hard::directx8::IndexBuffer::Update";
    if (!Operational(get_hardware()))
        return true;
    count = std::max(0, count);
    // Any change of count makes a new buffer, whereas Lock asks needs_remaking first. The count is
    // cleared before create, so should that throw, no indices count as in use.
    if (!m_buffer.valid() || count != m_count) {
        m_buffer.forget();
        m_count = 0;
        if (count > 0)
            create(count, kPlace);
    }
    m_count = count;
    if (count > 0) {
        auto* target = static_cast<unsigned short*>(m_buffer.lock(0, kPlace, "index_buffer->Lock() failed"));
        // A null source fills the buffer with zeros. An index above 65535 wraps: 70000 is stored
        // as 4464.
        for (int i = 0; i < count; ++i)
            target[i] = static_cast<unsigned short>(indices ? indices[i] & 0xFFFFu : 0u);
        m_buffer.unlock();
    }
    m_buffer.set_valid();
    return true;
}

// Has no check for operational hardware, unlike Update; without a device, create reports a failed
// call. The caller writes the indices itself and must call Unlock before drawing.
unsigned short* IndexBuffer::Lock(int count)
{
    static const char* const kPlace = "vexo::lib3d::hard::directx8::IndexBuffer::Lock";
    count = std::max(0, count);
    if (count == 0) {
        m_count = 0;
        return nullptr;
    }
    if (m_buffer.needs_remaking(count))
        create(count, kPlace);
    // Only the indices asked for are locked (and so handed on at the unlock).
    void* data = m_buffer.lock(static_cast<UINT>(count) * 2u, kPlace, "index_buffer->Lock() failed");
    m_count = count;
    m_buffer.set_valid();
    return static_cast<unsigned short*>(data);
}

void IndexBuffer::Unlock()
{
    m_buffer.unlock();
}

// Binds only the indices; the vertex streams and the effect pass must already be set, as the
// vertex buffer's indexed draws do. Having nothing to draw answers true, and only a bad range
// answers false.
bool IndexBuffer::draw(int startIndex, int primitiveCount, int baseVertex, int vertexCount)
{
    Hardware* hardware = get_hardware();
    if (!Operational(hardware) || !m_buffer.get() || primitiveCount <= 0)
        return true;
    // An indexed triangle list reads three indices per primitive, all of
    // them within the indices in use.
    if (startIndex < 0 || vertexCount < 0 ||
        static_cast<long long>(startIndex) + 3LL * primitiveCount > static_cast<long long>(m_count))
        return false;
    IDirect3DDevice9* device = hardware->get_device();
    device->SetIndices(m_buffer.get());
    // The vertex range starts at 0 relative to baseVertex, so the indices drawn should lie between
    // 0 and vertexCount - 1.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, static_cast<UINT>(vertexCount),
                                 static_cast<UINT>(startIndex), static_cast<UINT>(primitiveCount));
    return true;
}

// ---------------------------------------------------------------------------
// Point buffer.

PointBuffer::PointBuffer(Hardware* hardware) : Dependent(hardware) {}

PointBuffer::~PointBuffer() = default;

void PointBuffer::on_device_lost()
{
    m_buffer.forget();
}

void PointBuffer::release()
{
    m_buffer.release();
}

// Packs the three separate arrays into one interleaved record per point. Null colours give opaque
// white and null sizes give 1; null positions leave no points in use.
bool PointBuffer::update(const float* positions, int floatCount, const float* colours, const float* sizes)
{
    static const char* const kPlace = "vexo::lib3d::hard::directx8::PointBuffer::update";
    Hardware* hardware = get_hardware();
    if (!Operational(hardware))
        return true;
    // Floats left over after the last full triple are ignored: 10 floats make 3 points.
    const int points = std::max(0, floatCount / 3);
    if (points == 0 || !positions) {
        m_count = 0;
        return true;
    }
    if (m_buffer.needs_remaking(points)) {
        // Spare room for 100 more points keeps a slowly growing set from needing a new buffer at
        // each update: 50 points get room for 150.
        const int capacity = points + 100;
        DWORD usage = D3DUSAGE_POINTS | D3DUSAGE_WRITEONLY;
        if (!hardware->has_vertex_shaders())
            usage |= D3DUSAGE_DONOTCLIP;
        m_buffer.remake(capacity, kPlace, "create_internal_vertex_buffer() failed", [&](IDirect3DVertexBuffer9** made) {
            return hardware->get_device()->CreateVertexBuffer(static_cast<UINT>(capacity) * kStride, usage, 0,
                                                              D3DPOOL_DEFAULT, made, nullptr);
        });
    }
    auto* target = static_cast<std::uint8_t*>(m_buffer.lock(0, kPlace, "vertex_buffer->Lock() failed"));
    for (int i = 0; i < points; ++i) {
        std::uint8_t* point = target + static_cast<std::size_t>(i) * kStride;
        // The position takes bytes 0 to 11, the size 12 to 15 and the colour 16 to 19. The vertex
        // elements in draw name the same offsets, so both must change together.
        float values[4] = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2], sizes ? sizes[i] : 1.0f};
        std::memcpy(point, values, sizeof values);
        DWORD channels[4] = {255, 255, 255, 255}; // r, g, b, a
        if (colours) {
            for (int c = 0; c < 4; ++c) {
                // The scaled value is clamped and then cut, not rounded: 0.5 gives 127.5 and so
                // 127, 1.2 gives 255 and -0.1 gives 0.
                const float scaled = colours[4 * i + c] * 255.0f;
                // Not a number counts as 0, never reaching the conversion.
                const int value = scaled >= 255.0f ? 255 : !(scaled > 0.0f) ? 0 : static_cast<int>(scaled);
                channels[c] = static_cast<DWORD>(value);
            }
        }
        // The source order is r, g, b, a, while a D3DCOLOR holds alpha in its top byte: opaque red
        // (1, 0, 0, 1) becomes 0xFFFF0000.
        const D3DCOLOR colour = D3DCOLOR_ARGB(channels[3], channels[0], channels[1], channels[2]);
        std::memcpy(point + 16, &colour, sizeof colour);
    }
    m_buffer.unlock();
    m_count = points;
    m_buffer.set_valid();
    return true;
}

// Begins no effect pass, so the points are drawn with the shaders and states the caller has set. A
// range beyond the points in use draws nothing rather than a part: with 50 points, start 40 allows
// 10 but not 11.
void PointBuffer::draw(int start, int count)
{
    Hardware* hardware = get_hardware();
    if (m_count <= 0 || !m_buffer.get() || !Operational(hardware) || start < 0 || count <= 0 ||
        static_cast<long long>(start) + count > m_count)
        return;
    IDirect3DDevice9* device = hardware->get_device();
    // Made at the first draw and kept for later ones. A failed creation leaves it null, so the
    // next draw tries again.
    if (!m_declaration) {
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_PSIZE, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            D3DDECL_END(),
        };
        if (FAILED(device->CreateVertexDeclaration(elements, m_declaration.Put())))
            m_declaration.Reset();
    }
    device->SetStreamSource(0, m_buffer.get(), 0, kStride);
    if (m_declaration)
        device->SetVertexDeclaration(m_declaration.Get());
    device->DrawPrimitive(D3DPT_POINTLIST, static_cast<UINT>(start), static_cast<UINT>(count));
}

} // namespace vexo::lib3d::hard::directx8
