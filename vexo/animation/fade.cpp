#include "vexo/animation/fade.h"

#include "vexo/lib3d/node/node.h"

namespace vexo::animation {

namespace {

// Below this own opacity a faded node counts as hidden.
constexpr float kVisibleOpacity = 0.01f;

} // namespace

Fade::Fade(lib3d::node::Node* node, float duration_, bool fadeOut)
    : LerpValue<float>([this](const float& value) { m_node->Opacity.Set(value); }), m_node(node)
{
    get_from = [this] { return m_node->Opacity.Get(); };
    to = fadeOut ? 0.0f : 1.0f;
    duration = duration_;
}

Fade::~Fade() = default;

float Fade::Update(float dt)
{
    if (!m_node.get())
        return dt;
    const float left = LerpValue<float>::Update(dt);
    // Read again: a listener of Opacity may have destroyed the node.
    lib3d::node::Node* node = m_node.get();
    if (!node)
        return left;
    const bool visible = node->Opacity.Get() >= kVisibleOpacity;
    if (node->Visibility.Get() != visible)
        node->Visibility.Set(visible);
    return left;
}

} // namespace vexo::animation
