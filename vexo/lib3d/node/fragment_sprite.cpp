/*
 * Turns the chosen part of layer 0's frame into the four corners and texture coordinates of the
 * sprite model. Writing either property only marks the geometry as stale; rebuild_geometry later
 * reads both, asks the frame for the matching rectangle and coordinates, and writes the quad.
 * Attribute text and property lookups handle the two names here and share the rest with Sprite.
 */
#include "vexo/lib3d/node/fragment_sprite.h"

#include <algorithm>
#include <utility>

#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

namespace {

struct FragmentSpriteNames {
    Atom fragment{"Fragment"};
    Atom absolute{"AbsoluteFragment"};
};

const FragmentSpriteNames& FragmentSpriteN()
{
    static const FragmentSpriteNames names;
    return names;
}

} // namespace

FragmentSprite::FragmentSprite(const Atom& name, Node* parent)
    : Sprite(name, parent), Fragment(math::Rect<float>(0, 0, 1, 1)), AbsoluteFragment(false)
{
    connect();
}

FragmentSprite::FragmentSprite(const FragmentSprite& source)
    : WowPointable(),
      xml::Object(),
      Sprite(source),
      Fragment(source.Fragment),
      AbsoluteFragment(source.AbsoluteFragment)
{
    connect();
}

FragmentSprite::~FragmentSprite() = default;

// Both constructors run this, so the properties of a copy invalidate the copy's own geometry and
// not the source's.
void FragmentSprite::connect()
{
    m_type_name = class_type_name();
    auto* self = static_cast<Renderable*>(this);
    Fragment.ConnectPlain(self, &Renderable::invalidate_geometry);
    AbsoluteFragment.ConnectPlain(self, &Renderable::invalidate_geometry);
}

const Atom& FragmentSprite::class_type_name()
{
    static const Atom name("FragmentSprite");
    return name;
}

properties::AbstractDependencyProperty* FragmentSprite::find_class_property(const Atom& name) const
{
    // Sprite is asked first, so a name it already knows hides the same name here.
    if (properties::AbstractDependencyProperty* base = Sprite::find_class_property(name))
        return base;
    auto* self = const_cast<FragmentSprite*>(this);
    if (name == FragmentSpriteN().fragment)
        return &self->Fragment;
    if (name == FragmentSpriteN().absolute)
        return &self->AbsoluteFragment;
    return nullptr;
}

Node* FragmentSprite::clone() const
{
    return new FragmentSprite(*this);
}

void FragmentSprite::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool FragmentSprite::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Fragment")
        return Fragment.SetFromString(value);
    if (name == "AbsoluteFragment")
        return AbsoluteFragment.SetFromString(value);
    return Sprite::OnAttribute(provider, name, value);
}

void FragmentSprite::rebuild_geometry(hard::Hardware*)
{
    material::TextureFrame* frame = get_texture_frame(0).get();
    // Without a frame there is nothing to cut from, and the model keeps what it held before.
    if (!frame)
        return;
    const float w = static_cast<float>(get_width());
    const float h = static_cast<float>(get_height());
    math::Rect<float> q = Fragment.Get();
    // The frame expects units of the whole picture, so pixels are divided by the sprite's size: on
    // a 200 x 100 sprite, (50, 0, 100, 50) becomes (0.25, 0, 0.5, 0.5).
    if (AbsoluteFragment.Get())
        q = math::Rect<float>(q.x / w, q.y / h, q.width / w, q.height / h);
    const material::QuadUV r = frame->get_uv(q);
    const Vector2 offset = get_anchor_offset();
    const float x0 = r.rect.x + offset.x;
    const float y0 = r.rect.y + offset.y;
    hard::SpriteModel& model = sprite_model();
    model.corners[0] = Vector2(x0, y0);
    model.corners[1] = Vector2(x0, y0 + r.rect.height);
    model.corners[2] = Vector2(x0 + r.rect.width, y0 + r.rect.height);
    model.corners[3] = Vector2(x0 + r.rect.width, y0);
    // order[j] is the corner that receives coordinate j. A horizontal flip gives {3, 2, 1, 0}, a
    // vertical one {1, 0, 3, 2}, and both together {2, 3, 0, 1}; the corners keep their places.
    int order[4] = {0, 1, 2, 3};
    if (HorizontalFlip.Get()) {
        std::swap(order[0], order[3]);
        std::swap(order[1], order[2]);
    }
    if (VerticalFlip.Get()) {
        std::swap(order[0], order[1]);
        std::swap(order[2], order[3]);
    }
    model.uvs.raise_count(4);
    for (int j = 0; j < 4; ++j)
        model.uvs.uv[order[j]] = r.uv[j];
}

} // namespace vexo::lib3d::node
