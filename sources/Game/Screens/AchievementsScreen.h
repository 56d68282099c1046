#pragma once
// The achievements screen: the profile's achievement records, eight to a
// page in two columns of four, on the pages of the page scroll "scroll",
// with page dots and arrows. Each cell is a copy of "Achievement" of
// "data/achievements/screen/cell.scene" (its sprite "Picture", texts
// "Title" and "Description"); the picture of a record not achieved has
// "_off" appended to its name. The back button and the back key raise the
// exit "Menu" at once.
#include <memory>

#include "sources/Game/Screens/MenuScreen.h"

class AdditionalScrollGUI;
class Achievements;

namespace game::controls {
class PageScroll;
}
namespace vexo::lib3d::node {
class Node;
}

class AchievementsScreen : public MenuScreen {
public:
    static constexpr int kCellsPerColumn = 4;
    static constexpr int kColumnsPerPage = 2;
    static constexpr int kCellsPerPage = kCellsPerColumn * kColumnsPerPage;

    AchievementsScreen();
    ~AchievementsScreen() override;

    // The table the screen lists: the profile's (the default) or another
    // (tests); set before the screen is activated, kept by the caller.
    static void SetTable(const Achievements* table);

    // Binds the back button, finds the page scroll and makes the page dots.
    std::vector<scene_names::List> GetSceneNames() const override;
    void Setup() override;
    // Places the scroll area and target and builds the cells.
    void OnStart() override;
    void OnBack() override;

    // Appends a cell for record index to the column, from the prototype.
    void BuildCell(std::size_t index, vexo::lib3d::node::Node* prototype, vexo::lib3d::node::Node* column);

    int GetPageCount() const { return m_pageCount; }
    AdditionalScrollGUI* GetPageDots() const { return m_dots.get(); }

private:
    const Achievements& Table() const;

    std::unique_ptr<AdditionalScrollGUI> m_dots;
    std::shared_ptr<game::controls::PageScroll> m_scroll;
    int m_pageCount = 0;
};
