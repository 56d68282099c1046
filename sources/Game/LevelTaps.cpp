// Taps, groups, scoring and combos of the running level, and the level's
// action statistics.
#include "sources/Game/Level.h"
#include "sources/Game/Shape.h"

// The operations here are neutral: they change nothing and answer fixed values. A tap finds no
// shape, GetMonsters gives an empty group and a group scores 0.
Shape* FindTappedShape(const std::vector<std::unique_ptr<Shape>>&, const vexo::math::Vector2<float>&)
{
    return nullptr;
}

void Level::OnTouch(const game::input::TouchEvent&) {}
void Level::RemoveGroup(const Group&, Shape*) {}
std::int32_t Level::GroupScore(const Group&)
{
    return 0;
}
Level::Group Level::GetMonsters(const Group&) const
{
    return {};
}
void Level::BirthMonster(const Group&, Shape*) {}
void Level::AfterAction(LevelStatistics&) {}
void Level::GrantLightning(LevelStatistics&) {}

void LevelStatistics::SetTouchPoint(const Shape&) {}
void LevelStatistics::AddRemovedShape(Shape&) {}
void LevelStatistics::AddCollectedMonster(Monster&) {}
std::int32_t LevelStatistics::ComboMultiplier() const
{
    // One is the neutral factor: a score multiplied by it stays as it was.
    return 1;
}
void LevelStatistics::FinishAction() {}
