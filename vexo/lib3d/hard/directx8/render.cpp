// Drawing a render list into a target.
#include "vexo/lib3d/hard/directx8/hardware.h"

namespace vexo::lib3d::hard::directx8 {

// Render lists are not drawn by this hardware yet: nothing is drawn and the
// answer is false.
bool Hardware::render(RenderList&, hard::RenderTarget*)
{
    return false;
}

} // namespace vexo::lib3d::hard::directx8
