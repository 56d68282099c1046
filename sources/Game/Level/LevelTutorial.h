#pragma once
// The level's tutorial as the level drives it, an interface the tutorial
// implements (Tutorial, sources/Game/Tutorials/): reports of the player's
// actions, the frame step, what a tap on the field meets, whether a lesson
// is being read and whether the tutorial has finished. The level owns its
// tutorial and reads it through the installed loader (its own at attach,
// the one-time "bomb" tutorial later); the level's side of it is in
// LevelTutorial.cpp.
//
// The tutorials live in a folder above the level, so the level cannot read
// one by name: whoever runs levels installs the loader (TutorialLoader::
// Install: the game screen does when it is made, and so do the stand-in sites
// of tests and tools). With no loader installed a level has no tutorial.
//
// Main thread only.
#include <memory>
#include <string>

#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
}

struct ActionRecord;
class Level;

// What a tutorial's action words read of the level at one report: the
// current action (being filled, or just finished; null reads as an empty
// one), whether an action of the level has finished, and whether the level
// has ended.
struct TutorialReport {
    const ActionRecord* current = nullptr;
    bool actionFinished = false;
    bool levelEnded = false;
};

// What the tutorial does with a tap on the field (Tutorial::OnTap).
enum class TutorialTap {
    // The tap goes on to the game (reported to the tutorial first).
    Plays,
    // The lesson in front of the player keeps it from the game while it is
    // read (or it lies outside the lesson's touch area): its bubble
    // answers, the level plays the answer sound, and the tap is dropped.
    Held,
    // The tap closed the lesson in front of the player: a tap on its
    // bubble, or the tap that ends a lesson read and not acted on; the
    // bubble leaving answers it.
    Closed,
};

class LevelTutorial {
public:
    using Point = vexo::math::Vector2<float>;

    virtual ~LevelTutorial() = default;

    // The level's statistics at a report: at the start, before every tap
    // that plays, after every finished action.
    virtual void OnAction(const TutorialReport& report) = 0;
    // Adds the frame time.
    virtual void Update(float dt) = 0;
    // A tap at the layer point (the touch area's local point beside it),
    // with the level's statistics for its report.
    virtual TutorialTap OnTap(const Point& layerPoint, const Point& localPoint, const TutorialReport& report) = 0;
    // A lesson is being read: its bubble is in front of the player and has
    // not yet been up for its reading time. The level's clock stands still
    // then, and only then, and the field is held (OnTap answers Held).
    virtual bool IsBeingRead() const = 0;
    // A hint of it has been seen by the player.
    virtual bool HasBeenSeen() const = 0;
    // The list is exhausted: the level destroys the tutorial.
    virtual bool IsFinished() const = 0;

    // Reads the tutorial "data/tutorials/" + name + ".tutorial" for the
    // level, its hint scenes under the hint parent (laid out at once with
    // layOut); null when the resource does not exist.
    using Loader = std::unique_ptr<LevelTutorial> (*)(Level* level, vexo::lib3d::node::Node* hintParent,
                                                      const std::string& name, bool layOut);
    // Installs the loader every level uses from now on (null: none);
    // answers the previous one.
    static Loader SetLoader(Loader loader);
    // A tutorial from the installed loader; null when none is installed or
    // the tutorial does not exist.
    static std::unique_ptr<LevelTutorial> Load(Level* level, vexo::lib3d::node::Node* hintParent,
                                               const std::string& name, bool layOut);
};
