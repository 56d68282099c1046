/*
 * Builds particle-file fixtures in memory and implements a rendering hardware that logs what is
 * made and drawn on it. Pixels go through libpng into a picture entry, FileOf joins that with
 * emitters, and Write turns the whole into bytes. On the hardware side the create calls count or
 * list what they hand out, and render boils each list for a render target down to one TargetDraw
 * that a test can read afterwards.
 */
#include "tests/support/particle_support.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

#include "tests/support/texture_test_support.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"

namespace particle_support {

Bytes EncodePng(int width, int height, const std::vector<std::uint32_t>& argb)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to here, where the write structures are freed before
    // the failure goes on as a C++ exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    // libpng hands over the output in pieces; each is appended to `out`, which travels as the io
    // pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes row(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The shifts turn 0xAARRGGBB into the byte order R, G, B, A whatever the machine's
            // endianness: 0x80FF4020 becomes FF 40 20 80.
            const std::uint32_t v = argb[static_cast<std::size_t>(y) * width + x];
            row[static_cast<std::size_t>(x) * 4 + 0] = static_cast<std::uint8_t>(v >> 16);
            row[static_cast<std::size_t>(x) * 4 + 1] = static_cast<std::uint8_t>(v >> 8);
            row[static_cast<std::size_t>(x) * 4 + 2] = static_cast<std::uint8_t>(v);
            row[static_cast<std::size_t>(x) * 4 + 3] = static_cast<std::uint8_t>(v >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes SolidPng(int width, int height, std::uint32_t argb)
{
    return EncodePng(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
}

platform::magic::PtcPicture Picture(const std::string& name, Bytes png)
{
    platform::magic::PtcPicture picture;
    picture.name = name;
    picture.png = std::move(png);
    return picture;
}

// The point shape, zero speed and lack of a loop are not set here; they rest on PtcEmitter's
// defaults.
platform::magic::PtcEmitter StillEmitter(const std::string& name)
{
    platform::magic::PtcEmitter e;
    e.name = name;
    e.picture = 0;
    e.duration_ms = 1000.0f;
    e.life_ms = 1000.0f;
    e.max_particles = 100;
    e.sizes = {{0.0f, 8.0f}};
    e.colours = {{0.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
    return e;
}

platform::magic::PtcFile FileOf(std::vector<platform::magic::PtcEmitter> emitters)
{
    platform::magic::PtcFile file;
    // This picture must stay first, since StillEmitter refers to it by index 0.
    file.pictures.push_back(Picture("white", SolidPng(8, 8, 0xFFFFFFFFu)));
    file.emitters = std::move(emitters);
    return file;
}

Bytes Write(const platform::magic::PtcFile& file)
{
    return platform::magic::WritePtc(file);
}

// ---------------------------------------------------------------------------

bool MemoryIndexBuffer::Update(const unsigned* data, int count)
{
    // The vector is sized to exactly `count`, because get_count reports its size. A negative count
    // empties it, null data gives zeros, and values keep their low 16 bits, so 65537 is stored as
    // 1.
    indices.assign(static_cast<std::size_t>(std::max(0, count)), 0);
    for (int i = 0; i < count; ++i)
        indices[static_cast<std::size_t>(i)] = static_cast<unsigned short>(data ? data[i] & 0xFFFFu : 0u);
    return true;
}

unsigned short* MemoryIndexBuffer::Lock(int count)
{
    ++locks;
    // Each lock starts from zeros, so nothing of an earlier lock shows through.
    indices.assign(static_cast<std::size_t>(std::max(0, count)), 0);
    return count > 0 ? indices.data() : nullptr;
}

MemoryRenderTarget::MemoryRenderTarget(int width_, int height_)
    : width(width_),
      height(height_),
      texture(std::make_unique<texture_test::MemTexture>(1, vexo::pictureformat::BGRA, width_, height_, 0))
{}

MemoryRenderTarget::~MemoryRenderTarget() = default;

// The list filled here is this class's own and hides the base's list of the same name. Its
// pointers hold only as long as the caller keeps the buffers.
std::unique_ptr<vexo::lib3d::hard::IndexBuffer> ParticleHardware::create_index_buffer()
{
    auto buffer = std::make_unique<MemoryIndexBuffer>();
    index_buffers.push_back(buffer.get());
    return buffer;
}

std::unique_ptr<vexo::lib3d::hard::RenderTarget> ParticleHardware::create_render_target(const vexo::Atom& name,
                                                                                        int width, int height)
{
    ++targets_made;
    target_names.push_back(name);
    return std::make_unique<MemoryRenderTarget>(width, height);
}

std::unique_ptr<vexo::lib3d::hard::Texture> ParticleHardware::create_texture(int levels,
                                                                             vexo::pictureformat::Format format,
                                                                             int width, int height)
{
    // A hardware that is not operational refuses the texture, and the refusal is not counted.
    if (!operational)
        return nullptr;
    ++textures_made;
    // Only A8 is kept as asked; every other format is stored as BGRA, so the texture's format can
    // differ from the request.
    const vexo::pictureformat::Format stored =
        format == vexo::pictureformat::A8 ? vexo::pictureformat::A8 : vexo::pictureformat::BGRA;
    return std::make_unique<texture_test::MemTexture>(levels, stored, width, height, 0);
}

bool ParticleHardware::render(vexo::lib3d::hard::RenderList& list, vexo::lib3d::hard::RenderTarget* target)
{
    // Drawing to the screen, given as null or as the hardware itself, succeeds without a record.
    if (!target || target == this)
        return true;
    TargetDraw draw;
    draw.target = target;
    draw.clear = list.clear_flag;
    draw.models = list.entries.size();
    if (!list.entries.empty()) {
        // `models` counts the whole list, while the blend mode, picture and corners describe its
        // first entry alone.
        const vexo::lib3d::hard::RenderModel& model = *list.entries.front();
        draw.blend_mode = model.blend_mode;
        draw.picture = model.textures.empty() ? nullptr : model.textures.front().texture;
        if (auto* buffer = dynamic_cast<memory_hardware::MemoryVertexBuffer*>(model.vertex_buffer)) {
            // The corners start inside out so that the first vertex replaces them: x values of -4
            // and 4 give left -4 and right 4. The loop stops at `in_use` because the buffer never
            // shrinks and may hold older vertices beyond it.
            draw.left = draw.bottom = 1e9f;
            draw.right = draw.top = -1e9f;
            for (int v = 0; v < buffer->in_use; ++v) {
                draw.left = std::min(draw.left, buffer->At(v, 0));
                draw.right = std::max(draw.right, buffer->At(v, 0));
                draw.bottom = std::min(draw.bottom, buffer->At(v, 1));
                draw.top = std::max(draw.top, buffer->At(v, 1));
            }
        }
    }
    target_draws.push_back(draw);
    return true;
}

vexo::lib3d::hard::TextureBase* ParticleHardware::get_render_target_texture(vexo::lib3d::hard::RenderTarget* target)
{
    // The cast also turns a null target into null, and a target that has lost its texture answers
    // null too.
    auto* memory = dynamic_cast<MemoryRenderTarget*>(target);
    return memory ? memory->get_texture() : nullptr;
}

Setup::Setup()
{
    memory_hardware::Manager::add_hardware(&hardware);
}

Setup::~Setup()
{
    // Runs before the members are destroyed, so the hardware leaves the list while it and the
    // manager still exist.
    memory_hardware::Manager::remove_hardware(&hardware);
}

} // namespace particle_support
