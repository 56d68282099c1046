#pragma once
// The particle library's inside: emitter definitions made from particle
// files, the emitter simulation, and the library-wide state behind the
// handles of magic.h.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/magic/magic.h"
#include "platform/magic/ptc.h"

namespace platform::magic {

// The generator of the library and of every emitter: the classic linear
// congruential step, 15-bit values.
struct Generator {
    std::uint32_t state = 1;

    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    // [0, 1) in steps of 1 / 32768.
    float unit() { return static_cast<float>(next()) * (1.0f / 32768.0f); }
    // [-1, 1).
    float centred() { return unit() * 2.0f - 1.0f; }
};

struct PictureData {
    std::vector<std::uint8_t> png;
    int width = 0;
    int height = 0;
};

// Entries of the over-life tables: enough that neighbouring entries of a
// colour ramp differ by about one step of an 8-bit channel.
constexpr int kLifeTableSize = 256;

// What an emitter plays, read-only once made; duplicates may share it.
struct EmitterDefinition {
    EmitterDefinition(const PtcEmitter& emitter, std::shared_ptr<const PictureData> picture);

    PtcEmitter source; // bursts sorted by time
    std::shared_ptr<const PictureData> picture;
    // Packed 0xAARRGGBB and sizes in pixels at (i + 0.5) / kLifeTableSize of a life.
    std::array<std::uint32_t, kLifeTableSize> colours{};
    std::array<float, kLifeTableSize> sizes{};
    // Whether particles turn at all (a start angle or spin); quads of
    // particles that never turn are written without sines.
    bool turns = false;
};

struct Particle {
    float x, y;   // pixels, y down
    float vx, vy; // pixels a second
    float age;    // milliseconds
    float inverse_life;
    float angle; // radians, counter-clockwise on screen
    float spin;  // radians a second
    float size;  // size variation times the emitter's scale at birth
    float scale; // the emitter's scale at birth (for the acceleration)
};

class Emitter {
public:
    Emitter(std::shared_ptr<const EmitterDefinition> definition, std::uint32_t seed);

    void set_state(int state);
    void update(double milliseconds);
    void set_position(const MAGIC_POSITION& position);
    int write_quads(const MAGIC_TEXTURE_RECT& rect, int first, MAGIC_PARTICLE_VERTEXES* out, int capacity) const;

    std::shared_ptr<const EmitterDefinition> definition;
    Generator generator;
    int state = MAGIC_STATE_STOP;
    bool loop = false;
    bool interpolation = false;
    bool follow = false;
    MAGIC_POSITION position;
    float direction = 0.0f;
    float scale = 1.0f;
    std::vector<Particle> particles; // the pool, sized to the particle limit at the first run
    int count = 0;                   // living particles: particles[0 .. count)

private:
    void age_particles(float dtMs);
    void emit(double dtMs);
    void birth(double elapsedMs, double dtMs);

    MAGIC_POSITION m_last_position; // where the emitter was at the end of the last update
    double m_time = 0.0;            // into the current run
    double m_carry = 0.0;           // fraction of a continuous birth
    std::size_t m_next_burst = 0;
};

struct FileData {
    std::vector<std::shared_ptr<const EmitterDefinition>> emitters;
};

struct Library {
    Generator generator;
    bool clever = false;
    float starting_scale = 1.0f;
    std::map<HM_EMITTER, std::unique_ptr<Emitter>> emitters;
    std::map<HM_FILE, std::unique_ptr<FileData>> files;
    std::map<HM_STREAM, std::vector<std::uint8_t>> streams;
    int next_emitter = 1;
    int next_file = 1;
    int next_stream = 1;
    std::string last_error;
};

Library& TheLibrary();
// The emitter of the handle, or null.
Emitter* FindEmitter(HM_EMITTER handle);

} // namespace platform::magic
