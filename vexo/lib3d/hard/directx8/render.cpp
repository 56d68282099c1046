// Drawing a render list into a target.
#include "vexo/lib3d/hard/directx8/frame_render.h"
#include "vexo/lib3d/hard/directx8/hardware.h"

namespace vexo::lib3d::hard::directx8 {

bool Hardware::render(RenderList& list, hard::RenderTarget* target)
{
    return draw_render_list(*this, list, target);
}

} // namespace vexo::lib3d::hard::directx8
