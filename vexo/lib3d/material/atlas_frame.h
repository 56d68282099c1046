#pragma once
// One frame of a texture atlas, as an atlas file describes it.
#include "vexo/atom.h"

namespace vexo::lib3d::material {

struct AtlasFrame {
    Atom name;
    // The frame's rectangle in the atlas picture, in frame units, counted
    // from the picture's top-left corner.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // OR of the frame transform flags (how the frame is stored).
    int transform = 0;
    // Offset of the trimmed rectangle inside the original picture.
    int trim_x = 0;
    int trim_y = 0;
    // Size of the picture before trimming; 0 0 for an untrimmed frame.
    int original_width = 0;
    int original_height = 0;
    // Picture pixels per frame unit.
    float scale = 1.0f;
};

} // namespace vexo::lib3d::material
