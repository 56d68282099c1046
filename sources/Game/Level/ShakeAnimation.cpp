// The shapes' wobble animation.
#include "sources/Game/Level/ShakeAnimation.h"

#include <cmath>

#include "vexo/lib3d/node/node.h"
#include "vexo/physics/node.h"
#include "vexo/random.h"

// Jitters a sprite at random inside a square centred on its body's position. For a timed shake,
// Update advances the clock first, derives the square's size from it and then places the sprite;
// an endless one leaves the clock alone. Reset rewinds only the clock, so the sprite stays put
// until the next Update.
ShakeAnimation::ShakeAnimation(float amplitude, physics::Node* body, vexo::lib3d::node::Node* sprite, bool endless,
                               float duration, bool linear)
    : m_sprite(sprite), m_body(body), m_linear(linear), m_amplitude(amplitude), m_duration(duration), m_endless(endless)
{}

ShakeAnimation::~ShakeAnimation() = default;

float ShakeAnimation::Update(float dt)
{
    float factor = 1.0f;
    if (!m_endless) {
        m_elapsed += dt;
        if (m_elapsed > m_duration)
            return m_elapsed - m_duration;
        // Linear with a duration of 1: at 0.25 s the factor is 0.75, and at exactly 1 s it is 0
        // while the shake still counts as running.
        factor = m_linear ? 1.0f - m_elapsed / m_duration : std::sin(m_elapsed * kNearlyPi / m_duration);
    }
    const float a = m_amplitude * factor;
    const vexo::math::Vector2<float> p = m_body ? m_body->GetPosition() : vexo::math::Vector2<float>();
    const float r1 = static_cast<float>(vexo::Rand()) / static_cast<float>(vexo::RandMax);
    const float r2 = static_cast<float>(vexo::Rand()) / static_cast<float>(vexo::RandMax);
    // With a = 3 each axis gets an offset from -3 to 3; a draw of 0.5 lands on the centre.
    SetNodePositionIfChanged(m_sprite.get(), {p.x - a + 2 * a * r2, p.y - a + 2 * a * r1});
    return 0.0f;
}

void ShakeAnimation::Reset()
{
    m_elapsed = 0.0f;
}

void SetNodePositionIfChanged(vexo::lib3d::node::Node* node, const vexo::math::Vector2<float>& position)
{
    if (!node)
        return;
    const vexo::math::Vector2<float>& current = node->Position.Get();
    if (current.x != position.x || current.y != position.y)
        node->Position = position;
}
