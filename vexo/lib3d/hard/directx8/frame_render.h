#pragma once
// Drawing a render list with the Direct3D 9 hardware.
#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "vexo/color.h"
#include "vexo/math/matrix.h"
#include "vexo/math/rect.h"

namespace vexo::lib3d::hard {
class RenderList;
class RenderTarget;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::hard::directx8 {

class Hardware;

// The hardware's render (list, target): flushes the list's renderers, sorts
// the list, begins the target's scene with the list's viewport (false, with
// nothing drawn, when it refuses), clears when the list says so, draws every
// sorted model with its effect, textures, shader vectors, blend mode and clip
// rectangle, and ends the scene. A null target is the back buffer.
bool draw_render_list(Hardware& hardware, RenderList& list, hard::RenderTarget* target);

// Each channel x 255, truncated and clamped to 0..255, as A8R8G8B8.
D3DCOLOR PackColor(const Color& colour);

// The transpose of an engine matrix (column vectors) as a Direct3D matrix
// (row vectors), and back.
D3DMATRIX ToD3D(const math::Matrix& matrix);
math::Matrix FromD3D(const D3DMATRIX& matrix);

// The pixel scissor rectangle of a world-space clip rectangle: its corners
// through the row-vector view-projection (no perspective division), then
// through the viewport matrix, bounded and truncated.
RECT ScissorRect(const math::Rect<float>& clip, const D3DMATRIX& viewProjection, const D3DMATRIX& viewportMatrix);

// Sets the blend render states of a blend mode (0 .. 3); other values change nothing.
void SetBlendMode(IDirect3DDevice9* device, int mode);

} // namespace vexo::lib3d::hard::directx8
