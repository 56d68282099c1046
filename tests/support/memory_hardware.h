#pragma once
// A rendering hardware whose vertex buffers live in memory, for tests and
// benchmarks of the processor side of rendering (batching, vertex writing,
// sorting). Nothing is drawn; draws are recorded.
//
// FencedHardware is its strict kin for the fuzz targets that draw: buffers
// sized exactly to each lock and fenced, so that a write past a lock traps
// and locked room left unwritten shows, and textures that keep their pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// Locked memory of exactly the size of the lock, fenced by guard bytes on
// both sides and filled with a pattern no arithmetic writes (a signalling
// NaN), so that parts left unwritten show at the unlock.
struct FencedBytes {
    static constexpr std::size_t kGuard = 16;
    static constexpr unsigned char kFence = 0xA5;
    static constexpr std::uint32_t kUnwritten = 0x7FA5A5A5u;

    unsigned char* lock(std::size_t n)
    {
        bytes.assign(n + 2 * kGuard, kFence);
        size = n;
        for (std::size_t i = 0; i + 4 <= n; i += 4)
            std::memcpy(bytes.data() + kGuard + i, &kUnwritten, 4);
        return bytes.data() + kGuard;
    }
    // Traps when a guard byte changed: a write ran past the lock.
    void check_fence() const
    {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kFence || bytes[kGuard + size + i] != kFence)
                __builtin_trap();
    }
    bool fully_written() const
    {
        for (std::size_t i = 0; i + 4 <= size; i += 4)
            if (std::memcmp(bytes.data() + kGuard + i, &kUnwritten, 4) == 0)
                return false;
        return true;
    }
    const unsigned char* data() const { return bytes.data() + kGuard; }

    std::vector<unsigned char> bytes;
    std::size_t size = 0;
};

// Vertices in fenced memory: a negative lock or a write past the lock traps;
// `complete` tells whether the last lock was written whole.
class FencedVertexBuffer : public VertexBuffer {
public:
    bool is_valid() override { return true; }
    int set_declaration(const char* name) override
    {
        const std::string declaration = name;
        stride = declaration == "PosDecl"      ? 12
                 : declaration == "PosTexDec"  ? 20
                 : declaration == "PosTexDecC" ? 24
                                               : 28;
        return stride;
    }
    void* Lock(int count) override
    {
        if (count < 0)
            __builtin_trap();
        locked = count;
        return count == 0 ? nullptr : memory.lock(static_cast<std::size_t>(count) * stride);
    }
    void Unlock() override
    {
        if (locked > 0) {
            memory.check_fence();
            complete = memory.fully_written();
        }
    }
    bool draw_indexed_two_streams(Shader*, VertexBuffer*, IndexBuffer*, int, int, int, int) override { return true; }
    bool draw_two_streams(Shader*, VertexBuffer*, int, int) override { return true; }
    bool draw_indexed(Shader*, IndexBuffer*, int, int, int, int) override { return true; }
    bool draw(Shader*, int, int) override { return true; }

    int stride = 12;
    int locked = 0;
    bool complete = true;
    FencedBytes memory;
};

// 16-bit indices in fenced memory.
class FencedIndexBuffer : public IndexBuffer {
public:
    bool is_valid() override { return true; }
    bool Update(const unsigned*, int) override { return true; }
    bool draw(int, int, int, int) override { return true; }
    unsigned short* Lock(int count) override
    {
        if (count < 0)
            __builtin_trap();
        locked = count;
        return count == 0 ? nullptr
                          : reinterpret_cast<unsigned short*>(memory.lock(static_cast<std::size_t>(count) * 2));
    }
    void Unlock() override
    {
        if (locked > 0)
            memory.check_fence();
    }
    int get_count() override { return locked; }
    // Index i of the last lock.
    unsigned short at(int i) const
    {
        unsigned short value;
        std::memcpy(&value, memory.data() + static_cast<std::size_t>(i) * 2, 2);
        return value;
    }

    int locked = 0;
    FencedBytes memory;
};

// A texture whose level storage lives in memory (zeroed at each lock); it
// is loaded once anything was written, as a device's texture is. Drawing
// never reads it.
class PixelTexture : public Texture {
public:
    using Texture::Texture;
    bool is_loaded() override { return loaded; }
    bool bind(Shader*, int, bool, bool) override { return true; }
    void* lock(int level, int& pitch) override
    {
        const int w = std::max(1, get_storage_width() >> level);
        const int h = std::max(1, get_storage_height() >> level);
        pitch = w * 4;
        pixels.assign(static_cast<std::size_t>(pitch) * h, 0);
        return pixels.data();
    }
    void unlock(int) override { loaded = true; }
    void load(const void*, std::size_t, int) override { loaded = true; }
    void load_region(const void*, int, int, int, int, int) override { loaded = true; }
    void clear(int) override { loaded = true; }
    void clear_region(int, int, int, int, int) override { loaded = true; }

    std::vector<unsigned char> pixels;
    bool loaded = false;
};

// The fuzz targets' hardware: 256 x 256, fenced buffers sized exactly to
// each lock, and textures in memory within a device's limits (sides of 1 to
// 2048; larger ones are refused, as a device refuses them).
class FencedHardware : public MemoryHardware {
public:
    int get_width() override { return 256; }
    int get_height() override { return 256; }
    std::unique_ptr<Texture> create_texture(int levels, vexo::pictureformat::Format format, int width,
                                            int height) override
    {
        if (width < 1 || height < 1 || width > 2048 || height > 2048)
            return nullptr;
        return std::make_unique<PixelTexture>(levels, format, width, height);
    }
    std::unique_ptr<VertexBuffer> create_vertex_buffer(int) override { return std::make_unique<FencedVertexBuffer>(); }
    std::unique_ptr<IndexBuffer> create_index_buffer() override { return std::make_unique<FencedIndexBuffer>(); }
};

// A texture of PixelTexture's kind stored as a device stores a picture over
// its side limit: from the first level that fits, the larger levels skipped
// (lock answers none for them, and loaders fill the first stored level from
// the picture scaled down), as the engine's Direct3D back end does.
class SkippingTexture : public PixelTexture {
public:
    SkippingTexture(int levels, vexo::pictureformat::Format format, int width, int height, int limit)
        : PixelTexture(levels, format, width, height)
    {
        for (int side = std::max(get_storage_width(), get_storage_height()); side > limit; side /= 2)
            ++m_skipped;
        if (m_skipped > 0)
            set_level_count(m_skipped + 1); // the first stored level; the device makes the smaller ones
    }
    void* lock(int level, int& pitch) override { return level < m_skipped ? nullptr : PixelTexture::lock(level, pitch); }
    void unlock(int level) override
    {
        if (level >= m_skipped)
            PixelTexture::unlock(level);
    }
    int skipped() const { return m_skipped; }

private:
    int m_skipped = 0;
};

// FencedHardware with the engine's device back end's way with a large
// picture: a side over kSideLimit is stored at the first level that fits
// (SkippingTexture), so that what the game shows is shown here too, where
// FencedHardware refuses it.
class SkippingHardware : public FencedHardware {
public:
    static constexpr int kSideLimit = 2048;
    std::unique_ptr<Texture> create_texture(int levels, vexo::pictureformat::Format format, int width,
                                            int height) override
    {
        if (width < 1 || height < 1)
            return nullptr;
        return std::make_unique<SkippingTexture>(levels, format, width, height, kSideLimit);
    }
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
