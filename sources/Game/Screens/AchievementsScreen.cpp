// The achievements screen.
#include "sources/Game/Screens/AchievementsScreen.h"

#include <string>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/scroll.h"
#include "game/src/screen_backend.h"
#include "sources/Game/Services/Achievements.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Screens/AdditionalScrollGUI.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/panel.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"

namespace {

namespace layout = vexo::lib3d::node::layout;
using vexo::lib3d::node::Node;

// Ends in a slash because BuildCell appends the record's picture name to it directly.
constexpr const char* kPictureFolder = "data/achievements/screen/";
constexpr const char* kCellScene = "data/achievements/screen/cell.scene";
// Space round each column, as a share of the column's slot on every side.
constexpr float kColumnMargin = 0.05f;

// Null stands for the profile's table. The pointer is shared by all achievements screens and owned
// by none of them, so a table set here must outlive its use.
const Achievements* g_table = nullptr;

} // namespace

namespace achievement_names = scene_names::achievements;

AchievementsScreen::AchievementsScreen() = default;
AchievementsScreen::~AchievementsScreen() = default;

void AchievementsScreen::SetTable(const Achievements* table)
{
    g_table = table;
}

const Achievements& AchievementsScreen::Table() const
{
    // Chosen afresh at each call. Setup counts the pages from it while OnStart and BuildCell read
    // the records, so the table must stay the same from Setup to the end of OnStart, or pages and
    // cells disagree.
    return g_table ? *g_table : Profile::Achievements();
}

std::vector<scene_names::List> AchievementsScreen::GetSceneNames() const
{
    return {achievement_names::kAll, scene_names::scrolldots::kAll};
}

void AchievementsScreen::Setup()
{
    scene_names::Require<game::controls::Button>(Names(), achievement_names::kButtonBack).clickSignal.Connect([this] { OnBack(); });
    // The cast gives null when the control found is not a page scroll; the constructor of
    // AdditionalScrollGUI then refuses it by name.
    m_scroll = std::dynamic_pointer_cast<game::controls::PageScroll>(
        scene_names::FindControl(Names(), scene_names::scrolldots::kScroll));
    const std::size_t count = Table().Count();
    // Rounds up to whole pages: 8 records give 15 / 8 = 1, 9 give 16 / 8 = 2, and an empty table
    // gives 7 / 8 = 0.
    m_pageCount = static_cast<int>((count + kCellsPerPage - 1) / kCellsPerPage);
    // Destroyed before the new one is made, so that the old connections to the buttons and the
    // scroll are gone by then; plain assignment would build the new object first.
    m_dots.reset();
    m_dots = std::make_unique<AdditionalScrollGUI>(GetSite(), m_scroll.get(), m_pageCount);
}

void AchievementsScreen::OnStart()
{
    m_dots->PlaceActiveDot();

    Node* root = GetDefaultRoot();
    auto* area = &scene_names::Require<vexo::lib3d::node::Void>(Names(), achievement_names::kScrollArea);
    // The area starts at the left edge and takes the camera's full width; its height and vertical
    // place stay as the scene has them.
    area->set_global_position({0.0f, area->get_global_position().y});
    area->set_size(SizeManager::Instance().cameraWidth, area->get_height());
    // Read after the resize, since the width of one page comes from it: three pages of an area
    // 1000 wide make a target 3000 wide.
    const vexo::math::Rect<float> areaBounds = area->GetBounds();
    auto* target = &scene_names::Require<vexo::lib3d::node::Void>(Names(), achievement_names::kScrollTarget);
    target->set_size(static_cast<float>(m_pageCount) * areaBounds.width, areaBounds.height);

    // Loaded only as a template: the cells are duplicated from it and it is deleted at the end of
    // this method.
    Node* cells = vexo::lib3d::node::CreateFromResource(vexo::Atom(), root, vexo::filesystem::String(kCellScene));
    // The cell's scene goes with the screen's layer; checked as the screen's
    // own names are, before one is used.
    scene_names::Verify(scene_names::Scope(*cells), {achievement_names::kCellAll});
    Node* prototype = &scene_names::Require(scene_names::Scope(*cells), achievement_names::kCell);
    scene_names::Verify(scene_names::Scope(*prototype), {achievement_names::kCellParts});

    const Achievements& table = Table();
    const std::size_t count = table.Count();
    auto* pages = new layout::StackPanel(vexo::Atom(), target, layout::StackPanel::Horizontal);
    for (int page = 0; page < m_pageCount; ++page) {
        for (int c = 0; c < kColumnsPerPage; ++c) {
            // Made even for a column with no records, so that each page holds two slots and a last
            // page with one filled column keeps its layout.
            auto* margins = new layout::Margins(pages, kColumnMargin, kColumnMargin, kColumnMargin, kColumnMargin,
                                                layout::RelationBoth);
            margins->set_layout_properties(std::make_unique<layout::StackProperties>(1.0f));
            // Records run down a column before going to the next: page 1, column 1 starts at 1 * 8
            // + 1 * 4 = 12 and holds records 12 to 15.
            const std::size_t first = static_cast<std::size_t>(page) * kCellsPerPage + c * kCellsPerColumn;
            if (first >= count)
                continue;
            auto* column = new layout::StackPanel(vexo::Atom(), margins, layout::StackPanel::Vertical);
            // Stops at the end of the table too, so the last column may be short: with 10 records,
            // page 1, column 0 gets only 8 and 9.
            for (std::size_t i = first; i < first + kCellsPerColumn && i < count; ++i)
                BuildCell(i, prototype, column);
        }
    }
    // Laid out once, when all columns and cells are in place.
    pages->Update(true);
    // Only after the last BuildCell, because prototype points into this scene. The copies hang
    // under their columns and stay.
    delete cells;
}

void AchievementsScreen::BuildCell(std::size_t index, Node* prototype, Node* column)
{
    Node* cell = prototype->duplicate();
    column->add_child(cell, true);
    cell->set_layout_properties(std::make_unique<layout::StackProperties>(1.0f));

    const Achievement& record = Table().GetByIndex(index);
    std::string picture = kPictureFolder + record.picture;
    // The suffix goes at the very end of the path, so a record's picture name must be one to which
    // "_off" can be added as it stands.
    if (!record.achieved)
        picture += "_off";
    // Each copy carries the same node names, so the search is limited to this cell; a wider one
    // could find another cell's picture or texts.
    const scene_names::Scope scope(*cell);
    auto& sprite = scene_names::Require<vexo::lib3d::node::Sprite>(scope, achievement_names::kPicture);
    sprite.set_image(vexo::filesystem::String(picture));
    sprite.load_resources();
    scene_names::Require<vexo::lib3d::node::Text>(scope, achievement_names::kTitle).set_text(record.title, false);
    scene_names::Require<vexo::lib3d::node::Text>(scope, achievement_names::kDescription).set_text(record.description, false);
}

void AchievementsScreen::OnBack()
{
    RaiseExit("Menu");
}
