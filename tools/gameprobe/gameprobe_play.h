#pragma once
// The gameprobe tool's players. Every 30 frames, until the level ends, a
// player taps the running level (never where the tutorial blocks a tap):
//   play         a removable group, groups with a monster first, then larger
//                ones;
//   play:greedy  the largest removable group;
//   play:random  a live candy (or monster or power-up: what a tap takes)
//                picked at random, removable or not, by the player's own
//                generator, seeded with the probe's seed.
#include <random>
#include <string>

class GameScreen;
class Level;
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
    enum Mode { Best, Greedy, Random };

    Player() = default;
    Player(Mode mode, unsigned seed) : m_mode(mode), m_random(seed) {}

    // Called once a frame before the frame's input: Tap with the client
    // pixel to touch, Wait, Ended once the level has ended, Stuck when the
    // current screen has no level.
    Result Frame(game::BaseScreen* screen, int& x, int& y);

private:
    // The random player's tap.
    Result RandomTap(GameScreen& game, Level& level, int& x, int& y);

    int m_frames = 0;
    Mode m_mode = Best;
    std::mt19937 m_random;
};

} // namespace gameprobe
