/*
 * Implements a box node for layout tests whose size and anchor are properties, so bounds, desired
 * size and fitting all follow from BoxSize, Anchor and Scale.
 */
#include "fit_box_support.h"

#include "vexo/lib3d/node/layout/fill.h"

namespace layout_test {

FitBox::FitBox(const vexo::Atom& name, vexo::lib3d::node::Node* parent)
    : Node(name, parent), BoxSize(Vector2(0, 0)), Anchor(Vector2(0.5f, 0.5f))
{
    m_type_name = class_type_name();
}

// The first two are virtual bases, which the most derived class has to initialise itself. They
// start fresh, while the node, the layout part and both properties are copied.
FitBox::FitBox(const FitBox& source)
    : WowPointable(),
      vexo::xml::Object(),
      Node(source),
      Layoutable(source),
      BoxSize(source.BoxSize),
      Anchor(source.Anchor)
{
    m_type_name = class_type_name();
}

const vexo::Atom& FitBox::class_type_name()
{
    static const vexo::Atom name("FitBox");
    return name;
}

vexo::lib3d::node::Node* FitBox::clone() const
{
    return new FitBox(*this);
}

vexo::properties::AbstractDependencyProperty* FitBox::find_class_property(const vexo::Atom& name) const
{
    if (auto* base = Node::find_class_property(name))
        return base;
    // The lookup is const but hands out a property that can be changed, hence the cast. Names
    // known to Node win because the base is asked first.
    auto* self = const_cast<FitBox*>(this);
    if (name == vexo::Atom("BoxSize"))
        return &self->BoxSize;
    if (name == vexo::Atom("Anchor"))
        return &self->Anchor;
    return nullptr;
}

vexo::math::Rect<float> FitBox::GetBounds()
{
    const Vector2 size = BoxSize.Get(), anchor = Anchor.Get();
    return vexo::math::Rect<float>(-anchor.x * size.x, -anchor.y * size.y, size.x, size.y);
}

void FitBox::SetBounds(const vexo::math::Rect<float>& rect)
{
    vexo::lib3d::node::layout::FitLeaf(*this, rect, Anchor.Get());
}

FitBox::Vector2 FitBox::GetDesiredSize()
{
    return Vector2(BoxSize.Get().x * Scale.Get().x, BoxSize.Get().y * Scale.Get().y);
}

} // namespace layout_test
