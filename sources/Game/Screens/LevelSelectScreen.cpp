// The level selection: pages of level buttons, the zoom into a chosen level
// and the buttons' fly-in and fly-out.
#include "sources/Game/Screens/LevelSelectScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/scroll.h"
#include "sources/Game/Screens/AdditionalScrollGUI.h"
#include "sources/Game/Services/AdsManager.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/CheatsListener.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Screens/LevelButton.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Windows/QRCodeWindow.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/curves.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/panel.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/random.h"
#include "vexo/text/dictionary.h"
#include "vexo/wow_ptr.h"

using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;
namespace layout = vexo::lib3d::node::layout;

namespace {

// Gives a pointer into the property itself, or null when the node has no property of that name as
// a T, so a caller can tell a missing value from a zero one. The pointer is for reading at once,
// not for keeping.
template <class T>
const T* UserProperty(Node& node, const char* name)
{
    auto* property = node.FindPropertyAs<T>(vexo::Atom(name));
    return property ? &property->Get() : nullptr;
}

} // namespace

// Rounds up without floating point. With 3 rows of 5, 15 levels give 14 / 15 + 1 = 1 page and 16
// give 15 / 15 + 1 = 2. An empty catalogue on that grid still gives one page. The product of rows
// and columns must not be zero, which ReadGrid ensures for its callers.
std::int32_t LevelSelectScreen::CountPages(std::int32_t levels, std::int32_t rows, std::int32_t columns)
{
    return (levels - 1) / (rows * columns) + 1;
}

// Level numbers start at 1 and pages at 0, hence the subtraction: with 15 buttons per page, level
// 15 is on page 0 and level 16 on page 1.
std::int32_t LevelSelectScreen::StartPage(std::int32_t lastPlayedLevel, std::int32_t rows, std::int32_t columns)
{
    // Integer division truncates toward zero: 0 while nothing was played.
    return (lastPlayedLevel - 1) / (rows * columns);
}

LevelSelectScreen::Zoom LevelSelectScreen::ComputeZoom(float cameraWidth, float cameraHeight, float buttonWidth,
                                                       Vec2 buttonPosition)
{
    // The world maps a point p to p * zoom + position. The zoom makes the button as wide as the
    // camera, and the position brings the button's place to the camera's centre. With a 1000 x 600
    // camera and a button 100 wide at (300, 200), the zoom is 10 and the position (-2500, -1700):
    // 300 * 10 - 2500 = 500, the middle. The button's width must not be zero.
    const float zoom = cameraWidth / buttonWidth;
    return {zoom, Vec2(cameraWidth * 0.5f - buttonPosition.x * zoom, cameraHeight * 0.5f - buttonPosition.y * zoom)};
}

// Callbacks keep a weak pointer to this holder instead of the bare screen pointer. They check
// twice: that the holder still exists, and that the pointer in it has not been cleared, which
// covers a callback that runs while the destructor is still at work.
LevelSelectScreen::LevelSelectScreen() : m_self(std::make_shared<LevelSelectScreen*>(this)) {}

LevelSelectScreen::~LevelSelectScreen()
{
    *m_self = nullptr;
    // This connection was made with the plain screen pointer, so the cleared m_self does not
    // protect it; it has to be cut by hand.
    m_cheatConnection.Disconnect();
    AdsManager::Instance().HideAll();
    m_buttons.clear();
    m_scrollGui.reset();
}

std::vector<scene_names::List> LevelSelectScreen::GetSceneNames() const
{
    // The page scroll's own name is in the scrolldots list, so that list goes along with the
    // screen's.
    return {scene_names::levelselect::kAll, scene_names::scrolldots::kAll};
}

game::controls::PageScroll* LevelSelectScreen::FindScroll()
{
    return &scene_names::Require<game::controls::PageScroll>(Names(), scene_names::scrolldots::kScroll);
}

// Writes the two results only after both have passed the check, so a throw leaves the caller's
// variables as they were.
void LevelSelectScreen::ReadGrid(std::int32_t& rows, std::int32_t& columns)
{
    Node& area = scene_names::Require(Names(), scene_names::levelselect::kScrollArea);
    const int* r = UserProperty<int>(area, "Rows");
    const int* c = UserProperty<int>(area, "Columns");
    // Pages are counted by dividing by rows x columns: a grid without a
    // button would divide by zero.
    if (!r || !c || *r < 1 || *c < 1) {
        // Where the node is, and what it has of the two.
        const auto given = [](const int* value) { return value ? std::to_string(*value) : std::string("none"); };
        // The place is added only when the node knows where it was defined. A node with Rows 0 and
        // no Columns is then reported with "Rows 0, Columns none".
        std::string said = "ScrollArea needs Rows and Columns of at least 1";
        if (!area.get_defined_at().empty())
            said += " (" + area.get_defined_at() + ": <" + area.get_type().GetName() + "> \"ScrollArea\": Rows " +
                    given(r) + ", Columns " + given(c) + ")";
        throw vexo::GluckBadResource("LevelSelectScreen::ReadGrid", said, vexo::filesystem::String(kScene));
    }
    rows = *r;
    columns = *c;
}

void LevelSelectScreen::BindButton(const scene_names::Expected& name, void (LevelSelectScreen::*handler)())
{
    // The button is optional: a scene without it simply leaves the handler unbound.
    auto* button = scene_names::Find<game::controls::Button>(Names(), name);
    if (!button)
        return;
    std::weak_ptr<LevelSelectScreen*> self = m_self;
    button->clickSignal.Connect([self, handler] {
        if (auto screen = self.lock(); screen && *screen)
            ((*screen)->*handler)();
    });
}

// Has to run before OnStart, which uses the page count and the scroll GUI made here without
// checking them.
void LevelSelectScreen::Setup()
{
    SoundManager::Instance().PlayMainTheme();
    m_cheatConnection =
        CheatsListener::Instance().GetSecondCheatSignal().ConnectPlain(this, &LevelSelectScreen::UnlockAllLevels);
    BindButton(scene_names::levelselect::kButtonBack, &LevelSelectScreen::OnBack);
    BindButton(scene_names::levelselect::kButtonQRCode, &LevelSelectScreen::OnQRCodeButton);
    // These locals serve the page count only. The members m_rows and m_columns are filled in
    // OnStart and stay 0 until then.
    std::int32_t rows = 0, columns = 0;
    ReadGrid(rows, columns);
    m_pageCount = CountPages(LevelManager::Instance().Count(), rows, columns);
    m_scrollGui = std::make_unique<AdditionalScrollGUI>(GetSite(), FindScroll(), m_pageCount);
}

// The order matters: the area gets its final size, the pages are built to that size and laid out,
// the scroll goes to the start page, and only then do the buttons of that page fly in.
void LevelSelectScreen::OnStart()
{
    m_scrollGui->PlaceActiveDot();

    const float cameraWidth = SizeManager::Instance().cameraWidth;
    auto* area = &scene_names::Require<vexo::lib3d::node::Void>(Names(), scene_names::levelselect::kScrollArea);
    // The area is stretched over the camera's full width, while its height and vertical place stay
    // as the scene gives them.
    area->set_global_position(Vec2(0.0f, area->get_global_position().y));
    area->set_size(cameraWidth, area->get_height());

    ReadGrid(m_rows, m_columns);
    const vexo::math::Rect<float>* marginsRect = UserProperty<vexo::math::Rect<float>>(*area, "PageMargins");
    const vexo::math::Rect<float> margins = marginsRect ? *marginsRect : vexo::math::Rect<float>{};

    auto* target = &scene_names::Require<vexo::lib3d::node::Void>(Names(), scene_names::levelselect::kScrollTarget);
    const vexo::math::Rect<float> bounds = area->GetBounds();
    // One area width per page: 3 pages over an area 1000 wide make a target 3000 wide. The pages
    // all have the same weight in the horizontal panel, so each gets one area width.
    target->set_size(static_cast<float>(m_pageCount) * bounds.width, bounds.height);

    LevelManager& levels = LevelManager::Instance();
    auto* pages = new layout::StackPanel(vexo::Atom(), target, layout::StackPanel::Horizontal);
    pages->Spacing = 0.0f;
    // Set once a row has run out of levels; it ends the row loop and the page loop together.
    bool filled = false;
    for (std::int32_t p = 0; p < m_pageCount && !filled; ++p) {
        // "PageMargins" reads as (left, bottom, right, top), fractions of
        // the page.
        auto* margin =
            new layout::Margins(pages, margins.x, margins.y, margins.width, margins.height, layout::RelationBoth);
        margin->set_layout_properties(std::make_unique<layout::StackProperties>(1.0f));
        auto* page = new layout::StackPanel(vexo::Atom(), margin, layout::StackPanel::Vertical);
        for (std::int32_t r = 0; r < m_rows && !filled; ++r) {
            // Numbers run along the rows and then on to the next page. With 3 rows of 5, row 2 of
            // page 1 (both counted from 0) starts at (3 * 1 + 2) * 5 + 1 = 26.
            const std::int32_t first = (m_rows * p + r) * m_columns + 1;
            // Reached when the levels end exactly at a row's end. No empty row is made, so a page
            // can have fewer rows than m_rows.
            if (!levels.Exists(first))
                break;
            auto* row = new layout::StackPanel(vexo::Atom(), page, layout::StackPanel::Horizontal);
            row->set_layout_properties(std::make_unique<layout::StackProperties>(1.0f));
            for (std::int32_t c = 0; c < m_columns; ++c) {
                const std::int32_t n = first + c;
                if (levels.Exists(n)) {
                    AddLevelButton(row, n);
                    continue;
                }
                // One unit of weight per missing button keeps the last row's
                // buttons as wide as the others.
                auto* filler = new vexo::lib3d::node::Void(vexo::Atom(), row);
                // In a row of 5 with only two levels left, c is 2 here and the filler weighs 3.
                // Together with the two buttons, which LevelButton::Setup gives a weight of 1
                // each, the row again adds up to 5.
                filler->set_layout_properties(
                    std::make_unique<layout::StackProperties>(static_cast<float>(m_columns - c)));
                filled = true;
                break;
            }
        }
    }
    // Laid out before FlyIn, which takes each button's current position as the place it has to
    // return to.
    pages->Update(true);

    if (m_pageCount > 1) {
        // The start page is set before FlyIn as well, because Fly moves the buttons of whatever
        // page the scroll reports as current.
        const std::int32_t start = StartPage(GameScreen::lastPlayedLevel, m_rows, m_columns);
        game::controls::PageScroll* scroll = FindScroll();
        scroll->SetExclusiveWhileMoving(2);
        scroll->SetPage(start, false);
        scroll->MoveBy(Vec2(0.0f, 0.0f));
        m_scrollGui->SetActivePage(start);
    }

    for (const scene_names::Optional& node : scene_names::levelselect::kLaidOut)
        PrepareLayout(node.name);
    GetDefaultRoot()->get_broadcast().broadcast(vexo::Atom("Show"), true);
    // Needs the grid members, the filled button map and the current page, so it comes last.
    FlyIn();
}

void LevelSelectScreen::AddLevelButton(Node* row, std::int32_t number)
{
    LevelProfile& level = LevelManager::Instance().GetLevelProfile(number);
    LevelButton* node;
    // The scene is read once, for the first button; the others are duplicates of that one. The
    // prototype is itself a visible button, already set up for its own level, so each copy needs
    // the Setup below to take on its own number and look.
    if (m_buttonPrototype) {
        node = static_cast<LevelButton*>(m_buttonPrototype->duplicate());
        row->add_child(node, true);
    } else {
        node = LevelButton::Create(row);
        m_buttonPrototype = node;
    }
    node->Setup(level);

    auto button = std::make_shared<game::controls::Button>(vexo::Atom(), node);
    std::weak_ptr<LevelSelectScreen*> self = m_self;
    button->clickSignal.Connect([self](game::controls::Control* control) {
        if (auto screen = self.lock(); screen && *screen)
            (*screen)->OnLevelButton(control);
    });
    // A locked level's button takes touches too, so that its click can be
    // refused where the player sees it (OnLevelButton).
    button->SetEnabled(true);
    GetSite()->GetControls()->AddControl(button);
    // The map holds bare pointers: the control's shared pointer went to the control collection,
    // and the record is the one the level manager handed out by reference. A change made through
    // the map therefore reaches the manager's record.
    m_buttons[button.get()] = &level;
}

void LevelSelectScreen::OnLevelButton(game::controls::Control* control)
{
    auto found = m_buttons.find(control);
    if (found == m_buttons.end())
        return;
    // The lock is read at the time of the click, so a level unlocked while the screen is up starts
    // without its button being bound again.
    if (found->second->locked != 0) {
        // Locked: nothing starts, but the click is answered: the button
        // shakes and swells its padlock ("Locked", level_button.scene).
        if (vexo::lib3d::node::Node* node = control->GetNode())
            node->get_broadcast().broadcast(vexo::Atom("Locked"), false);
        // And told in words: which win opens it.
        if (auto* notice = scene_names::Find<vexo::lib3d::node::Text>(Names(), scene_names::levelselect::kLockedNotice)) {
            notice->set_text(LockedNotice(LevelManager::Instance(), found->second->number), false);
            notice->get_broadcast().broadcast(vexo::Atom("ShowNotice"), true);
        }
        return;
    }
    Analytics::Instance().OnLevelStart(found->second->number);
    StartLevel(found->second);
}

// Walks down from the level just before, so the first match is the nearest. For level 12 with 11
// locked, 10 opening only 11, and 9 opening 12, the result is 9. For level 1 the loop does not run
// and the result is 0.
std::int32_t LevelSelectScreen::OpenerOf(const LevelManager& levels, std::int32_t number)
{
    for (std::int32_t n = number - 1; n >= 1; --n) {
        if (!levels.Exists(n) || levels.GetLevelProfile(n).locked != 0)
            continue;
        const std::vector<std::int32_t> opened = levels.LevelsOpenedBy(n);
        if (std::find(opened.begin(), opened.end(), number) != opened.end())
            return n;
    }
    return 0;
}

std::wstring LevelSelectScreen::LockedNotice(const LevelManager& levels, std::int32_t number)
{
    // The win that opens it, else the first win on the way there: the
    // nearest open level before it not won yet.
    std::int32_t level = OpenerOf(levels, number);
    const char* phrase = "LevelSelect/WinOpens";
    if (level == 0) {
        phrase = "LevelSelect/WinFirst";
        // The loop stops at the first open level without a win. If no single win opens level 20,
        // levels 14 to 19 are locked and 13 is open but not won, the notice names 13.
        for (std::int32_t n = number - 1; n >= 1 && level == 0; --n)
            if (levels.Exists(n) && levels.GetLevelProfile(n).locked == 0 &&
                !levels.GetLevelProfile(n).HasFlag(LevelProfile::FlagCompleted))
                level = n;
    }
    // Neither search found a level, so the text used here takes no number.
    if (level == 0)
        return vexo::text::GetText("LevelSelect/WinMore");
    std::wstring text = vexo::text::GetText(phrase);
    const std::wstring mark = L"{level}";
    // Only the first mark is replaced; a text without the mark is shown as it is.
    if (const std::size_t at = text.find(mark); at != std::wstring::npos)
        text.replace(at, mark.size(), std::to_wstring(level));
    return text;
}

// Compares addresses, not level numbers: the caller must pass the manager's own record, since a
// copy of it would not be found.
const game::controls::Control* LevelSelectScreen::FindButton(const LevelProfile* level) const
{
    for (const auto& [control, record] : m_buttons)
        if (record == level)
            return control;
    return nullptr;
}

void LevelSelectScreen::StartLevel(LevelProfile* level)
{
    AdsManager::Instance().HideAll();
    // Input stays off during the whole zoom, so no second level can be clicked; StartGame turns it
    // on again.
    GetSite()->EnableInput(false);

    const game::controls::Control* button = FindButton(level);
    auto* sprite = button ? dynamic_cast<vexo::lib3d::node::Sprite*>(button->GetNode()) : nullptr;
    Node& world = scene_names::Require(Names(), scene_names::levelselect::kWorld);
    const SizeManager& sizes = SizeManager::Instance();
    // Without a sprite to zoom onto, the camera's width and centre stand in. ComputeZoom then
    // gives a zoom of 1 and a position of (0, 0), so the world stays in place.
    const float width = sprite ? sprite->GetBounds().width : sizes.cameraWidth;
    const Vec2 position = sprite ? sprite->get_global_position() : Vec2(sizes.cameraWidth / 2, sizes.cameraHeight / 2);
    const Zoom zoom = ComputeZoom(sizes.cameraWidth, sizes.cameraHeight, width, position);
    // Both properties must hold their values before "StartLevel" is broadcast below, as that
    // animation takes its target from them.
    world.AddUserProperty(vexo::Atom("ZoomPosition"), zoom.position);
    world.AddUserProperty(vexo::Atom("Zoom"), Vec2(zoom.zoom, zoom.zoom));
    // A name registered before keeps its first registration: write the new
    // values through whatever the names resolve to.
    if (auto* property = world.FindPropertyAs<Vec2>(vexo::Atom("ZoomPosition")))
        property->Set(zoom.position);
    if (auto* property = world.FindPropertyAs<Vec2>(vexo::Atom("Zoom")))
        property->Set(Vec2(zoom.zoom, zoom.zoom));

    const DecorationDef& decoration = DecorationConfig::Instance().GetDecorationDef(
        vexo::Atom(FindEnvironmentIndex(level->levelType).value_or(std::string())));
    if (Preloader* preloader = Preloader::Get())
        preloader->HoldAtlas(decoration.background);

    // The picture is a child of the world and so moves and grows with it. It starts fully
    // transparent.
    auto* background = new vexo::lib3d::node::Sprite(vexo::Atom("LevelBackground"), &world);
    background->set_image(vexo::filesystem::String(decoration.background));
    background->Opacity = 0.0f;
    background->Z = 0.7f;
    background->set_global_position(position);
    // Cancels the world's final scale: with a zoom of 10 the picture gets 0.1, and 0.1 * 10 = 1
    // when the zoom is done. Placed at the button's position, it ends in the centre of the camera.
    background->Scale = Vec2(1.0f / zoom.zoom, 1.0f / zoom.zoom);

    Node* root = GetDefaultRoot();
    std::weak_ptr<LevelSelectScreen*> self = m_self;
    // Subscribed before the broadcast that starts the animation. The m_starting check drops
    // signals of the same name that come before a level start is under way. The level's record is
    // captured as a bare pointer and must live until then.
    root->get_broadcast().subscribe(vexo::Atom("AnimationFinished"), [self, level] {
        if (auto screen = self.lock(); screen && *screen && (*screen)->m_starting)
            (*screen)->StartGame(level);
    });
    root->get_broadcast().broadcast(vexo::Atom("StartLevel"), true);
    m_starting = true;
}

// The chosen level is stored before the exit is raised, so it is already in place for whatever the
// exit sets off.
void LevelSelectScreen::StartGame(LevelProfile* level)
{
    AdsManager::Instance().HideAll();
    GetSite()->EnableInput(true);
    GameScreen::currentLevel = level;
    RaiseExit("Game");
}

void LevelSelectScreen::OnBack()
{
    // m_busy is true from construction until the fly-in ends, and FlyOut sets it again for good,
    // so a second press cannot ask for another exit.
    if (m_busy || m_starting)
        return;
    FlyOut();
    HideAndExit("Menu", true);
    AdsManager::Instance().HideAll();
}

void LevelSelectScreen::OnQRCodeButton()
{
    auto window = std::make_shared<QRCodeWindow>(this);
    // Only a weak pointer is kept, so this screen does not keep the window alive; OnBackKey sees
    // from it whether the window is still there.
    m_qrCodeWindow = window;
    GetSite()->ShowWindow(window, true);
}

void LevelSelectScreen::OnBackKey(HotkeyEvent* event)
{
    std::shared_ptr<QRCodeWindow> window = m_qrCodeWindow.lock();
    if (!window || !window->IsActive()) {
        MenuScreen::OnBackKey(event);
        return;
    }
    // A hide under way ignores the key, as it ignores the back button.
    window->Hide();
    // Marked as handled because the window has used up the key. The event may be null.
    if (event)
        event->SetHandled();
}

// Changes the shared records, then sets each button up again so that picture, number colour and
// stars change from the locked look to the open one. The cast is needed because the map's keys are
// pointers to const controls.
void LevelSelectScreen::UnlockAllLevels()
{
    for (const auto& [control, level] : m_buttons) {
        const_cast<game::controls::Control*>(control)->SetEnabled(true);
        level->locked = 0;
        if (auto* button = dynamic_cast<LevelButton*>(control->GetNode()))
            button->Setup(*level);
    }
}

int LevelSelectScreen::GetCurrentPage()
{
    return FindScroll()->GetCurrentPage();
}

// One full camera width or height along a single axis, enough to take a place inside the view out
// of it. With a camera 1000 wide, a button at (300, 200) sent left goes to (-700, 200).
Vec2 LevelSelectScreen::RandomScreenOffset()
{
    const SizeManager& sizes = SizeManager::Instance();
    switch (vexo::Rand() % 4) {
    case 0:
        return Vec2(-sizes.cameraWidth, 0.0f);
    case 1:
        return Vec2(sizes.cameraWidth, 0.0f);
    case 2:
        return Vec2(0.0f, -sizes.cameraHeight);
    default:
        return Vec2(0.0f, sizes.cameraHeight);
    }
}

void LevelSelectScreen::FlyIn()
{
    Fly(true);
}

void LevelSelectScreen::FlyOut()
{
    Fly(false);
}

// Builds one pause-and-move sequence per button of the current page and plays them all side by
// side. Buttons on other pages are not touched.
void LevelSelectScreen::Fly(bool in)
{
    if (!in)
        m_busy = true;
    auto moves = std::make_unique<vexo::animation::Combine>();
    const std::int32_t perPage = m_rows * m_columns;
    // Pages count from 0 and levels from 1: on page 2 with 15 per page, the loop covers levels 31
    // to 45. Numbers past the end of the catalogue are skipped.
    const std::int32_t first = GetCurrentPage() * perPage + 1;
    LevelManager& levels = LevelManager::Instance();
    for (std::int32_t n = first; n < first + perPage; ++n) {
        if (!levels.Exists(n))
            continue;
        const game::controls::Control* button = FindButton(&levels.GetLevelProfile(n));
        Node* node = button ? button->GetNode() : nullptr;
        if (!node)
            continue;
        const Vec2 place = node->Position.Get();
        const Vec2 away = place + RandomScreenOffset();
        // A random fraction from 0 to 1 of the longest pause. At a fraction of 0.5 a button waits
        // 0.15 s before flying in, and the last one arrives no later than 0.3 + 0.4 = 0.7 s. Each
        // button draws its direction first and its pause second; swapping the two changes what the
        // shared random sequence yields.
        const float pause =
            static_cast<float>(vexo::Rand()) / static_cast<float>(vexo::RandMax) * (in ? kFlyInPause : kFlyOutPause);
        // Moved away at once; otherwise the button would stand in its place during the pause and
        // then jump off screen.
        if (in)
            node->Position = away;
        // The animation can outlast the node, so the move goes through a pointer that is checked
        // at each step.
        vexo::WowPtr<Node> target(node);
        auto move = std::make_unique<vexo::animation::LerpValue<Vec2>>([target](const Vec2& value) {
            if (Node* moved = target.get())
                moved->Position = value;
        });
        move->from = in ? away : place;
        move->to = in ? place : away;
        move->duration = in ? kFlyInTime : kFlyOutTime;
        move->curve = in ? vexo::animation::EaseOutQuart : vexo::animation::EaseInQuart;
        auto sequence = std::make_unique<vexo::animation::Sequence>();
        sequence->Add(std::make_unique<vexo::animation::Pause>(pause));
        sequence->Add(std::move(move));
        moves->Add(std::move(sequence));
    }
    // The buttons' moves form the first step of a sequence and clearing m_busy the second, so Back
    // works only after the last button has landed.
    if (in) {
        auto all = std::make_unique<vexo::animation::Sequence>();
        all->Add(std::move(moves));
        std::weak_ptr<LevelSelectScreen*> self = m_self;
        all->Add(std::make_unique<vexo::animation::ExecuteAction>([self] {
            if (auto screen = self.lock(); screen && *screen)
                (*screen)->m_busy = false;
        }));
        Play(std::move(all));
    } else {
        // No step clears m_busy here: after a fly-out the screen is on its way out and must stay
        // closed to further Back presses.
        Play(std::move(moves));
    }
}
