// menupics DATA_FOLDER PLATFORM_SETTINGS: draws the pictures of the splash
// screen, the main menu, the level selection and the QR-code window from
// numbers and writes them, with the atlas files that name their frames, under
// DATA_FOLDER (the QR code holds the store link of PLATFORM_SETTINGS, the
// game's data/platform_specific.xml):
//   data/splash/logo1.png, logo2.png   the studio's logo (a lamp, "LUMO
//       STUDIO") and the game's ("TIBBO LUMO" among candies), lettered by
//       strokes: a 512 x 256 card in the middle of a clear 512 x 384
//       picture (the window's shape, so that the splash shows it whole)
//   data/icons/tibbolumo_256.png, tibbolumo_48.png   the program's icon
//       for desktops (installed into the hicolor theme)
//   data/levelselect/buttons.atlas    level buttons per environment
//       "<env>_button" and "<env>_button_disabled" (env: day, night,
//       underwater, air; 128 x 128; every locked one the same grey),
//       "star_on", "star_off" (40 x 40),
//       "dot", "dot_active" (24 x 24), "arrow_left", "arrow_right" (72 x 72),
//       "back", "qrcode" (88 x 88)
//   data/mainmenu/menu.atlas          the menu's round buttons "play"
//       (200 x 200), "info", "close", "sound", "music", "muted" (the red bar
//       laid over "sound" or "music" when that volume is 0), the corner
//       ornaments "options" and "social" (candies, no button: they have no
//       control), "fullscreen", "fullscreen_on", "mail", "twitter", "facebook",
//       "logo" (88 x 88), the volume panel "panel" (320 x 72), "slider"
//       (256 x 24) and "slider_head" (36 x 36)
//   data/qrcode/qrcode.atlas          the window's "panel" (560 x 400),
//       "code" (the store link's QR code with its quiet zone, at most
//       232 x 232), "back" (88 x 88), "android", "ios", "win8",
//       "wp8" (96 x 48)
//   data/windows/windows.atlas        the game's windows and heads-up
//       display: "star" (128 x 128, a light shaded star the scenes tint:
//       gold when lit, dim when not), the rounded buttons "button_purple",
//       "button_blue", "button_green" (160 x 72), the round icons
//       "restart", "pause", "sound", "music", "muted" (88 x 88, the main
//       menu's family), "lock" (48 x 56), a padlock for locked levels, and
//       "panel" (300 x 280), a light rounded panel the windows tint
// Every frame is drawn in its own pixels; frames of an atlas are packed left
// to right in rows no wider than 1024 pixels.
// menupics --qr TEXT OUTPUT.png: writes the QR code of TEXT alone (4 pixels a
// module, with its quiet zone), for the checks that read codes back.
#include "picture_writer.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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

// The mark of a muted channel, laid over its round button (88 x 88): a red
// bar with a white edge from the top left to the bottom right, across the
// symbol, so that the button reads as switched off.
Rgba MutedMark(float x, float y)
{
    const float half = 44;
    const float dx = (x - half) / half, dy = (y - half) / half;
    if (Length(dx, dy) > 0.8f)
        return {};
    // Distance to the diagonal x = y.
    const float d = std::fabs(dx - dy) / std::sqrt(2.0f);
    if (d < 0.09f)
        return {0.90f, 0.12f, 0.12f, 1};
    if (d < 0.15f)
        return {1, 1, 1, 1};
    return {};
}

// Signed distance to a five-pointed star of outer radius ro and inner
// radius ri, point up, in -1 .. 1 coordinates (negative inside).
float StarDistance(float x, float y, float ro, float ri)
{
    // Fold into one tenth of the turn and measure to the edge between an
    // outer point and the next inner corner.
    const float a = std::atan2(x, -y);
    const float sector = 2 * kPi / 5;
    float f = std::fmod(a + 10 * kPi, sector);
    if (f > sector / 2)
        f = sector - f;
    const float r = Length(x, y);
    const float px = r * std::sin(f), py = r * std::cos(f);
    // Edge from the point (0, ro) to the inner corner (ri sin(36), ri cos(36)).
    const float ax = 0, ay = ro, bx = ri * std::sin(sector / 2), by = ri * std::cos(sector / 2);
    const float ex = bx - ax, ey = by - ay;
    const float t = std::clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    const float d = Length(px - ax - ex * t, py - ay - ey * t);
    // Inside when on the centre's side of the edge.
    const float side = (px - ax) * ey - (py - ay) * ex;
    return side > 0 ? -d : d;
}

// A plump shaded star filling a size x size frame: a darker rim, a body lit
// from the top left, a glossy spot; light colours so that a tint decides it.
Shader ShadedStar(int size, Rgba fill)
{
    return [=](float x, float y) {
        const float half = size / 2.0f;
        const float dx = (x - half) / half, dy = (y - half) / half + 0.04f;
        const float d = StarDistance(dx, dy, 0.96f, 0.46f) - 0.02f;
        if (d > 0)
            return Rgba{};
        if (d > -0.07f)
            return Scale(fill, 0.62f);
        Rgba c = Mix(Scale(fill, 1.05f), Scale(fill, 0.78f), std::clamp((dx + dy + 1) / 2, 0.0f, 1.0f));
        const float gloss = Length(dx + 0.18f, dy + 0.28f);
        if (gloss < 0.22f)
            c = Mix(c, Rgba{1, 1, 1, 1}, 0.55f * (1 - gloss / 0.22f));
        return c;
    };
}

// A padlock: a golden body with a keyhole under a grey shackle.
Rgba Lock(float x, float y)
{
    const float w = 48, h = 56;
    const float cx = x - w / 2;
    const Rgba body{0.95f, 0.75f, 0.25f, 1}, steel{0.78f, 0.80f, 0.86f, 1};
    const float box = RoundedBox(cx, y - 38, 20, 16, 6);
    if (box < 0) {
        if (Length(cx, y - 34) < 5 || (std::fabs(cx) < 2.5f && y > 34 && y < 46))
            return {0.25f, 0.16f, 0.05f, 1};
        if (box > -2.5f)
            return Scale(body, 0.55f);
        return Mix(Scale(body, 1.1f), Scale(body, 0.8f), std::clamp((y - 22) / 32, 0.0f, 1.0f));
    }
    const float r = Length(cx, y - 22);
    if (y < 24 && std::fabs(r - 13) < 4.5f)
        return std::fabs(r - 13) > 3 ? Scale(steel, 0.55f) : steel;
    if (y >= 22 && y < 24 && std::fabs(std::fabs(cx) - 13) < 4.5f)
        return steel;
    (void)h;
    return {};
}

float RestartSymbol(float x, float y)
{
    // Three quarters of a ring with an arrowhead at its open end.
    const float r = Length(x, y), a = std::atan2(y, x);
    const bool ring = std::fabs(r - 0.36f) < 0.09f && !(a > -kPi / 2 && a < -kPi / 8);
    const float hx = x - 0.36f, hy = y + 0.12f;
    const bool head = hy < 0.05f && hy > -0.27f + std::fabs(hx) * 1.1f && std::fabs(hx) < 0.24f;
    return Inside(ring || head);
}
float PauseSymbol(float x, float y)
{
    return Inside(std::fabs(y) < 0.36f && std::fabs(std::fabs(x) - 0.17f) < 0.09f);
}

// A glossy candy of an ornament: a dark rim, a shade from top to bottom and
// a gloss spot at its upper left.
struct GlossyCandy {
    float x, y, r;
    Rgba c;
};

// The candy of `candies` last in the list that covers (x, y), else `under`.
template <std::size_t N>
Rgba DrawGlossyCandies(const GlossyCandy (&candies)[N], float x, float y, Rgba under)
{
    Rgba out = under;
    for (const GlossyCandy& candy : candies) {
        const float r = Length(x - candy.x, y - candy.y);
        if (r >= candy.r)
            continue;
        Rgba c = r > candy.r - 2.5f ? Scale(candy.c, 0.55f)
                                    : Mix(Scale(candy.c, 1.3f), Scale(candy.c, 0.85f), (y - candy.y + candy.r) / (2 * candy.r));
        if (Length(x - candy.x + candy.r * 0.35f, y - candy.y + candy.r * 0.4f) < candy.r * 0.28f)
            c = Mix(c, Rgba{1, 1, 1, 1}, 0.7f);
        out = c;
    }
    return out;
}

// The menu's corner ornament (no control): three glossy candies in a
// cluster, without a button's rim, so that it does not read as a button.
Rgba CandyTrio(float x, float y)
{
    const GlossyCandy candies[] = {{30, 54, 20, {0.95f, 0.30f, 0.35f, 1}},
                                   {58, 56, 18, {0.30f, 0.60f, 0.95f, 1}},
                                   {44, 30, 19, {1.00f, 0.82f, 0.20f, 1}}};
    return DrawGlossyCandies(candies, x, y, Rgba{});
}

// The corner ornament of the share buttons (no control): the share sign
// made of three glossy candies joined by links, without a button's rim, so
// that it does not read as a button.
Rgba LinkedCandies(float x, float y)
{
    const GlossyCandy candies[] = {{24, 44, 17, {0.64f, 0.30f, 0.86f, 1}},
                                   {64, 22, 15, {0.93f, 0.20f, 0.24f, 1}},
                                   {64, 66, 15, {0.22f, 0.62f, 0.96f, 1}}};
    const auto link = [&](const GlossyCandy& a, const GlossyCandy& b) {
        const float vx = b.x - a.x, vy = b.y - a.y;
        const float t = std::clamp(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        const float d = Length(x - a.x - vx * t, y - a.y - vy * t);
        return d < 4.5f ? (d < 3 ? Mix(a.c, b.c, t) : Scale(Mix(a.c, b.c, t), 0.6f)) : Rgba{};
    };
    Rgba out = link(candies[0], candies[1]);
    if (out.a == 0)
        out = link(candies[0], candies[2]);
    return DrawGlossyCandies(candies, x, y, out);
}

Shader Dot(int size, Rgba fill)
{
    return [=](float x, float y) {
        const float half = size / 2.0f;
        const float r = Length(x - half, y - half);
        return r > half - 1 ? Rgba{} : (r > half - 3 ? Scale(fill, 0.6f) : fill);
    };
}

// The QR code of a text (libqrencode): its bytes in byte mode (UTF-8,
// announced by its ECI designator, 26, when a byte is not ASCII, so that a
// reader does not guess another character set), error correction level M
// (about 15 % of the code may be lost), the smallest version that holds
// them. The modules without the quiet zone; whoever draws them leaves four
// light modules round them.
class QrCode {
public:
    // The largest version made: its 57 modules and the quiet zone still get
    // three pixels a module in the QR-code window's 232 pixels. A text of
    // up to 213 bytes fits (211 with the designator).
    static constexpr int kMaxVersion = 10;

    // The code of the text's bytes; an empty code (Size() 0) when they do
    // not fit in kMaxVersion.
    explicit QrCode(const std::string& text)
    {
        const std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(0, QR_ECLEVEL_M), QRinput_free);
        if (!input)
            return;
        const bool utf8 =
            std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        constexpr unsigned kUtf8Designator = 26;
        if ((utf8 && QRinput_appendECIheader(input.get(), kUtf8Designator) != 0) ||
            QRinput_append(input.get(), QR_MODE_8, static_cast<int>(text.size()),
                           reinterpret_cast<const unsigned char*>(text.data())) != 0)
            return;
        m_code.reset(QRcode_encodeInput(input.get()));
        if (m_code && m_code->version > kMaxVersion)
            m_code.reset();
    }

    // Modules on a side (21 for version 1, four more each version); 0 when
    // the text did not fit.
    int Size() const { return m_code ? m_code->width : 0; }
    // The module at column x, row y (0 .. Size() - 1, from the top left) is dark.
    bool Dark(int x, int y) const { return m_code->data[y * m_code->width + x] & 1; }

private:
    std::unique_ptr<QRcode, decltype(&QRcode_free)> m_code{nullptr, QRcode_free};
};

// The quiet zone round a QR code, in modules: a reader finds the code's
// edge only where at least this much light surrounds it.
constexpr int kQuietModules = 4;

// The side of a code's picture: its modules and quiet zone, each module
// `module` pixels.
int CodeSide(const QrCode& code, int module)
{
    return (code.Size() + 2 * kQuietModules) * module;
}

// A QR code on white, `module` pixels a module, with its quiet zone.
Shader Code(const QrCode& code, int module)
{
    return [&code, module](float x, float y) {
        const int cx = static_cast<int>(x) / module - kQuietModules, cy = static_cast<int>(y) / module - kQuietModules;
        const bool inside = cx >= 0 && cy >= 0 && cx < code.Size() && cy < code.Size();
        return inside && code.Dark(cx, cy) ? Rgba{0.08f, 0.08f, 0.12f, 1} : Rgba{1, 1, 1, 1};
    };
}

// The store link of the platform settings file (the "Url" of its
// "StoreLink" element), its XML character references resolved; empty when
// there is none.
std::string StoreLinkOf(const std::string& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t element = text.find("<StoreLink");
    if (element == std::string::npos)
        return {};
    const std::size_t open = text.find("Url=\"", element);
    if (open == std::string::npos || open > text.find('>', element))
        return {};
    const std::size_t close = text.find('"', open + 5);
    if (close == std::string::npos)
        return {};
    std::string raw = text.substr(open + 5, close - open - 5), link;
    const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'},
                                                      {"&apos;", '\''}};
    for (std::size_t i = 0; i < raw.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : entities)
            if (raw.compare(i, std::strlen(entity), entity) == 0) {
                link += c;
                i += std::strlen(entity);
                replaced = true;
                break;
            }
        if (!replaced)
            link += raw[i++];
    }
    return link;
}

// The program's icon, size x size: the candy cluster on a rounded
// night-blue tile.
Shader Icon(int size)
{
    return [=](float x, float y) {
        const float k = size / 88.0f;
        const float d = RoundedBox(x - size / 2.0f, y - size / 2.0f, size / 2.0f - k, size / 2.0f - k, size * 0.2f);
        if (d > 0)
            return Rgba{};
        const Rgba tile{0.12f, 0.20f, 0.42f, 1};
        Rgba c = d > -2 * k ? Scale(tile, 0.55f) : Mix(Scale(tile, 1.6f), tile, std::clamp(y / size, 0.0f, 1.0f));
        // The cluster, centred.
        const float u = (x - size / 2.0f) / (k * 0.75f) + 44, v = (y - size / 2.0f) / (k * 0.75f) + 47;
        const Rgba candy = CandyTrio(u, v);
        return candy.a > 0 ? candy : c;
    };
}

// ---- Lettering for the logos: strokes of round-ended lines ----

struct Point {
    float x, y;
};
using Stroke = std::vector<Point>;

// An arc as a polyline: centre, radii, from and to angles (radians, y down).
void Arc(Stroke& stroke, float cx, float cy, float rx, float ry, float from, float to)
{
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * i / steps;
        stroke.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
}

// The strokes of a capital in a box 1 high (y down) and its advance.
std::vector<Stroke> Letter(char c, float& advance)
{
    std::vector<Stroke> s;
    advance = 0.78f;
    switch (c) {
    case 'T':
        s = {{{0, 0}, {0.6f, 0}}, {{0.3f, 0}, {0.3f, 1}}};
        break;
    case 'I':
        s = {{{0.05f, 0}, {0.05f, 1}}};
        advance = 0.3f;
        break;
    case 'L':
        s = {{{0, 0}, {0, 1}, {0.5f, 1}}};
        advance = 0.66f;
        break;
    case 'O': {
        Stroke o;
        Arc(o, 0.33f, 0.5f, 0.33f, 0.5f, 0, 2 * kPi);
        s = {o};
        advance = 0.9f;
        break;
    }
    case 'U': {
        Stroke u{{0, 0}};
        Arc(u, 0.3f, 0.7f, 0.3f, 0.3f, kPi, 0);
        u.push_back({0.6f, 0});
        s = {u};
        break;
    }
    case 'M':
        s = {{{0, 1}, {0, 0}, {0.35f, 0.6f}, {0.7f, 0}, {0.7f, 1}}};
        advance = 0.92f;
        break;
    case 'B': {
        Stroke b{{0.3f, 0.5f}, {0, 0.5f}, {0, 0}, {0.3f, 0}};
        Arc(b, 0.3f, 0.25f, 0.24f, 0.25f, -kPi / 2, kPi / 2);
        Stroke lower{{0.3f, 0.5f}};
        Arc(lower, 0.32f, 0.75f, 0.27f, 0.25f, -kPi / 2, kPi / 2);
        lower.push_back({0, 1});
        lower.push_back({0, 0.5f});
        s = {b, lower};
        advance = 0.76f;
        break;
    }
    case 'S': {
        Stroke top;
        Arc(top, 0.3f, 0.26f, 0.28f, 0.26f, -0.15f, -kPi * 1.5f);
        Stroke bottom;
        Arc(bottom, 0.3f, 0.74f, 0.3f, 0.26f, -kPi / 2, kPi * 1.0f + 0.15f);
        s = {top, bottom};
        break;
    }
    case 'D': {
        Stroke d{{0.2f, 0}, {0, 0}, {0, 1}, {0.2f, 1}};
        Arc(d, 0.2f, 0.5f, 0.42f, 0.5f, kPi / 2, -kPi / 2);
        s = {d};
        advance = 0.82f;
        break;
    }
    default:
        advance = 0.5f;
        break;
    }
    return s;
}

float SegmentDistance(float x, float y, Point a, Point b)
{
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float len = vx * vx + vy * vy;
    const float t = len > 0 ? std::clamp(((x - a.x) * vx + (y - a.y) * vy) / len, 0.0f, 1.0f) : 0.0f;
    return Length(x - a.x - vx * t, y - a.y - vy * t);
}

// The word's strokes laid out: height h, centred on (cx, cy), letters
// spaced by gap (in heights). Answers the distance from (x, y) to the
// nearest stroke centre line.
struct Word {
    std::vector<Stroke> strokes;
    float height;

    Word(const std::string& text, float cx, float cy, float h, float gap) : height(h)
    {
        float width = 0, advance = 0;
        for (char c : text) {
            Letter(c, advance);
            width += advance + gap;
        }
        width -= gap;
        float x0 = cx - width * h / 2;
        for (char c : text) {
            for (Stroke stroke : Letter(c, advance)) {
                for (Point& p : stroke)
                    p = {x0 + p.x * h, cy - h / 2 + p.y * h};
                strokes.push_back(stroke);
            }
            x0 += (advance + gap) * h;
        }
    }

    float Distance(float x, float y) const
    {
        float best = 1e9f;
        for (const Stroke& stroke : strokes)
            for (std::size_t i = 0; i + 1 < stroke.size(); ++i)
                best = std::min(best, SegmentDistance(x, y, stroke[i], stroke[i + 1]));
        return best;
    }
};

// A glossy candy ball of radius r at (cx, cy), or nothing (alpha 0).
Rgba CandyBall(float x, float y, float cx, float cy, float r, Rgba colour)
{
    const float d = Length(x - cx, y - cy);
    if (d >= r)
        return {};
    Rgba c = d > r - r * 0.1f ? Scale(colour, 0.55f)
                              : Mix(Scale(colour, 1.35f), Scale(colour, 0.8f), std::clamp((y - cy + r) / (2 * r), 0.0f, 1.0f));
    if (Length(x - cx + r * 0.35f, y - cy + r * 0.4f) < r * 0.25f)
        c = Mix(c, Rgba{1, 1, 1, 1}, 0.7f);
    return c;
}

// The studio's logo: a lit lamp (a warm glowing bulb over a dark base)
// beside the name "LUMO" over "STUDIO", white on a deep violet card.
Rgba StudioLogo(float x, float y)
{
    static const Word name("LUMO", 322, 110, 84, 0.16f);
    static const Word studio("STUDIO", 322, 186, 30, 0.3f);
    const Rgba card{0.16f, 0.11f, 0.30f, 1}, glow{1.0f, 0.80f, 0.30f, 1};
    const float box = RoundedBox(x - 256, y - 128, 248, 120, 40);
    if (box > 0)
        return {};
    Rgba c = box > -5 ? Scale(card, 0.6f) : Mix(Scale(card, 1.4f), card, std::clamp(y / 256, 0.0f, 1.0f));
    // The lamp: a halo, the bulb, its base.
    const float bulb = Length(x - 98, y - 110);
    if (bulb < 66)
        c = Mix(c, glow, 0.35f * (1 - bulb / 66) * (1 - bulb / 66));
    if (bulb < 38)
        c = Mix(Rgba{1, 0.97f, 0.8f, 1}, glow, std::clamp(bulb / 38, 0.0f, 1.0f));
    if (std::fabs(x - 98) < 18 && y > 146 && y < 176) {
        const bool ridge = static_cast<int>((y - 146) / 6) % 2 == 1;
        c = ridge ? Rgba{0.45f, 0.45f, 0.55f, 1} : Rgba{0.7f, 0.7f, 0.8f, 1};
    }
    if (name.Distance(x, y) < 7.5f)
        c = {1, 1, 1, 1};
    if (studio.Distance(x, y) < 2.6f)
        c = glow;
    return c;
}

// The game's logo: "TIBBO" in gold over "LUMO" in sky blue, outlined, on a
// rounded night-blue card with candy balls around the words.
Rgba GameLogo(float x, float y)
{
    static const Word tibbo("TIBBO", 256, 84, 78, 0.14f);
    static const Word lumo("LUMO", 256, 176, 78, 0.14f);
    const Rgba card{0.07f, 0.16f, 0.30f, 1};
    const float box = RoundedBox(x - 256, y - 128, 248, 120, 40);
    if (box > 0)
        return {};
    Rgba c = box > -5 ? Scale(card, 0.6f) : Mix(Scale(card, 1.6f), card, std::clamp(y / 256, 0.0f, 1.0f));
    struct Ball {
        float x, y, r;
        Rgba colour;
    };
    const Ball balls[] = {{62, 70, 26, {0.95f, 0.30f, 0.35f, 1}}, {454, 72, 24, {0.30f, 0.60f, 0.95f, 1}},
                          {70, 190, 22, {0.35f, 0.80f, 0.35f, 1}}, {446, 188, 27, {0.80f, 0.45f, 0.90f, 1}}};
    for (const Ball& ball : balls) {
        const Rgba b = CandyBall(x, y, ball.x, ball.y, ball.r, ball.colour);
        if (b.a > 0)
            c = b;
    }
    const float dt = tibbo.Distance(x, y), dl = lumo.Distance(x, y);
    if (dt < 11 || dl < 11)
        c = {0.04f, 0.06f, 0.14f, 1};
    if (dt < 7.5f)
        c = Mix(Rgba{1, 0.92f, 0.45f, 1}, Rgba{1, 0.62f, 0.1f, 1}, std::clamp((y - 45) / 78, 0.0f, 1.0f));
    if (dl < 7.5f)
        c = Mix(Rgba{0.7f, 0.95f, 1, 1}, Rgba{0.25f, 0.65f, 1, 1}, std::clamp((y - 137) / 78, 0.0f, 1.0f));
    return c;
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
    if (!WritePng(root + "/" + name + ".png", width, height, shader))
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
    if (argc == 4 && std::string(argv[1]) == "--qr") {
        // One code alone, for the checks that read it back.
        const QrCode code(argv[2]);
        if (code.Size() == 0) {
            std::fprintf(stderr, "menupics: the text does not fit in a QR code of version %d\n", QrCode::kMaxVersion);
            return 1;
        }
        const int module = 4;
        return WritePng(argv[3], CodeSide(code, module), CodeSide(code, module), Code(code, module)) ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: menupics DATA_FOLDER PLATFORM_SETTINGS\n"
                             "       menupics --qr TEXT OUTPUT.png\n");
        return 2;
    }
    const std::string root = argv[1];
    // The QR-code window's code holds the store link that the game's share
    // texts give when no remote settings name another.
    const std::string link = StoreLinkOf(argv[2]);
    const QrCode code(link);
    if (link.empty() || code.Size() == 0) {
        std::fprintf(stderr, "menupics: no store link in %s that a QR code of version %d holds\n", argv[2],
                     QrCode::kMaxVersion);
        return 1;
    }
    bool ok = true;

    ok = ok &&
         WritePng(root + "/data/splash/logo1.png", 512, 384, [](float x, float y) { return StudioLogo(x, y - 64); }) &&
         WritePng(root + "/data/splash/logo2.png", 512, 384, [](float x, float y) { return GameLogo(x, y - 64); });
    ok = ok && WritePng(root + "/data/icons/tibbolumo_256.png", 256, 256, Icon(256)) &&
         WritePng(root + "/data/icons/tibbolumo_48.png", 48, 48, Icon(48));

    const std::pair<const char*, Rgba> environments[] = {
        {"day", {0.18f, 0.46f, 0.20f, 1}},
        {"night", {0.22f, 0.24f, 0.55f, 1}},
        {"underwater", {0.06f, 0.40f, 0.58f, 1}},
        // A clear sky blue: a pale one read as the grey of a locked level.
        {"air", {0.38f, 0.68f, 0.98f, 1}},
    };
    std::vector<Frame> buttons;
    // Locked: one slate grey for every environment, so that a locked level
    // reads as locked, not as a kind of level; the light number of a locked
    // level (decorations.xml) stands out on it.
    const Rgba locked{0.33f, 0.34f, 0.38f, 1};
    for (const auto& [name, colour] : environments) {
        buttons.push_back({std::string(name) + "_button", 128, 128, Tile(128, 128, colour, 22)});
        buttons.push_back({std::string(name) + "_button_disabled", 128, 128, Tile(128, 128, locked, 22)});
    }
    buttons.push_back({"star_on", 40, 40, ShadedStar(40, {1.0f, 0.85f, 0.15f, 1})});
    buttons.push_back({"star_off", 40, 40, ShadedStar(40, {0.30f, 0.30f, 0.38f, 0.85f})});
    buttons.push_back({"dot", 24, 24, Dot(24, {0.75f, 0.78f, 0.85f, 1})});
    buttons.push_back({"dot_active", 24, 24, Dot(24, {1.0f, 0.80f, 0.20f, 1})});
    const Rgba blue{0.25f, 0.45f, 0.85f, 1};
    buttons.push_back(
        {"arrow_left", 72, 72, RoundButton(72, blue, [](float x, float y) { return ArrowSymbol(false, x, y); })});
    buttons.push_back(
        {"arrow_right", 72, 72, RoundButton(72, blue, [](float x, float y) { return ArrowSymbol(true, x, y); })});
    buttons.push_back({"back", 88, 88, RoundButton(88, {0.85f, 0.35f, 0.30f, 1}, BackSymbol)});
    buttons.push_back({"qrcode", 88, 88, RoundButton(88, {0.30f, 0.65f, 0.40f, 1}, QrSymbol)});
    // The padlock of locked levels lives with the buttons it sits on: a
    // picture from a second atlas arriving late re-lays the pages out under
    // the arrows' clicks.
    buttons.push_back({"lock", 48, 56, Lock});
    ok = ok && WriteAtlas(root, "data/levelselect/buttons", buttons);

    const Rgba green{0.30f, 0.72f, 0.35f, 1}, orange{0.95f, 0.55f, 0.15f, 1};
    std::vector<Frame> menu = {
        {"play", 200, 200, RoundButton(200, green, PlaySymbol)},
        {"info", 88, 88, RoundButton(88, blue, InfoSymbol)},
        {"close", 88, 88, RoundButton(88, {0.85f, 0.30f, 0.30f, 1}, CloseSymbol)},
        {"sound", 88, 88, RoundButton(88, orange, SoundSymbol)},
        {"music", 88, 88, RoundButton(88, orange, MusicSymbol)},
        {"muted", 88, 88, MutedMark},
        {"options", 88, 88, CandyTrio},
        {"social", 88, 88, LinkedCandies},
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

    // Whole pixels a module, as large as a picture of at most 232 pixels allows.
    const int codeModule = std::max(1, 232 / (code.Size() + 2 * kQuietModules));
    std::vector<Frame> qr = {
        {"panel", 560, 400, Tile(560, 400, {0.93f, 0.93f, 0.97f, 1}, 36)},
        {"code", CodeSide(code, codeModule), CodeSide(code, codeModule), Code(code, codeModule)},
        {"back", 88, 88, RoundButton(88, {0.85f, 0.35f, 0.30f, 1}, BackSymbol)},
        {"android", 96, 48, Tile(96, 48, {0.45f, 0.75f, 0.30f, 1}, 14)},
        {"ios", 96, 48, Tile(96, 48, {0.55f, 0.55f, 0.60f, 1}, 14)},
        {"win8", 96, 48, Tile(96, 48, {0.20f, 0.55f, 0.85f, 1}, 14)},
        {"wp8", 96, 48, Tile(96, 48, {0.50f, 0.30f, 0.75f, 1}, 14)},
    };
    ok = ok && WriteAtlas(root, "data/qrcode/qrcode", qr);

    const Rgba hud{0.45f, 0.32f, 0.75f, 1};
    std::vector<Frame> windows = {
        {"star", 128, 128, ShadedStar(128, {1, 1, 0.96f, 1})},
        {"button_purple", 160, 72, Tile(160, 72, {0.62f, 0.34f, 0.68f, 1}, 26)},
        {"button_blue", 160, 72, Tile(160, 72, {0.30f, 0.48f, 0.82f, 1}, 26)},
        {"button_green", 160, 72, Tile(160, 72, {0.28f, 0.66f, 0.34f, 1}, 26)},
        {"restart", 88, 88, RoundButton(88, hud, RestartSymbol)},
        {"pause", 88, 88, RoundButton(88, hud, PauseSymbol)},
        {"sound", 88, 88, RoundButton(88, orange, SoundSymbol)},
        {"music", 88, 88, RoundButton(88, orange, MusicSymbol)},
        {"muted", 88, 88, MutedMark},
        {"lock", 48, 56, Lock},
        {"panel", 300, 280, Tile(300, 280, {0.74f, 0.74f, 0.74f, 1}, 36)},
    };
    ok = ok && WriteAtlas(root, "data/windows/windows", windows);

    if (!ok) {
        std::fprintf(stderr, "menupics: cannot write under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
