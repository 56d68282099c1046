#pragma once
// A rendering hardware whose vertex buffers live in memory, for tests and
// benchmarks of the processor side of rendering (batching, vertex writing,
// sorting). Nothing is drawn; draws are recorded.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/lib3d/hard/texture.h"

namespace memory_hardware {

using namespace vexo::lib3d::hard;

class MemoryVertexBuffer : public VertexBuffer {
public:
    bool is_valid() override { return true; }
    int set_declaration(const char* name) override
    {
        declaration = name;
        if (declaration == "PosTexDec")
            stride = 20;
        else if (declaration == "PosDecl")
            stride = 12;
        else if (declaration == "PosTexDecC")
            stride = 24;
        else if (declaration == "PosTexDec2")
            stride = 28;
        else
            stride = 0;
        return stride;
    }
    void* Lock(int count) override
    {
        ++locks;
        in_use = count;
        if (count == 0)
            return nullptr;
        if (bytes.size() < static_cast<std::size_t>(count) * stride)
            bytes.resize(static_cast<std::size_t>(count) * stride);
        return bytes.data();
    }
    void Unlock() override {}
    bool draw_indexed_two_streams(Shader*, VertexBuffer*, IndexBuffer*, int, int, int, int) override { return true; }
    bool draw_two_streams(Shader*, VertexBuffer*, int, int) override { return true; }
    bool draw_indexed(Shader*, IndexBuffer*, int, int, int, int) override { return true; }
    bool draw(Shader*, int, int) override { return true; }

    // Float f of vertex v.
    float At(int v, int f) const
    {
        float value;
        std::memcpy(&value, bytes.data() + static_cast<std::size_t>(v) * stride + f * 4, 4);
        return value;
    }

    std::string declaration;
    int stride = 0;
    int in_use = 0;
    int locks = 0;
    std::vector<unsigned char> bytes;
};

// 16-bit indices in memory.
class MemoryIndexBuffer : public IndexBuffer {
public:
    bool is_valid() override { return true; }
    bool Update(const unsigned* values, int count) override
    {
        indices.assign(values, values + count);
        in_use = count;
        return true;
    }
    bool draw(int, int, int, int) override { return true; }
    unsigned short* Lock(int count) override
    {
        ++locks;
        in_use = count;
        if (count == 0)
            return nullptr;
        if (indices.size() < static_cast<std::size_t>(count))
            indices.resize(static_cast<std::size_t>(count));
        return indices.data();
    }
    void Unlock() override {}
    int get_count() override { return in_use; }

    int in_use = 0;
    int locks = 0;
    std::vector<unsigned short> indices;
};

class MemoryShader : public Shader {};

// A texture that is only an identity for batching.
class MemoryTexture : public TextureBase {
public:
    MemoryTexture() : TextureBase(1, vexo::pictureformat::Format(0), 64, 64) {}
    bool is_loaded() override { return true; }
    bool bind(Shader*, int, bool, bool) override { return true; }
};

class MemoryHardware : public Hardware {
public:
    int get_width() override { return 800; }
    int get_height() override { return 600; }
    bool start_scene(double, double, double, double) override { return true; }
    Texture* get_texture() override { return nullptr; }
    bool initialize(HWND, const AttributeRow&) override { return true; }
    std::string get_description() override { return "memory"; }
    std::string get_name() override { return "1: memory"; }
    std::unique_ptr<Shader> create_shader(const vexo::Atom&) override { return std::make_unique<MemoryShader>(); }
    void stop() override {}
    bool is_operational() override { return operational; }
    bool render(RenderList&, RenderTarget*) override { return true; }
    std::unique_ptr<Texture> create_texture(int, vexo::pictureformat::Format, int, int) override { return nullptr; }
    std::unique_ptr<VertexBuffer> create_vertex_buffer(int) override
    {
        auto buffer = std::make_unique<MemoryVertexBuffer>();
        buffers.push_back(buffer.get());
        return buffer;
    }
    std::unique_ptr<IndexBuffer> create_index_buffer() override
    {
        auto buffer = std::make_unique<MemoryIndexBuffer>();
        index_buffers.push_back(buffer.get());
        return buffer;
    }
    std::unique_ptr<PointBuffer> create_point_buffer() override { return nullptr; }
    std::unique_ptr<RenderTarget> create_render_target(const vexo::Atom&, int, int) override { return nullptr; }
    TextureBase* find_render_target(const vexo::Atom&) override { return nullptr; }
    TextureBase* get_render_target_texture(RenderTarget*) override { return nullptr; }
    bool start_frame() override { return true; }
    void end_frame() override {}

    bool operational = true;
    // Every buffer made, in order (not owned; the dependents own them).
    std::vector<MemoryVertexBuffer*> buffers;
    std::vector<MemoryIndexBuffer*> index_buffers;
};

// The rendering services as the application makes them (the hardware
// manager, and the rendering service, which registers the renderer kinds),
// with one operational memory hardware.
struct Setup {
    Setup() { Manager::add_hardware(&hardware); }
    ~Setup() { Manager::remove_hardware(&hardware); }
    vexo::lib3d::hard::Creator renderers;
    Manager::Creator manager;
    MemoryHardware hardware;
};

} // namespace memory_hardware
