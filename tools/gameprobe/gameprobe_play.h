#pragma once
// The gameprobe tool's players. A player taps the running level until it
// ends (never where the tutorial blocks a tap, unless the tutorial's hint
// holds the whole field waiting for a tap to show or to close: a person taps
// then, and the tutorial takes the tap):
//   play         every 30 frames, a removable group, groups with a monster
//                first, then larger ones;
//   play:greedy  every 30 frames, the largest removable group (monsters
//                alone side by side make one too);
//   play:random  every 30 frames, a live candy (or monster or power-up: what
//                a tap takes) picked at random, removable or not, by the
//                player's own generator, seeded with the probe's seed;
//   play:person  at a person's pace, in seconds of game time: the first tap
//                a reaction time of 1.5 to 4 s after it sees the level
//                running, then one tap every 1.0 to 2.5 s. It picks like
//                play:greedy (any group a tap takes, monsters' too), but in
//                one tap of five another removable group, and aims at a
//                random point within half the radius of a candy of the
//                group. When a tutorial hint with a bubble appears it
//                reads it for 1 to 2 s before its next tap; while the hint
//                highlights something, it taps what the hint's own query
//                (Level::FindObjectBounds with the highlight's query)
//                finds. Its draws come from a generator of its own (the
//                platform's classic one), seeded with the probe's seed, so
//                that the game's sequence is left alone.
// The greedy player leaves the heads-up display's band alone (72 pixels at
// the top of the window), the person the display's buttons.
#include <random>
#include <string>
#include <vector>

#include "vexo/math/rect.h"

class GameScreen;
class Level;
class Shape;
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

// The person player's pace, in seconds.
struct PersonPace {
    float firstTapMin = 1.5f;
    float firstTapMax = 4.0f;
    float tapMin = 1.0f;
    float tapMax = 2.5f;
    float readMin = 1.0f;
    float readMax = 2.0f;
    // One tap in this many picks another group than the largest.
    int otherGroupEvery = 5;
};

class Player {
public:
    enum Result { Wait, Tap, Ended, Stuck };
    enum Mode { Best, Greedy, Random, Person };

    Player() = default;
    Player(Mode mode, unsigned seed) : m_mode(mode), m_random(seed), m_state(seed) {}

    // Called once a frame before the frame's input, with the game time the
    // frame before ran (seconds): Tap with the client pixel to touch, Wait,
    // Ended once the level has ended, Stuck when the current screen has no
    // level.
    Result Frame(game::BaseScreen* screen, float dt, int& x, int& y);

private:
    struct Group;

    // The random player's tap.
    Result RandomTap(GameScreen& game, Level& level, int& x, int& y);
    // The person's frame, once the level runs.
    Result PersonFrame(GameScreen& game, Level& level, float dt, int& x, int& y);
    // The group's shapes a person can tap: drawn, off the heads-up
    // display's buttons, not withheld by the tutorial (and inside the area
    // of the display layer, when given).
    std::vector<Shape*> Reachable(Level& level, const Group& group, const vexo::math::Rect<float>* area);
    // A random point within half the radius of one of the candies, as a
    // client pixel; false without candies.
    bool Aim(GameScreen& game, Level& level, const std::vector<Shape*>& candies, int& x, int& y);
    // The platform's classic generator, apart from the game's: 0 to 32767.
    int Next();
    // Uniform in [low, high].
    float Between(float low, float high);

    int m_frames = 0;
    Mode m_mode = Best;
    std::mt19937 m_random;
    // The person's generator state and clock.
    unsigned m_state = 1;
    PersonPace m_pace;
    bool m_seen = false;
    float m_clock = 0.0f;
    float m_nextTap = 0.0f;
    const void* m_readHint = nullptr;
};

} // namespace gameprobe
