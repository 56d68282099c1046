// Refreshing many same-colour groups at once.
#include "sources/Game/Level/GroupRefresh.h"

#include <unordered_set>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/LevelSettings.h"

void ApplyGroup(Character& refreshed, const std::vector<Shape*>& group)
{
    const int size = static_cast<int>(group.size());
    const int minimum = refreshed.GetLevelSettings().minGroup;
    refreshed.SetGroupSize(size);
    refreshed.SetRemovable(size >= minimum);
    for (Shape* member : group)
        if (auto* character = dynamic_cast<Character*>(member)) {
            character->SetGroupSize(size);
            character->SetRemovable(character->GetGroupSize() >= minimum);
        }
}

void RefreshGroups(const std::vector<Shape*>& shapes)
{
    std::unordered_set<const Shape*> refreshed;
    for (Shape* shape : shapes) {
        if (!shape || refreshed.count(shape) != 0)
            continue;
        auto* character = dynamic_cast<Character*>(shape);
        if (!character) {
            shape->RefreshGroup();
            continue;
        }
        const std::vector<Shape*> group = character->GetGroup();
        ApplyGroup(*character, group);
        refreshed.insert(group.begin(), group.end());
    }
}
