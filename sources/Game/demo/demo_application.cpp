// The demo application: start-up, the frame's sound and drawing, clicks.
#include "sources/Game/demo/demo_application.h"

#include <cstdlib>
#include <string>

#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/mp/particle_system.h"
#include "vexo/noise/hard/directx8/creator.h"
#include "vexo/noise/music_player.h"
#include "vexo/noise/sounds.h"
#include "vexo/resource/provider_zip.h"

namespace tibbolumo {

namespace {

// Seconds a track takes to fade out before the next one starts.
constexpr double kMusicFade = 3.0;

} // namespace

// The two Add calls stand in the order of the search, the package before the plain files. The
// caller owns the list.
std::unique_ptr<vexo::resource::ResourceProvider> DemoResources()
{
    auto list = std::make_unique<vexo::resource::PriorityProvider>();
    list->Add(vexo::resource::StrictPrefixAdapter::Create(
        vexo::filesystem::String("common/"),
        vexo::resource::ProviderZip::Create(vexo::filesystem::String("%app_path%/data.pak"))));
    list->Add(vexo::resource::DefaultRootProvider());
    return list;
}

DemoApplication::DemoApplication(Parameters parameters) : DemoApplication(std::move(parameters), &DemoResources) {}

// Manager::Creator is not a direct base of this class, so it can be named here only as a virtual
// base. C++ has the most derived class construct it, and before Application, so the resource
// factory is in place first. A class derived from this one would have to initialise it itself.
DemoApplication::DemoApplication(Parameters parameters, vexo::resource::Manager::Factory resources)
    : vexo::resource::Manager::Creator(std::move(resources)), Application(std::move(parameters))
{
    // Text that is not a number gives 0, and Update applies only limits above 0, so such a value
    // means no limit.
    if (const char* limit = std::getenv("VEXO_QUIT_AFTER_FRAMES"))
        m_frame_limit = std::strtol(limit, nullptr, 10);
}

DemoApplication::~DemoApplication()
{
    // The sound channels go while the sound hardware exists.
    m_sounds.reset();
    m_music.reset();
    // The camera and counter pointers own nothing, so they are cleared before the scene is
    // released.
    m_camera = nullptr;
    m_counter = nullptr;
    m_scene.reset();
}

void DemoApplication::Initialize()
{
    Application::Initialize();
    mp::ParticleSystem::create("data/game/");

    // GetClientRect gives left and top as 0, so a client area of 800 by 600 makes a scene of 800
    // by 600.
    RECT client{};
    GetClientRect(GetWindowCreator().GetHandle(), &client);
    m_scene = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom("demo"));
    m_scene->set_visibility_root(true); // a tree shown on its own: its emitters run
    m_scene->set_size(vexo::lib3d::node::Node::Vector2(static_cast<float>(client.right - client.left),
                                                       static_cast<float>(client.bottom - client.top)));
    m_camera = load_root(m_scene.get(), vexo::filesystem::String("demo/demo"), vexo::Atom("Camera"));
    // Null when the scene has no such node or it is not a Text; Update then skips the counter.
    m_counter = dynamic_cast<vexo::lib3d::node::Text*>(m_scene->find_child(vexo::Atom(kFrameCounter), true));
    change_cursor(vexo::filesystem::String(kCursor));
    get_cursor_node()->get_broadcast().subscribe(vexo::Atom("Down"), [this] { on_click(); });

    // The sound hardware is set up on the window before the sound list and the music player are
    // made; the destructor releases those two first.
    vexo::noise::hard::directx8::Creator::Initialize(GetWindowCreator().GetHandle());
    m_sounds = std::make_unique<vexo::noise::Sounds>();
    m_sounds->doLoadSoundsFrom(vexo::filesystem::String(kSounds));
    m_music = std::make_unique<vexo::noise::MusicPlayer>(kMusicFade);
    m_music->play(vexo::filesystem::String(kMusic));
}

bool DemoApplication::Update(float dt)
{
    // With a limit of 3, two updates run in full and the third returns false before it touches
    // sound or counter, so m_frames_shown stays at 2. Without a limit m_frames is not counted at
    // all.
    if (m_frame_limit > 0 && ++m_frames >= m_frame_limit)
        return false;
    vexo::noise::hard::directx8::Creator::update(dt);
    if (m_music)
        m_music->update(dt);
    ++m_frames_shown;
    if (m_counter)
        m_counter->set_text(std::to_wstring(m_frames_shown), false);
    // The sound above gets the true frame time, but the scene advances by at most 0.1: after a
    // frame of 0.5 it moves on by 0.1, not in one large jump.
    return Application::Update(dt > 0.1f ? 0.1f : dt);
}

void DemoApplication::Render()
{
    render_frame(m_camera, vexo::Color(0.12f, 0.10f, 0.22f, 1.0f));
}

void DemoApplication::on_click()
{
    ++m_clicks;
    if (m_sounds)
        m_sounds->play(vexo::Atom(kClickSound), false);
    // The cursor's camera and the scene's have the same size; the cursor's
    // is centred on its origin, the scene's on its own Position.
    auto* sparks = new mp::node::Emitter(vexo::Atom("click"), m_scene.get());
    const vexo::lib3d::node::Node::Vector2 cursor = get_cursor_node()->Position.Get();
    const vexo::lib3d::node::Node::Vector2 centre = m_camera->Position.Get();
    // Adding the camera's position turns the cursor's place into the scene's: a cursor at (100,
    // -50) with the camera at (400, 300) puts the sparks at (500, 250).
    sparks->Position.Set(vexo::lib3d::node::Node::Vector2(cursor.x + centre.x, cursor.y + centre.y));
    // No pointer to the emitter is kept, so it has to remove itself when its burst ends; otherwise
    // each click would leave one more in the scene.
    sparks->set_delete_on_finish(true);
    sparks->load(vexo::filesystem::String("data/game/fx.ptc"), "fx_game_birth", true);
    // The title is optional, and "Tap" goes to that node alone, not to its children.
    if (vexo::lib3d::node::Node* title = m_scene->find_child(vexo::Atom("DemoTitle"), true))
        title->get_broadcast().broadcast(vexo::Atom("Tap"), false);
}

} // namespace tibbolumo
