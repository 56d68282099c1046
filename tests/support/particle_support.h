#pragma once
// Particle tests and benchmarks: PNG pictures, particle-file fixtures made
// with the library's own writer (the one the content tool uses), and a
// memory rendering hardware with index buffers, render targets and textures
// that records every list drawn into a render target.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/magic/ptc.h"
#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/hard/render_target.h"
#include "vexo/mp/creator.h"

namespace particle_support {

using Bytes = std::vector<std::uint8_t>;

// A PNG (8-bit RGBA) of 0xAARRGGBB pixels given top row first.
Bytes EncodePng(int width, int height, const std::vector<std::uint32_t>& argb);
Bytes SolidPng(int width, int height, std::uint32_t argb);

// A picture entry of a particle file.
platform::magic::PtcPicture Picture(const std::string& name, Bytes png);

// An emitter of picture 0 whose particles stand still where they are born:
// a point, speed 0, one run of 1000 ms, no loop, 100 particles at most,
// each 8 pixels wide, opaque white, living 1000 ms. Tests change what they need.
platform::magic::PtcEmitter StillEmitter(const std::string& name);

// A file of one 8 x 8 white picture and the emitters.
platform::magic::PtcFile FileOf(std::vector<platform::magic::PtcEmitter> emitters);
Bytes Write(const platform::magic::PtcFile& file);

class MemoryIndexBuffer : public vexo::lib3d::hard::IndexBuffer {
public:
    bool is_valid() override { return true; }
    bool Update(const unsigned* indices, int count) override;
    bool draw(int, int, int, int) override { return true; }
    unsigned short* Lock(int count) override;
    void Unlock() override {}
    int get_count() override { return static_cast<int>(indices.size()); }

    std::vector<unsigned short> indices;
    int locks = 0;
};

// A render target whose texture is an identity only; lose() takes the
// texture away as a lost device does.
class MemoryRenderTarget : public vexo::lib3d::hard::RenderTarget {
public:
    MemoryRenderTarget(int width, int height);
    ~MemoryRenderTarget() override;
    int get_width() override { return width; }
    int get_height() override { return height; }
    bool start_scene(double, double, double, double) override { return true; }
    vexo::lib3d::hard::Texture* get_texture() override { return texture.get(); }
    void lose() { texture.reset(); }

    int width;
    int height;
    std::unique_ptr<vexo::lib3d::hard::Texture> texture;
};

// One list drawn into a render target.
struct TargetDraw {
    vexo::lib3d::hard::RenderTarget* target = nullptr;
    bool clear = false;
    std::size_t models = 0;
    // The first model's quad: its lowest and highest x and y.
    float left = 0, bottom = 0, right = 0, top = 0;
    vexo::lib3d::hard::TextureBase* picture = nullptr;
    int blend_mode = -1;
};

class ParticleHardware : public memory_hardware::MemoryHardware {
public:
    std::unique_ptr<vexo::lib3d::hard::IndexBuffer> create_index_buffer() override;
    std::unique_ptr<vexo::lib3d::hard::RenderTarget> create_render_target(const vexo::Atom& name, int width,
                                                                          int height) override;
    std::unique_ptr<vexo::lib3d::hard::Texture> create_texture(int levels, vexo::pictureformat::Format format,
                                                               int width, int height) override;
    bool render(vexo::lib3d::hard::RenderList& list, vexo::lib3d::hard::RenderTarget* target) override;
    // The texture of a MemoryRenderTarget; null for anything else.
    vexo::lib3d::hard::TextureBase* get_render_target_texture(vexo::lib3d::hard::RenderTarget* target) override;

    std::vector<MemoryIndexBuffer*> index_buffers; // not owned
    std::vector<vexo::Atom> target_names;
    int targets_made = 0;
    int textures_made = 0;
    std::vector<TargetDraw> target_draws;
};

// The rendering services with one operational particle hardware, and the
// particle service (the renderer kind and "MPEmitter"); no particle system.
struct Setup {
    Setup();
    ~Setup();
    memory_hardware::Manager::Creator manager;
    vexo::lib3d::hard::Creator renderers;
    mp::Creator particles;
    ParticleHardware hardware;
};

} // namespace particle_support
