#pragma once
// A window with a started Direct3D 9 rendering hardware for the drawing
// tests, read-back of the back buffer, and golden images.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/user.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/math/matrix.h"

namespace render_support {

using vexo::lib3d::hard::directx8::Hardware;

// A shown window of width x height client pixels and the first hardware,
// started windowed on it, with the rendering service's renderer kinds.
struct Device {
    Device(int width, int height);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    vexo::lib3d::hard::Creator renderers;
    HWND window = nullptr;
    std::unique_ptr<vexo::lib3d::hard::directx8::Creator> creator;
    Hardware* hardware = nullptr;
    bool ok = false;
};

// A shown window of width x height and the first hardware of the Direct3D 9
// set (whose creator the caller keeps alive), started windowed on it.
// Without a started hardware, `hardware` is null and `error` says what
// failed; the window, when one was made, is the caller's to destroy.
struct StartedHardware {
    HWND window = nullptr;
    Hardware* hardware = nullptr;
    std::string error;
};
StartedHardware StartHardware(int width, int height, const char* title);

// The back buffer's pixels as A8R8G8B8 values, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> values;
    std::uint32_t At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
    // The same pixel with y counted upwards from the bottom row.
    std::uint32_t AtUp(int x, int y) const { return At(x, height - 1 - y); }
};
Pixels ReadBackBuffer(Hardware& hardware);

// Writes the pixels' RGB as a binary PPM picture; false when the file cannot
// be written.
bool WritePpm(const Pixels& pixels, const std::string& path);

// The RGB part of a colour (alpha dropped).
inline std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

// A texture of one A8R8G8B8 value per pixel, rows given bottom row first
// (as v counts upwards).
std::unique_ptr<vexo::lib3d::hard::Texture> MakeTexture(Hardware& hardware, int width, int height,
                                                        const std::vector<std::uint32_t>& bottomUp);

// Column-vector orthographic projection of world pixels (x right, y up):
// 0..width, 0..height onto the whole target, depth -100..100 onto 0..1.
vexo::math::Matrix PixelProjection(float width, float height);

// Compares the pixels' RGB with the golden picture tests/data/render/<name>.ppm,
// each channel within tolerance. With VEXO_UPDATE_GOLDEN=1 in the environment
// a missing or differing golden picture is written instead (and the
// comparison passes).
// Answers an empty text on a match, else what differs.
std::string CompareGolden(const Pixels& pixels, const std::string& name, int tolerance = 2);

} // namespace render_support
