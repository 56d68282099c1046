#pragma once
// Growable geometry buffers made by a rendering hardware. Buffers grow and
// are never shrunk.
namespace vexo::lib3d::hard {

class Shader;
class IndexBuffer;

// Primitive kinds of a vertex buffer.
enum PrimitiveType : int {
    PrimitiveTriangleList = 0,
    PrimitiveTriangleStrip = 1,
    PrimitiveLineList = 2,
    PrimitiveLineStrip = 3,
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;

    virtual bool is_valid() = 0;
    // Chooses a registered vertex layout by name; answers the stride in bytes.
    virtual int set_declaration(const char* name) = 0;
    // Room for count vertices (null for 0); the whole buffer stays locked
    // until Unlock. The count in use becomes count.
    virtual void* Lock(int count) = 0;
    virtual void Unlock() = 0;
    virtual void set_primitive_type(int) {}
    // The draws answer true when they drew or had nothing to draw, false when
    // the draw was refused. The shader's effect must have been begun.
    virtual bool draw_indexed_two_streams(Shader* shader, VertexBuffer* second, IndexBuffer* indices,
                                          int startIndex, int primitiveCount, int baseVertex, int vertexCount) = 0;
    virtual bool draw_two_streams(Shader* shader, VertexBuffer* second, int startVertex, int primitiveCount) = 0;
    virtual bool draw_indexed(Shader* shader, IndexBuffer* indices, int startPrimitive, int primitiveCount,
                              int baseVertex, int vertexCount) = 0;
    virtual bool draw(Shader* shader, int startVertex, int primitiveCount) = 0;
};

// 16-bit indices.
class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;

    virtual bool is_valid() = 0;
    // Stores each index as its low 16 bits.
    virtual bool Update(const unsigned* indices, int count) = 0;
    // Draws an indexed triangle list.
    virtual bool draw(int startIndex, int primitiveCount, int baseVertex, int vertexCount) = 0;
    // Room for count indices (null for 0).
    virtual unsigned short* Lock(int count) = 0;
    virtual void Unlock() = 0;
    virtual int get_count() = 0;
};

class PointBuffer {
public:
    virtual ~PointBuffer() = default;

    virtual bool is_valid() = 0;
    // floatCount / 3 points: positions (x, y, z), colours (r, g, b, a floats
    // 0..1) and sizes (one float) per point.
    virtual bool update(const float* positions, int floatCount, const float* colours, const float* sizes) = 0;
    virtual void draw(int start, int count) = 0;
};

} // namespace vexo::lib3d::hard
