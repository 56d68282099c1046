// ptcmake SOURCE.json OUTPUT.ptc: makes a particle file from its readable
// source. The source (JSON, comments allowed) lists the pictures, each drawn
// here by a generator from a few numbers, and the emitters by name with
// their settings; the file is written with the particle library's own
// writer and read back with its reader before it is kept, so content the
// library would refuse fails the build. Nothing depends on the time or on
// chance: the same source gives the same bytes.
//
// Source:
//   {
//     "pictures": [ {"name": "soft", "kind": "soft_disc", "size": 32}, ... ],
//     "emitters": [ {"name": "fx_x", "picture": "soft", ...settings...}, ... ]
//   }
// Picture kinds: "soft_disc", "star" ("points", "thickness"), "ring"
// ("radius", "thickness"), "shard", "bubble"; all white with alpha, so that
// the emitters' colours tint them. Emitter settings (all optional but the
// name and the picture), in the units of docs/particle-files.md:
//   "loop", "intense", "follow", "from_edge" (booleans), "shape" ("point",
//   "circle", "rectangle"), "shape_size" [width, height], "max_particles",
//   "rate", "duration", "life", "life_variation", "speed",
//   "speed_variation", "direction", "spread", "acceleration" [x, y], "angle",
//   "angle_variation", "spin", "spin_variation", "size_variation",
//   "bursts" [[time, count], ...], "sizes" [[t, size], ...],
//   "colours" [[t, r, g, b, a], ...].
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/magic/ptc.h"

namespace {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;
using namespace platform::magic;

constexpr float kPi = 3.14159265358979f;

struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Bytes EncodePng(int size, const std::vector<float>& alpha)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Fail("PNG encoding failed");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    Bytes row(static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float a = std::clamp(alpha[static_cast<std::size_t>(y) * size + x], 0.0f, 1.0f);
            std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The alpha of a picture kind at (x, y) in -1..1 (y up).
float Alpha(const std::string& kind, const Json& p, float x, float y)
{
    const float r = std::sqrt(x * x + y * y);
    if (kind == "soft_disc") {
        const float f = std::max(0.0f, 1.0f - r);
        return f * f;
    }
    if (kind == "ring") {
        const float radius = p.value("radius", 0.7f);
        const float thickness = p.value("thickness", 0.15f);
        const float d = std::fabs(r - radius) / thickness;
        return std::max(0.0f, 1.0f - d * d) * (1.0f - Smooth(0.9f, 1.0f, r));
    }
    if (kind == "star") {
        const int points = p.value("points", 4);
        const float thickness = p.value("thickness", 0.12f);
        const float angle = std::atan2(y, x);
        // Distance from the nearest ray, in the ray's width.
        const float sector = 2.0f * kPi / static_cast<float>(points);
        const float off = std::fmod(angle + 2.0f * kPi + sector / 2.0f, sector) - sector / 2.0f;
        const float across = std::fabs(std::sin(off)) * r / thickness;
        const float ray = std::max(0.0f, 1.0f - across) * std::max(0.0f, 1.0f - r);
        const float core = std::max(0.0f, 1.0f - r / 0.35f);
        return std::max(ray, core * core);
    }
    if (kind == "shard") {
        // A long diamond, lit on one side.
        const float d = std::fabs(x) / 0.45f + std::fabs(y) / 0.95f;
        const float body = 1.0f - Smooth(0.85f, 1.0f, d);
        return body * (x < 0.0f ? 1.0f : 0.7f);
    }
    if (kind == "bubble") {
        const float rim = std::max(0.0f, 1.0f - std::fabs(r - 0.8f) / 0.12f);
        const float hx = x + 0.35f, hy = y - 0.35f;
        const float shine = std::max(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) / 0.2f);
        const float inside = r < 0.8f ? 0.15f : 0.0f;
        return std::max({rim * 0.9f, shine, inside}) * (1.0f - Smooth(0.92f, 1.0f, r));
    }
    throw Fail("unknown picture kind \"" + kind + "\"");
}

PtcPicture MakePicture(const Json& p)
{
    PtcPicture picture;
    picture.name = p.at("name").get<std::string>();
    const int size = p.value("size", 32);
    if (size < 1 || size > kMaxPictureSide)
        throw Fail("picture \"" + picture.name + "\": size outside 1.." + std::to_string(kMaxPictureSide));
    const std::string kind = p.at("kind").get<std::string>();
    std::vector<float> alpha(static_cast<std::size_t>(size) * size);
    // Four samples a pixel, so that edges are smooth.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sum = 0.0f;
            for (int s = 0; s < 4; ++s) {
                const float sx =
                    (static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2)) / size * 2.0f - 1.0f;
                const float sy =
                    1.0f - (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s / 2)) / size * 2.0f;
                sum += Alpha(kind, p, sx, sy);
            }
            alpha[static_cast<std::size_t>(y) * size + x] = sum / 4.0f;
        }
    picture.png = EncodePng(size, alpha);
    return picture;
}

PtcEmitter MakeEmitter(const Json& e, const std::vector<PtcPicture>& pictures)
{
    PtcEmitter out;
    out.name = e.at("name").get<std::string>();
    const std::string picture = e.at("picture").get<std::string>();
    const auto found =
        std::find_if(pictures.begin(), pictures.end(), [&](const PtcPicture& p) { return p.name == picture; });
    if (found == pictures.end())
        throw Fail("emitter \"" + out.name + "\": no picture \"" + picture + "\"");
    out.picture = static_cast<std::uint16_t>(found - pictures.begin());
    out.loop = e.value("loop", false);
    out.intense = e.value("intense", false);
    out.follow = e.value("follow", false);
    out.from_edge = e.value("from_edge", false);
    const std::string shape = e.value("shape", "point");
    if (shape == "point")
        out.shape = PtcShape::Point;
    else if (shape == "circle")
        out.shape = PtcShape::Circle;
    else if (shape == "rectangle")
        out.shape = PtcShape::Rectangle;
    else
        throw Fail("emitter \"" + out.name + "\": unknown shape \"" + shape + "\"");
    if (e.contains("shape_size")) {
        out.shape_width = e["shape_size"].at(0).get<float>();
        out.shape_height = e["shape_size"].size() > 1 ? e["shape_size"][1].get<float>() : out.shape_width;
    }
    out.max_particles = e.value("max_particles", 100u);
    out.rate = e.value("rate", 0.0f);
    out.duration_ms = e.value("duration", 1000.0f);
    out.life_ms = e.value("life", 1000.0f);
    out.life_variation_ms = e.value("life_variation", 0.0f);
    out.speed = e.value("speed", 0.0f);
    out.speed_variation = e.value("speed_variation", 0.0f);
    out.direction = e.value("direction", 90.0f);
    out.spread = e.value("spread", 0.0f);
    if (e.contains("acceleration")) {
        out.acceleration_x = e["acceleration"].at(0).get<float>();
        out.acceleration_y = e["acceleration"].at(1).get<float>();
    }
    out.angle = e.value("angle", 0.0f);
    out.angle_variation = e.value("angle_variation", 0.0f);
    out.spin = e.value("spin", 0.0f);
    out.spin_variation = e.value("spin_variation", 0.0f);
    out.size_variation = e.value("size_variation", 0.0f);
    for (const Json& b : e.value("bursts", Json::array()))
        out.bursts.push_back(PtcBurst{b.at(0).get<float>(), b.at(1).get<std::uint32_t>()});
    for (const Json& k : e.value("sizes", Json::array({Json::array({0, 16})})))
        out.sizes.push_back(PtcSizeKey{k.at(0).get<float>(), k.at(1).get<float>()});
    for (const Json& k : e.value("colours", Json::array({Json::array({0, 1, 1, 1, 1})})))
        out.colours.push_back(PtcColourKey{k.at(0).get<float>(), k.at(1).get<float>(), k.at(2).get<float>(),
                                           k.at(3).get<float>(), k.at(4).get<float>()});
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ptcmake SOURCE.json OUTPUT.ptc\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw Fail(std::string("cannot read ") + argv[1]);
        const Json source = Json::parse(in, nullptr, true, true);
        PtcFile file;
        for (const Json& p : source.at("pictures"))
            file.pictures.push_back(MakePicture(p));
        for (const Json& e : source.at("emitters"))
            file.emitters.push_back(MakeEmitter(e, file.pictures));
        const Bytes bytes = WritePtc(file);
        PtcFile check;
        std::string error;
        if (!ReadPtc(bytes.data(), bytes.size(), check, error))
            throw Fail("the particle library refuses the file: " + error);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw Fail(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ptcmake: %s: %s\n", argv[1], error.what());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
