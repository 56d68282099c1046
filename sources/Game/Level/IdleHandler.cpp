// The idle timer: the loss when no move is left, and the monsters bar's wish.
#include "sources/Game/Level/IdleHandler.h"

#include "sources/Game/Level/GroupRefresh.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/Shape.h"

namespace {

// Seconds of a full field without a move before the groups are looked at.
constexpr float kNoMoveTime = 3.5f;
// Seconds without a move before the monsters bar wishes for attention.
constexpr float kWishTime = 8.0f;

} // namespace

void IdleHandler::Update(Level& level, LevelMonstersBar* monstersBar, float dt)
{
    m_timer += dt;
    if (m_timer > kNoMoveTime) {
        const Level::Shapes& shapes = level.GetShapes();
        std::vector<Shape*> all;
        all.reserve(shapes.size());
        for (const auto& shape : shapes)
            all.push_back(shape.get());
        RefreshGroups(all);
        const int minGroup = level.GetSettings().minGroup;
        bool movable = false;
        for (const auto& shape : shapes)
            if (shape->GetGroupSize() >= minGroup) {
                movable = true;
                break;
            }
        if (!movable) {
            m_timer = 0.0f;
            level.Lose(LossReason::NoMoveLeft);
        }
    }
    if (m_timer > kWishTime) {
        if (monstersBar)
            monstersBar->PlayWish();
        ++m_wishes;
        m_timer = 0.0f;
    }
}
