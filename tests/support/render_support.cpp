/*
 * Gives drawing tests a window with running Direct3D 9 hardware, copies its back buffer into
 * memory and checks the result against golden PPM pictures. StartHardware makes the window and
 * starts the first listed hardware on it; Device wraps that together with the creator, which must
 * exist beforehand. ReadBackBuffer yields Pixels, which WritePpm stores and CompareGolden checks
 * through Difference. Failures come back as null pointers, empty pixels, false or a text; Device
 * and MakeTexture also report them to GoogleTest.
 */
#include "tests/support/render_support.h"

#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/test_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/d3d9/d3d9.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/node/projection.h"

namespace render_support {

namespace {

std::string GoldenPath(const std::string& name)
{
    return std::string(test_support::TestDataFolder()) + "/render/" + name + ".ppm";
}

} // namespace

StartedHardware StartHardware(int width, int height, const char* title)
{
    StartedHardware started;
    started.window = test_support::MakeTestWindow(width, height, title);
    const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
    if (!started.window) {
        started.error = test_support::NoWindowText();
    } else if (hardwares.empty()) {
        started.error = "no rendering hardware";
    } else {
        Hardware* hardware = hardwares.front();
        // Set before start, so that the hardware starts in a window instead of full screen.
        hardware->set_attribute("Fullscreen", "No (Window mode)");
        if (hardware->start(started.window) && hardware->is_operational())
            started.hardware = hardware;
        else
            started.error = "the rendering hardware did not start";
    }
    return started;
}

// The creator is made in the initialiser list, before StartHardware looks up the hardware set.
// ADD_FAILURE records the failure but does not stop the test, so the test must check ok before
// using hardware.
Device::Device(int width, int height) : creator(std::make_unique<vexo::lib3d::hard::directx8::Creator>())
{
    StartedHardware started = StartHardware(width, height, "render test");
    window = started.window;
    hardware = started.hardware;
    ok = hardware != nullptr;
    if (!ok)
        ADD_FAILURE() << started.error;
}

Device::~Device()
{
    // The creator goes first, while the window its hardware was started on still exists.
    creator.reset();
    if (window)
        DestroyWindow(window);
}

Pixels ReadBackBuffer(Hardware& hardware)
{
    Pixels pixels;
    IDirect3DDevice9* device = hardware.get_device();
    IDirect3DSurface9* back = nullptr;
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // The render target is copied to a system-memory surface that the CPU can lock;
    // GetRenderTargetData needs both surfaces to have the same size and format.
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels.width = static_cast<int>(desc.Width);
            pixels.height = static_cast<int>(desc.Height);
            pixels.values.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
            // Copied row by row because Pitch, the bytes from one row to the next, may exceed
            // width * 4. Four bytes are taken per pixel, so the back buffer must have a 32-bit
            // format.
            for (int y = 0; y < pixels.height; ++y)
                std::memcpy(&pixels.values[static_cast<std::size_t>(y) * pixels.width],
                            static_cast<const char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                            static_cast<std::size_t>(pixels.width) * 4);
            copy->UnlockRect();
        }
    }
    // Reached on success and failure alike once GetBackBuffer has added its reference to back; a
    // failure in between leaves pixels empty.
    if (copy)
        copy->Release();
    back->Release();
    return pixels;
}

std::unique_ptr<vexo::lib3d::hard::Texture> MakeTexture(Hardware& hardware, int width, int height,
                                                        const std::vector<std::uint32_t>& bottomUp)
{
    std::unique_ptr<vexo::lib3d::hard::Texture> texture =
        hardware.create_texture(1, vexo::pictureformat::BGRA, width, height);
    int pitch = 0;
    auto* bits = static_cast<unsigned char*>(texture->lock(0, pitch));
    if (!bits) {
        ADD_FAILURE() << "texture lock failed";
        return texture;
    }
    // Picture rows are handed out bottom row first: row 0 of the level is v 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + static_cast<std::size_t>(y) * pitch, &bottomUp[static_cast<std::size_t>(y) * width],
                    static_cast<std::size_t>(width) * 4);
    texture->unlock(0);
    return texture;
}

vexo::math::Matrix PixelProjection(float width, float height)
{
    return vexo::lib3d::node::OrthoProjection(0, width, 0, height, -100, 100);
}

bool WritePpm(const Pixels& pixels, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << pixels.width << " " << pixels.height << "\n255\n";
    for (std::uint32_t v : pixels.values) {
        // Alpha is dropped: 0xFF336699 is written as the bytes 33 66 99.
        const char rgb[3] = {static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                             static_cast<char>(v & 0xFF)};
        out.write(rgb, 3);
    }
    // Closing flushes the buffer, so a write that fails only then still makes the answer false.
    out.close();
    return !out.fail();
}

namespace {

std::string Difference(const Pixels& pixels, const std::string& path, int tolerance)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "no golden picture " + path;
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Skips the single whitespace byte after the maximum value; formatted reading would also
    // swallow pixel bytes that look like whitespace.
    in.get();
    if (magic != "P6" || width != pixels.width || height != pixels.height || maximum != 255)
        return "golden picture " + path + " has another size or form";
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    if (!in)
        return "golden picture " + path + " is cut short";
    int differing = 0;
    std::ostringstream first;
    for (int i = 0; i < width * height; ++i) {
        const std::uint32_t v = pixels.values[static_cast<std::size_t>(i)];
        const int got[3] = {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                            static_cast<int>(v & 0xFF)};
        for (int c = 0; c < 3; ++c) {
            // With tolerance 2, a golden value of 100 accepts 98 to 102, and 103 counts as
            // differing.
            if (std::abs(got[c] - rgb[static_cast<std::size_t>(i) * 3 + c]) > tolerance) {
                if (differing++ == 0) {
                    char text[96];
                    // i runs row by row from the top: at width 320, i = 645 is x 5, y 2, and its
                    // golden bytes start at 1935.
                    std::snprintf(text, sizeof text, "first at (%d, %d): got %06X, golden %02X%02X%02X", i % width,
                                  i / width, v & 0xFFFFFFu, rgb[static_cast<std::size_t>(i) * 3],
                                  rgb[static_cast<std::size_t>(i) * 3 + 1], rgb[static_cast<std::size_t>(i) * 3 + 2]);
                    first << text;
                }
                // One bad channel is enough, so differing counts pixels, not channels.
                break;
            }
        }
    }
    if (differing == 0)
        return std::string();
    return std::to_string(differing) + " pixels differ from " + path + ", " + first.str();
}

} // namespace

std::string CompareGolden(const Pixels& pixels, const std::string& name, int tolerance)
{
    const std::string path = GoldenPath(name);
    std::string difference = Difference(pixels, path, tolerance);
    // Update mode rewrites only a picture that fails the comparison, so one within tolerance keeps
    // its file.
    if (!difference.empty() && test_support::UpdatingGoldens()) {
        WritePpm(pixels, path);
        return std::string();
    }
    return difference;
}

} // namespace render_support
