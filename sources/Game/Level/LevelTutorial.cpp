// The level's side of its tutorial: reading it at attach, reporting to it,
// the tap's step, the frame step, the hints' object queries, the one-time
// lightning hint and closing it; and the installed loader.
#include "sources/Game/Level/LevelTutorial.h"

#include <string>

#include "game/src/input/touch_event.h"
#include "sources/Game/Level/EndAnimations.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/HintQueries.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LevelStatistics.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/lib3d/node/node.h"

namespace {
LevelTutorial::Loader g_loader = nullptr;

// A field rectangle on the display layer: its centre through the field
// camera, its size divided by the camera's zoom.
HintRect FieldToDisplay(const GameField* field, const HintRect& r)
{
    if (!field)
        return r;
    const vexo::math::Vector2<float> centre = field->FieldToScreen({r.x + r.width / 2, r.y + r.height / 2});
    const float zoom = field->GetZoom();
    const float width = r.width / zoom;
    const float height = r.height / zoom;
    return HintRect(centre.x - width / 2, centre.y - height / 2, width, height);
}
} // namespace

LevelTutorial::Loader LevelTutorial::SetLoader(Loader loader)
{
    const Loader previous = g_loader;
    g_loader = loader;
    return previous;
}

std::unique_ptr<LevelTutorial> LevelTutorial::Load(Level* level, vexo::lib3d::node::Node* hintParent,
                                                   const std::string& name, bool layOut)
{
    return g_loader ? g_loader(level, hintParent, name, layOut) : nullptr;
}

void Level::AttachTutorial(SceneNode* tutorialParent)
{
    m_tutorial = LevelTutorial::Load(this, tutorialParent, std::to_string(GetNumber()), false);
}

void Level::SetTutorial(std::unique_ptr<LevelTutorial> tutorial)
{
    // The old hints leave their layer before the new ones are looked at.
    CloseTutorial();
    m_tutorial = std::move(tutorial);
}

void Level::CloseTutorial()
{
    // A lightning hint closed before anyone saw it comes with a later bomb.
    if (m_tutorial && m_bombTutorial && !m_tutorial->HasBeenSeen())
        LevelServices::Get().GiveBackBombHint();
    m_tutorial.reset();
    m_bombTutorial = false;
}

TutorialReport Level::GetTutorialReport() const
{
    return TutorialReport{&m_statistics.GetCurrent(), !m_statistics.GetHistory().empty(), m_finished};
}

void Level::ReportToTutorial()
{
    if (m_tutorial)
        m_tutorial->OnAction(GetTutorialReport());
}

void Level::TellTutorial()
{
    ReportToTutorial();
}

bool Level::TutorialTakesTap(const game::input::TouchEvent& touch)
{
    return TutorialTakesTap(touch.position, touch.localPosition);
}

bool Level::TutorialTakesTap(const vexo::math::Vector2<float>& layerPoint, const vexo::math::Vector2<float>& localPoint)
{
    if (!m_tutorial)
        return false;
    switch (m_tutorial->OnTap(layerPoint, localPoint, GetTutorialReport())) {
    case TutorialTap::Plays:
        return false;
    case TutorialTap::Held:
        // Felt at once: the bubble answers, and the refused tap's sound.
        PlaySound(SoundManager::RemoveFailed());
        return true;
    case TutorialTap::Closed:
        return true;
    }
    return false;
}

void Level::UpdateTutorial(float dt)
{
    if (m_tutorial) {
        m_tutorial->Update(dt);
        if (m_tutorial->IsFinished())
            CloseTutorial();
    }
    // The clock stands still while a lesson is read, not for as long as
    // its bubble happens to stay up.
    if (m_hud)
        m_hud->SetTimeEnabled(!(m_tutorial && m_tutorial->IsBeingRead()));
}

void Level::OfferBombHint()
{
    // The level's own lessons are not taken away: the next bomb offers it.
    if (m_tutorial && !m_bombTutorial && !m_tutorial->IsFinished())
        return;
    if (LevelServices::Get().TakeBombHint())
        ShowLightningHint();
}

void Level::ShowLightningHint()
{
    SetTutorial(LevelTutorial::Load(this, m_displayNode, "bomb", true));
    m_bombTutorial = m_tutorial != nullptr;
}

bool Level::FindObjectBounds(const std::string& query, vexo::math::Rect<float>& rect) const
{
    std::vector<vexo::math::Rect<float>> parts;
    return FindObjectParts(query, rect, parts);
}

bool Level::FindObjectParts(const std::string& query, vexo::math::Rect<float>& rect,
                            std::vector<vexo::math::Rect<float>>& parts, HintAim aim) const
{
    HintRect found;
    std::vector<HintRect> shapeParts;
    if (QueryShapes(m_shapes, query, found, &shapeParts, aim)) {
        rect = FieldToDisplay(m_field.get(), found);
        parts.clear();
        for (const HintRect& part : shapeParts)
            parts.push_back(FieldToDisplay(m_field.get(), part));
        return true;
    }
    if (!m_displayNode)
        return false;
    vexo::lib3d::node::Node* node = m_displayNode->find_child(vexo::Atom(query), true);
    if (!node)
        return false;
    rect = node->get_global_bounds();
    parts.assign(1, rect);
    return true;
}

bool Level::FindNamedParts(const std::string& query, std::vector<vexo::math::Rect<float>>& parts) const
{
    std::vector<HintRect> shapeParts;
    if (QueryAllShapes(m_shapes, query, shapeParts)) {
        parts.clear();
        for (const HintRect& part : shapeParts)
            parts.push_back(FieldToDisplay(m_field.get(), part));
        return true;
    }
    vexo::math::Rect<float> rect;
    return FindObjectParts(query, rect, parts);
}

void Level::FindShapeParts(int type, std::vector<vexo::math::Rect<float>>& parts) const
{
    std::vector<Shape*> shapes;
    for (const auto& owned : m_shapes)
        if (!owned->IsDead() && owned->GetType() == type)
            shapes.push_back(owned.get());
    std::vector<HintRect> shapeParts;
    PartsOfShapes(shapes, &shapeParts);
    parts.clear();
    for (const HintRect& part : shapeParts)
        parts.push_back(FieldToDisplay(m_field.get(), part));
}
