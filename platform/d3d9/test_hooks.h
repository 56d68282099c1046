#pragma once
// Test hooks of the Direct3D 9 layer for what the real platform does on its
// own (losing the device) and counters that tests read. Only tests and
// benchmarks include this; the engine never does.
#include "platform/d3d9/d3d9.h"

namespace platform::d3d9_test {

// Makes the device lost: TestCooperativeLevel (and Present) answer
// D3DERR_DEVICELOST lostAnswers times, then TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET until a Reset succeeds. While lost, drawing and
// clearing do nothing. As in Direct3D, Reset fails with D3DERR_INVALIDCALL
// while any D3DPOOL_DEFAULT resource or a reference to the back buffer is alive.
void LoseDevice(IDirect3DDevice9* device, unsigned lostAnswers = 1);

// Number of draw calls (DrawPrimitive, DrawIndexedPrimitive, DrawPrimitiveUP)
// that reached the renderer since the device was made or the counter reset.
unsigned long GetDrawCallCount(IDirect3DDevice9* device);
void ResetDrawCallCount(IDirect3DDevice9* device);

// Number of live D3DPOOL_DEFAULT resources (those that block a Reset).
unsigned GetDefaultPoolResourceCount(IDirect3DDevice9* device);

} // namespace platform::d3d9_test
