// levelstep's pictures of the running level.
#include "levelstep_shot.h"

#include <cstdio>
#include <vector>

#include "tests/support/level_site.h"
#include "tests/support/scene_painter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/time.h"

namespace levelstep {

namespace {

// Seconds of loading per frame, as the game gives its precache step.
constexpr double kPrecacheBudget = 0.05;
// Turns a picture that never finishes loading into an error instead of an endless loop: frames 0
// to 999 are drawn, then Shoot throws.
constexpr int kMaxFrames = 1000;

} // namespace

Shooter::Shooter(vexo::resource::Manager::Factory resources)
    : m_painter(std::make_unique<scene_painter::ScenePainter>(kWidth, kHeight, std::move(resources)))
{}

// Defined here because the header only declares ScenePainter, and unique_ptr needs the complete
// type to delete it.
Shooter::~Shooter() = default;

const std::string& Shooter::error() const
{
    return m_painter->error();
}

void Shooter::Shoot(leveltest::LevelSite& site, const std::string& file)
{
    static const char* const kPlace = "levelstep::Shooter::Shoot";
    render_support::Hardware* hardware = m_painter->hardware();
    if (!hardware)
        throw vexo::Gluck(kPlace, m_painter->error());
    struct Pass {
        const char* layer;
        const char* camera;
    };
    // Drawn in this order, so later layers cover earlier ones.
    static const Pass kPasses[] = {
        {"Background", "Default"}, {"GameField", "GameFieldCamera"}, {"Default", "Default"}, {"Tutorial", "Default"}};
    render_support::Pixels pixels;
    for (int frame = 0;; ++frame) {
        if (frame == kMaxFrames)
            throw vexo::Gluck(kPlace, "the level's pictures did not finish loading");
        vexo::lib3d::material::precache_step(vexo::GetTicks(), kPrecacheBudget);
        // Asked after the loading step but before drawing: once nothing is pending, the frame that
        // follows is drawn with those pictures loaded and is the one kept.
        const bool pending = vexo::lib3d::material::has_pending_precache();
        if (!hardware->start_frame())
            throw vexo::Gluck(kPlace, "the frame did not start");
        bool first = true;
        for (const Pass& pass : kPasses) {
            vexo::lib3d::node::Root* root = site.Layer(pass.layer);
            vexo::lib3d::node::CameraParallel* camera = site.Camera(pass.camera);
            // A missing layer or camera is skipped without touching first, so the clear passes to
            // the next layer that is really drawn.
            if (!root || !camera)
                continue;
            vexo::lib3d::hard::RenderList list;
            list.clear();
            list.clear_flag = first;
            list.clear_color = vexo::Color(0, 0, 0, 1);
            first = false;
            camera->render(hardware, list, root);
            hardware->render(list, hardware);
        }
        // Read before end_frame, while the back buffer still holds this frame. Each pass through
        // the loop replaces the previous pixels.
        pixels = render_support::ReadBackBuffer(*hardware);
        hardware->end_frame();
        if (!pending)
            break;
    }
    if (pixels.width != kWidth || pixels.height != kHeight)
        throw vexo::Gluck(kPlace, "the back buffer could not be read");

    std::vector<unsigned char> bytes;
    // Three bytes a pixel, 1024 * 768 * 3 = 2359296 in all.
    bytes.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t argb = pixels.At(x, y);
            // The casts keep the low eight bits: 0xFF102030 is written as 10 20 30 in hexadecimal,
            // and alpha is dropped.
            bytes.push_back(static_cast<unsigned char>(argb >> 16));
            bytes.push_back(static_cast<unsigned char>(argb >> 8));
            bytes.push_back(static_cast<unsigned char>(argb));
        }
    // Binary mode, since text mode on Windows would put a carriage return before every byte of
    // value 10.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        throw vexo::Gluck(kPlace, "Cannot write " + file);
    const bool written = std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight) > 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a failed write. Its own
    // result counts too, because buffered bytes may only reach the disk here.
    if (std::fclose(out) != 0 || !written)
        throw vexo::Gluck(kPlace, "Cannot write " + file);
}

} // namespace levelstep
