#pragma once
// Particle files (".ptc"): the model of one file, its reader and its writer.
//
// The byte layout is described in docs/particle-files.md. A file holds PNG
// pictures and emitters; every emitter draws one of the file's pictures. The
// reader takes bytes held in memory and checks every count, length and value
// against the caps below before anything is made from them, so no file can
// exhaust memory or stall an update; a refused file yields a one-line reason.
// The writer turns a model into bytes without judging it (tests write damaged
// files with it), and is the one writer of content tools and test fixtures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::magic {

// The format's version: readers accept every minor version of the major they
// know (bytes a later minor adds at the end of a section are skipped).
constexpr std::uint16_t kPtcMajorVersion = 1;
constexpr std::uint16_t kPtcMinorVersion = 0;

// Caps, each checked by the reader.
constexpr std::size_t kMaxFileBytes = 16u << 20;     // a whole file
constexpr std::uint32_t kMaxSections = 1024;         // sections of any kind
constexpr std::uint32_t kMaxPictures = 64;           // pictures a file
constexpr std::uint32_t kMaxEmitters = 256;          // emitters a file
constexpr std::uint32_t kMaxPictureBytes = 4u << 20; // one picture's PNG bytes
constexpr int kMaxPictureSide = 1024;                // pixels, either side
constexpr std::size_t kMaxNameBytes = 64;            // names of pictures and emitters
constexpr std::uint32_t kMaxParticles = 20000;       // live particles of one emitter
constexpr std::uint32_t kMaxBursts = 16;
constexpr std::uint32_t kMaxKeys = 8;         // size and colour keys each
constexpr float kMaxRate = 100000.0f;         // particles a second
constexpr float kMaxDurationMs = 600000.0f;   // ten minutes
constexpr float kMaxLifeMs = 60000.0f;        // a minute
constexpr float kMaxSpeed = 10000.0f;         // pixels a second
constexpr float kMaxAcceleration = 100000.0f; // pixels a second squared
constexpr float kMaxSpinDegrees = 36000.0f;   // degrees a second
constexpr float kMaxAngleDegrees = 3600.0f;   // directions and start angles
constexpr float kMaxExtent = 4096.0f;         // shape sizes and particle sizes, pixels

enum class PtcShape : std::uint8_t {
    Point = 0,
    Circle = 1,    // width is the radius
    Rectangle = 2, // width x height, centred on the emitter
};

struct PtcBurst {
    float time_ms = 0.0f; // into the run, below the duration
    std::uint32_t count = 1;
};

struct PtcSizeKey {
    float t = 0.0f; // 0 at birth .. 1 at death
    float size = 0.0f;
};

struct PtcColourKey {
    float t = 0.0f;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f; // 0 .. 1 each
};

struct PtcPicture {
    std::string name;
    std::vector<std::uint8_t> png;
    // Filled in by the reader from the PNG header.
    int width = 0;
    int height = 0;
};

// One emitter; angles in degrees counter-clockwise as seen on screen,
// distances in pixels of the library's y-down space, times in milliseconds.
struct PtcEmitter {
    std::string name;
    std::uint16_t picture = 0;
    bool loop = false;      // restart the run when its duration is over
    bool intense = false;   // additive blending
    bool follow = false;    // position mode: moving the emitter moves its living particles
    bool from_edge = false; // circle and rectangle: born on the outline instead of inside
    PtcShape shape = PtcShape::Point;
    float shape_width = 0.0f;
    float shape_height = 0.0f;
    std::uint32_t max_particles = 100;
    float rate = 0.0f; // births a second while the run lasts
    float duration_ms = 1000.0f;
    float life_ms = 1000.0f;
    float life_variation_ms = 0.0f;
    float speed = 0.0f;
    float speed_variation = 0.0f;
    float direction = 90.0f; // 90: up on screen
    float spread = 0.0f;     // full width of the cone around the direction
    float acceleration_x = 0.0f;
    float acceleration_y = 0.0f; // y-down: positive pulls down the screen
    float angle = 0.0f;          // the picture's turn at birth
    float angle_variation = 0.0f;
    float spin = 0.0f; // degrees a second
    float spin_variation = 0.0f;
    float size_variation = 0.0f; // fraction of the size, 0 .. 1
    std::vector<PtcBurst> bursts;
    std::vector<PtcSizeKey> sizes;
    std::vector<PtcColourKey> colours;
};

struct PtcFile {
    std::vector<PtcPicture> pictures;
    std::vector<PtcEmitter> emitters;
};

// Reads a whole file held in memory. False, with the reason in error and
// file left partly filled, when anything is refused.
bool ReadPtc(const void* data, std::size_t size, PtcFile& file, std::string& error);

// The bytes of the model, written as they stand (the picture sizes are not
// written: the reader takes them from the pictures themselves).
std::vector<std::uint8_t> WritePtc(const PtcFile& file);

// The size of a PNG picture from its signature and header; false when the
// bytes are no PNG or a side is outside 1 .. kMaxPictureSide.
bool ReadPngSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

} // namespace platform::magic
