#include "vexo/lib3d/material/multi_uv.h"

#include "vexo/gluck.h"

namespace vexo::lib3d::material {

void MultiUV::raise_count(int newUvSize)
{
    // Error reports of sprites with a third texture layer name this place.
    VEXO_ASSERT_AT(newUvSize <= KORVO3D_MAX_MULTI_UVS, "vexo\\lib3d/material/MultiUV");
    if (count < newUvSize)
        count = newUvSize;
}

} // namespace vexo::lib3d::material
