#pragma once
// The program's application until the game's own arrives: the engine's
// scene application showing the demo scene from the data package, the
// cursor scene over it, the main theme and a sound effect on every click.
//
// Resources: a strict prefix "common/" over the package "data.pak" beside
// the program, then plain files (the program's folder first).
//
// Each frame: the sound hardware and the music player are updated with the
// frame time, the scene's text "frames" is set to the number of frames
// updated so far, the particle atlases are kept, the scene is drawn through
// its camera "Camera" and the cursor over it. A click on the cursor plays
// "BubblePop" and lets a burst of sparks fly where it happened.
//
// VEXO_QUIT_AFTER_FRAMES=N in the environment makes the program close
// itself after N frames (through the same road as a close request).
#include <memory>
#include <string>

#include "vexo/lib3d/application.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace vexo::noise {
class MusicPlayer;
class Sounds;
} // namespace vexo::noise

namespace vexo::lib3d::node {
class Text;
}

namespace tibbolumo {

// The program's root provider: "common/" in "%app_path%/data.pak", then
// plain files.
std::unique_ptr<vexo::resource::ResourceProvider> DemoResources();

class DemoApplication : public vexo::lib3d::Application {
public:
    static constexpr const char* kScene = "demo/demo.scene";
    static constexpr const char* kCursor = "demo/cursor";
    static constexpr const char* kMusic = "data/music/main_theme";
    static constexpr const char* kSounds = "data/sounds/sounds.xml";
    static constexpr const char* kClickSound = "BubblePop";
    // The scene's frame counter (a Text node; a scene without one shows none).
    static constexpr const char* kFrameCounter = "frames";

    // The services with the resources of DemoResources (or of the factory
    // given), and the main window.
    explicit DemoApplication(Parameters parameters);
    DemoApplication(Parameters parameters, vexo::resource::Manager::Factory resources);
    ~DemoApplication() override;

    // The video settings, the particle system, the scene, the cursor, and
    // the sound: DirectSound on the main window, the sound list and the
    // main theme.
    void Initialize() override;
    bool Update(float dt) override;
    void Render() override;

    vexo::lib3d::node::Root* get_scene() const { return m_scene.get(); }
    vexo::noise::MusicPlayer* get_music() const { return m_music.get(); }
    vexo::noise::Sounds* get_sounds() const { return m_sounds.get(); }
    int get_clicks() const { return m_clicks; }
    // Frames updated since Initialize (the counter's number).
    long get_frames() const { return m_frames_shown; }

private:
    void on_click();

    std::unique_ptr<vexo::lib3d::node::Root> m_scene;
    vexo::lib3d::node::Camera* m_camera = nullptr;
    vexo::lib3d::node::Text* m_counter = nullptr;
    // The application's own sound list (its channels live no longer than
    // the sound hardware), read from kSounds.
    std::unique_ptr<vexo::noise::Sounds> m_sounds;
    std::unique_ptr<vexo::noise::MusicPlayer> m_music;
    long m_frame_limit = 0;
    long m_frames = 0;
    long m_frames_shown = 0;
    int m_clicks = 0;
};

} // namespace tibbolumo
