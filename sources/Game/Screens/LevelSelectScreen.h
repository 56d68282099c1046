#pragma once
// The level selection (registered as "LevelSelectScreen").
//
// The catalogue is shown as pages of level buttons side by side under the
// node "ScrollTarget", which the page scroll "scroll" moves over the visible
// area "ScrollArea"; "ScrollArea" carries the user properties "Rows",
// "Columns" (integers, at least 1) and "PageMargins" (a rectangle read as
// the left, bottom, right and top margin fractions of a page). The page of
// the level last played is shown first; its buttons fly in from the screen
// edges. Page dots and arrows follow the scroll (AdditionalScrollGUI).
//
// A click on an unlocked level zooms the node "World" onto its button over
// the background picture of the level's environment ("LevelBackground"):
// the scene's "StartLevel" animation moves "World" to its user property
// "ZoomPosition" and scales it by "Zoom", then signals "AnimationFinished"
// on the Default root, and the screen leaves through "Game" with that level
// chosen. A click on a locked level starts nothing and is answered: the
// button shakes and swells its padlock ("Locked" on the button's node) and
// the text "LockedNotice" says which win opens it ("ShowNotice" on it;
// OpenerOf); its button therefore stays enabled, to take the touch. Back ("ButtonBack" or
// the back key) flies the buttons off and leaves through "Menu" once the
// hide animation has finished; it does nothing while the buttons fly or a
// level starts. "ButtonQRCode" opens the QR-code window. The second cheat
// word unlocks every level.
//
// Random choices (fly pauses and directions) draw from the engine's random
// sequence (vexo/random.h).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sources/Game/Screens/MenuScreen.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/math/vector.h"
#include "vexo/yacsi/signal.h"

namespace game::controls {
class Control;
class PageScroll;
} // namespace game::controls

class LevelManager;

class AdditionalScrollGUI;
class LevelButton;
struct LevelProfile;
class QRCodeWindow;

class LevelSelectScreen : public MenuScreen, public vexo::animation::AnimationDependent {
public:
    // The screen's scene, named by errors in its data.
    static constexpr const char* kScene = "data/levelselect/levelselect.scene";
    // Seconds of the buttons' moves and the longest pause before one.
    static constexpr float kFlyInTime = 0.4f;
    static constexpr float kFlyInPause = 0.3f;
    static constexpr float kFlyOutTime = 0.2f;
    static constexpr float kFlyOutPause = 0.2f;

    // Pages for a catalogue of `levels` at rows x columns buttons per page.
    static std::int32_t CountPages(std::int32_t levels, std::int32_t rows, std::int32_t columns);
    // The page that holds the level last played (0 while none was).
    static std::int32_t StartPage(std::int32_t lastPlayedLevel, std::int32_t rows, std::int32_t columns);

    // Where the level-start animation takes the world: the design camera
    // (width, height), the button's width and global position.
    struct Zoom {
        float zoom;
        vexo::math::Vector2<float> position;
    };
    static Zoom ComputeZoom(float cameraWidth, float cameraHeight, float buttonWidth,
                            vexo::math::Vector2<float> buttonPosition);
    // The open level whose first win opens the locked level `number` as the
    // catalogue stands (LevelManager::LevelsOpenedBy), the nearest before it;
    // 0 when no single win opens it now.
    static std::int32_t OpenerOf(const LevelManager& levels, std::int32_t number);
    // The words of the locked level's notice: "Win level N to open this one"
    // with its opener; without one "Win level N first" with the nearest open
    // level before it not won yet (the first win on the way); else a call to
    // win more levels.
    static std::wstring LockedNotice(const LevelManager& levels, std::int32_t number);

    LevelSelectScreen();
    ~LevelSelectScreen() override;

    void OnStart() override;
    void Setup() override;
    void OnBack() override;
    // The back key (Escape) closes the QR-code window while it is open, as
    // its own back button does; otherwise it is the screen's back.
    void OnBackKey(HotkeyEvent* event) override;

    void AddLevelButton(vexo::lib3d::node::Node* row, std::int32_t number);
    void OnLevelButton(game::controls::Control* control);
    void StartLevel(LevelProfile* level);
    void StartGame(LevelProfile* level);
    void FlyIn();
    void FlyOut();
    void OnQRCodeButton();
    void UnlockAllLevels();
    int GetCurrentPage();
    vexo::math::Vector2<float> RandomScreenOffset();

    std::int32_t GetPageCount() const { return m_pageCount; }
    bool IsBusy() const { return m_busy; }
    bool IsStarting() const { return m_starting; }
    AdditionalScrollGUI* GetScrollGui() const { return m_scrollGui.get(); }
    // The level button control of every level and its record.
    const std::map<const game::controls::Control*, LevelProfile*>& GetButtons() const { return m_buttons; }

    std::vector<scene_names::List> GetSceneNames() const override;

private:
    void BindButton(const scene_names::Expected& name, void (LevelSelectScreen::*handler)());
    // "Rows" and "Columns" of "ScrollArea"; a bad resource naming the scene
    // when either is missing or below 1.
    void ReadGrid(std::int32_t& rows, std::int32_t& columns);
    game::controls::PageScroll* FindScroll();
    // The button control of the record (a search of the map), or null.
    const game::controls::Control* FindButton(const LevelProfile* level) const;
    // Moves every button of the current page between its place and a random
    // point off screen; `busy` is cleared after a fly-in.
    void Fly(bool in);

    std::unique_ptr<AdditionalScrollGUI> m_scrollGui;
    std::map<const game::controls::Control*, LevelProfile*> m_buttons;
    yacsi::ScopedConnection m_cheatConnection;
    std::int32_t m_pageCount = 0;
    bool m_starting = false;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    bool m_busy = true;
    LevelButton* m_buttonPrototype = nullptr;
    // The QR-code window while it is open (it closes itself).
    std::weak_ptr<QRCodeWindow> m_qrCodeWindow;
    // Cleared by the destructor: animation callbacks check it.
    std::shared_ptr<LevelSelectScreen*> m_self;
};
