#pragma once
// Direct3D 9 vertex, index and point buffers.
#include "platform/d3d9/d3d9.h"
#include "vexo/com_handle.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/directx8/dependent.h"

namespace vexo::lib3d::hard::directx8 {

class Hardware;

// The Direct3D buffer behind a vertex, index or point buffer: made anew,
// never shrunk, when it must hold more; locked; dropped with the device.
// It is valid while it holds what was last written to it.
template <class D3dBuffer>
class DeviceBuffer {
public:
    D3dBuffer* get() const { return m_buffer.Get(); }
    int capacity() const { return m_capacity; }
    bool valid() const { return m_valid; }
    void set_valid() { m_valid = true; }
    void invalidate() { m_valid = false; }
    // Whether it must be made anew to hold `count` units: it is gone, not
    // valid, or too small.
    bool needs_remaking(int count) const { return !m_valid || !m_buffer || m_capacity < count; }

    // Drops the Direct3D buffer; the capacity is kept unless forgotten too.
    void release()
    {
        m_valid = false;
        m_buffer.Reset();
    }
    void forget()
    {
        release();
        m_capacity = 0;
    }
    // Drops the buffer and has `create` (a call of the device's
    // CreateVertexBuffer or CreateIndexBuffer into the pointer it is given,
    // answering its HRESULT) make one of `capacity` units. On a failure no
    // buffer is left and Gluck(place, failure) is thrown.
    template <class Create>
    void remake(int capacity, const char* place, const char* failure, Create create)
    {
        forget();
        if (FAILED(create(m_buffer.Put())) || !m_buffer) {
            m_buffer.Reset();
            throw Gluck(place, failure);
        }
        m_capacity = capacity;
    }
    // The first `bytes` bytes locked (0: the whole buffer); Gluck(place,
    // failure) when the lock fails.
    void* lock(UINT bytes, const char* place, const char* failure)
    {
        void* data = nullptr;
        if (FAILED(m_buffer->Lock(0, bytes, &data, 0)) || !data)
            throw Gluck(place, failure);
        return data;
    }
    void unlock()
    {
        if (m_buffer)
            m_buffer->Unlock();
    }

private:
    ComHandle<D3dBuffer> m_buffer;
    int m_capacity = 0;
    bool m_valid = false;
};

class VertexBuffer : public hard::VertexBuffer, public Dependent {
public:
    explicit VertexBuffer(Hardware* hardware);
    ~VertexBuffer() override;

    bool is_valid() override { return m_buffer.valid(); }
    // One of the hardware's registered declarations; 0 (nothing changed) for
    // an unknown name.
    int set_declaration(const char* name) override;
    // Grows when the buffer is not valid or too small; never shrinks.
    void* Lock(int count) override;
    void Unlock() override;
    void set_primitive_type(int kind) override { m_primitive = kind; }
    bool draw_indexed_two_streams(hard::Shader* shader, hard::VertexBuffer* second, hard::IndexBuffer* indices, int startIndex,
                                  int primitiveCount, int baseVertex, int vertexCount) override;
    bool draw_two_streams(hard::Shader* shader, hard::VertexBuffer* second, int startVertex, int primitiveCount) override;
    bool draw_indexed(hard::Shader* shader, hard::IndexBuffer* indices, int startPrimitive, int primitiveCount, int baseVertex,
                      int vertexCount) override;
    bool draw(hard::Shader* shader, int startVertex, int primitiveCount) override;

    void on_device_lost() override { release(); }
    void release() override;

    int get_count() const { return m_count; }
    int get_capacity() const { return m_buffer.capacity(); }
    int get_stride() const { return m_stride; }
    int get_primitive_type() const { return m_primitive; }
    IDirect3DVertexBuffer9* get_d3d_buffer() const { return m_buffer.get(); }
    // Vertices each primitive of the current kind counts in the bounds test.
    int vertices_per_primitive() const;

private:
    // Whether a draw has anything to do; false also when the hardware does not work.
    bool has_work() const;

    DeviceBuffer<IDirect3DVertexBuffer9> m_buffer;
    // The shader's declaration (its own; not held).
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    int m_count = 0;
    int m_stride = 0;
    int m_primitive = PrimitiveTriangleList;
};

class IndexBuffer : public hard::IndexBuffer, public Dependent {
public:
    explicit IndexBuffer(Hardware* hardware);
    ~IndexBuffer() override;

    bool is_valid() override { return m_buffer.valid(); }
    bool Update(const unsigned* indices, int count) override;
    // Refuses (false) a range beyond the indices in use.
    bool draw(int startIndex, int primitiveCount, int baseVertex, int vertexCount) override;
    unsigned short* Lock(int count) override;
    void Unlock() override;
    int get_count() override { return m_count; }

    // Managed pool: nothing is lost with the device.
    void on_device_lost() override {}
    void release() override;

    int get_capacity() const { return m_buffer.capacity(); }
    IDirect3DIndexBuffer9* get_d3d_buffer() const { return m_buffer.get(); }

private:
    void create(int count, const char* place);

    DeviceBuffer<IDirect3DIndexBuffer9> m_buffer;
    int m_count = 0;
};

// Points of 32 bytes: x, y, z, size (floats) and an A8R8G8B8 colour.
class PointBuffer : public hard::PointBuffer, public Dependent {
public:
    static constexpr int kStride = 32;

    explicit PointBuffer(Hardware* hardware);
    ~PointBuffer() override;

    bool is_valid() override { return m_buffer.valid(); }
    bool update(const float* positions, int floatCount, const float* colours, const float* sizes) override;
    void draw(int start, int count) override;

    void on_device_lost() override;
    void release() override;

    int get_count() const { return m_count; }
    int get_capacity() const { return m_buffer.capacity(); }

private:
    DeviceBuffer<IDirect3DVertexBuffer9> m_buffer;
    ComHandle<IDirect3DVertexDeclaration9> m_declaration;
    int m_count = 0;
};

} // namespace vexo::lib3d::hard::directx8
