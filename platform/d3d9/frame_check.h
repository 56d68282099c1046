#pragma once
// Frames that change nothing. A still screen drawn again puts the very same
// pixels into the window, at the full cost of filling them (on a software
// renderer, nearly all of a frame's cost). The device fingerprints each
// frame it presents: the states, matrices, effect parameters, textures (by
// the serial of their content) and vertex and index bytes that its clears
// and draws into the back buffer read. A frame can be checked against the
// window before it is drawn:
//
//   if (IsFrameCheckDue(device)) {
//       BeginFrameCheck(device);
//       ... draw the frame as usual: nothing reaches the back buffer ...
//       if (EndFrameCheck(device))
//           return; // the window already shows this frame
//   }
//   ... draw the frame as usual, and Present ...
//
// Between BeginFrameCheck and EndFrameCheck, Clear, the draws and Present
// only add to the fingerprint; buffers and textures are written as always,
// and draws into render-target textures count as changes of those textures.
// EndFrameCheck answers true only when the checked frame equals the last one
// presented, and nothing since could have changed what the window shows: no
// window uncovered, shown, restored, resized or moved, no device reset, no
// back-buffer pixels written directly.
#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

// Whether the last two frames presented were alike: a still screen, whose
// next frame is worth checking before it is drawn.
bool IsFrameCheckDue(IDirect3DDevice9* device);
void BeginFrameCheck(IDirect3DDevice9* device);
// True when the frame checked since BeginFrameCheck shows exactly what the
// window shows now.
bool EndFrameCheck(IDirect3DDevice9* device);

} // namespace platform::d3d9
