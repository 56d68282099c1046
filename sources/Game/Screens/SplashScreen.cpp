// The splash screen: optional distribution pictures, then the game's logos.
#include "sources/Game/Screens/SplashScreen.h"

#include <cstdio>
#include <memory>

#include "game/src/root.h"
#include "game/src/services/delayed_actions.h"
#include "sources/Game/Screens/MainMenuIntro.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Services/Preloader.h"
#include "vexo/input/event_bus.h"
#include "sources/Game/Screens/ScreenExits.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/fade.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/layout/group_panel.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/wow_ptr.h"

namespace {

using vexo::lib3d::node::Node;
using vexo::lib3d::node::Sprite;

// Optional pictures beside the program, in showing order.
constexpr const char* kOptionalPictures[] = {
    "%app_path%/logo/1",         "%app_path%/logo/2",         "%app_path%/logo/3",
    "%app_path%/fsdata/splash2", "%app_path%/fsdata/splash1",
};
constexpr const char* kLogos[] = {"data/splash/logo1", "data/splash/logo2"};

constexpr float kFadeIn = 1.0f;
constexpr float kCrossFade = 1.0f;
// Each picture stays for two pauses of this length.
constexpr float kHold = 2.0f;

// A file that exists but cannot be read counts as absent.
bool PictureReadable(const std::string& name)
{
    const vexo::filesystem::String path(name + ".jpg");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

std::vector<SplashScreen::Picture> SplashScreen::ListPictures()
{
    std::vector<Picture> pictures;
    for (const char* name : kOptionalPictures) {
        if (PictureReadable(name))
            pictures.emplace_back(name, kFillOptional);
    }
    for (const char* name : kLogos)
        pictures.emplace_back(name, kFillLogo);
    return pictures;
}

SplashScreen::SplashScreen() = default;

SplashScreen::~SplashScreen()
{
    if (m_touchSlot != 0)
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Disconnect(m_touchSlot);
}

void SplashScreen::Update(float)
{
    // This frame's pump plays the Default root's animations; the next frame
    // holds them again first, and only an update of the screen lets them go on.
    Node* root = &scene_names::Require(scene_names::Scope(*GetSite()), scene_names::splash::kDefault);
    root->get_animations().pause(false, false);
    vexo::WowPtr<Node> held(root);
    GetSite()->GetRoot().GetService<game::services::DelayedActions>()->Post([held] {
        if (Node* node = held.get())
            node->get_animations().pause(true, false);
    });
}

void SplashScreen::OnActivate()
{
    const scene_names::Scope names(*GetSite());
    scene_names::Verify(names, {scene_names::splash::kAll});
    Node* root = &scene_names::Require(names, scene_names::splash::kDefault);
    vexo::lib3d::node::NodeBroadcast& events = root->get_broadcast();
    events.subscribe(vexo::Atom("NextScreen"), [this] { GoNext(); });
    events.subscribe(vexo::Atom("LoadResources"), [this] { LoadResources(); });
    m_backKey = HotkeyManager::Instance().backSignal.ConnectPlain(this, &SplashScreen::OnBackKey);
    m_touchSlot = vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Connect(this, &SplashScreen::OnTouch);

    const std::vector<Picture> pictures = ListPictures();

    root->Opacity = 0.0f;
    auto sequence = std::make_unique<vexo::animation::Sequence>();
    sequence->Add(std::make_unique<vexo::animation::Fade>(root, kFadeIn, false));

    // Without the group panel the pictures have no parent and show nothing;
    // the screen keeps them so that their fades, and with them the timing
    // and the exit, stay the same.
    auto* layouter = scene_names::Find<vexo::lib3d::node::layout::GroupPanel>(names, scene_names::splash::kRootLayouter);
    Sprite* previous = nullptr;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        auto* sprite = new Sprite(vexo::Atom("splash"), layouter);
        if (!layouter)
            m_orphans.emplace_back(sprite);
        sprite->set_image(vexo::filesystem::String(pictures[k].first));
        sprite->Z = 20.0f + static_cast<float>(k);
        auto properties = std::make_unique<vexo::lib3d::node::layout::Properties>();
        properties->FillMode = pictures[k].second;
        sprite->set_layout_properties(std::move(properties));
        if (k > 0) {
            sprite->Visibility = false;
            vexo::WowPtr<Node> shown(sprite);
            sequence->Add(std::make_unique<vexo::animation::ExecuteAction>([shown] {
                if (Node* node = shown.get())
                    node->Visibility = true;
            }));
            sequence->Add(std::make_unique<vexo::animation::Fade>(previous, kCrossFade, true));
        }
        sequence->Add(std::make_unique<vexo::animation::Pause>(kHold));
        sequence->Add(std::make_unique<vexo::animation::Pause>(kHold));
        previous = sprite;
    }
    sequence->Add(std::make_unique<vexo::animation::ExecuteAction>([this] { GoNext(); }));
    root->get_animations().run(std::move(sequence));
    // Held until the screen's first update.
    root->get_animations().pause(true, false);
}

void SplashScreen::OnStart()
{
    scene_names::Require(scene_names::Scope(*GetSite()), scene_names::splash::kDefault)
        .get_broadcast()
        .broadcast(vexo::Atom("Start"), true);
}

void SplashScreen::GoNext()
{
    // The sequence's end after a skip, or a second skip: one exit.
    if (m_leaving)
        return;
    m_leaving = true;
    SetMainMenuIntroPending();
    RaiseScreenExit(*GetSite(), "Next");
}

void SplashScreen::LoadResources()
{
    Preloader::Create();
}

void SplashScreen::Skip()
{
    if (m_leaving)
        return;
    LoadResources();
    GoNext();
}

void SplashScreen::OnBackKey(HotkeyEvent* event)
{
    Skip();
    if (event)
        event->SetHandled();
}

void SplashScreen::OnTouch(vexo::input::TouchEvent& event)
{
    if (event.phase == vexo::input::TouchEvent::Began)
        Skip();
}
