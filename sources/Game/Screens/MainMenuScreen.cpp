// The main menu: its buttons, options, share buttons and the publisher logo.
#include "sources/Game/Screens/MainMenuScreen.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/slider.h"
#include "platform/win32/shell.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/CheatsListener.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Screens/MainMenuIntro.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SocialManager.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Services/VolumeSlider.h"
#include "vexo/animate/scheduler.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/input/event_bus.h"
#include "vexo/input/events.h"
#include "vexo/lib3d/application.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/text/dictionary.h"

using vexo::lib3d::node::Node;

namespace menu_names = scene_names::mainmenu;

namespace {

// Drives the main menu. Setup binds the buttons and tells the shell where to report failed links;
// OnStart then either leaves at once for an ending that is due, or prepares the options and
// broadcasts the show animation. After that, clicks, slider moves, touches and window mode changes
// arrive through signals. Nodes are looked up by name at each use, and apart from the play button
// a missing one just skips its step. Callbacks that may outlast the menu hold a weak reference to
// m_self, which the destructor sets to null.
bool Readable(const char* name)
{
    const vexo::filesystem::String path(name);
    // Opening the file is itself the test, so a file that exists but can't be opened counts as
    // absent too.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

// The dictionary answers wide text, while the share calls take UTF-8 strings, so the phrase is
// converted here.
std::string GetPhraseUtf8(const std::string& key)
{
    return vexo::converter::WideToUtf8(vexo::text::GetText(key));
}

MainMenuScreen::MainMenuScreen(MainMenuApplication* application)
    : m_application(application), m_self(std::make_shared<MainMenuScreen*>(this))
{
    // In other builds m_touchSlot stays 0, which the destructor takes to mean that there is
    // nothing to disconnect.
    if (PlatformSpecific::Instance().IsZephBuild())
        m_touchSlot =
            vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Connect(this, &MainMenuScreen::OnTouch);
    // From here on the signal can arrive before the screen has a site; ShowFullscreenState checks
    // for that.
    if (m_application)
        m_fullscreenConnection =
            m_application->GetFullscreenChangedSignal().ConnectPlain(this, &MainMenuScreen::ShowFullscreenState);
}

namespace {
// The menu that the shell's late failures to open a link are told to.
MainMenuScreen* g_linkNoticeMenu = nullptr;
} // namespace

MainMenuScreen::~MainMenuScreen()
{
    // Only the menu that registered last removes the handler. If a newer menu has run Setup since,
    // g_linkNoticeMenu points to that one and its handler must stay.
    if (g_linkNoticeMenu == this) {
        g_linkNoticeMenu = nullptr;
        SetShellOpenFailureHandler(nullptr);
    }
    *m_self = nullptr;
    // The bus is shared and was given this object's address, so the slot has to be released before
    // the menu is gone.
    if (m_touchSlot != 0)
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Disconnect(m_touchSlot);
    m_fullscreenConnection.Disconnect();
}

// OnActivate puts the base's list in front of these and verifies them all before Setup. The volume
// names are included because SetupOptions looks up the sound and music buttons.
std::vector<scene_names::List> MainMenuScreen::GetSceneNames() const
{
    return {menu_names::kAll, scene_names::volume::kAll};
}

void MainMenuScreen::BindButton(const scene_names::Name& name, void (MainMenuScreen::*handler)())
{
    // The cast gives null both for a missing control and for one of another class, and in either
    // case nothing is bound.
    if (auto* button = dynamic_cast<game::controls::Button*>(scene_names::FindControl(Names(), name).get()))
        BindButton(*button, handler);
}

void MainMenuScreen::BindButton(game::controls::Button& button, void (MainMenuScreen::*handler)())
{
    // The connection isn't kept, so the handler stays with the button's signal. It therefore
    // captures the weak reference instead of this, and a click after the menu's end does nothing.
    std::weak_ptr<MainMenuScreen*> self = m_self;
    button.clickSignal.Connect([self, handler] {
        if (auto screen = self.lock(); screen && *screen)
            ((*screen)->*handler)();
    });
}

void MainMenuScreen::Setup()
{
    // The desktop's opener may fail after it started (no browser): the
    // player is told on the menu, on the main thread.
    g_linkNoticeMenu = this;
    std::weak_ptr<MainMenuScreen*> self = m_self;
    SetShellOpenFailureHandler([self](const std::string&) {
        // The menu is looked up inside the posted task, not when the failure is reported, because
        // it may be destroyed between the two.
        vexo::animate::Scheduler::Instance().Post(
            [self] {
                if (auto menu = self.lock(); menu && *menu)
                    (*menu)->ShowNotice(kLinkNotOpened);
            },
            0.0f);
    });
    Preloader::Create();
    SoundManager::Instance().PlayMainTheme();
    const std::wstring& notice = PlatformSpecific::Instance().GetCopyrightNotice();
    // With an empty notice the text node is left as the scene has it and doesn't get its event.
    if (!notice.empty()) {
        if (auto* text = scene_names::Find<vexo::lib3d::node::Text>(Names(), menu_names::kCopyright)) {
            text->set_text(notice, false);
            text->get_broadcast().broadcast(vexo::Atom("Apear"), false);
        }
    }
    SetupZephButton();
    // Play is the one button fetched with Require and bound by reference; the others go through
    // the overload that passes over a missing button.
    BindButton(scene_names::Require<game::controls::Button>(Names(), menu_names::kPlayButton), &MainMenuScreen::OnPlayButton);
    BindButton(menu_names::kInfoButton, &MainMenuScreen::OnInfoButton);
    BindButton(menu_names::kCloseButton, &MainMenuScreen::OnCloseButton);
    BindButton(menu_names::kMailButton, &MainMenuScreen::OnMailButton);
    BindButton(menu_names::kTwitterButton, &MainMenuScreen::OnTwitterButton);
    BindButton(menu_names::kFacebookButton, &MainMenuScreen::OnFacebookButton);
    // The returned object isn't used: the call is there to have the listener exist from now on.
    CheatsListener::Instance();
    // Applies the stored sound and music switches on opening too, not just on a later resume.
    OnResume();
}

void MainMenuScreen::SetupZephButton()
{
    // Both pictures are needed: if either can't be read, the button keeps the scene's state and is
    // not bound.
    if (!Readable("%app_path%/fsdata/logo_a.png") || !Readable("%app_path%/fsdata/logo_na.png"))
        return;
    auto* button = scene_names::Find<vexo::lib3d::node::Sprite>(Names(), menu_names::kZephButton);
    if (!button)
        return;
    auto* active = scene_names::Find<vexo::lib3d::node::Sprite>(Names(), menu_names::kZephButtonA);
    auto* normal = scene_names::Find<vexo::lib3d::node::Sprite>(Names(), menu_names::kZephButtonNA);
    // The image name goes without its extension, whereas the check above needs the full file name.
    const vexo::filesystem::String logoA("%app_path%/fsdata/logo_a");
    button->set_image(logoA);
    if (active) {
        active->set_image(logoA);
        active->Visibility = true;
    }
    if (normal)
        normal->set_image(vexo::filesystem::String("%app_path%/fsdata/logo_na"));
    // Clicks come from a separate control; the sprites above only carry the pictures.
    BindButton(menu_names::kZephControl, &MainMenuScreen::OnZephButton);
    button->get_broadcast().broadcast(vexo::Atom("Apear"), true);
}

void MainMenuScreen::OnResume()
{
    // Only the on/off switches are applied here. The volumes are set through the sliders in
    // SetupOptions.
    const Profile& profile = Profile::Instance();
    SoundManager::Instance().SetSoundsEnabled(profile.soundOn != 0);
    SoundManager::Instance().SetMusicEnabled(profile.musicOn != 0);
}

// Replaces the base handler, which would call OnBack and mark the event handled.
void MainMenuScreen::OnBackKey(HotkeyEvent*)
{
    // The main menu leaves the back key to whoever else listens.
}

void MainMenuScreen::OnStart()
{
    // An ending a quit left due (the game ended at the finish window of the
    // win that completed it, or on the way to its completion screen) shows
    // first.
    if (Profile::Instance().IsEndingDue()) {
        // The intro is used up on this path as well, so a later return to the menu starts with
        // "Show".
        ClearMainMenuIntroPending();
        RaiseExit("GameComplete");
        return;
    }
    SetupOptions();
    // The show animations rely on the layout properties, so these must be in place before the
    // broadcast below.
    for (const scene_names::Optional& node : menu_names::kLaidOut)
        PrepareLayout(node.name);
    // Read before it is cleared: with the flag set, this start broadcasts "ShowFromLogo" and the
    // next one "Show", unless the flag is set again in between.
    const bool intro = IsMainMenuIntroPending();
    GetDefaultRoot()->get_broadcast().broadcast(vexo::Atom(intro ? "ShowFromLogo" : "Show"), true);
    ClearMainMenuIntroPending();
}

void MainMenuScreen::SetupOptions()
{
    if (auto* application = vexo::lib3d::Application::get_instance())
        application->broadcast_cursor_event(vexo::Atom("Apear"));

    game::controls::ControlCollection* controls = GetSite()->GetControls();
    auto* sound = scene_names::Find<game::controls::CheckButton>(Names(), scene_names::volume::kSoundButton);
    auto* music = scene_names::Find<game::controls::CheckButton>(Names(), scene_names::volume::kMusicButton);
    // Each handler unchecks the other button, so the pair is linked only when the scene has both.
    if (sound && music) {
        // SetChecked raises the button's events but not its toggled signal,
        // so the two never answer each other.
        game::controls::CheckButton* musicButton = music;
        game::controls::CheckButton* soundButton = sound;
        m_soundToggle = sound->checkChangedSignal.Connect([musicButton] { musicButton->SetChecked(false); });
        m_musicToggle = music->checkChangedSignal.Connect([soundButton] { soundButton->SetChecked(false); });
        // Both start unchecked, so neither volume panel is open when the menu appears.
        music->SetChecked(false);
        sound->SetChecked(false);
    }

    // The knobs and the sound manager show the stored volumes; nothing is
    // stored.
    m_musicSlider = VolumeSlider(VolumeSlider::Channel::Music, GetDefaultRoot())
                        .Bind(controls, this, &MainMenuScreen::OnMusicSlider);
    m_soundSlider = VolumeSlider(VolumeSlider::Channel::Sound, GetDefaultRoot())
                        .Bind(controls, this, &MainMenuScreen::OnSoundSlider);
    // A touch elsewhere closes an open volume panel.
    m_volumePanels.Bind(GetDefaultRoot(), controls);

    BindButton(menu_names::kFullscreenButton, &MainMenuScreen::OnFullscreenButton);
    // The first state comes from the profile; later ones come through the application's signal.
    ShowFullscreenState(Profile::Instance().fullscreen != 0);
    for (const scene_names::Optional& node : menu_names::kOptionsLaidOut)
        PrepareLayout(node.name);
}

void MainMenuScreen::OnMusicSlider(game::controls::Control* slider, float value)
{
    // What the player hears is what is kept: a knob dragged to the end
    // stores the full (or silent) volume, not the raw touch position.
    VolumeSlider(VolumeSlider::Channel::Music, GetDefaultRoot()).Move(slider, value);
}

void MainMenuScreen::OnSoundSlider(game::controls::Control* slider, float value)
{
    VolumeSlider(VolumeSlider::Channel::Sound, GetDefaultRoot()).Move(slider, value);
}

void MainMenuScreen::ShowFullscreenState(bool fullscreen)
{
    // Names() dereferences the site, so the site must be tested first. Without one there is no
    // button and nothing is broadcast.
    auto* button = GetSite() ? scene_names::Find<game::controls::Button>(Names(), menu_names::kFullscreenButton) : nullptr;
    if (Node* node = button ? button->GetNode() : nullptr)
        node->get_broadcast().broadcast(vexo::Atom(fullscreen ? "SetChecked" : "SetUnchecked"), true);
}

void MainMenuScreen::OnPlayButton()
{
    // The exit is raised only once the hide animation has finished; input is off until then.
    HideAndExit("Game", true);
}

void MainMenuScreen::OnInfoButton()
{
    HideAndExit("Credits", true);
}

void MainMenuScreen::OnCloseButton()
{
    if (m_application)
        m_application->RequestExit();
}

void MainMenuScreen::OnMailButton()
{
    const std::string link = AppProfile::Instance().GetStoreLink();
    // The mail body is the phrase, a line break and the link, whereas Twitter and Facebook below
    // get the link as a separate argument.
    SocialManager::Instance().SendEmail(GetPhraseUtf8("store_email_title"),
                                        GetPhraseUtf8("store_email_description") + "\n" + link, nullptr, nullptr);
    if (!SocialManager::Instance().Shares())
        ShowNotice(kSharingNotAvailable);
}

void MainMenuScreen::OnTwitterButton()
{
    SocialManager::Instance().PostTwitter(GetPhraseUtf8("store_twitter_description"),
                                          AppProfile::Instance().GetStoreLink(), nullptr, nullptr);
    if (!SocialManager::Instance().Shares())
        ShowNotice(kSharingNotAvailable);
}

void MainMenuScreen::OnFacebookButton()
{
    SocialManager::Instance().PostFacebook(GetPhraseUtf8("store_facebook_description"),
                                           AppProfile::Instance().GetStoreLink(), nullptr, nullptr);
    if (!SocialManager::Instance().Shares())
        ShowNotice(kSharingNotAvailable);
}

void MainMenuScreen::ShowNotice(const std::string& phrase)
{
    auto* notice = scene_names::Find<vexo::lib3d::node::Text>(Names(), menu_names::kLinkNotice);
    if (!notice)
        return;
    // The phrase is a dictionary key, not the text itself. It is set before the broadcast so that
    // the animation shows the new message.
    notice->TextId.Set(phrase);
    notice->get_broadcast().broadcast(vexo::Atom("ShowNotice"), true);
}

void MainMenuScreen::OnFullscreenButton()
{
    // The button's look isn't changed here: it follows the application's signal, so a switch made
    // by keyboard updates it the same way.
    if (m_application)
        m_application->ToggleFullscreen();
}

void MainMenuScreen::OnZephButton()
{
    // The shell opens only the http or https address of an Internet
    // shortcut, as one argument of the desktop's opener; anything else in
    // the file opens nothing. A link that does not open is told to the
    // player (and one that the opener fails on later, through the handler
    // Setup gave the shell).
    const vexo::filesystem::String link(kWebsiteLink);
    const HMODULE result = ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32, so 31 or 0 means that the link didn't
    // open, while 33 means that it did.
    if (reinterpret_cast<std::intptr_t>(result) <= 32)
        ShowNotice(kLinkNotOpened);
}

void MainMenuScreen::OnTouch(vexo::input::TouchEvent& event)
{
    if (event.phase != vexo::input::TouchEvent::Moved)
        return;
    // A touch may arrive before the screen has a site. The root is null then, and returning here
    // keeps Names() below from using the missing site.
    Node* root = GetDefaultRoot();
    if (!root)
        return;
    const vexo::math::Rect<float> bounds = root->GetBounds();
    // Touch coordinates run from -1 to 1 with y upwards and are mapped to the root's size with y
    // downwards. At a width of 960, x = 0 gives 480; y = 1 gives 0 and y = -1 the full height.
    const float px = (event.x * 0.5f + 0.5f) * bounds.width;
    const float py = (0.5f - event.y * 0.5f) * bounds.height;
    Node* button = scene_names::Find<Node>(Names(), menu_names::kZephButton);
    if (!button)
        return;
    Node* active = scene_names::Find<Node>(Names(), menu_names::kZephButtonA);
    Node* normal = scene_names::Find<Node>(Names(), menu_names::kZephButtonNA);
    const vexo::math::Rect<float> g = button->get_global_bounds();
    // The pointer is over the button when it is less than half the size from the centre on both
    // axes. With x = 100 and width = 50 the centre is 125: 149 is inside, 150 is not. An empty
    // rectangle is never hit.
    const bool over = std::fabs(g.x + g.width * 0.5f - px) < g.width * 0.5f &&
                      std::fabs(g.y + g.height * 0.5f - py) < g.height * 0.5f;
    // Moves come in often, so visibility is written only when it changes. The two pictures are
    // kept opposite: active while over, normal otherwise.
    if (active && active->Visibility.Get() != over)
        active->Visibility = over;
    if (normal && normal->Visibility.Get() == over)
        normal->Visibility = !over;
}
