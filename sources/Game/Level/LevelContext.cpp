// The live level's registry entry and the field camera's visible rectangle.
#include "sources/Game/Level/LevelContext.h"

namespace {
LevelContext* g_live = nullptr;
}

LevelContext::LevelContext()
{
    g_live = this;
}

LevelContext::~LevelContext()
{
    // A context built later may already hold the entry; clearing it unconditionally would
    // unregister that newer level when the older one dies.
    if (g_live == this)
        g_live = nullptr;
}

LevelContext* LevelContext::Get()
{
    return g_live;
}

vexo::math::Rect<float> VisibleFieldRect(const vexo::math::Vector2<float>& position, float zoom,
                                         const vexo::math::Vector2<float>& cameraSize)
{
    const float w = cameraSize.x * zoom;
    const float h = cameraSize.y * zoom;
    // Shifts from centre to corner: position (50, 50), zoom 2 and camera 100 by 80 give {-50, -30,
    // 200, 160}.
    return {position.x - w / 2, position.y - h / 2, w, h};
}
