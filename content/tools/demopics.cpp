// demopics OUTPUT_FOLDER: draws the demo scene's pictures from numbers and
// writes them as PNG files (8-bit RGBA) into the folder:
//   cursor.png  32 x 32  the mouse pointer: an arrow, tip at the top left
//   tile.png    32 x 32  a candy-stripe tile for tiled sprites
//   pie.png     128 x 128 a colour wheel for pies
//   panel.png   48 x 48  a rounded frame for nine-patch panels (16-pixel edges)
//   icons.png   128 x 32 the icon atlas: star, heart, gem, drop (32 x 32
//               each, left to right; demo/icons.atlas names them)
// Every pixel is the mean of 4 x 4 samples; nothing depends on the time or on
// chance, so the same program writes the same bytes.
#include "picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace content_tools;

// Hue 0..1 at full saturation and value.
Rgba Hue(float h)
{
    const float k[3] = {5.0f, 3.0f, 1.0f};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const float n = std::fmod(k[i] + h * 6.0f, 6.0f);
        c[i] = 1.0f - std::max(0.0f, std::min({n, 4.0f - n, 1.0f}));
    }
    return {c[0], c[1], c[2], 1.0f};
}

// Inside the triangle abc (either winding).
bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    const auto side = [&](float x0, float y0, float x1, float y1) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

Rgba Cursor(float x, float y)
{
    // The arrow: a triangle with a short tail, white with a dark rim.
    const auto arrow = [](float px, float py, float grow) {
        return InTriangle(px, py, 2 - grow, 1 - 2 * grow, 2 - grow, 25 + grow, 20 + 2 * grow, 19 + grow) ||
               InTriangle(px, py, 9 - grow, 19, 14 + grow, 19, 18 + grow, 30 + grow) ||
               InTriangle(px, py, 9 - grow, 19, 18 + grow, 30 + grow, 14 - grow, 30 + grow);
    };
    if (arrow(x, y, 0))
        return {0.98f, 0.96f, 0.90f, 1};
    if (arrow(x, y, 1.5f))
        return {0.10f, 0.06f, 0.16f, 1};
    return {};
}

Rgba Tile(float x, float y)
{
    // Diagonal stripes that meet across the tile's edges.
    const float band = std::fmod(x + y, 16.0f);
    const Rgba pink{0.96f, 0.45f, 0.62f, 1}, cream{1.0f, 0.94f, 0.86f, 1};
    return band < 8.0f ? pink : cream;
}

Rgba Pie(float x, float y)
{
    const float dx = x - 64, dy = 64 - y;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r > 62)
        return {};
    const float angle = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
    const Rgba white{1, 1, 1, 1};
    return Mix(white, Hue(angle), std::min(1.0f, r / 40.0f));
}

Rgba Panel(float x, float y)
{
    // A rounded rectangle of radius 12 with a 3-pixel rim; the middle third
    // is plain so that it stretches cleanly.
    const float cx = std::clamp(x, 14.0f, 34.0f), cy = std::clamp(y, 14.0f, 34.0f);
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    if (d > 12.5f)
        return {};
    if (d > 9.5f)
        return {0.98f, 0.80f, 0.35f, 1};
    return Mix({0.30f, 0.22f, 0.52f, 0.92f}, {0.22f, 0.16f, 0.40f, 0.92f}, std::clamp((y - 4) / 40.0f, 0.0f, 1.0f));
}

Rgba Star(float x, float y)
{
    const float dx = x - 16, dy = 16 - y;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx) - kPi / 2;
    const float edge = 8.0f + 6.5f * std::pow(std::abs(std::cos(a * 2.5f)), 3.0f);
    return r < edge ? Rgba{1.0f, 0.84f, 0.20f, 1} : Rgba{};
}

Rgba Heart(float x, float y)
{
    const float px = (x - 16) / 12.0f, py = (16 - y) / 12.0f + 0.2f;
    const float q = px * px + py * py - 1.0f;
    return q * q * q - px * px * py * py * py < 0 ? Rgba{0.92f, 0.22f, 0.35f, 1} : Rgba{};
}

Rgba Gem(float x, float y)
{
    const float dx = std::abs(x - 16), dy = y - 16;
    if (dy < -6 || dx > 13 || (dy < 0 && dx > 13 + dy * 0.9f) || (dy >= 0 && dx > 13 - dy * 1.0f))
        return {};
    const float shade = dy < 0 ? 0.95f : 0.70f + 0.3f * (x < 16 ? 1.0f : 0.0f);
    return {0.25f * shade, 0.85f * shade, 0.95f * shade, 1};
}

Rgba Drop(float x, float y)
{
    const float dx = x - 16, dy = y - 20;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r < 9.5f || (dy < 0 && dy > -17 && std::abs(dx) < 9.5f * (1.0f + dy / 17.0f)))
        return Mix({0.55f, 0.80f, 1.0f, 1}, {0.20f, 0.45f, 0.95f, 1}, std::clamp((y - 4) / 26.0f, 0.0f, 1.0f));
    return {};
}

Rgba Icons(float x, float y)
{
    const Shader icons[4] = {Star, Heart, Gem, Drop};
    const int index = std::clamp(static_cast<int>(x / 32), 0, 3);
    return icons[index](x - index * 32.0f, y);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demopics OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Picture {
        const char* name;
        int width, height;
        Shader shader;
    };
    const Picture pictures[] = {{"cursor.png", 32, 32, Cursor},
                                {"tile.png", 32, 32, Tile},
                                {"pie.png", 128, 128, Pie},
                                {"panel.png", 48, 48, Panel},
                                {"icons.png", 128, 32, Icons}};
    for (const Picture& p : pictures)
        if (!WritePng(folder + "/" + p.name, p.width, p.height, p.shader)) {
            std::fprintf(stderr, "demopics: cannot write %s/%s\n", folder.c_str(), p.name);
            return 1;
        }
    return 0;
}
