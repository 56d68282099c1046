#include "vexo/lib3d/node/node_animations.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/animation/loader.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/private/node_animations_privates.h"

namespace vexo::lib3d::node {

namespace {

constexpr char kAutomaticPrefix[] = "aUtO-gEnEraTeD_";

// Most animations one node holds. The game's own files give a node a few
// dozen at most; starting each costs a walk of its group and of what plays,
// so 50,000 that start on load took more than 20 seconds.
constexpr std::size_t kMaxAnimations = 1000;

} // namespace

// ---- AnimationDefinition ----

AnimationDefinition::AnimationDefinition() = default;

AnimationDefinition::AnimationDefinition(const AnimationDefinition& other)
    : factory(other.factory),
      group(other.group),
      start_on_load(other.start_on_load),
      delete_on_finish(other.delete_on_finish)
{}

AnimationDefinition::~AnimationDefinition() = default;

AnimationGroup::~AnimationGroup() = default;

// ---- NodeAnimationsPrivates ----

NodeAnimationsPrivates::NodeAnimationsPrivates(Node* node_) : animate::Soul(false), names(kAutomaticPrefix), node(node_)
{}

// Members go in reverse order: retired objects and triggers first, then the
// index and the groups with their definitions and the animations they own.
NodeAnimationsPrivates::~NodeAnimationsPrivates() = default;

void NodeAnimationsPrivates::orphan()
{
    node = nullptr;
    m_orphaned = true;
}

bool NodeAnimationsPrivates::is_playing(const AnimationDefinition* definition) const
{
    return std::any_of(playing.begin(), playing.end(),
                       [definition](const Entry& entry) { return entry.definition == definition; });
}

bool NodeAnimationsPrivates::is_removed(const AnimationDefinition* definition) const
{
    return std::any_of(m_removed.begin(), m_removed.end(),
                       [definition](const auto& removed) { return removed.get() == definition; });
}

void NodeAnimationsPrivates::refresh_activity()
{
    if (!playing.empty() && !paused)
        SetActive(true);
}

bool NodeAnimationsPrivates::stop(AnimationDefinition* definition)
{
    bool removed = false;
    auto entry = std::find_if(playing.begin(), playing.end(),
                              [definition](const Entry& e) { return e.definition == definition; });
    if (entry != playing.end()) {
        if (definition->animation)
            retired.push_back(std::move(definition->animation));
        playing.erase(entry);
        if (definition->delete_on_finish) {
            remove(definition);
            removed = true;
        }
    }
    if (playing.empty())
        SetActive(false);
    return removed;
}

void NodeAnimationsPrivates::remove(AnimationDefinition* definition)
{
    for (auto& [groupName, group] : groups) {
        for (auto it = group->definitions.begin(); it != group->definitions.end(); ++it) {
            if (it->second.get() != definition)
                continue;
            index.erase(it->first);
            std::unique_ptr<AnimationDefinition> owned = std::move(it->second);
            group->definitions.erase(it);
            // A playing entry would point at freed memory.
            std::erase_if(playing, [definition](const Entry& e) { return e.definition == definition; });
            if (owned->animation)
                retired.push_back(std::move(owned->animation));
            if (m_updating)
                m_removed.push_back(std::move(owned)); // the pass list may still name it
            return;
        }
    }
}

void NodeAnimationsPrivates::delete_retired()
{
    // A destructor may retire further objects; they go in the same loop.
    for (std::size_t i = 0; i < retired.size(); ++i) {
        std::unique_ptr<animation::AbstractAnimation> doomed = std::move(retired[i]);
        doomed.reset();
    }
    retired.clear();
}

void NodeAnimationsPrivates::update(float dt)
{
    // Ends the update whichever way it is left: an error of an animation
    // leaves at once (retired objects wait for the next update), and an
    // orphaned private part deletes itself last.
    struct Scope {
        NodeAnimationsPrivates& self;
        ~Scope()
        {
            self.m_updating = false;
            if (self.m_orphaned)
                delete &self;
        }
    } scope{*this};
    m_updating = true;

    m_pass.clear();
    for (const Entry& entry : playing)
        if (entry.definition->animation)
            m_pass.push_back(entry.definition);

    m_finished.clear();
    for (std::size_t i = 0; i < m_pass.size(); ++i) {
        AnimationDefinition* definition = m_pass[i];
        if (!m_removed.empty() && is_removed(definition))
            continue;
        animation::AbstractAnimation* animation = definition->animation.get();
        if (!animation)
            continue;
        const float left = animation->Update(dt);
        if (m_orphaned)
            return;
        // Restarted or stopped meanwhile: the new object is not finished.
        if (left > 0.0f && definition->animation.get() == animation)
            m_finished.push_back({definition, animation});
    }

    for (const Finished& finished : m_finished) {
        // A later animation of this update may have removed or restarted it.
        if (is_removed(finished.definition) || finished.definition->animation.get() != finished.animation)
            continue;
        stop(finished.definition);
    }

    delete_retired();
    m_removed.clear();
}

// ---- NodeAnimations ----

NodeAnimations::NodeAnimations(Node* node) : m_node(node), m_privates(new NodeAnimationsPrivates(node)) {}

NodeAnimations::~NodeAnimations()
{
    if (m_privates->is_updating())
        m_privates->orphan(); // deleted by its own update when it returns
    else
        delete m_privates;
}

bool NodeAnimations::OnNode(xml::Provider& provider, const std::string& name)
{
    return animation::TryLoadElement(*this, provider, name);
}

bool NodeAnimations::OnText(xml::Provider&, const std::string&)
{
    return false;
}

bool NodeAnimations::OnAttribute(xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

Atom NodeAnimations::add(const Atom& name, std::unique_ptr<AnimationDefinition> definition)
{
    NodeAnimationsPrivates& p = *m_privates;
    const Atom used = name.IsEmpty() ? Atom(p.names.Next()) : name;
    if (!definition || (!definition->animation && !definition->factory))
        return used;
    if (p.index.count(used) != 0)
        return used;
    if (p.index.size() >= kMaxAnimations) {
        if (!p.refused_beyond_bound) {
            p.refused_beyond_bound = true;
            std::fprintf(stderr, "vexo::lib3d::node::NodeAnimations: more than %zu animations on one node; "
                                 "the others are left out\n", kMaxAnimations);
        }
        return used;
    }
    const Atom groupName(definition->group);
    std::unique_ptr<AnimationGroup>& group = p.groups[groupName];
    if (!group)
        group = std::make_unique<AnimationGroup>(groupName);
    AnimationDefinition* raw = definition.get();
    group->definitions.emplace(used, std::move(definition));
    p.index.emplace(used, NodeAnimationsPrivates::Place{raw, group.get()});
    return used;
}

void NodeAnimations::start(const Atom& name, bool restart)
{
    NodeAnimationsPrivates& p = *m_privates;
    auto found = p.index.find(name);
    if (found == p.index.end())
        return;
    AnimationDefinition* definition = found->second.definition;
    AnimationGroup* group = found->second.group;

    if (!definition->animation || restart) {
        if (!definition->factory)
            return;
        if (definition->animation)
            p.retired.push_back(std::move(definition->animation));
        definition->animation = definition->factory(p.node);
    }
    if (p.is_playing(definition)) {
        // Starting what plays already (games do it every frame) changes
        // nothing: whatever started it ended the rest of its group then.
        p.refresh_activity();
        return;
    }
    p.playing.push_back({definition, name});

    // Every other playing animation of the group ends. A stop that removes
    // its definition changes the group, so the walk begins again.
    for (auto it = group->definitions.begin(); it != group->definitions.end();) {
        AnimationDefinition* mate = it->second.get();
        if (mate != definition && p.stop(mate))
            it = group->definitions.begin();
        else
            ++it;
    }
    p.refresh_activity();
}

void NodeAnimations::stop(const Atom& name)
{
    NodeAnimationsPrivates& p = *m_privates;
    auto found = p.index.find(name);
    if (found != p.index.end() && found->second.definition->animation)
        p.stop(found->second.definition);
}

void NodeAnimations::stop_group(const Atom& group)
{
    NodeAnimationsPrivates& p = *m_privates;
    auto found = p.groups.find(group);
    if (found == p.groups.end())
        return;
    // Copied first: stopped definitions may remove themselves.
    std::vector<AnimationDefinition*> definitions;
    definitions.reserve(found->second->definitions.size());
    for (const auto& [name, definition] : found->second->definitions)
        definitions.push_back(definition.get());
    for (AnimationDefinition* definition : definitions)
        p.stop(definition);
}

void NodeAnimations::set_playing(const Atom& name, bool play, bool restart)
{
    if (play)
        start(name, restart);
    else
        stop(name);
}

animation::AbstractAnimation* NodeAnimations::find(const Atom& name) const
{
    auto found = m_privates->index.find(name);
    return found == m_privates->index.end() ? nullptr : found->second.definition->animation.get();
}

Atom NodeAnimations::run(std::unique_ptr<animation::AbstractAnimation> animation)
{
    return add_and_start(std::move(animation), std::string());
}

Atom NodeAnimations::add_and_start(std::unique_ptr<animation::AbstractAnimation> animation, const std::string& group)
{
    if (!animation)
        return Atom();
    auto definition = std::make_unique<AnimationDefinition>();
    definition->animation = std::move(animation);
    definition->group = group;
    definition->start_on_load = true;
    definition->delete_on_finish = true;
    const Atom name = add(Atom(), std::move(definition));
    start(name, false);
    return name;
}

void NodeAnimations::start_on_event(const Atom& name, const Atom& event)
{
    m_privates->triggers.emplace(event, name);
    if (m_node)
        m_node->get_broadcast().subscribe(event, [this, name] { start(name, true); });
}

void NodeAnimations::load(const std::string& resource)
{
    merge(animation::CachedAnimations::Instance().Get(resource));
}

void NodeAnimations::merge(const NodeAnimations& other)
{
    for (const auto& [groupName, group] : other.m_privates->groups)
        for (const auto& [name, definition] : group->definitions)
            if (definition->factory)
                add(name, std::make_unique<AnimationDefinition>(*definition));
    // Copied first: merging a set into itself adds to the list it walks.
    const std::multimap<Atom, Atom> triggers = other.m_privates->triggers;
    for (const auto& [event, name] : triggers)
        start_on_event(name, event);
    start_on_load();
}

void NodeAnimations::start_on_load()
{
    // Names first: each start may stop, and so remove, group-mates.
    const std::vector<Atom> names = get_names();
    for (const Atom& name : names) {
        const AnimationDefinition* definition = get_definition(name);
        if (definition && definition->factory && definition->start_on_load)
            start(name, true);
    }
}

void NodeAnimations::pause(bool paused, bool recursive)
{
    if (!m_node)
        return;
    NodeAnimationsPrivates& p = *m_privates;
    p.paused = paused;
    if (paused || !p.playing.empty())
        p.SetActive(!paused);
    if (!recursive)
        return;
    // By index: a set may not change its node's children, but the list is
    // read afresh at every step anyway.
    for (std::size_t i = 0; i < m_node->get_children().size(); ++i)
        m_node->get_children()[i]->get_animations().pause(paused, true);
}

const AnimationDefinition* NodeAnimations::get_definition(const Atom& name) const
{
    auto found = m_privates->index.find(name);
    return found == m_privates->index.end() ? nullptr : found->second.definition;
}

std::vector<Atom> NodeAnimations::get_names() const
{
    std::vector<Atom> names;
    names.reserve(m_privates->index.size());
    for (const auto& [groupName, group] : m_privates->groups)
        for (const auto& [name, definition] : group->definitions)
            names.push_back(name);
    return names;
}

std::vector<Atom> NodeAnimations::get_playing() const
{
    std::vector<Atom> names;
    names.reserve(m_privates->playing.size());
    for (const NodeAnimationsPrivates::Entry& entry : m_privates->playing)
        names.push_back(entry.name);
    return names;
}

bool NodeAnimations::is_playing(const Atom& name) const
{
    const auto& playing = m_privates->playing;
    return std::any_of(playing.begin(), playing.end(),
                       [&name](const NodeAnimationsPrivates::Entry& entry) { return entry.name == name; });
}

bool NodeAnimations::is_paused() const
{
    return m_privates->paused;
}

bool NodeAnimations::is_active() const
{
    return m_privates->IsRegistered();
}

const std::multimap<Atom, Atom>& NodeAnimations::get_triggers() const
{
    return m_privates->triggers;
}

} // namespace vexo::lib3d::node
