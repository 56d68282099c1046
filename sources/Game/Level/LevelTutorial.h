#pragma once
// The level's tutorial as the level drives it, an interface the tutorial
// implements (Tutorial, sources/Game/Tutorials/): reports of the player's
// actions, the frame step, the two tap gates, whether a hint shows or is
// being read and whether the tutorial has finished. The level owns its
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

class LevelTutorial {
public:
    using Point = vexo::math::Vector2<float>;

    virtual ~LevelTutorial() = default;

    // The level's statistics at a report: at the start, before and after
    // every tap it lets through, after every finished action.
    virtual void OnAction(const TutorialReport& report) = 0;
    // Adds the frame time.
    virtual void Update(float dt) = 0;
    // Whether a tap at this layer point is withheld from the game.
    virtual bool BlocksTap(const Point& point) const = 0;
    // Hides the shown hint when the point lies inside its bubble; true then.
    virtual bool HideOnFrameTap(const Point& point) = 0;
    virtual bool IsHintShown() const = 0;
    // A lesson is being read: its bubble is on the screen and has not yet
    // been up for its reading time. The level's clock stands still only
    // then, not for as long as a bubble stays up, and a tap that would
    // change the field waits until the lesson has been read.
    virtual bool IsBeingRead() const = 0;
    // A hint of it has been seen by the player.
    virtual bool HasBeenSeen() const = 0;
    // Its hints show only pointing at their objects: a hint whose object
    // went or never came is passed over when its life time runs out,
    // never shown without it.
    virtual void SetPointedOnly(bool pointedOnly) = 0;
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
