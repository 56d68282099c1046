// Alpha buttons: the pixel test around the touch point.
#include "game/src/controls/alpha_button.h"

#include <cmath>
#include <memory>

#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/sprite.h"

namespace game::controls {

namespace {

// A null node fails the cast like a node of another type, so the name is read only from a live
// pointer and a null node is reported with an empty name.
vexo::lib3d::node::Sprite* AsSprite(vexo::lib3d::node::Node* node)
{
    auto* sprite = dynamic_cast<vexo::lib3d::node::Sprite*>(node);
    if (!sprite) {
        const std::string name = node ? node->Name.Get().GetName() : std::string();
        throw vexo::Gluck(__FILE__, "Node \"" + name + "\" should be a Sprite");
    }
    return sprite;
}

// Truncation toward zero, kept inside a range where the square's corners
// cannot overflow; NaN reads as a point far outside.
int TruncatePixel(float value)
{
    constexpr float kFar = 1.0e8f;
    // The comparison is negated because every ordered comparison with NaN is false: NaN enters
    // this branch and becomes -100000000. Adding or subtracting kReach to either limit still fits
    // in an int.
    if (!(value > -kFar))
        return -static_cast<int>(kFar);
    if (value > kFar)
        return static_cast<int>(kFar);
    return static_cast<int>(value);
}

} // namespace

AlphaButton::AlphaButton(const vexo::Atom& name, vexo::lib3d::node::Node* node)
    : Button(name, node), m_sprite(AsSprite(node))
{}

AlphaButton::~AlphaButton() = default;

void AlphaButton::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

bool AlphaButton::HitTest(const vexo::math::Vector2<float>& point)
{
    // The inherited test accepts points in bounds grown to MinSize, so a point that passes may
    // still map outside the picture.
    if (!IsVisible() || !Button::HitTest(point))
        return false;
    // The sprite is the button's node, alive here.
    const std::shared_ptr<vexo::lib3d::material::TextureFrame>& frame = m_sprite->get_texture_frame(0);
    if (!frame)
        return false;
    const vexo::lib3d::material::TextureFrameAlphaMap& map = frame->get_alpha_map();
    const vexo::math::Vector2<float> local = m_sprite->world_to_local(point);
    const float width = static_cast<float>(m_sprite->get_width());
    const float height = static_cast<float>(m_sprite->get_height());
    // Both sizes are divisors below.
    if (width == 0.0f || height == 0.0f)
        return false;
    const vexo::math::Vector2<float> anchor = m_sprite->Anchor.Get();
    const float frameWidth = frame->get_width();
    const float frameHeight = frame->get_height();
    // Adding width * anchor moves the origin from the anchor to the picture's edge, then the ratio
    // scales sprite units to frame pixels. With width 200, anchor 0.5, a frame 100 wide and
    // local.x 20, the column is (20 + 100) * 100 / 200 = 60, and the loop tests columns 30 to 90.
    const int column = TruncatePixel((local.x + width * anchor.x) * frameWidth / width);
    const int row = TruncatePixel((local.y + height * anchor.y) * frameHeight / height);
    // Both ends are included, giving up to 3721 lookups; the first pixel that is not transparent
    // ends the search.
    for (int x = column - kReach; x <= column + kReach; ++x)
        for (int y = row - kReach; y <= row + kReach; ++y)
            if (!map.is_transparent_at(x, y))
                return true;
    return false;
}

} // namespace game::controls
