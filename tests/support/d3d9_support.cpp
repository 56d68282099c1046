/*
 * Gives the drawing tests a real window and hardware device, copies what they drew into plain
 * memory for comparison, and supplies matrices and compiled effects. Setup failures are recorded
 * as GoogleTest failures instead of thrown, so a DeviceWindow can exist with a null device.
 * Read-back failures come back as empty Pixels. Objects made from the device must be released
 * before the DeviceWindow goes, because its destructor checks the final reference count.
 */
#include "tests/support/d3d9_support.h"

#include "platform/d3d9/builtin_effects.h"

#include <gtest/gtest.h>

#include "tests/support/test_window.h"

#include <cstdlib>
#include <cstring>

namespace d3d9_support {

DeviceWindow::DeviceWindow(int width, int height)
{
    window = test_support::MakeTestWindow(width, height, "d3d9 test");
    if (!window) {
        ADD_FAILURE() << test_support::NoWindowText();
        return;
    }
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d) {
        ADD_FAILURE() << "Direct3DCreate9 failed";
        return;
    }
    // The back buffer's width and height stay zero, which in windowed mode makes Direct3D take
    // them from the window's client area.
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    HRESULT result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                            &parameters, &device);
    if (FAILED(result) || !device)
        ADD_FAILURE() << "CreateDevice failed";
}

DeviceWindow::~DeviceWindow()
{
    // Release returns the references left, so anything but 0 means a test still holds a device
    // object. The device goes before the window it presents to.
    if (device) {
        EXPECT_EQ(device->Release(), 0ul) << "device objects were leaked";
    }
    if (direct3d)
        direct3d->Release();
    if (window)
        DestroyWindow(window);
}

Pixels ReadTarget(IDirect3DDevice9* device, IDirect3DSurface9* target)
{
    Pixels pixels;
    D3DSURFACE_DESC desc;
    if (FAILED(target->GetDesc(&desc)))
        return pixels;
    // GetRenderTargetData copies only into a system-memory surface of the same size and format,
    // hence the description read first.
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr)))
        return pixels;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.width = desc.Width;
        pixels.height = desc.Height;
        pixels.values.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
        // Copied row by row because Pitch may exceed the pixel bytes: a row of 3 pixels has 12
        // bytes but could be spaced 16 apart. The 4 bytes per pixel require a 32-bit target
        // format.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels.values[y * desc.Width], static_cast<const char*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

Pixels ReadBackBuffer(IDirect3DDevice9* device)
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return {};
    Pixels pixels = ReadTarget(device, backBuffer);
    // GetBackBuffer added a reference; keeping it would trip the leak check in ~DeviceWindow.
    backBuffer->Release();
    return pixels;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DXMATRIX PixelSpace(float width, float height)
{
    D3DXMATRIX m = Identity();
    // For a width of 200, x = 50 becomes 50 * 0.01 - 1 = -0.5. The negative y scale turns y = 0
    // into 1 and y = height into -1.
    m._11 = 2.0f / width;
    m._22 = -2.0f / height;
    m._41 = -1.0f;
    m._42 = 1.0f;
    return m;
}

ID3DXEffect* BuiltinEffect(IDirect3DDevice9* device, const char* name)
{
    const char* source = platform::d3d9::GetBuiltinEffectSource(name);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXCreateEffect(device, source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr, 0,
                                      nullptr, &effect, &errors);
    // A failed expectation doesn't stop the test, so the caller can still receive null. The
    // compiler's messages are read before their buffer is released.
    EXPECT_EQ(result, D3D_OK) << name << ": "
                              << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors)
        errors->Release();
    return effect;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    // Compares byte by byte, alpha included: 0xFF102030 and 0xFF122030 differ by 2 in red, so they
    // match at tolerance 2 but not at 1.
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = static_cast<int>((a >> shift) & 0xFF);
        int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

} // namespace d3d9_support
