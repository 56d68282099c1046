// One tutorial hint: its scene, its bubble, its actions, its state and its
// timing.
#include "sources/Game/Tutorials/TutorialHint.h"

#include <cmath>

#include "sources/Game/Tutorials/TutorialAction.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "vexo/lib3d/node/node.h"

// Holds what one hint knows about itself and answers questions about it, while the caller decides
// when it moves on. Reports go in through ShowMatches and HideMatches, which ask the stored
// actions. Times come from the caller's clock through SetSeen and SetComing, and the life time
// runs down only by the steps handed to CountDownLife. HideConditionHolds joins both kinds of
// input, so it depends on SetSeen having recorded when the bubble came up.
const char* HintStateName(HintState state)
{
    switch (state) {
    case HintState::Waiting:
        return "Waiting";
    case HintState::Coming:
        return "Coming";
    case HintState::BeingRead:
        return "BeingRead";
    case HintState::Read:
        return "Read";
    case HintState::Gone:
        return "Gone";
    }
    return "?";
}

TutorialHint::TutorialHint(SceneNode* scene) : m_scene(scene)
{
    // Without a scene both pointers stay null, and GetScene and GetFrame return null.
    if (!scene)
        return;
    scene->Visibility.Set(false);
    // A node named "Frame" of another type fails the cast and leaves the hint without a bubble.
    m_frame = dynamic_cast<TutorialNode*>(scene->find_child(vexo::Atom("Frame"), true));
}

TutorialHint::~TutorialHint()
{
    // The scene's parent owns it; delete unlinks it from there. A scene
    // whose tree went first reads null here.
    delete m_scene.get();
}

void TutorialHint::SetShowAction(std::unique_ptr<TutorialAction> action)
{
    m_show = std::move(action);
}

void TutorialHint::SetHideAction(std::unique_ptr<TutorialAction> action)
{
    m_hide = std::move(action);
}

void TutorialHint::SetTouchBounds(SceneNode* node)
{
    m_touchBounds = node;
}

bool TutorialHint::ShowMatches(const TutorialReport& report)
{
    return m_show && m_show->Matches(report);
}

bool TutorialHint::HideMatches(const TutorialReport& report)
{
    return m_hide && m_hide->Matches(report);
}

bool TutorialHint::HideConditionHolds(const TutorialReport& report, float clock)
{
    // Seen at 10 with a minimum of 2, a report at 11.5 is turned down here without asking the hide
    // action; from 12 on the action decides.
    if (clock - m_seenAt < m_minimumTime)
        return false;
    return HideMatches(report);
}

bool TutorialHint::WaitsForTap() const
{
    return m_hide && m_hide->IsFieldAction();
}

void TutorialHint::SetState(HintState state)
{
    // Relies on the enum's order: Waiting may jump straight to Gone, but Coming after BeingRead is
    // ignored.
    if (state > m_state)
        m_state = state;
}

void TutorialHint::SetSeen(float clock, float readUntil)
{
    m_seenAt = clock;
    m_readUntil = readUntil;
}

void TutorialHint::SetComing(float comesAt, float openAt)
{
    m_comesAt = comesAt;
    m_openAt = openAt;
    // A new coming starts its count afresh.
    m_lostFor = 0.0f;
}

void TutorialHint::CountDownLife(float dt)
{
    if (m_hasLifeTime)
        m_lifeLeft -= dt;
}

void TutorialHint::SetLifeTime(float seconds)
{
    m_lifeLeft = seconds;
    // The full length is kept apart from the running count, so that RestartLife can refill it.
    m_lifeTime = seconds;
    m_hasLifeTime = true;
}

bool StrictlyInside(const vexo::math::Rect<float>& rect, const vexo::math::Vector2<float>& point)
{
    // With x 10 and width 20 the centre is 20 and the half width 10: a point at 10 lies exactly 10
    // away and fails. A rectangle of no width or height holds no point.
    return std::fabs(rect.x + rect.width / 2 - point.x) < rect.width / 2 &&
           std::fabs(rect.y + rect.height / 2 - point.y) < rect.height / 2;
}
