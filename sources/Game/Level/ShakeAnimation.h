#pragma once
// The small wobble of a shape's sprite around its body's position: for a
// refused tap (a second, fading linearly), while the shape is out of the
// field and on a lightning power-up (endless, full amplitude).
//
// Each running update draws two numbers of the engine's generator, r1 then
// r2 (each vexo::Rand() / vexo::RandMax), and places the sprite at
// (p.x - a + 2a r2, p.y - a + 2a r1), p being the body's position and a the
// amplitude times the envelope: 1 when endless, 1 - t / duration when linear,
// else sin(t x kNearlyPi / duration) (the amplitude swells and fades). The
// update that takes the elapsed time strictly past the duration moves
// nothing, draws nothing and answers the time beyond the end.
//
// The sprite is held weakly: once it is gone the shake moves nothing. The
// body must outlive the shake (the shape owns both).
#include "vexo/animation/abstract_animation.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

namespace physics {
class Node;
}
namespace vexo::lib3d::node {
class Node;
}

class ShakeAnimation : public vexo::animation::AbstractAnimation {
public:
    // The swell's half period, short of pi: it ends a hair before the
    // duration.
    static constexpr float kNearlyPi = 3.1415f;

    // amplitude in pixels; duration in seconds (unused when endless).
    ShakeAnimation(float amplitude, physics::Node* body, vexo::lib3d::node::Node* sprite, bool endless, float duration,
                   bool linear);
    ~ShakeAnimation() override;

    // 0 while running; above 0 once finished (see above).
    float Update(float dt) override;
    // elapsed = 0.
    void Reset() override;

    float GetAmplitude() const { return m_amplitude; }
    float GetElapsed() const { return m_elapsed; }
    float GetDuration() const { return m_duration; }
    bool IsEndless() const { return m_endless; }
    bool IsLinear() const { return m_linear; }

private:
    vexo::WowPtr<vexo::lib3d::node::Node> m_sprite;
    physics::Node* m_body;
    bool m_linear;
    float m_amplitude;
    float m_elapsed = 0.0f;
    float m_duration;
    bool m_endless;
};

// Sets the node's Position only when it differs (so no listener hears an
// unchanged value).
void SetNodePositionIfChanged(vexo::lib3d::node::Node* node, const vexo::math::Vector2<float>& position);
