#pragma once
// The process-wide particle system: sets the particle library up once,
// loads particle files through the resource system, and keeps the library's
// atlases filled every frame.
//
// The library is set up with: the platform adapter mp::Platform;
// interpolation on for every emitter loaded afterwards; loop mode 0 (every
// loaded emitter plays once until its node says otherwise); position mode 2
// (each emitter as its file says); 1024 x 1024 atlases packed in clever mode
// from scale 1.0 down in steps of 0.1; a frame step of 1 ms; the copy option
// on, so emitter nodes' duplicates share their template's read-only data.
//
// How a program brings it up: the particle service mp::Creator (creator.h)
// joins its service chain after the scene service; the program calls
// create("data/game/") in its start-up and load_file for the files it
// preloads; update_atlases once per frame before anything is drawn. Emitter
// nodes are updated by the per-frame pump and drawn by the camera walk.
//
// Main thread only.
#include <memory>
#include <set>
#include <string>

namespace mp {

class MP_Device_WRAP;
class Platform;
class Renderer;

class ParticleSystem {
public:
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem();

    // Makes the particle system over the base folder (the folder atlas
    // picture files are named from) and makes it the process-wide instance,
    // destroying one made before (with every emitter and atlas of the library).
    static ParticleSystem* create(const std::string& baseFolder);
    // The process-wide instance, or null before create.
    static ParticleSystem* instance();
    // Destroys the process-wide instance (the particle service does, when it
    // stops); nothing without one.
    static void destroy();

    // Gives the file's emitters to the library once per name (exact,
    // case-sensitive), as stopped templates. A file that does not open or is
    // refused by the library is logged and left out of the loaded set, so a
    // later call tries again.
    void load_file(const std::string& name);
    // Once per frame before drawing: the device's per-frame check, then, when
    // an atlas's texture is missing or its content was lost with a device
    // reset, every atlas made again (filled from the next frame on); else the
    // pending atlas changes applied (pictures drawn into the atlases). An
    // atlas without a render target is skipped.
    void update_atlases();

    const std::string& get_base_folder() const { return m_base_folder; }
    const std::set<std::string>& get_loaded_files() const { return m_loaded_files; }
    MP_Device_WRAP* get_device() const { return m_device.get(); }
    // The renderer collecting particle quads at the moment (set by the
    // renderer when an emitter starts drawing), or null.
    Renderer* get_current_renderer() const { return m_current_renderer; }
    void set_current_renderer(Renderer* renderer) { m_current_renderer = renderer; }

private:
    explicit ParticleSystem(const std::string& baseFolder);

    std::string m_base_folder;
    std::unique_ptr<MP_Device_WRAP> m_device;
    std::set<std::string> m_loaded_files;
    Renderer* m_current_renderer = nullptr;
    std::unique_ptr<Platform> m_platform;
};

} // namespace mp
