// The framework application: start-up, the frame order and the drawing.
#include "game/src/game_application.h"

#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/noise/music_player.h"

namespace game {

namespace {

// Sets up sound, music, the game definition and the root, then advances and draws them each frame.
// Update runs sound, input, animations, the root and music in that order; Render draws through
// DrawFrame, which leaves its outcome in m_presented and m_unchanged. Initialize must run before
// anything is drawn, since DrawScene reports failure without a root.
GameApplication* g_instance = nullptr;

} // namespace

GameApplication::GameApplication(Parameters parameters) : vexo::lib3d::Application(std::move(parameters))
{
    vexo::noise::hard::directx8::Creator::Initialize(GetWindowCreator().GetHandle());
    g_instance = this;
}

// The instance pointer is cleared only if no later application has taken it over. The root goes
// first, while the animation manager, music and definition still exist.
GameApplication::~GameApplication()
{
    if (g_instance == this)
        g_instance = nullptr;
    m_root.reset();
    vexo::animation::AnimationManager::DeleteInstance();
    m_music.reset();
    m_definition.reset();
}

void GameApplication::Initialize()
{
    m_music = std::make_unique<vexo::noise::MusicPlayer>(kMusicFadeTime);
    m_definition = std::make_unique<GameDefinition>();
    select_video_settings();
    DoInitialize(*m_definition);
    m_root = m_definition->CreateRoot(this);
    change_cursor(m_definition->GetCursorPath());
}

GameApplication* GameApplication::GetInstance()
{
    return g_instance;
}

float GameApplication::ClampFrameTime(float dt)
{
    // The comparison is in double, where the float 0.1f is slightly above 0.1, so a step of
    // exactly 0.1f also becomes kMaxFrameTime.
    return static_cast<double>(dt) > 0.1 ? kMaxFrameTime : dt;
}

void GameApplication::UpdateSound(double dt)
{
    vexo::noise::hard::directx8::Creator::update(dt);
}

void GameApplication::UpdateMusic(float dt)
{
    if (m_music)
        m_music->update(dt);
}

bool GameApplication::Update(float dt)
{
    // Sound gets the real frame time; everything after the clamp gets the limited one.
    UpdateSound(dt);
    vexo::input::Manager::Dispatch();
    dt = ClampFrameTime(dt);
    vexo::animation::AnimationManager::Instance().Update(dt);
    if (m_root)
        m_root->Update(dt);
    UpdateMusic(dt);
    return vexo::lib3d::Application::Update(dt);
}

void GameApplication::Render()
{
    DrawFrame(true);
    // With nothing presented the loop would spin, so it sleeps until input arrives or the time
    // runs out.
    if (!m_presented && !m_unchanged)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kUndrawnFrameWaitMs, QS_ALLINPUT);
}

bool GameApplication::DrawFrame()
{
    return DrawFrame(false);
}

bool GameApplication::DrawFrame(bool checkUnchanged)
{
    m_presented = false;
    m_unchanged = false;
    vexo::lib3d::hard::Hardware* hardware = get_hardware();
    if (!hardware || !hardware->start_frame())
        return true;
    // The check pass draws the scene once to compare it. If it changed, it is drawn again below
    // and presented, so drawing must not advance any state.
    if (checkUnchanged && hardware->frame_check_due()) {
        hardware->begin_frame_check();
        bool drawn = false;
        try {
            drawn = DrawScene(*hardware);
        } catch (...) {
            // Ends the check before the exception travels on, so that the hardware is not left in
            // checking mode.
            hardware->end_frame_check();
            throw;
        }
        const bool unchanged = hardware->end_frame_check();
        if (!drawn)
            return false;
        if (unchanged) {
            m_unchanged = true;
            return true;
        }
    }
    if (!DrawScene(*hardware))
        return false;
    PresentFrame(*hardware);
    m_presented = true;
    return true;
}

bool GameApplication::DrawScene(vexo::lib3d::hard::Hardware& hardware)
{
    const bool drawn = m_root && m_root->Render(hardware);
    if (!UsesSystemCursor())
        render_cursor(&hardware);
    return drawn;
}

void GameApplication::PresentFrame(vexo::lib3d::hard::Hardware& hardware)
{
    hardware.end_frame();
}

} // namespace game
