// The pause window: goals and result, stars, volumes, and the ways on.
#include "sources/Game/Windows/PauseWindow.h"

#include <memory>

#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/slider.h"
#include "game/src/delayed_action_service.h"
#include "game/src/root.h"
#include "game/src/screen_backend.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Services/VolumeSlider.h"
#include "sources/Game/Windows/WindowScreen.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"

namespace {

// Accepts null so that a scene lookup can be passed straight in: a star that the scene does not
// have is skipped.
void BroadcastToPause(vexo::lib3d::node::Node* node, const char* event, bool recursive)
{
    if (node)
        node->get_broadcast().broadcast(vexo::Atom(event), recursive);
}

} // namespace

namespace pause_names = scene_names::pause;

PauseWindow::PauseWindow(Level* level, WindowScreen* screen) : BaseWindow(vexo::Atom("PauseWindow"), screen, level) {}

PauseWindow::~PauseWindow() = default;

std::vector<scene_names::List> PauseWindow::GetSceneNames() const
{
    // The volume controls have a name list of their own, so the window hands over both lists.
    return {pause_names::kAll, scene_names::volume::kAll};
}

// Connects the buttons and fills in the texts once, as the window opens. The time and score are
// those of this moment; nothing here refreshes them later.
void PauseWindow::OnOpen()
{
    VerifySceneNames();
    std::weak_ptr<BaseWindow*> self = GetSelf();
    // The connected handler captures the weak pointer and the member function, not this: this
    // serves only while binding. A click that comes after the window is gone finds the lock empty
    // and calls nothing.
    auto bind = [this, self](const scene_names::Required& name, void (PauseWindow::*handler)()) {
        scene_names::Require<game::controls::Button>(Names(), name)
            .clickSignal.Connect([self, handler](game::controls::Control*, game::input::TouchEvent*) {
                if (auto window = self.lock(); window && *window)
                    (static_cast<PauseWindow*>(*window)->*handler)();
            });
    };
    bind(pause_names::kBack, &PauseWindow::OnBackButton);
    bind(pause_names::kExit, &PauseWindow::OnExitButton);
    bind(pause_names::kRestart, &PauseWindow::OnRestartButton);
    // Listened for from the start: a hide may begin before the window appears.
    ListenForHidden([](BaseWindow& window) { static_cast<PauseWindow&>(window).OnHidden(); });

    // The level is used without a null check from here on, so this window needs one. The text
    // nodes are optional: each is filled in only if the scene has it.
    const LevelSettings& settings = m_level->GetSettings();
    using Text = vexo::lib3d::node::Text;
    if (auto* text = scene_names::Find<Text>(Names(), pause_names::kStarScore))
        text->set_text_narrow(FormatScore(settings.starScore), false);
    if (auto* text = scene_names::Find<Text>(Names(), pause_names::kStarTime))
        text->set_text(FormatOneDecimal(settings.starTime), false);
    if (auto* text = scene_names::Find<Text>(Names(), pause_names::kTime))
        text->set_text(FormatOneDecimal(m_level->GetElapsedTime()), false);
    if (auto* text = scene_names::Find<Text>(Names(), pause_names::kScore))
        text->set_text_narrow(FormatScore(m_level->GetScore()), false);

    const LevelProfile* record = m_level->GetLevelProfile();
    const scene_names::Expected* const stars[] = {&pause_names::kStar1, &pause_names::kStar2, &pause_names::kStar3};
    // Stars count from 1, flags and array places from 0: for n = 3 the loop tests flag 2 and turns
    // on stars[2], which is kStar3. Without a record no star is turned on.
    for (int n = 1; n <= 3; ++n)
        if (record && record->HasFlag(n - 1))
            BroadcastToPause(scene_names::Find(Names(), *stars[n - 1]), "TurnOn", true);
}

// Prepares the controls and the layout properties before "Show" goes out, because the show
// animations read those properties.
void PauseWindow::OnAppear()
{
    SetupSoundControls();
    for (const scene_names::Optional& node : pause_names::kLaidOut)
        PrepareLayout(node.name);
    // Closed before its pictures were ready (the back key twice in a row):
    // the hide already runs and the window never shows.
    if (!m_hiding)
        BroadcastToPause(GetDefaultRoot(), "Show", true);
}

// Without a control collection it returns at once, so the volume nodes get no layout properties
// either.
void PauseWindow::SetupSoundControls()
{
    game::controls::ControlCollection* controls = GetControlCollection();
    if (!controls)
        return;
    auto* sound = scene_names::Find<game::controls::CheckButton>(Names(), scene_names::volume::kSoundButton);
    auto* music = scene_names::Find<game::controls::CheckButton>(Names(), scene_names::volume::kMusicButton);
    if (sound && music) {
        // Each unchecks the other; neither switches sound or music.
        game::controls::CheckButton* soundButton = sound;
        game::controls::CheckButton* musicButton = music;
        // The handlers ignore the new state they are given, so a change of one button in either
        // direction unchecks the other.
        sound->checkChangedSignal.Connect([musicButton](game::controls::Control*, bool) { musicButton->SetChecked(false); });
        music->checkChangedSignal.Connect([soundButton](game::controls::Control*, bool) { soundButton->SetChecked(false); });
        // Both buttons start unchecked, whatever state the scene gave them.
        sound->SetChecked(false);
        music->SetChecked(false);
    }

    // Opening places the knobs and sets the volumes; the stored bytes stay.
    m_musicSlider = VolumeSlider(VolumeSlider::Channel::Music, GetDefaultRoot())
                        .Bind(controls, this, &PauseWindow::OnMusicSlider);
    m_soundSlider = VolumeSlider(VolumeSlider::Channel::Sound, GetDefaultRoot())
                        .Bind(controls, this, &PauseWindow::OnSoundSlider);
    // A touch elsewhere closes an open volume panel.
    m_volumePanels.Bind(GetDefaultRoot(), controls);
    for (const scene_names::Optional& node : pause_names::kVolumeLaidOut)
        PrepareLayout(node.name);
}

// A VolumeSlider is built afresh for each move from its channel and the scene's root; between
// moves the window keeps only the connection that Bind returned.
void PauseWindow::OnMusicSlider(game::controls::Control* slider, float value)
{
    VolumeSlider(VolumeSlider::Channel::Music, GetDefaultRoot()).Move(slider, value);
}

void PauseWindow::OnSoundSlider(game::controls::Control* slider, float value)
{
    VolumeSlider(VolumeSlider::Channel::Sound, GetDefaultRoot()).Move(slider, value);
}

// Does not hide the window itself. It passes the screen an empty event that lives just for this
// call, so the button and the back key share one path through the screen.
void PauseWindow::OnBackButton()
{
    HotkeyEvent event;
    m_screen->OnBackKey(&event);
}

void PauseWindow::OnExitButton()
{
    // HideAndExit makes the same test, but too late for the analytics: without this one, a second
    // press during the hide would report the exit again.
    if (m_hiding)
        return;
    Analytics::Instance().OnLevelExitMenu(m_level->GetNumber());
    HideAndExit("Menu", "data/menu/back");
}

void PauseWindow::OnRestartButton()
{
    if (m_hiding)
        return;
    // Must come before HideAndExit, which un-pauses the screen: a pause asked for from then on has
    // to wait for the next screen. The "Menu" exit does not set this.
    m_screen->SetLeaving(true);
    Analytics::Instance().OnLevelRestarted(m_level->GetNumber());
    HideAndExit("Restart", std::string());
}

// Leaves m_pendingExit empty, which is how OnHidden knows to close the window instead of raising
// an exit.
void PauseWindow::Resume()
{
    if (m_hiding)
        return;
    m_hiding = true;
    m_screen->SetPaused(false);
    BroadcastToPause(GetDefaultRoot(), "Hide", true);
}

void PauseWindow::HideAndExit(const std::string& exitName, const std::string& picture)
{
    // A choice made while the window hides would leave the level twice.
    if (m_hiding)
        return;
    // Set before the calls below, so that a choice made while they run already finds the hide
    // under way and returns.
    m_hiding = true;
    m_screen->SetPaused(false);
    BroadcastToPause(GetDefaultRoot(), "Hide", true);
    // OnHidden reads this name when the hide ends. It cannot be overwritten by a later choice,
    // since m_hiding is never reset and turns each one away.
    m_pendingExit = exitName;
    m_screen->Leave(picture);
}

// Ends the hide in one of two ways. With a pending exit it raises that exit and returns without
// closing the window; otherwise the window was resumed from, and it closes.
void PauseWindow::OnHidden()
{
    if (!m_pendingExit.empty()) {
        RaiseExit(m_pendingExit);
        return;
    }
    // Close is posted to run after this handler, not inside it. The window may be gone by then, so
    // the action holds a weak pointer and checks it first.
    std::weak_ptr<BaseWindow*> self = GetSelf();
    m_screen->GetWindowSite()->GetRoot().GetDelayedActions().Post([self] {
        if (auto window = self.lock(); window && *window)
            (*window)->Close();
    });
}
