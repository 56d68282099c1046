#include "vexo/animation/animation_manager.h"

#include <utility>

#include "vexo/animation/abstract_animation.h"

namespace vexo::animation {

namespace {

AnimationManager* g_instance = nullptr;

} // namespace

// ---- AnimationToken ----

void AnimationToken::Stop()
{
    if (m_live)
        m_manager->Stop(*this);
}

// ---- AnimationManager ----

AnimationManager::AnimationManager() = default;

AnimationManager::~AnimationManager()
{
    Clear();
}

AnimationManager& AnimationManager::Instance()
{
    if (!g_instance)
        g_instance = new AnimationManager;
    return *g_instance;
}

bool AnimationManager::HasInstance()
{
    return g_instance != nullptr;
}

void AnimationManager::DeleteInstance()
{
    // Unset first: animations deleted by the clear must not reach the
    // manager that is going away through Instance.
    AnimationManager* instance = std::exchange(g_instance, nullptr);
    delete instance;
}

std::shared_ptr<AnimationToken> AnimationManager::Add(std::unique_ptr<AbstractAnimation> animation)
{
    auto token = std::make_shared<AnimationToken>();
    if (!animation)
        return token;
    m_entries.push_front(detail::ManagerEntry{std::move(animation), token});
    token->m_manager = this;
    token->m_entry = m_entries.begin();
    token->m_live = true;
    return token;
}

void AnimationManager::Update(float dt)
{
    auto it = m_entries.begin();
    while (it != m_entries.end()) {
        detail::ManagerEntry& entry = *it;
        // Busy: running further up the stack (an update from inside an
        // update) or being deleted; its owner of the moment deals with it.
        if (entry.busy || entry.animation->paused) {
            ++it;
            continue;
        }
        entry.busy = true;
        float left;
        try {
            left = entry.animation->Update(dt);
        } catch (...) {
            entry.busy = false;
            if (entry.stopped)
                Finish(it);
            throw;
        }
        entry.busy = false;
        if (left > 0.0f || entry.stopped)
            it = Finish(it);
        else
            ++it;
    }
}

void AnimationManager::Clear()
{
    // Every token dies first, so that destructors that stop tokens or clear
    // again find nothing to do; the entries leave the list before their
    // animations are deleted, so that animations added by those destructors
    // stay. Busy entries stay behind for the call that holds them.
    Entries cleared;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        it->token->m_live = false;
        if (it->busy)
            it->stopped = true;
        else
            cleared.splice(cleared.end(), m_entries, it);
        it = next;
    }
    for (detail::ManagerEntry& entry : cleared)
        entry.animation.reset();
}

void AnimationManager::Stop(AnimationToken& token)
{
    token.m_live = false;
    detail::ManagerEntry& entry = *token.m_entry;
    if (entry.busy) {
        entry.stopped = true;
        return;
    }
    Finish(token.m_entry);
}

AnimationManager::Entries::iterator AnimationManager::Finish(Entries::iterator entry)
{
    entry->token->m_live = false;
    entry->busy = true; // the destructor may stop, add or clear
    entry->animation.reset();
    return m_entries.erase(entry);
}

// ---- AnimationDependent ----

AnimationDependent::AnimationDependent() = default;

AnimationDependent::~AnimationDependent()
{
    // Moved out first: the destructors that the stops run must not find
    // the vector in the middle of the walk.
    const auto unnamed = std::move(m_unnamed);
    for (const auto& token : unnamed)
        token->Stop();
}

std::shared_ptr<AnimationToken> AnimationDependent::Play(std::unique_ptr<AbstractAnimation> animation,
                                                         const std::string& name)
{
    std::shared_ptr<AnimationToken> token = AnimationManager::Instance().Add(std::move(animation));
    if (name.empty()) {
        // Tokens of ended animations are worth nothing to the destructor:
        // drop them rather than let the vector grow for the object's life.
        if (m_unnamed.size() == m_unnamed.capacity())
            std::erase_if(m_unnamed, [](const auto& kept) { return !kept->IsLive(); });
        m_unnamed.push_back(token);
        return token;
    }
    std::shared_ptr<AnimationToken>& slot = m_named[Atom(name)];
    const std::shared_ptr<AnimationToken> previous = std::exchange(slot, token);
    if (previous)
        previous->Stop();
    return token;
}

} // namespace vexo::animation
