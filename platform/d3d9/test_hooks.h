#pragma once
// Test hooks of the Direct3D 9 layer for what the real platform does on its
// own (losing the device) and counters that tests read. Only tests and
// benchmarks include this; the engine never does.
#include "platform/d3d9/d3d9.h"

#include <vector>

namespace platform::d3d9_test {

// Makes the device lost: TestCooperativeLevel (and Present) answer
// D3DERR_DEVICELOST lostAnswers times, then TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET until a Reset succeeds. While lost, drawing and
// clearing do nothing. As in Direct3D, Reset fails with D3DERR_INVALIDCALL
// while any D3DPOOL_DEFAULT resource or a reference to the back buffer is alive.
void LoseDevice(IDirect3DDevice9* device, unsigned lostAnswers = 1);

// While skipped, Clear, the draw calls and Present do nothing and answer
// D3D_OK: everything above the layer runs as for a drawn frame (the scene is
// walked, its pictures load, its vertices are uploaded) and nothing reaches
// the pixels, as for a window nobody looks at. Draws are not counted then.
void SetDrawingSkipped(IDirect3DDevice9* device, bool skipped);

// Number of draw calls (DrawPrimitive, DrawIndexedPrimitive, DrawPrimitiveUP)
// that reached the renderer since the device was made or the counter reset.
unsigned long GetDrawCallCount(IDirect3DDevice9* device);
void ResetDrawCallCount(IDirect3DDevice9* device);

// What the device handed to OpenGL since it was made or the counters were
// reset: draws, the vertices they read, changes of the GL program and of a
// texture unit's texture, the bytes of vertex and index data uploaded
// (buffer unlocks and DrawPrimitiveUP), changes of the framebuffer drawn
// into, read-backs of pixels, the read-backs that first waited for the
// fence of the scene that last drew their surface, the presents that
// copied the back buffer to the window (a back buffer that is not the
// window's own framebuffer), the presents that reached the window, the
// checked frames found to show what the window already shows
// (platform/d3d9/frame_check.h), the clears and draws that reached the
// back buffer, and the presents that waited for the fence of an earlier
// frame (the maximum frame latency).
struct DeviceCounters {
    unsigned long draws = 0;
    unsigned long long vertices = 0;
    unsigned long programChanges = 0;
    unsigned long textureChanges = 0;
    unsigned long long bufferBytes = 0;
    unsigned long targetChanges = 0;
    unsigned long readBacks = 0;
    unsigned long fenceWaits = 0;
    unsigned long presentCopies = 0;
    unsigned long presents = 0;
    unsigned long unchangedFrames = 0;
    unsigned long backBufferDraws = 0;
    unsigned long frameWaits = 0;
};
DeviceCounters GetCounters(IDirect3DDevice9* device);
// Zeroes every counter, the draw-call count too.
void ResetCounters(IDirect3DDevice9* device);

// The devices keep a record of what GL holds and skip the calls that would
// change nothing. Off (for measuring what the record saves), every draw and
// clear hands GL all of its state and uniforms again.
void SetStateCacheEnabled(bool enabled);

// The device ends every scene that drew with a fence. Scenes ended whose
// fence has not signalled yet (the work the processor is ahead by).
unsigned GetUnfinishedSceneCount(IDirect3DDevice9* device);
// Scenes ended since the device was made.
unsigned long GetEndedSceneCount(IDirect3DDevice9* device);
// Presented frames whose fence has not signalled yet (at most the maximum
// frame latency once Present returned).
unsigned GetUnfinishedFrameCount(IDirect3DDevice9* device);

// Number of live D3DPOOL_DEFAULT resources (those that block a Reset).
unsigned GetDefaultPoolResourceCount(IDirect3DDevice9* device);

// Bytes of the textures' levels that the device's textures hold in memory
// beside the renderer's copy, for locking: a managed texture holds them only
// from a lock until what was written is uploaded.
unsigned long long GetTextureCopyBytes(IDirect3DDevice9* device);

// The device's live textures (render-target textures among them): the size
// of the first level, how many levels, and the bytes of a pixel.
struct TextureShape {
    unsigned width = 0;
    unsigned height = 0;
    unsigned levels = 0;
    int bytesPerPixel = 0;
    bool renderTarget = false;
};
std::vector<TextureShape> GetTextureShapes(IDirect3DDevice9* device);

} // namespace platform::d3d9_test
