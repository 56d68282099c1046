// Refreshing many same-colour groups at once.
#include "sources/Game/Level/GroupRefresh.h"

#include <cstdint>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/LevelSettings.h"

// Gives same-colour candies their group size and removable state, walking each group once per
// pass. RefreshGroups takes a new number, has ApplyGroup write the results for each unmarked
// candy's group, then stamps the members so that later entries of that group are skipped.
void ApplyGroup(Character& refreshed, const std::vector<Shape*>& group)
{
    const int size = static_cast<int>(group.size());
    const int minimum = refreshed.GetLevelSettings().minGroup;
    // Set directly as well as in the loop, so the refreshed candy is updated even if the given
    // group does not hold it.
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
    // A shape covered by this refresh carries its number (main thread only).
    static std::uint64_t refreshes = 0;
    const std::uint64_t refresh = ++refreshes;
    for (Shape* shape : shapes) {
        if (!shape || shape->m_refreshMark == refresh)
            continue;
        auto* character = dynamic_cast<Character*>(shape);
        if (!character) {
            shape->RefreshGroup();
            continue;
        }
        const std::vector<Shape*> group = character->GetGroup();
        ApplyGroup(*character, group);
        for (Shape* member : group)
            member->m_refreshMark = refresh;
    }
}
