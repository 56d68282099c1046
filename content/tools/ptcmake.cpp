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
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "platform/magic/ptc.h"

namespace {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;
using namespace platform::magic;

constexpr float kPi = 3.14159265358979f;

// A fault of the source: what is wrong, and the setting ("key") of the
// picture or emitter it is in, when it is one of them, for its line.
struct Fail : std::runtime_error {
    explicit Fail(const std::string& what, std::string setting = {})
        : std::runtime_error(what), key(std::move(setting))
    {
    }
    std::string key;
};

// Where a picture or an emitter and its settings stand in the source text:
// the object of that "name" (its braces, strings and comments skipped as
// JSON with comments has them) and a key inside it.
class Places {
public:
    explicit Places(std::string text) : m_text(std::move(text)) {}

    // The line of `key` in the object named `name` (the n-th so named), or
    // of its "name" when the key is empty or not there; 0 when no object
    // has that name.
    int LineOf(const std::string& name, const std::string& key, int nth = 0) const
    {
        std::size_t at = 0;
        for (int seen = 0;; ++seen) {
            at = FindName(name, at);
            if (at == std::string::npos)
                return 0;
            if (seen == nth)
                break;
            ++at;
        }
        if (!key.empty()) {
            const std::size_t begin = m_text.rfind('{', at);
            const std::size_t end = m_text.find('}', at);
            const std::size_t found = FindKey(key, begin == std::string::npos ? 0 : begin, end);
            if (found != std::string::npos)
                at = found;
        }
        return 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

private:
    // The place of `"name": "<name>"` from `from` on.
    std::size_t FindName(const std::string& name, std::size_t from) const
    {
        for (std::size_t at = FindKey("name", from, std::string::npos); at != std::string::npos;
             at = FindKey("name", at + 1, std::string::npos)) {
            std::size_t value = m_text.find(':', at);
            if (value == std::string::npos)
                return value;
            value = m_text.find_first_not_of(" \t\r\n", value + 1);
            if (value != std::string::npos && m_text.compare(value, name.size() + 2, "\"" + name + "\"") == 0)
                return at;
        }
        return std::string::npos;
    }
    // The place of `"key"` followed by ":" in [from, to).
    std::size_t FindKey(const std::string& key, std::size_t from, std::size_t to) const
    {
        const std::string quoted = "\"" + key + "\"";
        for (std::size_t at = m_text.find(quoted, from); at != std::string::npos && at < to;
             at = m_text.find(quoted, at + 1)) {
            const std::size_t colon = m_text.find_first_not_of(" \t\r\n", at + quoted.size());
            if (colon != std::string::npos && m_text[colon] == ':')
                return at;
        }
        return std::string::npos;
    }

    std::string m_text;
};

// A setting of a picture or an emitter read as its type: a value of another
// type is named with its key ("speed": "fast" is no number).
template <class T>
T Setting(const Json& object, const std::string& key, const T& fallback)
{
    try {
        return object.value(key, fallback);
    } catch (const Json::exception& error) {
        throw Fail("\"" + key + "\": " + Json(object.at(key)).dump() + " is no " +
                       (std::is_same_v<T, bool> ? "true or false" : std::is_arithmetic_v<T> ? "number" : "text"),
                   key);
    }
}

// The settings an emitter and a picture read; another one is a misspelt
// setting that would be passed over without a word.
const char* const kEmitterKeys[] = {"name", "picture", "loop", "intense", "follow", "from_edge", "shape", "shape_size",
                                    "max_particles", "rate", "duration", "life", "life_variation", "speed",
                                    "speed_variation", "direction", "spread", "acceleration", "angle",
                                    "angle_variation", "spin", "spin_variation", "size_variation", "bursts", "sizes",
                                    "colours"};
const char* const kPictureKeys[] = {"name", "kind", "size", "points", "thickness", "radius"};

void RefuseUnknownKeys(const Json& object, const char* const* begin, const char* const* end)
{
    for (const auto& [key, value] : object.items())
        if (std::find(begin, end, key) == end) {
            std::string allowed;
            for (const char* const* known = begin; known != end; ++known)
                allowed += (allowed.empty() ? "" : ", ") + std::string(*known);
            throw Fail("unknown setting \"" + key + "\" (allowed: " + allowed + ")", key);
        }
}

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
        const float radius = Setting(p, "radius", 0.7f);
        const float thickness = Setting(p, "thickness", 0.15f);
        const float d = std::fabs(r - radius) / thickness;
        return std::max(0.0f, 1.0f - d * d) * (1.0f - Smooth(0.9f, 1.0f, r));
    }
    if (kind == "star") {
        const int points = Setting(p, "points", 4);
        const float thickness = Setting(p, "thickness", 0.12f);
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
    throw Fail("unknown picture kind \"" + kind + "\" (allowed: soft_disc, ring, star, shard, bubble)", "kind");
}

PtcPicture MakePicture(const Json& p)
{
    PtcPicture picture;
    picture.name = Setting(p, "name", std::string());
    RefuseUnknownKeys(p, std::begin(kPictureKeys), std::end(kPictureKeys));
    const int size = Setting(p, "size", 32);
    if (size < 1 || size > kMaxPictureSide)
        throw Fail("size " + std::to_string(size) + " outside 1.." + std::to_string(kMaxPictureSide), "size");
    if (!p.contains("kind"))
        throw Fail("no \"kind\"");
    const std::string kind = Setting(p, "kind", std::string());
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
    out.name = Setting(e, "name", std::string());
    RefuseUnknownKeys(e, std::begin(kEmitterKeys), std::end(kEmitterKeys));
    if (!e.contains("picture"))
        throw Fail("no \"picture\"");
    const std::string picture = Setting(e, "picture", std::string());
    const auto found =
        std::find_if(pictures.begin(), pictures.end(), [&](const PtcPicture& p) { return p.name == picture; });
    if (found == pictures.end())
        throw Fail("no picture \"" + picture + "\" (the pictures are named in \"pictures\")", "picture");
    out.picture = static_cast<std::uint16_t>(found - pictures.begin());
    out.loop = Setting(e, "loop", false);
    out.intense = Setting(e, "intense", false);
    out.follow = Setting(e, "follow", false);
    out.from_edge = Setting(e, "from_edge", false);
    const std::string shape = Setting(e, "shape", std::string("point"));
    if (shape == "point")
        out.shape = PtcShape::Point;
    else if (shape == "circle")
        out.shape = PtcShape::Circle;
    else if (shape == "rectangle")
        out.shape = PtcShape::Rectangle;
    else
        throw Fail("unknown shape \"" + shape + "\" (allowed: point, circle, rectangle)", "shape");
    const auto numbers = [&](const char* key, std::size_t least) {
        const Json& list = e.at(key);
        if (!list.is_array() || list.size() < least)
            throw Fail(std::string("\"") + key + "\": " + list.dump() + " is no list of " + std::to_string(least) +
                           " numbers or more",
                       key);
        std::vector<float> read;
        for (const Json& number : list) {
            if (!number.is_number())
                throw Fail(std::string("\"") + key + "\": " + number.dump() + " is no number", key);
            read.push_back(number.get<float>());
        }
        return read;
    };
    if (e.contains("shape_size")) {
        const std::vector<float> size = numbers("shape_size", 1);
        out.shape_width = size[0];
        out.shape_height = size.size() > 1 ? size[1] : out.shape_width;
    }
    out.max_particles = Setting(e, "max_particles", 100u);
    out.rate = Setting(e, "rate", 0.0f);
    out.duration_ms = Setting(e, "duration", 1000.0f);
    out.life_ms = Setting(e, "life", 1000.0f);
    out.life_variation_ms = Setting(e, "life_variation", 0.0f);
    out.speed = Setting(e, "speed", 0.0f);
    out.speed_variation = Setting(e, "speed_variation", 0.0f);
    out.direction = Setting(e, "direction", 90.0f);
    out.spread = Setting(e, "spread", 0.0f);
    if (e.contains("acceleration")) {
        const std::vector<float> acceleration = numbers("acceleration", 2);
        out.acceleration_x = acceleration[0];
        out.acceleration_y = acceleration[1];
    }
    out.angle = Setting(e, "angle", 0.0f);
    out.angle_variation = Setting(e, "angle_variation", 0.0f);
    out.spin = Setting(e, "spin", 0.0f);
    out.spin_variation = Setting(e, "spin_variation", 0.0f);
    out.size_variation = Setting(e, "size_variation", 0.0f);
    // The keyed lists: each entry a list of numbers of its length.
    const auto keyed = [&](const char* key, std::size_t length, const Json& fallback) {
        const Json list = e.contains(key) ? e.at(key) : fallback;
        if (!list.is_array())
            throw Fail(std::string("\"") + key + "\": " + list.dump() + " is no list", key);
        std::vector<std::vector<float>> entries;
        for (const Json& entry : list) {
            if (!entry.is_array() || entry.size() < length ||
                !std::all_of(entry.begin(), entry.end(), [](const Json& n) { return n.is_number(); }))
                throw Fail(std::string("\"") + key + "\": " + entry.dump() + " is no list of " +
                               std::to_string(length) + " numbers",
                           key);
            std::vector<float> numbers;
            for (const Json& n : entry)
                numbers.push_back(n.get<float>());
            entries.push_back(numbers);
        }
        return entries;
    };
    for (const std::vector<float>& b : keyed("bursts", 2, Json::array()))
        out.bursts.push_back(PtcBurst{b[0], static_cast<std::uint32_t>(b[1])});
    for (const std::vector<float>& k : keyed("sizes", 2, Json::array({Json::array({0, 16})})))
        out.sizes.push_back(PtcSizeKey{k[0], k[1]});
    for (const std::vector<float>& k : keyed("colours", 5, Json::array({Json::array({0, 1, 1, 1, 1})})))
        out.colours.push_back(PtcColourKey{k[0], k[1], k[2], k[3], k[4]});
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
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Places places(text);
        const Json source = Json::parse(text, nullptr, true, true);
        PtcFile file;
        // Each picture and emitter, its faults named at their line.
        std::map<std::string, int> seen;
        const auto read = [&](const char* list, const char* what, const auto& make) {
            if (!source.contains(list) || !source.at(list).is_array())
                throw Fail(std::string("no list \"") + list + "\"");
            for (const Json& object : source.at(list)) {
                const std::string name =
                    object.is_object() && object.contains("name") && object.at("name").is_string()
                        ? object.at("name").get<std::string>()
                        : std::string();
                const int nth = seen[std::string(what) + "|" + name]++;
                try {
                    if (name.empty())
                        throw Fail(std::string(what) + " without a \"name\"");
                    if (nth > 0)
                        throw Fail(std::string(what) + " \"" + name + "\" is named twice (first at line " +
                                   std::to_string(places.LineOf(name, "")) + "): the game finds the first only");
                    make(object);
                } catch (const Fail& fault) {
                    const int line = name.empty() ? 0 : places.LineOf(name, fault.key, nth);
                    const std::string at = line ? ":" + std::to_string(line) : std::string();
                    const std::string of = name.empty() || nth > 0 ? std::string() : std::string(what) + " \"" + name + "\": ";
                    throw std::runtime_error(std::string(argv[1]) + at + ": " + of + fault.what());
                }
            }
        };
        read("pictures", "picture", [&](const Json& p) { file.pictures.push_back(MakePicture(p)); });
        read("emitters", "emitter", [&](const Json& e) { file.emitters.push_back(MakeEmitter(e, file.pictures)); });
        const Bytes bytes = WritePtc(file);
        PtcFile check;
        std::string error;
        if (!ReadPtc(bytes.data(), bytes.size(), check, error)) {
            // The library names the emitter and its setting: their line.
            int line = 0;
            const std::size_t open = error.find("emitter \"");
            if (open != std::string::npos) {
                const std::size_t close = error.find('"', open + 9);
                const std::string name = error.substr(open + 9, close - open - 9);
                std::size_t key = close + 3;
                std::size_t end = key;
                while (end < error.size() && (std::isalnum(static_cast<unsigned char>(error[end])) || error[end] == '_'))
                    ++end;
                line = close == std::string::npos ? 0 : places.LineOf(name, error.substr(key, end - key));
            }
            throw std::runtime_error(std::string(argv[1]) + (line ? ":" + std::to_string(line) : std::string()) +
                                     ": the particle library refuses the file: " + error);
        }
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw Fail(std::string("cannot write ") + argv[2]);
    } catch (const Fail& error) {
        std::fprintf(stderr, "ptcmake: %s: %s\n", argv[1], error.what());
        std::remove(argv[2]);
        return 1;
    } catch (const std::exception& error) {
        // A fault named with its place already, or the JSON reader's own
        // words (with its line and column).
        const std::string said = error.what();
        if (said.rfind(argv[1], 0) == 0)
            std::fprintf(stderr, "ptcmake: %s\n", said.c_str());
        else
            std::fprintf(stderr, "ptcmake: %s: %s\n", argv[1], said.c_str());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
