#pragma once
// The opacity fade of one node, built by code: a float interpolation of the
// node's own "Opacity" that also switches the node's "Visibility". (Fades
// from animation files are plain interpolations and leave visibility alone.)
#include "vexo/animation/lerp_value.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::animation {

class Fade : public LerpValue<float> {
public:
    // From the node's opacity at the first update to 0 (fade-out) or 1, over
    // the duration, linear.
    Fade(lib3d::node::Node* node, float duration_, bool fadeOut);
    ~Fade() override;

    // Runs the interpolation, then makes the node visible exactly when its
    // own opacity (not the inherited one) is at least 0.01, writing
    // Visibility only when it differs; also after the fade has ended. A node
    // destroyed meanwhile ends the fade (all of dt).
    float Update(float dt) override;

    // Null once the node is destroyed.
    lib3d::node::Node* get_node() const { return m_node.get(); }

private:
    WowPtr<lib3d::node::Node> m_node;
};

} // namespace vexo::animation
