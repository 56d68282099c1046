// screenpics DATA_FOLDER: draws the pictures of the credits, achievements,
// loading, completion and advertisement screens from numbers and writes them
// under DATA_FOLDER (the folder that holds "data/"):
//   data/screens/back_button.png        a round button with a left arrow
//   data/screens/arrow.png              a page arrow pointing right (the
//                                       left one is the same picture flipped)
//   data/screens/dot.png, dot_active.png  page dots, idle and current
//   data/screens/panel.png              a rounded translucent panel
//   data/loading/bar.png, fill.png      the loading bar's frame and its fill
//   data/achievements/screen/trophy.png, trophy_off.png
//   data/achievements/screen/star.png, star_off.png
//                                       two achievement pictures, each with
//                                       the greyed twin of a record not achieved
//   data/complete/crown.png             the completion screen's crown
#include "picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace content_tools;

const Rgba kGold{0.98f, 0.80f, 0.35f, 1};
const Rgba kRim{0.20f, 0.15f, 0.35f, 1};

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// A colour's grey of the same brightness, dimmed.
Rgba Grey(const Rgba& c)
{
    const float v = 0.45f * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) + 0.15f;
    return {v, v, v, c.a};
}

Rgba BackButton(float x, float y)
{
    const float d = Length(x - 48, y - 48);
    if (d > 44)
        return {};
    if (d > 39)
        return kRim;
    // The arrow: a head pointing left and a shaft.
    const float ax = x - 48, ay = y - 48;
    const bool head = ax > -22 && ax < 0 && std::fabs(ay) < (ax + 22) * 0.9f;
    const bool shaft = ax >= 0 && ax < 20 && std::fabs(ay) < 7;
    if (head || shaft)
        return {1, 1, 1, 1};
    return Mix(Rgba{0.45f, 0.80f, 0.35f, 1}, Rgba{0.20f, 0.50f, 0.15f, 1}, y / 96.0f);
}

Rgba Arrow(float x, float y)
{
    const float ax = x - 16, ay = y - 32;
    if (ax < 0 || ax > 36 || std::fabs(ay) > 28 * (1 - ax / 36.0f))
        return {};
    return std::fabs(ay) > 28 * (1 - ax / 36.0f) - 3 || ax < 3 ? kRim : kGold;
}

Rgba Dot(float x, float y)
{
    const float d = Length(x - 12, y - 12);
    return d > 8 ? Rgba{} : Rgba{1, 1, 1, 0.55f};
}

Rgba DotActive(float x, float y)
{
    const float d = Length(x - 12, y - 12);
    if (d > 11)
        return {};
    return d > 8 ? kRim : kGold;
}

Rgba Panel(float x, float y)
{
    const float cx = std::clamp(x, 24.0f, 232.0f), cy = std::clamp(y, 24.0f, 104.0f);
    const float d = Length(x - cx, y - cy);
    if (d > 22)
        return {};
    return d > 19 ? Rgba{1, 1, 1, 0.8f} : Rgba{0.10f, 0.08f, 0.22f, 0.75f};
}

Rgba Bar(float x, float y)
{
    const float cx = std::clamp(x, 20.0f, 492.0f);
    const float d = Length(x - cx, y - 20);
    if (d > 19)
        return {};
    return d > 15 ? kRim : Rgba{0.08f, 0.06f, 0.16f, 1};
}

Rgba Fill(float x, float y)
{
    // A stripe pattern over a green band, lighter at the top.
    const float stripe = std::fmod(x + y, 24.0f) < 12 ? 0.08f : 0.0f;
    const Rgba base = Mix(Rgba{0.55f, 0.92f, 0.40f, 1}, Rgba{0.20f, 0.60f, 0.15f, 1}, y / 28.0f);
    return {base.r + stripe, base.g + stripe, base.b + stripe, 1};
}

Rgba Trophy(float x, float y)
{
    const float cx = x - 48;
    // The cup, its two handles, the stem and the base.
    const bool cup = y > 14 && y < 52 && std::fabs(cx) < 30 - (y - 14) * 0.35f;
    const float handle = Length(std::fabs(cx) - 28, y - 30);
    const bool handles = handle > 7 && handle < 12 && std::fabs(cx) > 28;
    const bool stem = y >= 52 && y < 70 && std::fabs(cx) < 6;
    const bool base = y >= 70 && y < 82 && std::fabs(cx) < 24;
    if (!(cup || handles || stem || base))
        return {};
    return Mix(Rgba{1.0f, 0.90f, 0.45f, 1}, Rgba{0.85f, 0.55f, 0.10f, 1}, y / 96.0f);
}

Rgba Star(float x, float y)
{
    const float dx = x - 48, dy = y - 50;
    const float r = Length(dx, dy);
    const float angle = std::atan2(dy, dx) + kPi / 2;
    // Five points: the radius swings between 20 and 44.
    const float edge = 20 + 24 * std::pow(std::fabs(std::cos(angle * 2.5f)), 3.0f);
    if (r > edge)
        return {};
    return r > edge - 4 ? Rgba{0.80f, 0.40f, 0.05f, 1} : Mix(Rgba{1, 0.95f, 0.5f, 1}, kGold, r / 44.0f);
}

Rgba Crown(float x, float y)
{
    const float cx = x - 128;
    if (y > 150 && y < 200 && std::fabs(cx) < 100)
        return Mix(kGold, Rgba{0.85f, 0.55f, 0.10f, 1}, (y - 150) / 50.0f);
    // Three points above the band, each with a jewel.
    for (float px : {-80.0f, 0.0f, 80.0f}) {
        const float dx = std::fabs(cx - px);
        if (y <= 150 && y > 60 + dx * 2.2f && dx < 40)
            return Length(cx - px, y - 120) < 12 ? Rgba{0.93f, 0.20f, 0.24f, 1} : kGold;
    }
    return {};
}

bool Write(const std::string& root, const std::string& name, int width, int height, const Shader& shader)
{
    return WritePng(root + "/" + name + ".png", width, height, shader);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenpics DATA_FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    bool ok = true;
    ok = ok && Write(root, "data/screens/back_button", 96, 96, BackButton);
    ok = ok && Write(root, "data/screens/arrow", 64, 64, Arrow);
    ok = ok && Write(root, "data/screens/dot", 24, 24, Dot);
    ok = ok && Write(root, "data/screens/dot_active", 24, 24, DotActive);
    ok = ok && Write(root, "data/screens/panel", 256, 128, Panel);
    ok = ok && Write(root, "data/loading/bar", 512, 40, Bar);
    ok = ok && Write(root, "data/loading/fill", 480, 28, Fill);
    ok = ok && Write(root, "data/achievements/screen/trophy", 96, 96, Trophy);
    ok = ok && Write(root, "data/achievements/screen/trophy_off", 96, 96,
                     [](float x, float y) { return Grey(Trophy(x, y)); });
    ok = ok && Write(root, "data/achievements/screen/star", 96, 96, Star);
    ok = ok && Write(root, "data/achievements/screen/star_off", 96, 96,
                     [](float x, float y) { return Grey(Star(x, y)); });
    ok = ok && Write(root, "data/complete/crown", 256, 256, Crown);
    if (!ok) {
        std::fprintf(stderr, "screenpics: cannot write under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
