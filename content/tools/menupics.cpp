// menupics DATA_FOLDER: draws the pictures of the splash screen, the main
// menu, the level selection and the QR-code window from numbers and writes
// them, with the atlas files that name their frames, under DATA_FOLDER:
//   data/splash/logo1.png, logo2.png   the game's two logos (512 x 256)
//   data/levelselect/buttons.atlas    level buttons per environment
//       "<env>_button" and "<env>_button_disabled" (env: day, night,
//       underwater, air; 128 x 128), "star_on", "star_off" (40 x 40),
//       "dot", "dot_active" (24 x 24), "arrow_left", "arrow_right" (72 x 72),
//       "back", "qrcode" (88 x 88)
//   data/mainmenu/menu.atlas          the menu's round buttons "play"
//       (200 x 200), "info", "close", "sound", "music", "options", "social",
//       "fullscreen", "fullscreen_on", "mail", "twitter", "facebook",
//       "logo" (88 x 88), the volume panel "panel" (320 x 72), "slider"
//       (256 x 24) and "slider_head" (36 x 36)
//   data/qrcode/qrcode.atlas          the window's "panel" (560 x 400),
//       "code" (200 x 200), "back" (88 x 88), "android", "ios", "win8",
//       "wp8" (96 x 48)
// Every frame is drawn in its own pixels; frames of an atlas are packed left
// to right in rows no wider than 1024 pixels.
#include "picture_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace content_tools;

struct Frame {
    std::string name;
    int width;
    int height;
    Shader shader;
};

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

Rgba Scale(const Rgba& c, float k)
{
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

// Signed distance to a rounded rectangle of half size (hw, hh) and corner
// radius r, centred on the origin: negative inside.
float RoundedBox(float x, float y, float hw, float hh, float r)
{
    const float qx = std::fabs(x) - hw + r, qy = std::fabs(y) - hh + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A glossy rounded tile filling a w x h frame: a dark rim, a body lit from
// the top and a soft highlight band.
Shader Tile(int w, int h, Rgba base, float radius)
{
    return [=](float x, float y) {
        const float d = RoundedBox(x - w / 2.0f, y - h / 2.0f, w / 2.0f - 2, h / 2.0f - 2, radius);
        if (d > 0)
            return Rgba{};
        if (d > -4)
            return Scale(base, 0.5f);
        Rgba c = Mix(Scale(base, 1.35f), Scale(base, 0.85f), std::clamp(y / h, 0.0f, 1.0f));
        if (y < h * 0.35f && d < -7)
            c = Mix(c, Rgba{1, 1, 1, 1}, 0.18f);
        return c;
    };
}

// A round button of diameter size: rim, lit body and a white symbol that the
// symbol shader answers with its coverage at the point (-1 .. 1 coordinates).
Shader RoundButton(int size, Rgba base, std::function<float(float, float)> symbol)
{
    return [=](float x, float y) {
        const float half = size / 2.0f;
        const float dx = (x - half) / half, dy = (y - half) / half, r = Length(dx, dy);
        if (r > 0.97f)
            return Rgba{};
        if (r > 0.88f)
            return Scale(base, 0.5f);
        Rgba c = Mix(Scale(base, 1.4f), Scale(base, 0.85f), std::clamp((dy + 1) / 2, 0.0f, 1.0f));
        const float s = symbol ? symbol(dx, dy) : 0.0f;
        return s > 0 ? Mix(c, Rgba{1, 1, 1, 1}, std::min(1.0f, s)) : c;
    };
}

float Inside(bool inside)
{
    return inside ? 1.0f : 0.0f;
}

// Symbols, in -1 .. 1 coordinates (y down).
float PlaySymbol(float x, float y)
{
    return Inside(x > -0.3f && x < 0.5f && std::fabs(y) < (0.5f - x) * 0.75f);
}
float InfoSymbol(float x, float y)
{
    return Inside((std::fabs(x) < 0.1f && y > -0.2f && y < 0.5f) || Length(x, y + 0.42f) < 0.12f);
}
float CloseSymbol(float x, float y)
{
    return Inside((std::fabs(x - y) < 0.16f || std::fabs(x + y) < 0.16f) && std::fabs(x) < 0.45f &&
                  std::fabs(y) < 0.45f);
}
float SoundSymbol(float x, float y)
{
    const bool box = x > -0.5f && x < -0.25f && std::fabs(y) < 0.18f;
    const bool cone = x >= -0.25f && x < 0.1f && std::fabs(y) < 0.18f + (x + 0.25f);
    const float r = Length(x - 0.05f, y);
    const bool wave = x > 0.15f && std::fabs(r - 0.42f) < 0.06f && std::fabs(y) < 0.3f;
    return Inside(box || cone || wave);
}
float MusicSymbol(float x, float y)
{
    const bool stem = x > 0.1f && x < 0.2f && y > -0.5f && y < 0.3f;
    const bool flag = x > 0.1f && x < 0.45f && y > -0.5f && y < -0.32f;
    const bool head = Length((x + 0.02f) * 1.2f, y - 0.33f) < 0.2f;
    return Inside(stem || flag || head);
}
float GearSymbol(float x, float y)
{
    const float r = Length(x, y), a = std::atan2(y, x);
    const float edge = 0.42f + 0.08f * (std::sin(8 * a) > 0 ? 1.0f : -1.0f);
    return Inside(r < edge && r > 0.16f);
}
float ShareSymbol(float x, float y)
{
    const bool dots =
        Length(x + 0.35f, y) < 0.14f || Length(x - 0.3f, y + 0.35f) < 0.14f || Length(x - 0.3f, y - 0.35f) < 0.14f;
    const auto segment = [&](float x0, float y0, float x1, float y1) {
        const float vx = x1 - x0, vy = y1 - y0;
        const float t = std::clamp(((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        return Length(x - x0 - vx * t, y - y0 - vy * t) < 0.05f;
    };
    return Inside(dots || segment(-0.35f, 0, 0.3f, -0.35f) || segment(-0.35f, 0, 0.3f, 0.35f));
}
float FullscreenSymbol(bool on, float x, float y)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    const bool corner = (ax > 0.25f && ax < 0.45f && ay > 0.25f && ay < 0.45f) && (ax > 0.37f || ay > 0.37f);
    return Inside(corner || (on && ax < 0.15f && ay < 0.15f));
}
float MailSymbol(float x, float y)
{
    const bool frame =
        std::fabs(x) < 0.5f && std::fabs(y) < 0.33f &&
        (std::fabs(x) > 0.42f || std::fabs(y) > 0.26f || std::fabs(y + 0.33f - std::fabs(x) * 0.8f) < 0.06f);
    return Inside(frame);
}
float BirdSymbol(float x, float y)
{
    return Inside(Length(x, y * 1.3f) < 0.35f || Length(x + 0.3f, y + 0.25f) < 0.15f);
}
float LetterFSymbol(float x, float y)
{
    return Inside((x > -0.1f && x < 0.08f && y > -0.45f && y < 0.5f) ||
                  (x > -0.1f && x < 0.35f && y > -0.45f && y < -0.3f) ||
                  (x > -0.3f && x < 0.3f && y > -0.1f && y < 0.05f));
}
float ArrowSymbol(bool right, float x, float y)
{
    const float ax = right ? x : -x;
    return Inside(ax > -0.3f && ax < 0.3f && std::fabs(y) < (0.3f - ax) * 0.9f);
}
float BackSymbol(float x, float y)
{
    return Inside((x > -0.45f && x < 0.0f && std::fabs(y) < (x + 0.45f) * 0.9f) ||
                  (x >= 0.0f && x < 0.45f && std::fabs(y) < 0.14f));
}
float QrSymbol(float x, float y)
{
    const int cx = static_cast<int>((x + 1) * 4), cy = static_cast<int>((y + 1) * 4);
    const bool cell = ((cx * 7 + cy * 3) % 5) < 2;
    return Inside(std::fabs(x) < 0.45f && std::fabs(y) < 0.45f && cell);
}

// A five-pointed star filling a size x size frame.
Shader Star(int size, Rgba fill)
{
    return [=](float x, float y) {
        const float half = size / 2.0f;
        const float dx = (x - half) / half, dy = (y - half) / half;
        const float a = std::atan2(dy, dx) + kPi / 2, r = Length(dx, dy);
        const float k = std::fmod(a + 10 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
        const float edge = 0.45f + 0.5f * std::fabs(k - 0.5f) * 2;
        if (r > edge)
            return Rgba{};
        return r > edge - 0.15f ? Scale(fill, 0.55f) : fill;
    };
}

Shader Dot(int size, Rgba fill)
{
    return [=](float x, float y) {
        const float half = size / 2.0f;
        const float r = Length(x - half, y - half);
        return r > half - 1 ? Rgba{} : (r > half - 3 ? Scale(fill, 0.6f) : fill);
    };
}

// A square code of dark cells on white, with the three finder squares.
Rgba Code(float x, float y)
{
    const int cell = 8, n = 25;
    const int cx = static_cast<int>(x) / cell, cy = static_cast<int>(y) / cell;
    if (cx >= n || cy >= n)
        return {1, 1, 1, 1};
    const auto finder = [](int fx, int fy) {
        const int m = std::max(std::abs(fx - 3), std::abs(fy - 3));
        return m == 3 || m <= 1;
    };
    bool dark;
    if (cx < 7 && cy < 7)
        dark = finder(cx, cy);
    else if (cx >= n - 7 && cy < 7)
        dark = finder(cx - (n - 7), cy);
    else if (cx < 7 && cy >= n - 7)
        dark = finder(cx, cy - (n - 7));
    else if (cx < 8 && cy < 8)
        dark = false;
    else
        dark = ((cx * 131 + cy * 71 + cx * cy * 17) % 7) < 3;
    return dark ? Rgba{0.08f, 0.08f, 0.12f, 1} : Rgba{1, 1, 1, 1};
}

// A logo: a wide rounded badge with three candy circles and a band.
Shader Logo(Rgba back, Rgba band, Rgba candy)
{
    return [=](float x, float y) {
        const float w = 512, h = 256;
        if (RoundedBox(x - w / 2, y - h / 2, w / 2 - 8, h / 2 - 8, 40) > 0)
            return back;
        Rgba c = Mix(Scale(band, 1.2f), Scale(band, 0.8f), y / h);
        for (int i = 0; i < 3; ++i) {
            const float cx = 156 + 100.0f * i, cy = 128 + (i == 1 ? -20.0f : 10.0f);
            const float r = Length(x - cx, y - cy);
            if (r < 42)
                c = r > 38 ? Scale(candy, 0.5f) : Mix(Scale(candy, 1.4f), candy, std::clamp(r / 38, 0.0f, 1.0f));
        }
        return c;
    };
}

bool MakeFolders(const std::string& root, const std::string& relative)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos)
            return true;
        const std::string path = root + "/" + relative.substr(0, slash);
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
}

bool WriteAtlas(const std::string& root, const std::string& name, const std::vector<Frame>& frames)
{
    constexpr int kRowWidth = 1024;
    struct Placed {
        const Frame* frame;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0;
    for (const Frame& frame : frames) {
        if (x > 0 && x + frame.width > kRowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        placed.push_back({&frame, x, y});
        x += frame.width;
        rowHeight = std::max(rowHeight, frame.height);
    }
    int width = 0;
    for (const Placed& p : placed)
        width = std::max(width, p.x + p.frame->width);
    const int height = y + rowHeight;
    const auto shader = [&placed](float px, float py) {
        for (const Placed& p : placed)
            if (px >= p.x && px < p.x + p.frame->width && py >= p.y && py < p.y + p.frame->height)
                return p.frame->shader(px - p.x, py - p.y);
        return Rgba{};
    };
    if (!MakeFolders(root, name) || !WritePng(root + "/" + name + ".png", width, height, shader))
        return false;
    std::ofstream atlas(root + "/" + name + ".atlas");
    atlas << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          << "<!-- Drawn by content/tools/menupics; the frames of " << name << ".png. -->\n"
          << "<Atlas TextureSrc=\"" << name << "\">\n";
    for (const Placed& p : placed)
        atlas << "  <Frame Name=\"" << p.frame->name << "\" Rect=\"" << p.x << " " << p.y << " " << p.frame->width
              << " " << p.frame->height << "\"/>\n";
    atlas << "</Atlas>\n";
    return static_cast<bool>(atlas.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: menupics DATA_FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    bool ok = true;

    ok = ok && MakeFolders(root, "data/splash/x") &&
         WritePng(root + "/data/splash/logo1.png", 512, 256,
                  Logo({0.10f, 0.08f, 0.20f, 1}, {0.30f, 0.20f, 0.55f, 1}, {0.95f, 0.35f, 0.30f, 1})) &&
         WritePng(root + "/data/splash/logo2.png", 512, 256,
                  Logo({0.05f, 0.12f, 0.18f, 1}, {0.15f, 0.55f, 0.65f, 1}, {1.0f, 0.85f, 0.20f, 1}));

    const std::pair<const char*, Rgba> environments[] = {
        {"day", {0.30f, 0.70f, 0.30f, 1}},
        {"night", {0.22f, 0.24f, 0.55f, 1}},
        {"underwater", {0.10f, 0.55f, 0.75f, 1}},
        {"air", {0.85f, 0.90f, 1.0f, 1}},
    };
    std::vector<Frame> buttons;
    for (const auto& [name, colour] : environments) {
        buttons.push_back({std::string(name) + "_button", 128, 128, Tile(128, 128, colour, 22)});
        const float grey = (colour.r + colour.g + colour.b) / 3;
        buttons.push_back({std::string(name) + "_button_disabled", 128, 128,
                           Tile(128, 128, Mix(colour, Rgba{grey, grey, grey, 1}, 0.75f), 22)});
    }
    buttons.push_back({"star_on", 40, 40, Star(40, {1.0f, 0.85f, 0.15f, 1})});
    buttons.push_back({"star_off", 40, 40, Star(40, {0.35f, 0.35f, 0.40f, 0.8f})});
    buttons.push_back({"dot", 24, 24, Dot(24, {0.75f, 0.78f, 0.85f, 1})});
    buttons.push_back({"dot_active", 24, 24, Dot(24, {1.0f, 0.80f, 0.20f, 1})});
    const Rgba blue{0.25f, 0.45f, 0.85f, 1};
    buttons.push_back(
        {"arrow_left", 72, 72, RoundButton(72, blue, [](float x, float y) { return ArrowSymbol(false, x, y); })});
    buttons.push_back(
        {"arrow_right", 72, 72, RoundButton(72, blue, [](float x, float y) { return ArrowSymbol(true, x, y); })});
    buttons.push_back({"back", 88, 88, RoundButton(88, {0.85f, 0.35f, 0.30f, 1}, BackSymbol)});
    buttons.push_back({"qrcode", 88, 88, RoundButton(88, {0.30f, 0.65f, 0.40f, 1}, QrSymbol)});
    ok = ok && WriteAtlas(root, "data/levelselect/buttons", buttons);

    const Rgba green{0.30f, 0.72f, 0.35f, 1}, orange{0.95f, 0.55f, 0.15f, 1}, purple{0.55f, 0.35f, 0.80f, 1};
    std::vector<Frame> menu = {
        {"play", 200, 200, RoundButton(200, green, PlaySymbol)},
        {"info", 88, 88, RoundButton(88, blue, InfoSymbol)},
        {"close", 88, 88, RoundButton(88, {0.85f, 0.30f, 0.30f, 1}, CloseSymbol)},
        {"sound", 88, 88, RoundButton(88, orange, SoundSymbol)},
        {"music", 88, 88, RoundButton(88, orange, MusicSymbol)},
        {"options", 88, 88, RoundButton(88, purple, GearSymbol)},
        {"social", 88, 88, RoundButton(88, purple, ShareSymbol)},
        {"fullscreen", 88, 88, RoundButton(88, blue, [](float x, float y) { return FullscreenSymbol(false, x, y); })},
        {"fullscreen_on", 88, 88, RoundButton(88, blue, [](float x, float y) { return FullscreenSymbol(true, x, y); })},
        {"mail", 88, 88, RoundButton(88, {0.80f, 0.45f, 0.25f, 1}, MailSymbol)},
        {"twitter", 88, 88, RoundButton(88, {0.30f, 0.65f, 0.95f, 1}, BirdSymbol)},
        {"facebook", 88, 88, RoundButton(88, {0.25f, 0.35f, 0.70f, 1}, LetterFSymbol)},
        {"logo", 88, 88, RoundButton(88, {0.55f, 0.55f, 0.60f, 1}, nullptr)},
        {"panel", 320, 72, Tile(320, 72, {0.20f, 0.16f, 0.35f, 0.92f}, 30)},
        {"slider", 256, 24, Tile(256, 24, {0.10f, 0.10f, 0.18f, 1}, 10)},
        {"slider_head", 36, 36, Dot(36, {1.0f, 0.85f, 0.30f, 1})},
    };
    ok = ok && WriteAtlas(root, "data/mainmenu/menu", menu);

    std::vector<Frame> qr = {
        {"panel", 560, 400, Tile(560, 400, {0.93f, 0.93f, 0.97f, 1}, 36)},
        {"code", 200, 200, Code},
        {"back", 88, 88, RoundButton(88, {0.85f, 0.35f, 0.30f, 1}, BackSymbol)},
        {"android", 96, 48, Tile(96, 48, {0.45f, 0.75f, 0.30f, 1}, 14)},
        {"ios", 96, 48, Tile(96, 48, {0.55f, 0.55f, 0.60f, 1}, 14)},
        {"win8", 96, 48, Tile(96, 48, {0.20f, 0.55f, 0.85f, 1}, 14)},
        {"wp8", 96, 48, Tile(96, 48, {0.50f, 0.30f, 0.75f, 1}, 14)},
    };
    ok = ok && WriteAtlas(root, "data/qrcode/qrcode", qr);

    if (!ok) {
        std::fprintf(stderr, "menupics: cannot write under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
