// The game's entry point: for now it opens the engine's window, starts the
// rendering hardware and draws a field of falling candies through the sprite
// batcher, until the window is closed. The game itself arrives later.
//
// VEXO_QUIT_AFTER_FRAMES=N makes the program close itself after N frames
// (through the same road as a close request), for scripted runs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vexo/application.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/projection.h"
#include "vexo/random.h"

namespace {

using vexo::lib3d::hard::SpriteModel;

constexpr int kCandySize = 32;
constexpr int kCandies = 60;

// A round candy with a soft edge and a highlight, white so that the material
// colour tints it; rows bottom first, BGRA.
std::vector<std::uint32_t> CandyPixels()
{
    std::vector<std::uint32_t> pixels(kCandySize * kCandySize);
    const float r = kCandySize / 2.0f;
    for (int y = 0; y < kCandySize; ++y)
        for (int x = 0; x < kCandySize; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float alpha = std::fmin(1.0f, std::fmax(0.0f, r - d));
            const float hx = dx + r * 0.35f, hy = dy - r * 0.35f;
            const float shine = std::fmax(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) / (r * 0.45f));
            const float shade = 0.75f + 0.25f * (1.0f - d / r) + shine * 0.5f;
            const auto c = static_cast<std::uint32_t>(std::fmin(255.0f, 255.0f * shade));
            const auto a = static_cast<std::uint32_t>(255.0f * alpha);
            pixels[y * kCandySize + x] = (a << 24) | (c << 16) | (c << 8) | c;
        }
    return pixels;
}

class StarterApplication : public vexo::ApplicationWindowed,
                           public virtual vexo::lib3d::hard::directx8::Creator,
                           public virtual vexo::lib3d::hard::Creator {
public:
    explicit StarterApplication(Parameters parameters) : ApplicationWindowed(std::move(parameters))
    {
        if (const char* limit = std::getenv("VEXO_QUIT_AFTER_FRAMES"))
            m_frameLimit = std::strtol(limit, nullptr, 10);
    }

    void Initialize() override
    {
        ApplicationWindowed::Initialize();
        const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
        if (hardwares.empty())
            throw vexo::Gluck("StarterApplication::Initialize", "no rendering hardware");
        m_hardware = hardwares.front();
        m_hardware->set_attribute("Fullscreen", "No (Window mode)");
        if (!m_hardware->start(GetWindowCreator().GetHandle()))
            throw vexo::Gluck("StarterApplication::Initialize", "the rendering hardware did not start");
        MakeCandies();
    }

    bool Update(float dt) override
    {
        if (m_frameLimit > 0 && ++m_frames >= m_frameLimit)
            return false;
        if (dt > 0.1f)
            dt = 0.1f;
        for (Candy& c : m_candies) {
            c.vy -= 600.0f * dt;
            c.x += c.vx * dt;
            c.y += c.vy * dt;
            if (c.y < 0) {
                c.y = 0;
                c.vy = -c.vy * 0.8f;
            }
            if (c.x < 0 || c.x > m_width - kCandySize)
                c.vx = -c.vx;
            c.x = std::fmin(std::fmax(c.x, 0.0f), static_cast<float>(m_width - kCandySize));
            c.sprite.transform = vexo::math::Affine2D(1, 0, c.x, 0, 1, c.y);
        }
        return ApplicationWindowed::Update(dt);
    }

    void Render() override
    {
        if (!m_hardware || !m_hardware->start_frame())
            return;
        RECT client{};
        GetClientRect(GetWindowCreator().GetHandle(), &client);
        m_width = std::max(1L, static_cast<long>(client.right - client.left));
        const float height = static_cast<float>(std::max(1L, static_cast<long>(client.bottom - client.top)));
        vexo::lib3d::hard::RenderList list;
        list.clear();
        list.projection = vexo::lib3d::node::OrthoProjection(0, static_cast<double>(m_width), 0, height, -100, 100);
        list.viewport_left = -1;
        list.viewport_right = 1;
        list.viewport_top = 1;
        list.viewport_bottom = -1;
        list.clear_color = vexo::Color(0.12f, 0.10f, 0.22f, 1);
        auto* sprites = list.get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>();
        for (const Candy& c : m_candies)
            sprites->add_sprite(c.sprite);
        m_hardware->render(list, m_hardware);
        m_hardware->end_frame();
    }

private:
    struct Candy {
        float x, y, vx, vy;
        SpriteModel sprite;
    };

    void MakeCandies()
    {
        m_texture = m_hardware->create_texture(1, vexo::pictureformat::BGRA, kCandySize, kCandySize);
        int pitch = 0;
        auto* bits = static_cast<unsigned char*>(m_texture->lock(0, pitch));
        if (!bits)
            throw vexo::Gluck("StarterApplication::MakeCandies", "texture lock failed");
        const std::vector<std::uint32_t> pixels = CandyPixels();
        for (int y = 0; y < kCandySize; ++y)
            std::memcpy(bits + static_cast<std::size_t>(y) * pitch, &pixels[static_cast<std::size_t>(y) * kCandySize],
                        kCandySize * 4);
        m_texture->unlock(0);

        const vexo::Color colours[5] = {{0.95f, 0.25f, 0.3f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.3f, 0.55f, 1.0f, 1},
                                        {0.7f, 0.35f, 0.95f, 1}, {1.0f, 0.55f, 0.15f, 1}};
        std::shared_ptr<vexo::lib3d::material::Material> materials[5];
        for (int i = 0; i < 5; ++i) {
            materials[i] = std::make_shared<vexo::lib3d::material::DiffuseMaterial>();
            materials[i]->set_color(colours[i]);
        }
        vexo::SeedRand(12345);
        const auto random = [] { return vexo::Rand() / static_cast<float>(vexo::RandMax); };
        for (int i = 0; i < kCandies; ++i) {
            Candy c{random() * (m_width - kCandySize), 100 + random() * 600, (random() - 0.5f) * 300, 0, {}};
            const float s = static_cast<float>(kCandySize);
            c.sprite.corners[0] = {0, 0};
            c.sprite.corners[1] = {0, s};
            c.sprite.corners[2] = {s, s};
            c.sprite.corners[3] = {s, 0};
            const float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 1, 0};
            for (int k = 0; k < 4; ++k)
                c.sprite.uvs.uv[k] = {u[k], v[k]};
            c.sprite.material = materials[i % 5];
            c.sprite.textures.push_back(vexo::lib3d::hard::TextureSlot{m_texture.get(), false, false});
            m_candies.push_back(std::move(c));
        }
    }

    vexo::lib3d::hard::Hardware* m_hardware = nullptr;
    std::unique_ptr<vexo::lib3d::hard::Texture> m_texture;
    std::vector<Candy> m_candies;
    long m_width = 512;
    long m_frameLimit = 0;
    long m_frames = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    try {
        vexo::ApplicationWindowed::Parameters parameters;
        parameters.caption = "TibboLumo";
        parameters.commandLine = commandLine;
        parameters.applicationName = "tibbolumo";
        parameters.width = 512;
        parameters.height = 384;
        parameters.windowed = true;
        StarterApplication application(parameters);
        vexo::Window& window = application.GetWindowCreator().GetWindow();
        window.SetClientSize(parameters.width, parameters.height);
        window.Center();
        application.Initialize();
        application.Run();
    } catch (const vexo::GluckBadResource& gluck) {
        std::fprintf(stderr, "In: %s\nDescription: %s\nResource: %s\n", gluck.place.c_str(),
                     gluck.description.c_str(), gluck.resource.c_str());
        return 1;
    } catch (const vexo::Gluck& gluck) {
        std::fprintf(stderr, "In: %s\nDescription: %s\n", gluck.place.c_str(), gluck.description.c_str());
        return 2;
    }
    return 0;
}
