#pragma once
// Something a camera's scene can be drawn into: the window's back buffer (the
// hardware itself) or a render-target texture.
namespace vexo::lib3d::hard {

class Texture;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    virtual int get_width() = 0;
    virtual int get_height() = 0;
    // Begins drawing with a viewport given by its edges in normalised
    // coordinates: x -1 (left) .. 1 (right), y 1 (top) .. -1 (bottom); the
    // whole target is (-1, 1, 1, -1). False when the device refuses to begin.
    virtual bool start_scene(double left, double right, double top, double bottom) = 0;
    // What was drawn, as a texture; none for the back buffer.
    virtual Texture* get_texture() = 0;
};

} // namespace vexo::lib3d::hard
