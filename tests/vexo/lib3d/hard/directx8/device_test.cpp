// The Direct3D 9 hardware on a real window under the Direct3D layer: the
// frame cycle, the lost device, textures, render targets, buffers and shaders.
// Needs a display (Xvfb).
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/test_hooks.h"
#include "tests/support/test_window.h"
#include "tests/support/tree_paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/hard/directx8/buffers.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/directx8/shader.h"
#include "vexo/lib3d/hard/directx8/texture.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace hard = vexo::lib3d::hard;
namespace dx = vexo::lib3d::hard::directx8;
using vexo::Atom;

namespace {

// Opaque red with alpha in the top byte: what a quad drawn with the "col" shader leaves when no
// colour is set.
constexpr std::uint32_t kDeviceRed = 0xFFFF0000u;

// Rows lie without gaps, so a pixel is at y * width + x. At does not check its range, and values
// is empty after a failed read, so the tests assert the width before they look at a pixel.
struct TargetPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> values;
    std::uint32_t At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// Level 0 of a render-target texture, top row first.
TargetPixels ReadTarget(IDirect3DTexture9* texture)
{
    TargetPixels pixels;
    IDirect3DSurface9* surface = nullptr;
    if (!texture || FAILED(texture->GetSurfaceLevel(0, &surface)))
        return pixels;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.width = static_cast<int>(desc.Width);
        pixels.height = static_cast<int>(desc.Height);
        pixels.values.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
        // Copied row by row, because a locked row may be longer than its pixels: Pitch counts the
        // padding, width * 4 does not.
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy(&pixels.values[static_cast<std::size_t>(y) * pixels.width],
                        static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, pixels.width * 4u);
        surface->UnlockRect();
    }
    // GetSurfaceLevel added a reference. Left in place it would keep the render target alive, and
    // Direct3D 9 refuses to reset a device with such an object outstanding.
    surface->Release();
    return pixels;
}

// Device data with a serial number, so that fresh data can be told from old.
struct DeviceData {
    int serial;
    std::unique_ptr<hard::VertexBuffer> buffer;
};
// It only goes up, so a serial above a remembered value belongs to data made after that moment.
int g_device_serial = 0;

// An object with one piece of data for each working hardware. The data is made in on_add_hardware,
// both when the object registers and when a hardware returns after a reset, so one method serves
// the first build and the rebuild.
class BufferOwner : public vexo::HardwareDependentObject<hard::Manager, DeviceData> {
public:
    // Registration calls on_add_hardware for the hardware already listed. It has to happen in this
    // class's constructor, since a virtual call from a base constructor would not reach the
    // override.
    BufferOwner() { RegisterDependent(); }
    ~BufferOwner() { UnregisterDependent(); }
    void on_add_hardware(hard::Hardware* hardware) override
    {
        // A hardware that was never started has no device to make a buffer with, so it gets no
        // entry at all.
        if (hardware->is_operational())
            add_device_data(hardware, std::make_unique<DeviceData>(
                                          DeviceData{++g_device_serial, hardware->create_vertex_buffer(1)}));
    }
};

// Starts a windowed hardware on a 640 x 480 window for each test. The hardware, device and shader
// pointers are borrowed from the creator and must not be used once it is reset.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = test_support::MakeTestWindow(640, 480, "hard test");
        ASSERT_NE(window, nullptr);
        creator = std::make_unique<dx::Creator>();
        ASSERT_EQ(dx::Creator::get_hardwares().size(), 1u) << "no Direct3D adapter (is a display set?)";
        hardware = dx::Creator::get_hardwares()[0];
        // Set before start, which makes the device and reads the mode.
        ASSERT_TRUE(hardware->set_attribute("Fullscreen", "No (Window mode)"));
        ASSERT_TRUE(hardware->start(window));
        device = hardware->get_device();
        col = dynamic_cast<dx::Shader*>(hardware->get_shader(Atom("col")));
        texcol = dynamic_cast<dx::Shader*>(hardware->get_shader(Atom("texcol")));
        ASSERT_TRUE(col && col->get_effect() && texcol && texcol->get_effect());
    }

    void TearDown() override
    {
        // The creator goes first, so the device is gone before the window it presents to. The
        // window is checked because googletest runs TearDown even when an assertion in SetUp has
        // failed.
        creator.reset();
        if (window)
            DestroyWindow(window);
    }

    // Two triangles covering clip space, drawn with a shader's pass 0.
    bool DrawQuad(hard::VertexBuffer& buffer, dx::Shader* shader)
    {
        // The layout comes before Lock, because it gives the size of a vertex: three floats, 12
        // bytes. The six corners are then 72 bytes.
        EXPECT_EQ(buffer.set_declaration("PosDecl"), 12);
        auto* v = static_cast<float*>(buffer.Lock(6));
        const float corners[6][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
        std::memcpy(v, corners, sizeof corners);
        buffer.Unlock();
        UINT passes = 0;
        // The pass can only be drawn between Begin and End. With this flag the effect does not put
        // back the device state it changes, so the state stays set after End.
        shader->get_effect()->Begin(&passes, D3DXFX_DONOTSAVESTATE);
        const bool drawn = buffer.draw(shader, 0, 2);
        shader->get_effect()->End();
        return drawn;
    }

    // Runs frames until one is accepted (at most four).
    int FramesUntilAccepted()
    {
        // The count is the result: 1 when nothing is wrong, 3 after a loss (lost, reset,
        // accepted), and 0 when none of the four was accepted.
        for (int frame = 1; frame <= 4; ++frame)
            if (hardware->start_frame())
                return frame;
        return 0;
    }

    HWND window = nullptr;
    std::unique_ptr<dx::Creator> creator;
    dx::Hardware* hardware = nullptr;
    IDirect3DDevice9* device = nullptr;
    dx::Shader* col = nullptr;
    dx::Shader* texcol = nullptr;
};

} // namespace

TEST_F(DeviceTest, StartFrameMinimiseAndResize)
{
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(hardware->get_name().rfind("1: DirectX8 on ", 0), 0u);
    EXPECT_EQ(hardware->get_name(), "1: DirectX8 on " + hardware->get_description());
    EXPECT_EQ(hard::Manager::get_hardwares(), (std::vector<hard::Hardware*>{hardware}));
    EXPECT_TRUE(hardware->is_operational());
    EXPECT_EQ(hardware->get_width(), 640);
    EXPECT_EQ(hardware->get_height(), 480);
    EXPECT_TRUE(hardware->get_present_parameters().Windowed);

    // An accepted frame's start draws nothing of its own.
    platform::d3d9_test::ResetDrawCallCount(device);
    EXPECT_TRUE(hardware->start_frame());
    EXPECT_TRUE(hardware->start_frame());
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device), 0u);

    // The back buffer's viewport from normalised edges.
    ASSERT_TRUE(hardware->start_scene(0, 1, 1, -1));
    D3DVIEWPORT9 viewport{};
    // The edges are left, top, right and bottom from -1 to 1, with y up. Left 0 becomes (0 + 1) /
    // 2 * 640 = 320 and right 1 becomes 640; top 1 is row 0 and bottom -1 is row 480.
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 320u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(viewport.Height, 480u);
    device->EndScene();
    hardware->end_frame();

    // Minimised: no frame, and the device is not touched.
    MoveWindow(window, 0, 0, 0, 0, TRUE);
    EXPECT_FALSE(hardware->start_frame());
    // The counter was last reset before the two frame starts, so it also covers the scene that was
    // begun and ended without a draw.
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device), 0u);
    EXPECT_TRUE(hardware->is_operational());

    // Resized: one frame is skipped while the device resets and rebuilds.
    MoveWindow(window, 0, 0, 320, 240, TRUE);
    EXPECT_FALSE(hardware->start_frame());
    EXPECT_TRUE(hardware->start_frame());
    EXPECT_EQ(hardware->get_width(), 320);
    EXPECT_EQ(hardware->get_height(), 240);
}

// The frame pacing: the processor may be one frame ahead of the renderer.
// The device's maximum frame latency is 1, so each present waits for the
// fence of the frame presented before it (and for no other), and the
// renderer may still be drawing only the frame just presented; a frame's
// start draws nothing, reads nothing back and changes no target. A reset
// keeps it so.
TEST_F(DeviceTest, FramesRunAtMostOneFrameAheadOfTheRenderer)
{
    namespace hooks = platform::d3d9_test;
    // One whole frame is presented before the counting, so the first counted present already has a
    // frame before it to wait for.
    ASSERT_GT(FramesUntilAccepted(), 0);
    hard::RenderList list;
    list.clear_flag = true;
    list.clear_color = vexo::Color(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(hardware->render(list, hardware));
    hardware->end_frame();
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "as made");
        if (reset) {
            hooks::LoseDevice(device, 1);
            // The reset drops what was presented before, so one frame is presented again before
            // the counting goes on.
            ASSERT_GT(FramesUntilAccepted(), 0);
            ASSERT_TRUE(hardware->render(list, hardware));
            hardware->end_frame();
        }
        UINT latency = 0;
        ASSERT_EQ(device->GetMaximumFrameLatency(&latency), D3D_OK);
        EXPECT_EQ(latency, 1u);
        for (int frame = 0; frame < 8; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            // Reset for each frame, so the numbers belong to this frame alone. The copy taken
            // right after start_frame holds only what the start itself did.
            hooks::ResetCounters(device);
            ASSERT_TRUE(hardware->start_frame());
            const hooks::DeviceCounters started = hooks::GetCounters(device);
            EXPECT_EQ(started.readBacks, 0ul);
            EXPECT_EQ(started.draws, 0ul);
            EXPECT_EQ(started.targetChanges, 0ul);
            list.clear_color = vexo::Color(0.0f, static_cast<float>(frame) / 8.0f, 0.0f, 1.0f);
            ASSERT_TRUE(hardware->render(list, hardware));
            hardware->end_frame();
            // Exactly one: none would let the processor run further ahead, and a second would be a
            // wait for some other frame.
            EXPECT_EQ(hooks::GetCounters(device).frameWaits, 1ul) << "the present waits for the frame before";
            // One when the renderer is still drawing the frame just presented, none when it has
            // finished already.
            EXPECT_LE(hooks::GetUnfinishedFrameCount(device), 1u);
        }
    }
}

TEST_F(DeviceTest, LostThenNotResetDeviceRebuildsEveryDependent)
{
    // A second, idle hardware listed after the working one.
    dx::Hardware idle(hardware->get_direct3d(), 0, D3DDEVTYPE_HAL,
                      dx::Creator::read_device_caps(hardware->get_direct3d(), 0, D3DDEVTYPE_HAL));
    // The idle hardware is never started, so it stays not operational. The manager is given the
    // address of a local object, which is why the test takes it off the list again at its end.
    hard::Manager::add_hardware(&idle);
    ASSERT_EQ(hard::Manager::get_hardwares(), (std::vector<hard::Hardware*>{hardware, &idle}));

    // Several owners, so that the release and the rebuild have to get past the first one in the
    // list.
    BufferOwner owners[3];
    // Taken after the owners made their first data, so any higher serial means data made by the
    // reset.
    const int before = g_device_serial;
    for (BufferOwner& owner : owners) {
        // One entry, not two: the idle hardware is listed as well but was passed over.
        ASSERT_EQ(owner.get_device_data().size(), 1u);
        ASSERT_EQ(owner.get_device_data()[0].first, hardware);
    }
    auto texture = hardware->create_texture(1, vexo::pictureformat::BGRA, 16, 16);
    texture->clear(0);
    EXPECT_TRUE(texture->is_loaded());

    // With a count of 1 the first start_frame below finds the device lost and the second finds it
    // ready to be reset.
    platform::d3d9_test::LoseDevice(device, 1);
    EXPECT_FALSE(hardware->start_frame()); // lost: device objects released
    EXPECT_FALSE(hardware->is_operational());
    EXPECT_FALSE(texture->is_loaded());
    EXPECT_FALSE(hardware->start_frame()); // not reset: reset and restore
    EXPECT_TRUE(hardware->is_operational());
    EXPECT_TRUE(hardware->start_frame());

    for (BufferOwner& owner : owners) {
        // Still one entry, so the old data was dropped with the loss and not kept beside the new.
        ASSERT_EQ(owner.get_device_data().size(), 1u);
        EXPECT_EQ(owner.get_device_data()[0].first, hardware);
        EXPECT_GT(owner.get_device_data()[0].second->serial, before);
        EXPECT_EQ(owner.find_device_data(&idle), nullptr);
    }
    // The order has changed: the hardware left the list when its device was lost and joined again
    // at the end after the reset.
    EXPECT_EQ(hard::Manager::get_hardwares(), (std::vector<hard::Hardware*>{&idle, hardware}));
    // Shaders stay cached across the reset.
    EXPECT_EQ(hardware->get_shader(Atom("col")), col);
    hard::Manager::remove_hardware(&idle);
}

TEST_F(DeviceTest, TextureStoresPowerOfTwoAndBindsItsFractions)
{
    // Both sides go up to a power of two, 512 x 256, and the fractions say how much of that the
    // picture fills: 300 / 512 = 0.5859375 and 200 / 256 = 0.78125.
    auto texture = hardware->create_texture(1, vexo::pictureformat::BGRA, 300, 200);
    EXPECT_EQ(texture->get_storage_width(), 512);
    EXPECT_EQ(texture->get_storage_height(), 256);
    EXPECT_EQ(texture->get_u_fraction(), 0.5859375f);
    EXPECT_EQ(texture->get_v_fraction(), 0.78125f);
    EXPECT_EQ(texture->get_level_count(), 1);
    // Making a texture does not count as loading it; clearing it does.
    EXPECT_FALSE(texture->is_loaded());
    texture->clear(0);
    EXPECT_TRUE(texture->is_loaded());

    ASSERT_TRUE(texture->bind(texcol, 0, false, false));
    D3DXMATRIX matrix{};
    ASSERT_EQ(texcol->get_effect()->GetMatrix("TexMatr", &matrix), D3D_OK);
    // The fractions stand on the diagonal, so a coordinate of 1 lands on the picture's edge and
    // not on that of the storage. Both fractions are exact in binary, which allows a comparison
    // byte by byte.
    const float expected[16] = {0.5859375f, 0, 0, 0, 0, 0.78125f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&matrix.m[0][0], expected, sizeof expected), 0);
    DWORD value = 0;
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    // With both flags false the texture is clamped at its edges and sampled without filtering.
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));

    // Stages the shader has no texture for, and shaders without textures.
    EXPECT_FALSE(texture->bind(texcol, 1, true, true));
    EXPECT_FALSE(texture->bind(col, 0, true, true));
    EXPECT_FALSE(texture->bind(nullptr, 0, true, true));
}

TEST_F(DeviceTest, OversizedPicturesSkipLevelsByTheLogOfTheRatio)
{
    struct Case {
        int width, height, limit;
        int skipped;
        UINT storedWidth, storedHeight;
    };
    // The skipped levels are the base 2 logarithm of width over limit: 4096 / 2048 = 2 skips 1,
    // and 4096 / 512 = 8 skips 3. Each one halves both sides, so 4096 x 256 is stored as 512 x 32.
    // The last picture is below its limit and is only rounded up to powers of two.
    for (const Case& c : {Case{4096, 1024, 2048, 1, 2048, 512}, Case{4096, 256, 512, 3, 512, 32},
                          Case{300, 200, 2048, 0, 512, 256}}) {
        SCOPED_TRACE(c.width);
        dx::Texture texture(hardware, 1, vexo::pictureformat::BGRA, D3DFMT_A8R8G8B8, c.width, c.height, c.limit, false);
        EXPECT_EQ(texture.get_skipped_levels(), c.skipped);
        // Levels keep the numbers they have in the full picture, and the skipped ones are counted.
        // The one stored level is therefore level 0 to Direct3D but level c.skipped to the
        // texture's own methods.
        EXPECT_EQ(texture.get_level_count(), c.skipped + 1);
        D3DSURFACE_DESC desc{};
        texture.get_d3d_texture()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, c.storedWidth);
        EXPECT_EQ(desc.Height, c.storedHeight);
        int pitch = -1;
        if (c.skipped > 0) {
            // A skipped level has no storage to lock, and the refusal leaves the caller's pitch as
            // it was.
            EXPECT_EQ(texture.lock(0, pitch), nullptr);
            EXPECT_EQ(pitch, -1);
        }
        EXPECT_NE(texture.lock(c.skipped, pitch), nullptr);
        EXPECT_GE(pitch, static_cast<int>(c.storedWidth) * 4);
        texture.unlock(c.skipped);
        // Locking and unlocking the stored level is enough to make the texture count as loaded.
        EXPECT_TRUE(texture.is_loaded());
    }
}

TEST_F(DeviceTest, RegionsWriteOnlyInsideTheirRectangle)
{
    auto texture = hardware->create_texture(1, vexo::pictureformat::BGRA, 8, 8);
    std::vector<std::uint8_t> fill(8 * 8 * 4, 0x11);
    int pitch = 0;
    void* bits = texture->lock(0, pitch);
    ASSERT_NE(bits, nullptr);
    // The 32 bytes are a row of eight pixels; the rows themselves start a pitch apart.
    for (int row = 0; row < 8; ++row)
        std::memcpy(static_cast<std::uint8_t*>(bits) + row * pitch, fill.data(), 32);
    texture->unlock(0);

    // A 2 x 2 block in the bottom-right corner, its source rows a pitch apart.
    std::vector<std::uint32_t> source(static_cast<std::size_t>(pitch) / 4 * 2, 0xAABBCCDDu);
    // The arguments are the data, the level, x, y, width and height, so this writes columns 6 and
    // 7 of rows 6 and 7.
    texture->load_region(source.data(), 0, 6, 6, 2, 2);
    texture->clear_region(0, 0, 0, 1, 1);
    // Oversized sizes are cut at the level's edge.
    texture->clear_region(0, 7, 0, 100, 1);
    // A whole-level load never copies more than the level holds.
    std::vector<std::uint8_t> huge(static_cast<std::size_t>(pitch) * 64, 0x22);
    auto other = hardware->create_texture(1, vexo::pictureformat::BGRA, 8, 8);
    // The input is pitch * 64 bytes while the level has only 8 rows, so copying all of it would
    // write far past the locked memory.
    other->load(huge.data(), huge.size(), 0);

    bits = texture->lock(0, pitch);
    // The lambda reads through bits and pitch by reference, so it is valid only between this lock
    // and the unlock below.
    auto pixel = [&](int x, int y) {
        std::uint32_t value;
        std::memcpy(&value, static_cast<std::uint8_t*>(bits) + y * pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(pixel(6, 6), 0xAABBCCDDu);
    EXPECT_EQ(pixel(7, 7), 0xAABBCCDDu);
    EXPECT_EQ(pixel(5, 7), 0x11111111u); // left of the block, on its last row
    EXPECT_EQ(pixel(0, 7), 0x11111111u);
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(1, 0), 0x11111111u);
    // The region started at column 7 with a width of 100 and was cut to this one pixel. Uncut,
    // with rows of 32 bytes, it would run on through the following rows and wipe the pixels
    // checked above.
    EXPECT_EQ(pixel(7, 0), 0u);
    texture->unlock(0);
}

TEST_F(DeviceTest, RenderTargetDrawsIntoItsCornerThenAfterALostDeviceIntoTheWholeTexture)
{
    const Atom name("#target#");
    auto target = hardware->create_render_target(name, 300, 200);
    auto* ours = dynamic_cast<dx::RenderTarget*>(target.get());
    ASSERT_NE(ours, nullptr);
    // The target reports the size of its storage, not the 300 x 200 that was asked for.
    EXPECT_EQ(target->get_width(), 512);
    EXPECT_EQ(target->get_height(), 256);
    EXPECT_FALSE(ours->is_loaded());
    // The cast gives both pointers the same base type, so that the comparison is about one object
    // seen through its texture side.
    EXPECT_EQ(hardware->find_render_target(name), static_cast<hard::TextureBase*>(ours));
    EXPECT_EQ(hardware->get_render_target_texture(target.get()), static_cast<hard::TextureBase*>(ours));
    // A second target may carry the same name; the lookup goes on finding the first.
    auto second = hardware->create_render_target(name, 16, 16);
    EXPECT_EQ(hardware->find_render_target(name), static_cast<hard::TextureBase*>(ours));

    auto buffer = hardware->create_vertex_buffer(1);
    ASSERT_TRUE(hardware->start_frame());
    ASSERT_TRUE(target->start_scene(-1, 1, 1, -1));
    ASSERT_TRUE(DrawQuad(*buffer, col));
    device->EndScene();
    TargetPixels pixels = ReadTarget(ours->get_inner()->get_d3d_texture());
    ASSERT_EQ(pixels.width, 512);
    EXPECT_EQ(pixels.At(0, 0), kDeviceRed);
    // This is the last pixel of the 300 x 200 corner, and the next two points are the first ones
    // outside it. They are only checked for not being red, as nothing says what they hold.
    EXPECT_EQ(pixels.At(299, 199), kDeviceRed);
    EXPECT_NE(pixels.At(300, 0), kDeviceRed);
    EXPECT_NE(pixels.At(0, 200), kDeviceRed);
    EXPECT_NE(pixels.At(511, 255), kDeviceRed);
    ASSERT_TRUE(ours->bind(texcol, 0, true, true));
    D3DXMATRIX matrix{};
    texcol->get_effect()->GetMatrix("TexMatr", &matrix);
    // The texture matrix fits the corner that was drawn, 300 / 512, so coordinates up to 1 show
    // just the picture.
    EXPECT_EQ(matrix._11, 0.5859375f);

    platform::d3d9_test::LoseDevice(device, 1);
    EXPECT_EQ(FramesUntilAccepted(), 3);
    // The reset does not bring the target's texture back. The next start_scene makes it anew,
    // after which the target is valid again.
    EXPECT_FALSE(ours->is_valid());

    ASSERT_TRUE(target->start_scene(-1, 1, 1, -1));
    EXPECT_TRUE(ours->is_valid());
    ASSERT_TRUE(DrawQuad(*buffer, col));
    device->EndScene();
    // The inner texture is asked for again, since the one read before was released with the lost
    // device.
    pixels = ReadTarget(ours->get_inner()->get_d3d_texture());
    ASSERT_EQ(pixels.width, 512);
    EXPECT_EQ(pixels.At(511, 255), kDeviceRed);
    // This point lay outside the corner in the first drawing and is covered now.
    EXPECT_EQ(pixels.At(300, 200), kDeviceRed);
    // A render target does not count as loaded even after it was drawn into, yet it can be bound.
    EXPECT_FALSE(ours->is_loaded());
    ours->bind(texcol, 0, true, true);
    texcol->get_effect()->GetMatrix("TexMatr", &matrix);
    // The drawing covers the whole texture now, so the matrix has to be the identity in both
    // directions to match it.
    EXPECT_EQ(matrix._11, 1.0f);
    EXPECT_EQ(matrix._22, 1.0f);
}

TEST_F(DeviceTest, VertexBuffersGrowAndCheckTheirDrawBounds)
{
    auto base = hardware->create_vertex_buffer(1);
    auto* buffer = dynamic_cast<dx::VertexBuffer*>(base.get());
    ASSERT_NE(buffer, nullptr);
    // The result is the size of one vertex in bytes, or 0 for a name that is not known. "PosDecl"
    // comes last because the drawing below uses it.
    EXPECT_EQ(buffer->set_declaration("PosTexDecC"), 24);
    EXPECT_EQ(buffer->set_declaration("PosTexUDDec4"), 84);
    EXPECT_EQ(buffer->set_declaration("NoSuchLayout"), 0);
    EXPECT_EQ(buffer->set_declaration("PosDecl"), 12);

    ASSERT_TRUE(hardware->start_frame());
    ASSERT_TRUE(hardware->start_scene(-1, 1, 1, -1));
    // Reset after the scene has begun, so the count further down holds only what the buffer's own
    // draws sent to the device.
    platform::d3d9_test::ResetDrawCallCount(device);
    UINT passes = 0;
    col->get_effect()->Begin(&passes, D3DXFX_DONOTSAVESTATE);

    EXPECT_EQ(buffer->Lock(0), nullptr);
    // Drawing an empty buffer succeeds without a call to the device, which is why the count below
    // is 1 and not 2.
    EXPECT_TRUE(buffer->draw(col, 0, 1));

    ASSERT_NE(buffer->Lock(29), nullptr);
    buffer->Unlock();
    // Ten triangles need 30 vertices and only 29 are there, so the draw is refused as a whole and
    // not cut short.
    EXPECT_FALSE(buffer->draw(col, 0, 10));
    ASSERT_NE(buffer->Lock(30), nullptr);
    buffer->Unlock();
    EXPECT_EQ(buffer->get_capacity(), 30);
    EXPECT_TRUE(buffer->draw(col, 0, 10));
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device), 1u);

    // Line lists count two vertices a primitive.
    buffer->set_primitive_type(hard::PrimitiveLineList);
    // Fifteen lines take 30 vertices, just what is there; the same number from a later start would
    // run past the end.
    EXPECT_TRUE(buffer->draw(col, 0, 15));
    EXPECT_FALSE(buffer->draw(col, 1, 15));

    // Never shrunk; grown when too small; made anew after a layout change.
    IDirect3DVertexBuffer9* d3dBuffer = buffer->get_d3d_buffer();
    ASSERT_NE(buffer->Lock(10), nullptr);
    buffer->Unlock();
    EXPECT_EQ(buffer->get_capacity(), 30);
    // The count follows the last Lock, while the capacity stays at what the storage can hold.
    EXPECT_EQ(buffer->get_count(), 10);
    EXPECT_EQ(buffer->get_d3d_buffer(), d3dBuffer);
    ASSERT_NE(buffer->Lock(40), nullptr);
    buffer->Unlock();
    EXPECT_EQ(buffer->get_capacity(), 40);
    buffer->set_declaration("PosTexDec");
    // The capacity was counted in vertices of the old size, so the storage is dropped with the old
    // layout. The next Lock makes one for exactly the five it asks for.
    EXPECT_FALSE(buffer->is_valid());
    ASSERT_NE(buffer->Lock(5), nullptr);
    buffer->Unlock();
    EXPECT_EQ(buffer->get_capacity(), 5);

    // Two streams must hold the same number of vertices.
    auto second = hardware->create_vertex_buffer(1);
    second->set_declaration("PosTexDec");
    second->Lock(6);
    second->Unlock();
    // The first buffer holds 5 vertices and the second 6, so the pair is refused although one
    // triangle would fit in both.
    EXPECT_FALSE(buffer->draw_two_streams(col, second.get(), 0, 1));

    col->get_effect()->End();
    device->EndScene();
}

TEST_F(DeviceTest, IndexBuffersStoreLowBitsAndNeverLockPastTheirStorage)
{
    auto base = hardware->create_index_buffer();
    auto* indices = dynamic_cast<dx::IndexBuffer*>(base.get());
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->Lock(0), nullptr);

    const unsigned values[3] = {1, 70000, 65535};
    ASSERT_TRUE(indices->Update(values, 3));
    EXPECT_EQ(indices->get_count(), 3);
    unsigned short* stored = indices->Lock(3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored[0], 1);
    // Indices are stored in 16 bits and the rest is cut off: 70000 - 65536 = 4464. The largest
    // value that survives is 65535.
    EXPECT_EQ(stored[1], 4464);
    EXPECT_EQ(stored[2], 65535);
    indices->Unlock();

    // Lock 100, update with 50, lock 80 again: the buffer must have room for 80.
    ASSERT_NE(indices->Lock(100), nullptr);
    indices->Unlock();
    std::vector<unsigned> fifty(50, 7);
    // The update sets the count to 50, less than the storage of 100. The capacity has to go on
    // describing the real storage, or the next Lock would hand out too little room.
    ASSERT_TRUE(indices->Update(fifty.data(), 50));
    ASSERT_NE(indices->Lock(80), nullptr);
    indices->Unlock();
    EXPECT_GE(indices->get_capacity(), 80);
    D3DINDEXBUFFER_DESC desc{};
    indices->get_d3d_buffer()->GetDesc(&desc);
    // Asks the Direct3D buffer itself and not the wrapper's own number: 80 indices of two bytes
    // are 160 bytes.
    EXPECT_GE(desc.Size, 160u);

    // Drawing reads three indices a triangle, all within the indices in use.
    auto vertices = hardware->create_vertex_buffer(1);
    vertices->set_declaration("PosDecl");
    std::memset(vertices->Lock(6), 0, 6 * 12);
    vertices->Unlock();
    std::vector<unsigned> six{0, 1, 2, 3, 4, 5};
    indices->Update(six.data(), 6);
    ASSERT_TRUE(hardware->start_frame());
    ASSERT_TRUE(hardware->start_scene(-1, 1, 1, -1));
    UINT passes = 0;
    col->get_effect()->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    // Two triangles from index 0 read 0 + 2 * 3 = 6 indices, all there are. From index 1 they
    // would need 7, so the next call is refused.
    EXPECT_TRUE(vertices->draw_indexed(col, indices, 0, 2, 0, 6));
    EXPECT_FALSE(vertices->draw_indexed(col, indices, 1, 2, 0, 6));
    col->get_effect()->End();
    device->EndScene();
}

TEST_F(DeviceTest, PointBuffersKeepHeadroomAndLoseItWithTheDevice)
{
    auto base = hardware->create_point_buffer();
    auto* points = dynamic_cast<dx::PointBuffer*>(base.get());
    ASSERT_NE(points, nullptr);
    std::vector<float> positions(3 * 200, 0.5f);
    std::vector<float> colours(4 * 200, 2.0f);
    std::vector<float> sizes(200, 4.0f);
    ASSERT_TRUE(points->update(positions.data(), 9, colours.data(), sizes.data()));
    EXPECT_EQ(points->get_count(), 3);
    // The second argument of update counts floats of position, not points: 9 floats are 3 points.
    // Storage is made for 100 more than needed, 103 here and 200 + 100 = 300 after the next call.
    EXPECT_EQ(points->get_capacity(), 103);
    ASSERT_TRUE(points->update(positions.data(), 600, colours.data(), sizes.data()));
    EXPECT_EQ(points->get_capacity(), 300);

    platform::d3d9_test::LoseDevice(device, 1);
    EXPECT_FALSE(hardware->start_frame());
    EXPECT_FALSE(points->is_valid());
    // The storage is released with the lost device, so the capacity goes to 0 and does not keep
    // its old value.
    EXPECT_EQ(points->get_capacity(), 0);
    EXPECT_FALSE(hardware->start_frame());
    EXPECT_TRUE(hardware->start_frame());
    ASSERT_TRUE(points->update(positions.data(), 6, colours.data(), sizes.data()));
    EXPECT_TRUE(points->is_valid());
    // After the reset, update alone makes new storage, by the same rule: 6 floats are 2 points,
    // and 2 + 100 = 102. Nothing of the earlier 300 is remembered.
    EXPECT_EQ(points->get_capacity(), 102);
}

TEST_F(DeviceTest, ShaderCacheAndDeclarations)
{
    EXPECT_EQ(hardware->get_shader(Atom()), nullptr);
    // The same pointer as in SetUp: a shader is made once for each name and handed out again.
    EXPECT_EQ(hardware->get_shader(Atom("texcol")), texcol);
    auto* alpha = dynamic_cast<dx::Shader*>(hardware->get_shader(Atom("texcolalpha")));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->get_texture_names(), (std::vector<std::string>{"Tex", "TexA"}));
    EXPECT_EQ(alpha->get_vector_names(), (std::vector<std::string>{"Col"}));
    EXPECT_EQ(texcol->get_vector_names(), (std::vector<std::string>{"Col", "Spec"}));
    EXPECT_TRUE(col->get_texture_names().empty());

    for (const char* name : {"PosDecl", "PosTexDec", "PosTexDecC", "PosTexDec2", "PosTexDec3", "PosTexDec4",
                             "PosTexUDDec4"}) {
        auto* declaration = dynamic_cast<dx::VertexDeclaration*>(hardware->get_vertex_declaration(Atom(name)));
        ASSERT_NE(declaration, nullptr) << name;
        EXPECT_NE(declaration->get_d3d_declaration(), nullptr) << name;
    }
    // The three combinations here are refused with an empty list and not with a partial one.
    EXPECT_TRUE(dx::VertexDeclaration::BuildElements(0, 0, 1, 0).empty());
    EXPECT_TRUE(dx::VertexDeclaration::BuildElements(0, 1, 6, 0).empty());
    EXPECT_TRUE(dx::VertexDeclaration::BuildElements(4, 1, 1, 2).empty());
    // Four, one and one elements, and the entry that closes a Direct3D declaration.
    EXPECT_EQ(dx::VertexDeclaration::BuildElements(4, 1, 1, 0).size(), 7u);
    // The position takes 12 bytes and each texture coordinate pair 8, so the fifth pair starts at
    // 12 + 4 * 8 = 44.
    EXPECT_EQ(dx::VertexDeclaration::BuildElements(0, 1, 5, 0)[5].Offset, 44);
}

TEST_F(DeviceTest, ShaderDefinitionFileIsRead)
{
    // The resource manager lives as long as this object. The prefix puts the test data folder
    // before each name, so the shader is found there by its bare name.
    vexo::resource::Manager::Creator resources([] {
        return std::unique_ptr<vexo::resource::ResourceProvider>(vexo::resource::PrefixAdapter::Create(
            vexo::filesystem::String(std::string(test_support::TestDataFolder()) + "/hard/"), vexo::resource::ProviderFile::Create()));
    });
    auto* custom = dynamic_cast<dx::Shader*>(hardware->get_shader(Atom("custom")));
    ASSERT_NE(custom, nullptr);
    EXPECT_NE(custom->get_effect(), nullptr);
    EXPECT_EQ(custom->get_matrix_names(), (std::vector<std::string>{"World"}));
    EXPECT_EQ(custom->get_texture_names(), (std::vector<std::string>{"Base", "Mask", ""}));
    EXPECT_EQ(custom->get_texture_matrix_names(), (std::vector<std::string>{"UvMatrix"}));
    EXPECT_EQ(custom->get_vector_names(), (std::vector<std::string>{"Tint"}));

    auto texture = hardware->create_texture(1, vexo::pictureformat::BGRA, 3, 5);
    texture->clear(0);
    ASSERT_TRUE(texture->bind(custom, 0, true, true));
    D3DXMATRIX matrix{};
    ASSERT_EQ(custom->get_effect()->GetMatrix("UvMatrix", &matrix), D3D_OK);
    // The 3 x 5 picture is stored as 4 x 8, which gives 3 / 4 = 0.75 and 5 / 8 = 0.625. They go
    // into the matrix named by the definition, not into "TexMatr".
    EXPECT_EQ(matrix._11, 0.75f);
    EXPECT_EQ(matrix._22, 0.625f);
    // The definition names one texture matrix but more than one texture. A stage without a matrix
    // of its own can still be bound.
    EXPECT_TRUE(texture->bind(custom, 1, true, true));

    // A missing definition gives a shader without an effect, cached like any other.
    auto* missing = dynamic_cast<dx::Shader*>(hardware->get_shader(Atom("missing")));
    ASSERT_NE(missing, nullptr);
    // The shader object exists although its effect does not, so a caller has to check get_effect
    // and not only the pointer.
    EXPECT_EQ(missing->get_effect(), nullptr);
    EXPECT_TRUE(missing->get_texture_names().empty());
    EXPECT_FALSE(texture->bind(missing, 0, true, true));
    EXPECT_EQ(hardware->get_shader(Atom("missing")), missing);

    std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_FALSE(dx::read_shader_file("absent.fx", bytes));
    // A failed read leaves the caller's bytes as they were.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2}));
    ASSERT_TRUE(dx::read_shader_file("custom.defdx9", bytes));
    // A zero byte ends what was read, so a text file can be used as a C string.
    EXPECT_EQ(bytes.back(), 0);
}
