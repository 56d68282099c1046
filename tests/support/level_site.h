#pragma once
// A stand-in for the game screen's site, for tests and tools that run a
// level without a screen. Like the game screen it installs the game's
// heads-up display and tutorials as what levels make (GUIController::
// Install, TutorialLoader::Install). It holds the layer roots "GameField",
// "Default", "Background" and "Tutorial" (empty, or read from scene files)
// and the parallel cameras "Default" and "GameFieldCamera", each the design
// camera centred on the design camera's rectangle, and the game screen's
// controls the level's display needs (the button "MonsterButton"). LoadGameScreen
// reads the game screen's layer scenes (data/screens/game_*.scene) from the
// resources. It records input switches; it has no properties, windows or
// framework root. PlaceLevel and StartLevel put a level on it as the game
// screen does.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/screen_backend.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"

namespace leveltest {

class LevelSite : public game::ScreenBackendSite {
public:
    // Empty layers and cameras of the given design camera size.
    LevelSite(float cameraWidth, float cameraHeight) : m_width(cameraWidth), m_height(cameraHeight)
    {
        GUIController::Install();
        TutorialLoader::Install();
        for (const char* name : {"GameField", "Default", "Background", "Tutorial"})
            m_layers[name] = MakeRoot(name);
        monsterButton = std::make_shared<game::controls::Button>(vexo::Atom("MonsterButton"), nullptr);
        m_controls.AddControl(monsterButton);
        for (const char* name : {"Default", "GameFieldCamera"}) {
            auto camera = std::make_unique<vexo::lib3d::node::CameraParallel>(vexo::Atom(name), nullptr);
            camera->Width.Set(cameraWidth);
            camera->Height.Set(cameraHeight);
            camera->Position.Set({cameraWidth / 2, cameraHeight / 2});
            m_cameras[name] = std::move(camera);
        }
    }

    // The game screen's layers read from their scenes; a scene that does not
    // read throws vexo::Gluck.
    void LoadGameScreen()
    {
        for (const char* name : {"GameField", "Default", "Background", "Tutorial"})
            LoadGameScreenLayer(name);
    }
    // One of them (the heads-up display of "Default" alone, say).
    void LoadGameScreenLayer(const std::string& name)
    {
        std::string scene = "data/screens/game_" + Lower(name) + ".scene";
        auto root = MakeRoot(name.c_str());
        if (!vexo::lib3d::node::ReadScene(*root, vexo::filesystem::String(scene)))
            throw vexo::Gluck("LevelSite::LoadGameScreen", "Cannot read " + scene);
        m_layers[name] = std::move(root);
    }

    // Replaces a layer's root (the site owns it).
    void SetLayer(const std::string& name, std::unique_ptr<vexo::lib3d::node::Root> root)
    {
        m_layers[name] = std::move(root);
    }
    vexo::lib3d::node::Root* Layer(const std::string& name) { return FindNode(name); }
    vexo::lib3d::node::CameraParallel* Camera(const std::string& name)
    {
        auto it = m_cameras.find(name);
        return it == m_cameras.end() ? nullptr : it->second.get();
    }

    game::controls::ControlFactory& GetControlFactory() override
    {
        throw std::logic_error("LevelSite has no control factory");
    }
    game::controls::ControlCollection* GetControls() override { return m_other ? m_other : &m_controls; }
    // Offers these controls instead of the site's own (null: its own).
    void SetControls(game::controls::ControlCollection* controls) { m_other = controls; }
    vexo::lib3d::node::Root* FindNode(const std::string& layerName) override
    {
        auto it = m_layers.find(layerName);
        return it == m_layers.end() ? nullptr : it->second.get();
    }
    game::Properties* GetProperties() override { return nullptr; }
    game::Root& GetRoot() override { throw std::logic_error("LevelSite has no framework root"); }
    void EnableInput(bool enabled) override { inputSwitches.push_back(enabled); }
    void SetMultitouch(bool) override {}
    vexo::lib3d::node::Camera* GetCamera(const std::string& name) override { return Camera(name); }
    void ShowWindow(std::shared_ptr<game::windows::WindowBase>, bool) override {}
    bool Update(float) override { return true; }
    game::ScreenBackend* GetBackend() override { return nullptr; }

    std::vector<bool> inputSwitches;
    std::shared_ptr<game::controls::Button> monsterButton;

private:
    // A layer root of the design camera's size, as the screen makes them.
    std::unique_ptr<vexo::lib3d::node::Root> MakeRoot(const char* name) const
    {
        auto root = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom(name));
        root->set_size({m_width, m_height});
        return root;
    }
    static std::string Lower(std::string text)
    {
        if (text == "GameField")
            return "field";
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }

    float m_width;
    float m_height;
    game::controls::DefaultControlCollection m_controls;
    game::controls::ControlCollection* m_other = nullptr;
    std::map<std::string, std::unique_ptr<vexo::lib3d::node::Root>> m_layers;
    std::map<std::string, std::unique_ptr<vexo::lib3d::node::CameraParallel>> m_cameras;
};

// Level services that do nothing: no sounds, analytics or ads (for runs
// that only time or shake the level).
class QuietServices : public LevelServices {
public:
    void PlaySound(const vexo::Atom&) override {}
    void OnLevelStart(int) override {}
    void OnLevelFailed(int) override {}
    void CacheAds() override {}
    bool TakeBombHint() override { return false; }
};

// The level of that text as LevelLoader reads it; neither placed nor
// started.
inline std::unique_ptr<Level> ReadLevel(const std::string& text)
{
    LevelLoader loader(text.data(), static_cast<int>(text.size()));
    return loader.CreateLevel();
}

// Puts a level on the site as the game screen puts a level: on `screen` (may
// be null) and the site, its nodes in the layers "Default" and "Tutorial".
// Not started.
inline void AttachLevel(Level& level, LevelSite& site, LevelScreen* screen = nullptr)
{
    level.SetScreen(screen, &site);
    level.Attach(site.Layer("Default"), site.Layer("Tutorial"));
}

// The level of that text put on the site (AttachLevel). Not started.
inline std::unique_ptr<Level> PlaceLevel(const std::string& text, LevelSite& site, LevelScreen* screen = nullptr)
{
    std::unique_ptr<Level> level = ReadLevel(text);
    AttachLevel(*level, site, screen);
    return level;
}

// Starts a placed level as the game screen does: Start, then "OnStart"
// broadcast through the "Default" layer.
inline void StartLevel(Level& level, LevelSite& site)
{
    level.Start();
    site.Layer("Default")->get_broadcast().broadcast(vexo::Atom("OnStart"), false);
}

} // namespace leveltest
