#pragma once
// A button on a sprite whose hit test ignores transparent pixels.
//
// Past the button's own hit test the touch point is mapped into the sprite's
// picture; the button is hit when any pixel of the 61 x 61 pixel square
// centred there is not transparent in the alpha map of the sprite's first
// texture frame (pixels outside the picture count as transparent), so a
// finger near the drawn shape still hits it. The alpha map is made from the
// picture on the first test; a picture without alpha is opaque everywhere.
#include "game/src/controls/button.h"

namespace vexo::lib3d::node {
class Sprite;
}

namespace game::controls {

class AlphaButton : public Button {
public:
    // Throws vexo::Gluck (place: this class's source file) when the node is
    // not a sprite: Node "<Name>" should be a Sprite.
    AlphaButton(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~AlphaButton() override;

    void Accept(ControlVisitor& visitor) override;
    bool HitTest(const vexo::math::Vector2<float>& point) override;

    // Half the side of the square of pixels tested around the touch point.
    static constexpr int kReach = 30;

private:
    vexo::lib3d::node::Sprite* m_sprite;
};

} // namespace game::controls
