#pragma once
// A node's set of named animations.
//
// A node makes its set on first request (Node::get_animations) and owns it;
// every node read from a scene file has one. A set holds definitions under
// names, each in one group: a definition is a recipe (an AnimationFactory,
// read from an animation file or from a node's "XmlAnimation" element) that
// makes a fresh animation for the node at every start, or an animation that
// code built and handed over (run). Starting a name stops every other
// playing animation of its group; the empty group name is the unnamed group.
//
// The set's per-frame part (NodeAnimationsPrivates, a vexo::animate::Soul) is
// registered with the pump exactly while something plays and the set is not
// paused, so idle sets cost nothing per frame. Each update gives every
// playing animation the same dt and stops the ones that finished, after all
// were advanced. Stopped and replaced animation objects are deleted at the
// end of the set's next update (or with the set), never while they may be
// running. Animations of names that start during an update first run in the
// next one.
//
// The set raises no node event of its own; animations announce things
// through their content. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexo/animation/animation_factory.h"
#include "vexo/atom.h"
#include "vexo/nocopy.h"
#include "vexo/xml/object.h"

namespace vexo::animation {
class AbstractAnimation;
}

namespace vexo::lib3d::node {

class Node;
class NodeAnimationsPrivates;

// One named animation of a set.
class AnimationDefinition {
public:
    AnimationDefinition();
    // A copy takes the factory (a copy of its own), the group and both
    // flags, never the animation.
    AnimationDefinition(const AnimationDefinition& other);
    AnimationDefinition& operator=(const AnimationDefinition&) = delete;
    ~AnimationDefinition();

    // The animation running now for this name, or none.
    std::unique_ptr<animation::AbstractAnimation> animation;
    // Makes the animation at every start; empty for animations handed over
    // by code (those cannot be restarted).
    animation::AnimationFactory factory;
    // The empty text is the unnamed group.
    std::string group;
    bool start_on_load = false;
    // Removed from the set when its animation stops (finished or stopped).
    bool delete_on_finish = false;
};

class NodeAnimations : public xml::ObjectANSI, private Nocopy {
public:
    // The set of a node, or (null) a set without a node, such as the
    // templates kept by the animation-file cache: those never start anything.
    explicit NodeAnimations(Node* node = nullptr);
    ~NodeAnimations() override;

    Node* get_node() const { return m_node; }

    // Read as an XML target, a set offers every child element to the
    // registered animation loaders and refuses text and attributes.
    bool OnNode(xml::Provider& provider, const std::string& name) override;
    bool OnText(xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    // Registers the definition under the name and answers the name it is
    // known by. An empty name is replaced by the next automatic name (the
    // generator advances even when the definition is then dropped). A
    // definition without animation and factory is dropped, and so is one
    // whose name is taken: the first definition of a name stays.
    Atom add(const Atom& name, std::unique_ptr<AnimationDefinition> definition);

    // Starts the named animation. Without restart a running animation goes on
    // unchanged; otherwise (or when nothing runs) the factory makes a new one
    // (the previous object is retired). A definition without factory is not
    // restarted. Then every other playing animation of the group is stopped.
    // The factory may give none: the name then plays without an animation
    // (it never finishes) until it is stopped through its group or started
    // again. Unknown names: nothing.
    void start(const Atom& name, bool restart = true);
    // Stops the name when it has a running animation.
    void stop(const Atom& name);
    // Stops every animation of the group.
    void stop_group(const Atom& group);
    // start (name, restart) when play, else stop (name).
    void set_playing(const Atom& name, bool play, bool restart = true);
    // The running animation of the name (owned by the set), or null.
    animation::AbstractAnimation* find(const Atom& name) const;

    // Plays an animation built in code in the unnamed group under a fresh
    // automatic name, ending every other playing animation of that group;
    // its definition is removed when it ends or is stopped. Answers the name
    // (empty for a null animation, which starts nothing).
    Atom run(std::unique_ptr<animation::AbstractAnimation> animation);
    // The body of run with a group of choice.
    Atom add_and_start(std::unique_ptr<animation::AbstractAnimation> animation, const std::string& group);

    // Starts (with restart) the named animation whenever the node event is
    // broadcast on the node. A set without a node only records the trigger,
    // for the sets that merge it. Nothing checks for repetition.
    void start_on_event(const Atom& name, const Atom& event);

    // Merges the animation file of that resource name (parsed once per
    // process into the cache), then starts the start-on-load definitions.
    // The cache's error ("Cannot parse ...") leaves the set unchanged.
    void load(const std::string& resource);
    // Copies the other set's definitions that have a factory (names present
    // here keep their own) and its triggers, then runs start_on_load.
    void merge(const NodeAnimations& other);
    // Starts (with restart) every definition with a factory marked to start
    // on load, group by group in order: within one group the last of them
    // stays playing.
    void start_on_load();

    // Pauses or resumes the set (a set without a node: nothing), and with
    // recursive the sets of the whole subtree (made where missing). A paused
    // set still records starts but advances nothing.
    void pause(bool paused, bool recursive);

    // ---- Inspection ----
    // The definition under the name, or null.
    const AnimationDefinition* get_definition(const Atom& name) const;
    // Names of the definitions, group by group, in order.
    std::vector<Atom> get_names() const;
    // Names that are playing, in the order they started to play.
    std::vector<Atom> get_playing() const;
    bool is_playing(const Atom& name) const;
    bool is_paused() const;
    // The per-frame part is registered with the pump.
    bool is_active() const;
    // (event, animation name) pairs, by event, each event's in the order added.
    const std::multimap<Atom, Atom>& get_triggers() const;
    NodeAnimationsPrivates& get_privates() const { return *m_privates; }

private:
    Node* m_node;
    // Owned; handed to itself when the set is destroyed during its own
    // update (see NodeAnimationsPrivates).
    NodeAnimationsPrivates* m_privates;
};

} // namespace vexo::lib3d::node
