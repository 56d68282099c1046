// One tutorial hint: its scene, its actions and its timing.
#include "sources/Game/Tutorials/TutorialHint.h"

#include <cmath>

#include "sources/Game/Tutorials/TutorialAction.h"
#include "vexo/lib3d/node/node.h"

TutorialHint::TutorialHint(SceneNode* scene) : m_scene(scene)
{
    if (scene)
        scene->Visibility.Set(false);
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

bool TutorialHint::HideConditionHolds(const TutorialReport& report, float clock)
{
    if (clock - m_shownAt < m_minimumTime)
        return false;
    return m_hide && m_hide->Matches(report);
}

void TutorialHint::SetShown(float clock)
{
    m_shownAt = clock;
    m_pending = false;
}

void TutorialHint::CountDownLife(float dt)
{
    if (m_hasLifeTime)
        m_lifeLeft -= dt;
}

void TutorialHint::SetLifeTime(float seconds)
{
    m_lifeLeft = seconds;
    m_lifeTime = seconds;
    m_hasLifeTime = true;
}

bool StrictlyInside(const vexo::math::Rect<float>& rect, const vexo::math::Vector2<float>& point)
{
    return std::fabs(rect.x + rect.width / 2 - point.x) < rect.width / 2 &&
           std::fabs(rect.y + rect.height / 2 - point.y) < rect.height / 2;
}
