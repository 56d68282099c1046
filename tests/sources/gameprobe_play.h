#pragma once
// The gameprobe tool's "play" step: every 30 frames it taps a removable
// group of the running level (one the tutorial does not block), groups with
// a monster first, then larger ones, until the level ends.
#include <string>

namespace game {
class BaseScreen;
}
namespace vexo::lib3d::node {
class Camera;
class Node;
} // namespace vexo::lib3d::node

namespace gameprobe {

// Client size of the probe's window (--size WxH; 1024 x 768 by default).
inline int clientWidth = 1024;
inline int clientHeight = 768;

// The node's global position in client pixels, through the camera of the
// screen layer or window layer whose root holds it.
bool NodeToClient(game::BaseScreen* screen, vexo::lib3d::node::Node& node, int& x, int& y);
// A layer's point in client pixels through its camera.
bool LayerPointToClient(vexo::lib3d::node::Camera& camera, float px, float py, int& x, int& y);

class Player {
public:
    enum Result { Wait, Tap, Ended, Stuck };

    // Called once a frame before the frame's input: Tap with the client
    // pixel to touch, Wait, Ended once the level has ended, Stuck when the
    // current screen has no level.
    Result Frame(game::BaseScreen* screen, int& x, int& y);

private:
    int m_frames = 0;
};

} // namespace gameprobe
