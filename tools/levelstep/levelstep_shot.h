#pragma once
// levelstep's pictures (steps "N:shot:FILE"): the services of the run with a
// shown 1024 x 768 window and the first rendering hardware started on it
// (needs an X display), and the level's layers drawn as the game screen
// draws them into a binary PPM file.
#include <memory>
#include <string>

#include "vexo/resource/manager.h"

namespace leveltest {
class LevelSite;
}
namespace scene_painter {
class ScenePainter;
}

namespace levelstep {

class Shooter {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // The scene and resource services over the factory, a window and its
    // hardware. Check error().
    explicit Shooter(vexo::resource::Manager::Factory resources);
    ~Shooter();

    // Empty when the hardware is ready, else what failed.
    const std::string& error() const;

    // Frames of the site's layers "Background", "GameField", "Default" and
    // "Tutorial" (in that order, the field through the camera
    // "GameFieldCamera", the others through "Default") on opaque black, each
    // after a precache step, until no picture waits to be loaded; the last
    // frame goes to the file as binary PPM (rows from the top). vexo::Gluck
    // when drawing or writing fails.
    void Shoot(leveltest::LevelSite& site, const std::string& file);

private:
    std::unique_ptr<scene_painter::ScenePainter> m_painter;
};

} // namespace levelstep
