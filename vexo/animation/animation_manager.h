#pragma once
// Free-running animations started from code.
//
// AnimationManager owns them in one list and updates them once a frame,
// newest first (Add inserts at the front). An animation is deleted in the
// very update in which it reports its end, when its token is stopped, or
// when the manager is cleared; from then on its token is dead.
//
// Changes from inside a running animation are safe: an animation's Update
// (or a destructor it triggers) may add animations (they go to the front,
// behind the walk, and first run in the next update), stop any token, its own
// included, and clear the manager. The animation that is running is never
// deleted under its own call: a stop or a clear kills its token at once and
// marks it, and the walk deletes it as soon as its Update returns. The walk
// never updates a stopped entry.
//
// AnimationDependent is the base of objects that play animations through the
// manager and keep their tokens.
//
// Main thread only; nothing is locked.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/nocopy.h"

namespace vexo::animation {

class AbstractAnimation;
class AnimationManager;

namespace detail {
struct ManagerEntry;
}

// The handle of one free-running animation, shared between the manager's
// entry and whoever asked for the animation. Live from Add until its
// animation is gone; a dead token stays valid while someone holds it.
class AnimationToken : private Nocopy {
public:
    AnimationToken() = default;

    // When live: deletes the animation, takes its entry out of the list and
    // makes the token dead (an animation that is running right now goes as
    // soon as its Update returns). When dead: nothing.
    void Stop();

    bool IsLive() const { return m_live; }
    // The manager that runs (or ran) the animation; null for a token that
    // never had one.
    AnimationManager* GetManager() const { return m_manager; }

private:
    friend class AnimationManager;

    AnimationManager* m_manager = nullptr;
    bool m_live = false;
    std::list<detail::ManagerEntry>::iterator m_entry;
};

namespace detail {
struct ManagerEntry {
    std::unique_ptr<AbstractAnimation> animation;
    std::shared_ptr<AnimationToken> token;
    // Set while the entry's animation runs its Update or is being deleted:
    // the entry must stay in the list until that call has returned.
    bool busy = false;
    // Stopped while busy: deleted as soon as the call returns.
    bool stopped = false;
};
} // namespace detail

class AnimationManager : private Nocopy {
public:
    AnimationManager();
    // Clears, then frees the list.
    virtual ~AnimationManager();

    // The process-wide manager, created on first use.
    static AnimationManager& Instance();
    static bool HasInstance();
    // Deletes the process-wide manager (the framework application does so
    // when it is destroyed); the next Instance makes a new one.
    static void DeleteInstance();

    // Takes the animation over and puts it at the front of the list; answers
    // its live token. A null animation gets a dead token and no entry.
    std::shared_ptr<AnimationToken> Add(std::unique_ptr<AbstractAnimation> animation);

    // Walks the list from the front: every entry that is not paused is
    // updated with dt; one that answers more than 0 has finished and is
    // deleted at once, its token dead. The following entry is read after the
    // call and any removal it made. An error thrown by an animation leaves at
    // once (entries after it are not updated in this step).
    void Update(float dt);

    // Deletes every animation in list order and removes every entry; every
    // token handed out so far is dead afterwards.
    void Clear();

    // Entries in the list (a stopped animation that is still inside its
    // Update counts until the call returns).
    std::size_t GetCount() const { return m_entries.size(); }

private:
    using Entries = std::list<detail::ManagerEntry>;
    friend class AnimationToken;

    void Stop(AnimationToken& token);
    // Deletes the entry's animation and erases the entry; answers the entry
    // that follows, read after the animation's destructor ran.
    Entries::iterator Finish(Entries::iterator entry);

    Entries m_entries;
};

// Base of objects that start free-running animations and keep their tokens:
// one per name (a new play under a name stops the previous one of that name)
// and every unnamed one. Destroying the object stops its unnamed animations;
// named ones run on until they finish or the manager is cleared.
class AnimationDependent : private Nocopy {
public:
    AnimationDependent();
    virtual ~AnimationDependent();

    // Adds the animation to the manager (made on first use) and keeps the
    // token, which it also answers. An empty name keeps the token among the
    // unnamed ones; otherwise the new animation is added first, then the
    // token kept under the name is stopped and replaced.
    std::shared_ptr<AnimationToken> Play(std::unique_ptr<AbstractAnimation> animation,
                                         const std::string& name = std::string());

private:
    // In play order; dead ones may be dropped when the vector would grow.
    std::vector<std::shared_ptr<AnimationToken>> m_unnamed;
    std::map<Atom, std::shared_ptr<AnimationToken>> m_named;
};

} // namespace vexo::animation
