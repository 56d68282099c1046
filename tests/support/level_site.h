#pragma once
// A stand-in for the game screen's site, for tests and tools that run a
// level without a screen: the layer roots "GameField", "Default",
// "Background" and "Tutorial" (empty, or read from scene files) and the
// parallel cameras "Default" and "GameFieldCamera", each the design camera
// centred on the design camera's rectangle. It records input switches; it
// has no controls, properties, windows or framework root.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/src/screen_backend.h"
#include "sources/Game/LevelServices.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"

namespace leveltest {

class LevelSite : public game::ScreenBackendSite {
public:
    // Empty layers and cameras of the given design camera size.
    LevelSite(float cameraWidth, float cameraHeight)
    {
        for (const char* name : {"GameField", "Default", "Background", "Tutorial"})
            m_layers[name] = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom(name));
        for (const char* name : {"Default", "GameFieldCamera"}) {
            auto camera = std::make_unique<vexo::lib3d::node::CameraParallel>(vexo::Atom(name), nullptr);
            camera->Width.Set(cameraWidth);
            camera->Height.Set(cameraHeight);
            camera->Position.Set({cameraWidth / 2, cameraHeight / 2});
            m_cameras[name] = std::move(camera);
        }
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
    game::controls::ControlCollection* GetControls() override { return nullptr; }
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

private:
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

} // namespace leveltest
