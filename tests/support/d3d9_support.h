#pragma once
// A window with a Direct3D 9 device for the drawing tests, and read-back.
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3dx9.h"

#include <cstdint>
#include <vector>

namespace d3d9_support {

// A shown window of width x height client pixels with a device whose
// A8R8G8B8 back buffer has the client size.
struct DeviceWindow {
    DeviceWindow(int width, int height);
    ~DeviceWindow();
    DeviceWindow(const DeviceWindow&) = delete;
    DeviceWindow& operator=(const DeviceWindow&) = delete;

    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
};

// The pixels of a render target as A8R8G8B8 values, top row first.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint32_t> values;
    std::uint32_t At(UINT x, UINT y) const { return values[y * width + x]; }
};
Pixels ReadTarget(IDirect3DDevice9* device, IDirect3DSurface9* target);
Pixels ReadBackBuffer(IDirect3DDevice9* device);

// The row-vector matrix that maps pixel coordinates (x right, y down, pixel
// centres on integers as in Direct3D) of a width x height target to clip space.
D3DXMATRIX PixelSpace(float width, float height);
D3DXMATRIX Identity();

// An effect from the built-in sources; fails the test when it does not compile.
ID3DXEffect* BuiltinEffect(IDirect3DDevice9* device, const char* name);

// True when every channel of a and b differs by at most tolerance.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance);

} // namespace d3d9_support
