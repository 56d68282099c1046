#pragma once
// The per-frame part of a node animation set: its definitions by group and by
// name, the playing names, the triggers and the retired animation objects.
//
// Invariants after every operation of the set:
// - every definition stands in exactly one group under its name, and in
//   index under the same name; index holds no other names;
// - an animation object is owned by exactly one definition or by retired;
// - the soul is registered exactly when playing is not empty and the set is
//   not paused.
//
// While update walks its pass list, nothing it walks is freed: stopped and
// replaced animations wait in retired, and definitions removed meanwhile (an
// action or a handler may stop a delete-on-finish name) wait in removed;
// both are deleted at the end of the update. A set destroyed during its own
// update (a handler that destroys the node) leaves its private part to finish
// the step it is in and delete itself afterwards.
#include <map>
#include <memory>
#include <vector>

#include "vexo/animate/soul.h"
#include "vexo/animation/name_generator.h"
#include "vexo/atom.h"

namespace vexo::animation {
class AbstractAnimation;
}

namespace vexo::lib3d::node {

class AnimationDefinition;
class Node;

class AnimationGroup {
public:
    explicit AnimationGroup(const Atom& name_) : name(name_) {}
    ~AnimationGroup();

    Atom name;
    // By animation name, in the order of the names' interned ids.
    std::map<Atom, std::unique_ptr<AnimationDefinition>> definitions;
};

class NodeAnimationsPrivates : public animate::Soul {
public:
    struct Entry {
        AnimationDefinition* definition;
        Atom name;
    };
    struct Place {
        AnimationDefinition* definition;
        AnimationGroup* group;
    };

    explicit NodeAnimationsPrivates(Node* node_);
    ~NodeAnimationsPrivates() override;

    // Advances every playing animation by dt; then stops the ones that
    // finished (in the order they did), then deletes the retired objects.
    void update(float dt) override;

    // Ends the definition's playing: its animation goes to retired, its
    // entry leaves playing and, with delete_on_finish, it is removed (true).
    // False when it was not playing or stays. Unregisters the soul when
    // nothing plays any more.
    bool stop(AnimationDefinition* definition);
    // Takes the definition out of its group and the index (the group stays);
    // its name is free again.
    void remove(AnimationDefinition* definition);

    // Registers the soul when something plays and the set is not paused.
    void refresh_activity();
    bool is_playing(const AnimationDefinition* definition) const;
    bool is_updating() const { return m_updating; }
    // Called by the set's destructor while an update runs: the node is gone,
    // and the update deletes this object when it ends.
    void orphan();

    animation::NameGenerator names;
    Node* node;
    std::map<Atom, std::unique_ptr<AnimationGroup>> groups;
    std::map<Atom, Place> index;
    std::vector<Entry> playing;
    std::multimap<Atom, Atom> triggers;
    std::vector<std::unique_ptr<animation::AbstractAnimation>> retired;
    bool paused = false;
    // A definition beyond the bound was refused (said once per set).
    bool refused_beyond_bound = false;

private:
    struct Finished {
        AnimationDefinition* definition;
        animation::AbstractAnimation* animation;
    };
    bool is_removed(const AnimationDefinition* definition) const;
    void delete_retired();

    // Reused by every update.
    std::vector<AnimationDefinition*> m_pass;
    std::vector<Finished> m_finished;
    std::vector<std::unique_ptr<AnimationDefinition>> m_removed;
    bool m_updating = false;
    bool m_orphaned = false;
};

} // namespace vexo::lib3d::node
