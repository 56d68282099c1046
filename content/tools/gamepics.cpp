// gamepics DATA_FOLDER: draws the game's preloaded pictures and atlases from
// numbers and writes them, with the atlas files that name their frames, under
// DATA_FOLDER (the folder that holds "data/"):
//   data/monsters/normal.atlas       candies "_normal_<colour>_000" .. "_003"
//                                    (a glint running over them), the link
//                                    "link", stones "stone0" .. "stone15"
//   data/monsters/monster_<colour>.atlas  a monster, four frames "monster_0" ..
//   data/shapes/shapes.atlas         "bomb" (frame 0: the lightning mark laid
//                                    over its candy), "bubble", "double_bubble"
//                                    (kBubbleSize square, round the candy),
//                                    "ice_cube", "indestructible", "gray",
//                                    sparks "spark_0" .. "spark_8", "lightning"
//                                    (frame 15)
//   data/monsterbar/monster1.atlas   the bar: "bar", "fill", "slot"
//   data/monsterbar/monster2.atlas   the bar's icon "monster_0" .. "monster_3"
//                                    (a monster of every candy colour) and
//                                    faces "face_<colour>"
//   data/decorations/clouds.atlas    four clouds "cloud_0" .. "cloud_3"
//       (128 x 448, the cloud in the top 64 rows: it floats above its place)
//   data/decorations/water.png, data/menu/menu.png, data/menu/menu2.png,
//   data/tutorials/frame.atlas      the bubble's pieces "fill", "cornerLB",
//                                    "cornerLT", "cornerRB", "cornerRT", "sideB",
//                                    "sideT", "sideR", "sideL", arrows "arrow",
//                                    "arrowLong" (frames with X Y Width Height)
//   data/tutorials/circle.png, data/tutorials/fade.png, data/tutorials/spot.png
//   data/decorations/<name>_bg.png   backgrounds: main (256 x 192); day,
//                                    night, underwater, air (the design
//                                    size, 1024 x 768)
// Colours are the candies' own: red, yellow, blue, purple, orange. Frames of
// an atlas are packed left to right in rows no wider than 512 pixels. The
// frames of shapes (candies, monsters, stones, power-ups, obstacles) are
// kBodySize pixels square: a shape's body on the 960-pixel field (radius 35).
#include "picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace content_tools;

struct Colour {
    const char* name;
    Rgba base;
};
const Colour kColours[] = {
    {"red", {0.93f, 0.20f, 0.24f, 1}},    {"yellow", {1.0f, 0.84f, 0.16f, 1}},
    {"blue", {0.22f, 0.62f, 0.96f, 1}},   {"purple", {0.64f, 0.30f, 0.86f, 1}},
    {"orange", {1.0f, 0.55f, 0.12f, 1}},
};

Rgba Scale(const Rgba& c, float k)
{
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// The side of a shape's frame: the diameter of its body.
constexpr int kBodySize = 70;
// The design camera size the screens and levels are laid out for.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;

// A shader drawn for a design frame of designSize pixels, stretched over a
// body-sized frame.
Shader AtBodySize(Shader shader, float designSize)
{
    const float k = designSize / kBodySize;
    return [shader = std::move(shader), k](float x, float y) { return shader(x * k, y * k); };
}

// A candy's frame of the "Default" animation: the candy with a soft glint
// that runs from the top left (frame 1) to the bottom right (frame 3).
Shader CandyGlint(const Shader& candy, int frame)
{
    return [candy, frame](float x, float y) {
        Rgba c = candy(x, y);
        if (c.a == 0 || frame == 0)
            return c;
        const float along = (x + y) / 2.0f - (12.0f + 14.0f * frame);
        const float glint = std::max(0.0f, 1.0f - std::fabs(along) / 4.0f);
        return Mix(c, Rgba{1, 1, 1, c.a}, 0.6f * glint);
    };
}

// A background: a vertical gradient between two colours with soft bands.
// A sky from top to bottom with faint slanted bands, drawn for a picture of
// `height` rows (the bands keep their look at any size).
Shader Background(Rgba top, Rgba bottom, float height = 192.0f)
{
    const float k = 192.0f / height;
    return [top, bottom, k](float x, float y) {
        x *= k;
        y *= k;
        const float band = 0.03f * std::sin(y * 0.15f + x * 0.02f);
        return Mix(top, bottom, std::clamp(y / 192.0f + band, 0.0f, 1.0f));
    };
}

// A round candy: a dark rim, a body lit from the top left and a highlight.
Shader Candy(const Rgba& base)
{
    return [base](float x, float y) {
        const float dx = x - 32, dy = y - 32, r = Length(dx, dy);
        if (r > 29)
            return Rgba{};
        if (r > 26.5f)
            return Scale(base, 0.45f);
        const float light = Length(dx + 9, dy + 10) / 40.0f;
        Rgba c = Mix(Scale(base, 1.5f), Scale(base, 0.8f), std::clamp(light, 0.0f, 1.0f));
        if (Length(dx + 10, dy + 11) < 6)
            c = Mix(c, Rgba{1, 1, 1, 1}, 0.75f);
        return c;
    };
}

// A link between candies: a bar across the whole frame, white (tinted when
// drawn), opaque along its middle line from edge to edge so that a link
// stretched between two centres reaches both; its long edges fade out.
Rgba Link(float, float y)
{
    const float d = std::abs(y - 8.0f);
    if (d > 7.0f)
        return {};
    // Pure white over the two middle rows, so the tint shows exactly there.
    const float shade = std::max(0.0f, d - 1.0f) / 6.0f;
    const float alpha = std::clamp((7.0f - d) / 2.0f, 0.0f, 1.0f);
    return Rgba{1.0f - 0.16f * shade, 1.0f - 0.16f * shade, 1.0f - 0.12f * shade, alpha};
}

// A stone: a lumpy round rock; the later ones are darker.
Shader Stone(int index)
{
    return [index](float x, float y) {
        const float dx = x - 24, dy = y - 24;
        const float a = std::atan2(dy, dx);
        const float edge = 19.0f + 2.5f * std::sin(5 * a + index) + 1.5f * std::sin(3 * a - 2.0f * index);
        const float r = Length(dx, dy);
        if (r > edge)
            return Rgba{};
        const Rgba light = index > 10 ? Rgba{0.42f, 0.25f, 0.22f, 1} : Rgba{0.96f, 0.88f, 0.55f, 1};
        const Rgba dark = index > 10 ? Rgba{0.18f, 0.08f, 0.08f, 1} : Rgba{0.62f, 0.52f, 0.30f, 1};
        return r > edge - 2 ? dark : Mix(light, dark, std::clamp((dx + dy + 24) / 60.0f, 0.0f, 1.0f));
    };
}

// A monster: a round body that squashes with the frame, two eyes that look
// around, a smile.
Shader Monster(const Rgba& base, int frame)
{
    return [base, frame](float x, float y) {
        const float squash = 1.0f + 0.06f * std::sin(frame * kPi / 2);
        const float dx = (x - 40) * squash, dy = (y - 44) / squash;
        const float r = Length(dx / 30.0f, dy / 27.0f);
        if (r > 1)
            return Rgba{};
        const float look = 2.5f * std::cos(frame * kPi / 2);
        for (float ex : {28.0f, 52.0f}) {
            const float e = Length(x - ex, y - 36);
            if (e < 3.2f && Length(x - ex - look, y - 37) < 3.2f)
                return Rgba{0.08f, 0.05f, 0.12f, 1};
            if (e < 7)
                return Rgba{1, 1, 1, 1};
        }
        const float mouth = Length(x - 40, y - 48);
        if (y > 52 && mouth > 9 && mouth < 12)
            return Rgba{0.25f, 0.06f, 0.10f, 1};
        if (r > 0.9f)
            return Scale(base, 0.5f);
        return Mix(Scale(base, 1.35f), base, r);
    };
}

// The monsters bar's icon: a monster of every candy colour, its body in five
// soft sectors, for a level's goal counts the monsters of any colour.
Shader MonsterOfEveryColour(int frame)
{
    return [frame](float x, float y) {
        // The sector's colour at this angle, blended into its neighbours
        // over a fifth of each sector.
        const float a = std::atan2(y - 44, x - 40) / (2 * kPi) + 0.5f; // 0 .. 1
        const float at = (a - std::floor(a)) * 5;
        const int i = static_cast<int>(at) % 5;
        const float f = at - std::floor(at);
        const Rgba here = kColours[i].base, next = kColours[(i + 1) % 5].base;
        const Rgba base = f > 0.8f ? Mix(here, next, (f - 0.8f) / 0.4f)
                                   : (f < 0.2f ? Mix(kColours[(i + 4) % 5].base, here, 0.5f + f / 0.4f) : here);
        return Monster(base, frame)(x, y);
    };
}

// A small monster face for the bar.
Shader Face(const Rgba& base)
{
    return [base](float x, float y) {
        const float r = Length(x - 20, y - 20);
        if (r > 18)
            return Rgba{};
        for (float ex : {14.0f, 26.0f})
            if (Length(x - ex, y - 17) < 3.5f)
                return Length(x - ex, y - 18) < 1.8f ? Rgba{0.08f, 0.05f, 0.12f, 1} : Rgba{1, 1, 1, 1};
        return r > 16 ? Scale(base, 0.5f) : base;
    };
}

// The lightning power-up's mark on its candy (64 x 64 design, drawn over the
// candy's middle): a small white bolt with a dark outline, so that the
// candy's colour shows all round it and the bolt reads on every colour.
Rgba Bomb(float x, float y)
{
    struct P {
        float x, y;
    };
    // The bolt, drawn about the middle at three quarters of the candy's height.
    static const P shape[] = {{36, 7}, {19, 35}, {30, 35}, {25, 57}, {46, 26}, {34, 26}, {41, 7}};
    P bolt[sizeof(shape) / sizeof(shape[0])];
    for (std::size_t i = 0; i < sizeof(shape) / sizeof(shape[0]); ++i)
        bolt[i] = {32 + (shape[i].x - 32) * 0.78f, 32 + (shape[i].y - 32) * 0.78f};
    constexpr int n = sizeof(bolt) / sizeof(bolt[0]);
    bool inside = false;
    float edge = 1e9f;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const P a = bolt[i], b = bolt[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float t = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        edge = std::min(edge, Length(x - a.x - t * ex, y - a.y - t * ey));
    }
    const Rgba outline{0.12f, 0.10f, 0.18f, 1};
    if (inside)
        return edge < 1.6f ? outline : Mix(Rgba{1, 1, 1, 1}, Rgba{1, 0.93f, 0.55f, 1}, std::clamp(y / 64.0f, 0.0f, 1.0f));
    return edge < 2.2f ? outline : Rgba{};
}

// Soap bubbles round a candy, drawn in frames of kBubbleSize pixels (the
// candy's body is 70): a clear inside, so that the candy shows in its own
// colour, and a shimmering rim just outside the candy between dark hairlines
// (it reads on a light sky as on a dark one) with a white highlight at the
// top left.
constexpr int kBubbleSize = 90;

// A rim from radius `inner` to `outer` about the frame's middle; none
// elsewhere.
Rgba BubbleRim(float x, float y, float inner, float outer)
{
    const float c = kBubbleSize / 2.0f;
    const float dx = x - c, dy = y - c, r = Length(dx, dy);
    if (r < inner - 1.2f || r > outer + 1.2f)
        return {};
    if (r > outer)
        return Rgba{0.16f, 0.20f, 0.45f, 0.75f};
    if (r < inner)
        return Rgba{0.16f, 0.20f, 0.45f, 0.45f};
    // The colours of a soap film, turning round the rim.
    const float a = std::atan2(dy, dx);
    const Rgba cyan{0.55f, 0.92f, 1.0f, 1}, pink{1.0f, 0.62f, 0.95f, 1}, gold{1.0f, 0.92f, 0.55f, 1};
    const float t = (std::sin(a * 2 + 0.6f) + 1) / 2, u = (std::sin(a * 3 - 1.1f) + 1) / 2;
    Rgba film = Mix(Mix(cyan, pink, t), gold, u * 0.5f);
    // Brighter toward the top left, where the light falls.
    const float lit = std::clamp((-dx - dy) / (outer * 1.4f), 0.0f, 1.0f);
    film = Mix(film, Rgba{1, 1, 1, 1}, 0.45f * lit);
    film.a = 0.92f;
    return film;
}

// The highlight on a rim of radius `radius`: a short arc at the top left,
// and a round glint.
Rgba BubbleShine(float x, float y, float radius)
{
    const float c = kBubbleSize / 2.0f;
    const float dx = x - c, dy = y - c, r = Length(dx, dy);
    const float a = std::atan2(dy, dx); // -pi .. pi, y down: the top left is near -3 pi / 4
    if (std::fabs(r - (radius - 2)) < 1.5f && a > -2.75f && a < -1.75f)
        return Rgba{1, 1, 1, 0.95f};
    if (Length(dx + radius * 0.42f, dy + radius * 0.58f) < 2.6f)
        return Rgba{1, 1, 1, 1};
    return {};
}

Rgba Over(const Rgba& top, const Rgba& under)
{
    if (top.a <= 0)
        return under;
    const float a = top.a + under.a * (1 - top.a);
    const auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

// One bubble: its rim from 36 to 40 pixels out (the candy ends at 32).
Rgba Bubble(float x, float y)
{
    const Rgba inside = Length(x - kBubbleSize / 2.0f, y - kBubbleSize / 2.0f) < 36 ? Rgba{0.9f, 0.97f, 1, 0.05f}
                                                                                  : Rgba{};
    return Over(BubbleShine(x, y, 40), Over(BubbleRim(x, y, 36, 40), inside));
}

// Two bubbles, one in the other: two rims with a clear gap between them,
// each with its highlight.
Rgba DoubleBubble(float x, float y)
{
    const Rgba inside = Length(x - kBubbleSize / 2.0f, y - kBubbleSize / 2.0f) < 34 ? Rgba{0.9f, 0.97f, 1, 0.05f}
                                                                                  : Rgba{};
    Rgba c = Over(BubbleRim(x, y, 34, 37), inside);
    c = Over(BubbleRim(x, y, 40.5f, 44), c);
    c = Over(BubbleShine(x, y, 37), c);
    return Over(BubbleShine(x, y, 44), c);
}

// The ice round a frozen candy: a rounded cube with a bright edge and a
// shine, frosted where it stands clear of the candy (its corners) and
// almost clear over the candy, so that the candy keeps its own colour
// behind it (a frozen orange candy stays orange, a red one red).
Rgba IceCube(float x, float y)
{
    const float cx = std::clamp(x, 12.0f, 52.0f), cy = std::clamp(y, 12.0f, 52.0f);
    const float d = Length(x - cx, y - cy);
    if (d > 9)
        return {};
    const bool shine = std::abs((x - y)) < 3 && x < 30;
    if (shine)
        return Rgba{1, 1, 1, 0.9f};
    if (d > 7)
        return Rgba{0.70f, 0.90f, 1.0f, 0.9f};
    const bool overCandy = Length(x - 32, y - 32) < 29.5f;
    return overCandy ? Rgba{0.85f, 0.95f, 1.0f, 0.14f} : Rgba{0.70f, 0.90f, 1.0f, 0.55f};
}

Rgba Indestructible(float x, float y)
{
    const float cx = std::clamp(x, 10.0f, 54.0f), cy = std::clamp(y, 10.0f, 54.0f);
    if (Length(x - cx, y - cy) > 7)
        return {};
    for (float bx : {14.0f, 50.0f})
        for (float by : {14.0f, 50.0f})
            if (Length(x - bx, y - by) < 3)
                return Rgba{0.95f, 0.80f, 0.86f, 1};
    return Mix(Rgba{0.83f, 0.23f, 0.42f, 1}, Rgba{0.55f, 0.12f, 0.28f, 1}, std::clamp(y / 64.0f, 0.0f, 1.0f));
}

Rgba Gray(float x, float y)
{
    const float dx = x - 32, dy = y - 32;
    const float a = std::atan2(dy, dx);
    const float edge = 27.0f + 2.0f * std::sin(4 * a) + 1.5f * std::sin(7 * a + 1);
    if (Length(dx, dy) > edge)
        return {};
    return Mix(Rgba{0.80f, 0.80f, 0.82f, 1}, Rgba{0.45f, 0.45f, 0.50f, 1}, std::clamp((dx + dy + 40) / 80.0f, 0.0f, 1.0f));
}

// A four-pointed spark that grows with its index.
Shader Spark(int index)
{
    return [index](float x, float y) {
        const float dx = std::abs(x - 16), dy = std::abs(y - 16);
        const float size = 5.0f + index;
        if (dx * dy > size * 1.2f || dx > size + 2 || dy > size + 2)
            return Rgba{};
        return Rgba{1.0f, 0.95f, 0.6f, 1.0f - 0.06f * index};
    };
}

// A bolt along x: the code stretches the frame from its left middle to the
// struck shape, so its width is the bolt's unit length on the 960-pixel
// field (0.12 of the field's width).
Rgba Lightning(float x, float y)
{
    const float centre = 16 + 9 * std::sin(x * 0.11f) * std::cos(x * 0.031f);
    const float d = std::abs(y - centre);
    if (d > 5)
        return {};
    return d < 1.8f ? Rgba{1, 1, 1, 1} : Rgba{0.55f, 0.75f, 1.0f, 1.0f - (d - 1.8f) / 3.2f};
}

Rgba Bar(float x, float y)
{
    const float cx = std::clamp(x, 24.0f, 488.0f);
    const float d = Length(x - cx, y - 24);
    if (d > 22)
        return {};
    return d > 18 ? Rgba{0.98f, 0.80f, 0.35f, 1} : Rgba{0.22f, 0.16f, 0.40f, 0.9f};
}

Rgba Fill(float, float y)
{
    return Mix(Rgba{0.55f, 0.95f, 0.45f, 1}, Rgba{0.20f, 0.65f, 0.25f, 1}, y / 32.0f);
}

Rgba Slot(float x, float y)
{
    const float d = Length(x - 24, y - 24);
    if (d > 22)
        return {};
    return d > 19 ? Rgba{0.98f, 0.80f, 0.35f, 1} : Rgba{0.15f, 0.10f, 0.30f, 0.8f};
}

// A cloud: soft white puffs in the top 64 rows of a frame 448 rows tall,
// the rest clear, so that the cloud floats 192 pixels above the place its
// sprite is given: the clouds' places span the field's height, the clouds
// themselves stay in the sky over the floor and the sea.
constexpr int kCloudFrameHeight = 448;

Shader Cloud(int index)
{
    return [index](float x, float y) {
        if (y >= 64)
            return Rgba{};
        float inside = 0;
        for (int k = 0; k < 4; ++k) {
            const float px = 28.0f + k * 24.0f, py = 38.0f - 8.0f * std::sin((k + index) * 1.7f);
            const float radius = 18.0f + 5.0f * std::cos((k * 3 + index) * 1.3f);
            inside = std::max(inside, std::clamp((radius - Length(x - px, y - py)) / 4.0f, 0.0f, 1.0f));
        }
        return Rgba{1, 1, 1, 0.95f * inside};
    };
}

Rgba Water(float x, float y)
{
    // Periodic over 64 pixels, a quarter of the picture: the water layers wrap
    // by a quarter of their width.
    const float wave = 6 * std::sin(x * 2 * kPi / 64.0f) + 3 * std::sin(x * 2 * kPi / 32.0f);
    if (y < 12 + wave)
        return {};
    if (y < 15 + wave)
        return Rgba{0.85f, 0.95f, 1.0f, 0.9f};
    return Mix(Rgba{0.25f, 0.60f, 0.90f, 0.75f}, Rgba{0.05f, 0.20f, 0.50f, 0.9f}, y / 128.0f);
}

// The menu's sheet: four round buttons (play, sound, music, exit) in a row
// above a long button.
Rgba Menu(float x, float y)
{
    if (y < 64) {
        const int i = std::clamp(static_cast<int>(x / 64), 0, 3);
        const float d = Length(x - (i * 64 + 32), y - 32);
        if (d > 29)
            return {};
        if (d > 25)
            return Rgba{0.98f, 0.80f, 0.35f, 1};
        return Mix(kColours[i + 1].base, Scale(kColours[i + 1].base, 0.6f), d / 25.0f);
    }
    const float cx = std::clamp(x, 32.0f, 224.0f);
    const float d = Length(x - cx, y - 112);
    if (d > 28)
        return {};
    return d > 24 ? Rgba{0.98f, 0.80f, 0.35f, 1} : Mix(Rgba{0.45f, 0.80f, 0.35f, 1}, Rgba{0.20f, 0.50f, 0.15f, 1}, (y - 88) / 48.0f);
}

// The menu's second sheet: a banner with a row of candies.
Rgba Menu2(float x, float y)
{
    if (y >= 64) {
        const int i = std::clamp(static_cast<int>(x / 64), 0, 3);
        const float d = Length(x - (i * 64 + 32), y - 96);
        return d < 24 ? Mix(Scale(kColours[i].base, 1.4f), kColours[i].base, d / 24.0f) : Rgba{};
    }
    const float wave = 4 * std::sin(x * 2 * kPi / 256.0f * 3);
    if (y < 8 + wave || y > 56 + wave)
        return {};
    return Mix(Rgba{0.93f, 0.30f, 0.45f, 1}, Rgba{0.62f, 0.12f, 0.28f, 1}, (y - 8) / 48.0f);
}

// The tutorial bubble's frame pieces (20 x 20 corners and sides, a fill): a
// rounded white panel with a dark rim. d is a pixel's distance from the
// panel's inner region towards its outer edge.
Rgba FramePixel(float d)
{
    if (d > 18)
        return {};
    return d > 15 ? Rgba{0.20f, 0.15f, 0.35f, 1} : Rgba{1, 0.98f, 0.92f, 1};
}

// A corner whose arc is centred on the picture corner (cx, cy) (picture
// rows run downwards).
Shader FrameCorner(float cx, float cy)
{
    return [cx, cy](float x, float y) { return FramePixel(Length(x - cx, y - cy)); };
}

// The bubble's arrow: a tail from its top edge (which lies under the
// bubble's lower side) to the tip at the lower right corner, with a dark rim
// along its two slanted edges.
Shader FrameArrow(float width, float height)
{
    return [width, height](float x, float y) {
        struct P {
            float x, y;
        };
        const P a{2, 0}, b{width * 0.65f, 0}, c{width - 1, height - 1}, p{x + 0.5f, y + 0.5f};
        const auto cross = [](P from, P to, P q) {
            return (to.x - from.x) * (q.y - from.y) - (to.y - from.y) * (q.x - from.x);
        };
        const P centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        const auto same = [&](P from, P to) { return cross(from, to, p) * cross(from, to, centre) >= 0; };
        if (!same(a, b) || !same(b, c) || !same(c, a))
            return Rgba{};
        const auto distance = [&](P from, P to) {
            return std::fabs(cross(from, to, p)) / Length(to.x - from.x, to.y - from.y);
        };
        return (distance(b, c) < 3 || distance(c, a) < 3) ? Rgba{0.20f, 0.15f, 0.35f, 1} : Rgba{1, 0.98f, 0.92f, 1};
    };
}

// The tutorial's highlight: a dark veil with a clear round hole.
Rgba Circle(float x, float y)
{
    const float d = Length(x - 64, y - 64);
    return Rgba{0, 0, 0, 0.7f * std::clamp((d - 50) / 12.0f, 0.0f, 1.0f)};
}

// The tutorial's veil round the highlight circle: as dark as the circle's
// edge, everywhere (the bands are stretched up to 3000 px).
Rgba Fade(float, float)
{
    return Rgba{0, 0, 0, 0.7f};
}

// A highlighted shape's ring of light (the spot is 1.16 times the shape, so
// the shape ends at 55 of the 64 pixels of radius): clear inside, a warm
// ring over the shape's rim that fades out just past it.
Rgba Spot(float x, float y)
{
    const float d = Length(x - 64, y - 64);
    const float inside = std::clamp((d - 46) / 8.0f, 0.0f, 1.0f);
    const float outside = std::clamp((63 - d) / 6.0f, 0.0f, 1.0f);
    return Rgba{1, 0.93f, 0.45f, 0.95f * std::min(inside, outside)};
}

struct Frame_ {
    std::string name;
    int width, height;
    Shader shader;
};

struct Placed {
    const Frame_* frame;
    int x, y;
};

// Packs the frames, draws the atlas picture "<name>.png" and writes
// "<name>.atlas" (name relative to the root, without extension). Each frame
// stands in a gutter of kGutter pixels that repeats its edge, so that a
// frame drawn scaled (filtered) never takes in its neighbour's edge. With
// sizes the frames are written as "X" "Y" "Width" "Height" (the tutorial
// bubble reads its pieces' sizes from those), else as "Rect".
bool WriteAtlas(const std::string& root, const std::string& name, const std::vector<Frame_>& frames, bool sizes = false)
{
    constexpr int kRowWidth = 512;
    constexpr int kGutter = 2;
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0, width = 0;
    for (const Frame_& frame : frames) {
        const int boxWidth = frame.width + 2 * kGutter;
        if (x > 0 && x + boxWidth > kRowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        placed.push_back({&frame, x + kGutter, y + kGutter});
        x += boxWidth;
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, frame.height + 2 * kGutter);
    }
    const int height = y + rowHeight;
    // A point of the gutter takes the same place in the frame's edge pixel:
    // each gutter pixel repeats its nearest edge pixel exactly.
    const auto inside = [](float at, float size) {
        const float within = at - std::floor(at);
        return at < 0.0f ? within : (at >= size ? size - 1.0f + within : at);
    };
    const auto shader = [&placed, &inside](float px, float py) {
        for (const Placed& p : placed) {
            const float w = static_cast<float>(p.frame->width), h = static_cast<float>(p.frame->height);
            const float lx = px - static_cast<float>(p.x), ly = py - static_cast<float>(p.y);
            if (lx >= -kGutter && lx < w + kGutter && ly >= -kGutter && ly < h + kGutter)
                return p.frame->shader(inside(lx, w), inside(ly, h));
        }
        return Rgba{};
    };
    if (!WritePng(root + "/" + name + ".png", width, height, shader))
        return false;
    std::ofstream atlas(root + "/" + name + ".atlas");
    atlas << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          << "<!-- Drawn by content/tools/gamepics; the frames of " << name << ".png. -->\n"
          << "<Atlas TextureSrc=\"" << name << "\">\n";
    for (const Placed& p : placed) {
        atlas << "  <Frame Name=\"" << p.frame->name << "\"";
        if (sizes)
            atlas << " X=\"" << p.x << "\" Y=\"" << p.y << "\" Width=\"" << p.frame->width << "\" Height=\""
                  << p.frame->height << "\"/>\n";
        else
            atlas << " Rect=\"" << p.x << " " << p.y << " " << p.frame->width << " " << p.frame->height << "\"/>\n";
    }
    atlas << "</Atlas>\n";
    return static_cast<bool>(atlas.flush());
}

bool WritePicture(const std::string& root, const std::string& name, int width, int height, const Shader& shader)
{
    return WritePng(root + "/" + name + ".png", width, height, shader);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gamepics DATA_FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    bool ok = true;

    std::vector<Frame_> normal;
    for (const Colour& c : kColours)
        for (int f = 0; f < 4; ++f)
            normal.push_back({std::string("_normal_") + c.name + "_00" + std::to_string(f), kBodySize, kBodySize,
                              AtBodySize(CandyGlint(Candy(c.base), f), 64)});
    // The link's natural width is the link reach (65 of the 960-pixel field).
    normal.push_back({"link", 65, 16, Link});
    for (int i = 0; i < 16; ++i)
        normal.push_back({"stone" + std::to_string(i), kBodySize, kBodySize, AtBodySize(Stone(i), 48)});
    ok = ok && WriteAtlas(root, "data/monsters/normal", normal);

    for (const Colour& c : kColours) {
        std::vector<Frame_> monster;
        for (int f = 0; f < 4; ++f)
            monster.push_back({"monster_" + std::to_string(f), kBodySize, kBodySize, AtBodySize(Monster(c.base, f), 80)});
        ok = ok && WriteAtlas(root, std::string("data/monsters/monster_") + c.name, monster);
    }

    std::vector<Frame_> shapes;
    shapes.push_back({"bomb", kBodySize, kBodySize, AtBodySize(Bomb, 64)});
    shapes.push_back({"bubble", kBubbleSize, kBubbleSize, Bubble});
    shapes.push_back({"double_bubble", kBubbleSize, kBubbleSize, DoubleBubble});
    for (const auto& [name, shader] : std::vector<std::pair<const char*, Shader>>{
             {"ice_cube", IceCube}, {"indestructible", Indestructible}, {"gray", Gray}})
        shapes.push_back({name, kBodySize, kBodySize, AtBodySize(shader, 64)});
    for (int i = 0; i < 9; ++i)
        shapes.push_back({"spark_" + std::to_string(i), 32, 32, Spark(i)});
    shapes.push_back({"lightning", 115, 32, Lightning});
    ok = ok && WriteAtlas(root, "data/shapes/shapes", shapes);

    ok = ok && WriteAtlas(root, "data/monsterbar/monster1", {{"bar", 512, 48, Bar}, {"fill", 16, 32, Fill}, {"slot", 48, 48, Slot}});
    // The bar's icon first (its animation plays frames 0 to 3), then the faces.
    std::vector<Frame_> faces;
    for (int f = 0; f < 4; ++f)
        faces.push_back(
            {"monster_" + std::to_string(f), kBodySize, kBodySize, AtBodySize(MonsterOfEveryColour(f), 80)});
    for (const Colour& c : kColours)
        faces.push_back({std::string("face_") + c.name, 40, 40, Face(c.base)});
    ok = ok && WriteAtlas(root, "data/monsterbar/monster2", faces);

    std::vector<Frame_> clouds;
    for (int i = 0; i < 4; ++i)
        clouds.push_back({"cloud_" + std::to_string(i), 128, kCloudFrameHeight, Cloud(i)});
    ok = ok && WriteAtlas(root, "data/decorations/clouds", clouds);

    ok = ok && WritePicture(root, "data/decorations/water", 256, 128, Water);
    ok = ok && WritePicture(root, "data/decorations/main_bg", 256, 192,
                            Background({0.55f, 0.80f, 0.98f, 1}, {0.90f, 0.96f, 1.0f, 1}));
    // The environments' skies are drawn at the design size, the size a level
    // shows them at: the zoom from a level button into a level grows the
    // sky with the world until it stands at its own size over the window.
    const std::pair<const char*, Shader> backgrounds[] = {
        {"day", Background({0.42f, 0.74f, 0.98f, 1}, {0.86f, 0.95f, 0.80f, 1}, kDesignHeight)},
        {"night", Background({0.04f, 0.05f, 0.18f, 1}, {0.20f, 0.16f, 0.38f, 1}, kDesignHeight)},
        {"underwater", Background({0.10f, 0.55f, 0.70f, 1}, {0.02f, 0.18f, 0.35f, 1}, kDesignHeight)},
        {"air", Background({0.70f, 0.86f, 1.0f, 1}, {1.0f, 0.92f, 0.84f, 1}, kDesignHeight)},
    };
    for (const auto& [name, shader] : backgrounds)
        ok = ok &&
             WritePicture(root, std::string("data/decorations/") + name + "_bg", kDesignWidth, kDesignHeight, shader);
    ok = ok && WritePicture(root, "data/menu/menu", 256, 144, Menu);
    ok = ok && WritePicture(root, "data/menu/menu2", 256, 128, Menu2);
    // The picture faded in over a level that is left for the menu.
    ok = ok && WritePicture(root, "data/menu/back", 256, 192,
                            Background({0.25f, 0.18f, 0.42f, 1}, {0.12f, 0.10f, 0.22f, 1}));
    // Corners and sides 20 x 20 (the sides are stretched along), the fill,
    // and two arrows: "arrow" 40 x 30, "arrowLong" 30 x 60.
    ok = ok && WriteAtlas(root, "data/tutorials/frame",
                          {{"fill", 20, 20, [](float, float) { return FramePixel(0); }},
                           {"cornerLB", 20, 20, FrameCorner(20, 0)},
                           {"cornerLT", 20, 20, FrameCorner(20, 20)},
                           {"cornerRB", 20, 20, FrameCorner(0, 0)},
                           {"cornerRT", 20, 20, FrameCorner(0, 20)},
                           {"sideB", 20, 20, [](float, float y) { return FramePixel(y); }},
                           {"sideT", 20, 20, [](float, float y) { return FramePixel(20 - y); }},
                           {"sideR", 20, 20, [](float x, float) { return FramePixel(x); }},
                           {"sideL", 20, 20, [](float x, float) { return FramePixel(20 - x); }},
                           {"arrow", 40, 30, FrameArrow(40, 30)},
                           {"arrowLong", 30, 60, FrameArrow(30, 60)}},
                          true);
    ok = ok && WritePicture(root, "data/tutorials/circle", 128, 128, Circle);
    ok = ok && WritePicture(root, "data/tutorials/fade", 64, 64, Fade);
    ok = ok && WritePicture(root, "data/tutorials/spot", 128, 128, Spot);
    if (!ok) {
        std::fprintf(stderr, "gamepics: cannot write under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
