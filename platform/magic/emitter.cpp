// The emitter simulation: runs, loops and bursts on the emission timeline,
// births from the emitter's shape, exact motion under constant acceleration,
// and quads from the over-life tables.
//
// Nothing here allocates after an emitter's first run: the particle pool is
// sized to the particle limit then, and dead particles are swapped out.
#include <algorithm>
#include <cmath>

#include "platform/magic/private/library.h"

namespace platform::magic {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// Clamps before scaling because converting a negative or too large float to an unsigned integer is
// undefined. The added half rounds to nearest: 0.5 becomes 127.5, then 128.
std::uint32_t Channel(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<std::uint32_t>(clamped * 255.0f + 0.5f);
}

// Linear between neighbouring keys; the first key's values before it, the
// last key's after it.
template <class Key, class Mix>
void FillTable(const std::vector<Key>& keys, Mix mix)
{
    // Each entry holds the value at the middle of its slice of life, not at its start. The keys
    // must be non-empty, since front() and back() are read, and in ascending order of t, since the
    // search stops at the first later key.
    for (int i = 0; i < kLifeTableSize; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / kLifeTableSize;
        std::size_t k = 0;
        // Of several keys with the same t the last one wins, which lets two keys make a hard step.
        while (k < keys.size() && keys[k].t <= t)
            ++k;
        if (k == 0)
            mix(i, keys.front(), keys.front(), 0.0f);
        else if (k == keys.size())
            mix(i, keys.back(), keys.back(), 0.0f);
        else {
            const Key& a = keys[k - 1];
            const Key& b = keys[k];
            const float span = b.t - a.t;
            // With keys at 0.2 and 0.6, a t of 0.3 gives (0.3 - 0.2) / 0.4, a quarter of the way
            // from a to b.
            mix(i, a, b, span > 0.0f ? (t - a.t) / span : 0.0f);
        }
    }
}

} // namespace

// Works on its own copy of the emitter data, so sorting and default keys leave the caller's
// untouched. Everything costly is worked out here once; emitters hold the result through a pointer
// to const and only read it.
EmitterDefinition::EmitterDefinition(const PtcEmitter& emitter, std::shared_ptr<const PictureData> picture_)
    : source(emitter), picture(std::move(picture_))
{
    // emit() walks the bursts with a single forward cursor and stops at the first one not yet due,
    // so they must be in time order. The stable sort keeps bursts of equal time in their given
    // order.
    std::stable_sort(source.bursts.begin(), source.bursts.end(),
                     [](const PtcBurst& a, const PtcBurst& b) { return a.time_ms < b.time_ms; });
    // FillTable needs at least one key, so an empty list gets a default: a constant size of 16.
    if (source.sizes.empty())
        source.sizes.push_back(PtcSizeKey{0.0f, 16.0f});
    if (source.colours.empty())
        source.colours.push_back(PtcColourKey{});
    FillTable(source.sizes, [this](int i, const PtcSizeKey& a, const PtcSizeKey& b, float f) {
        sizes[static_cast<std::size_t>(i)] = a.size + (b.size - a.size) * f;
    });
    FillTable(source.colours, [this](int i, const PtcColourKey& a, const PtcColourKey& b, float f) {
        auto lerp = [f](float x, float y) { return x + (y - x) * f; };
        // The channels are blended as floats and rounded only once here, packed with alpha in the
        // top byte, then red, green and blue.
        colours[static_cast<std::size_t>(i)] = (Channel(lerp(a.a, b.a)) << 24) | (Channel(lerp(a.r, b.r)) << 16) |
                                               (Channel(lerp(a.g, b.g)) << 8) | Channel(lerp(a.b, b.b));
    });
    // When this is false every particle's angle stays zero, and write_quads can skip the sine and
    // cosine.
    turns =
        source.angle != 0.0f || source.angle_variation != 0.0f || source.spin != 0.0f || source.spin_variation != 0.0f;
}

// Allocates no particles; the pool gets its size at the first start in set_state. Loop and follow
// are copied so that they can differ per emitter while the definition stays shared.
Emitter::Emitter(std::shared_ptr<const EmitterDefinition> definition_, std::uint32_t seed)
    : definition(std::move(definition_))
{
    generator.state = seed;
    loop = definition->source.loop;
    follow = definition->source.follow;
}

void Emitter::set_state(int wanted)
{
    // Stop drops the living particles at once, while interrupt only ends the births and lets the
    // living ones run out. Any other value is ignored.
    switch (wanted) {
    case MAGIC_STATE_STOP:
        state = MAGIC_STATE_STOP;
        count = 0;
        break;
    case MAGIC_STATE_UPDATE:
        // Asking a running emitter to run changes nothing; in particular its timeline does not
        // restart.
        if (state == MAGIC_STATE_UPDATE)
            break;
        if (state == MAGIC_STATE_STOP)
            count = 0;
        // A start from the interrupted state keeps the particles still alive and restarts only the
        // timeline.
        if (particles.size() != definition->source.max_particles)
            particles.resize(definition->source.max_particles);
        m_time = 0.0;
        m_carry = 0.0;
        m_next_burst = 0;
        // Without this, the first births would be spread along the way from wherever the emitter
        // was before it started.
        m_last_position = position;
        state = MAGIC_STATE_UPDATE;
        break;
    case MAGIC_STATE_INTERRUPT:
        // With nothing left alive there is nothing to wait for, so the state goes straight to
        // stop.
        if (state == MAGIC_STATE_UPDATE)
            state = count > 0 ? MAGIC_STATE_INTERRUPT : MAGIC_STATE_STOP;
        break;
    default:
        break;
    }
}

void Emitter::set_position(const MAGIC_POSITION& to)
{
    // When following, the living particles and the last position shift by the same amount, so the
    // move leaves no trail. Otherwise the last position stays behind until the next update, and
    // birth() can spread new particles along the path.
    if (follow) {
        const float dx = to.x - position.x;
        const float dy = to.y - position.y;
        for (int i = 0; i < count; ++i) {
            particles[static_cast<std::size_t>(i)].x += dx;
            particles[static_cast<std::size_t>(i)].y += dy;
        }
        m_last_position.x += dx;
        m_last_position.y += dy;
    }
    position = to;
}

void Emitter::update(double milliseconds)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // steps.
    if (state == MAGIC_STATE_STOP || !(milliseconds > 0.0))
        return;
    // Time beyond the cap is dropped, not caught up later.
    const double dt = std::min(milliseconds, kMagicMaxUpdateMs);
    // Ageing must come before emitting: birth() already moves a new particle through its share of
    // this step, and ageing it afterwards would count that time twice.
    age_particles(static_cast<float>(dt));
    if (state == MAGIC_STATE_UPDATE)
        emit(dt);
    // Checked after emit(), which may itself have just ended the run, so an emitter with no
    // particles left stops in the same update.
    if (state == MAGIC_STATE_INTERRUPT && count == 0)
        state = MAGIC_STATE_STOP;
    m_last_position = position;
}

void Emitter::age_particles(float dtMs)
{
    const PtcEmitter& e = definition->source;
    const float dt = dtMs * 0.001f;
    const float half = 0.5f * dt * dt;
    int i = 0;
    while (i < count) {
        Particle& p = particles[static_cast<std::size_t>(i)];
        p.age += dtMs;
        if (p.age * p.inverse_life >= 1.0f) {
            // Removal by moving the last particle into the gap is cheap but does not keep the
            // particles in order of birth.
            p = particles[static_cast<std::size_t>(--count)];
            continue; // the particle moved in from the end is aged next
        }
        // Uses the scale stored at birth, so a later change of the emitter's scale does not bend
        // paths already begun.
        const float ax = e.acceleration_x * p.scale;
        const float ay = e.acceleration_y * p.scale;
        // The position must be advanced with the velocity from the start of the step, before that
        // velocity is changed below; this makes the result exact for any step length.
        p.x += p.vx * dt + ax * half;
        p.y += p.vy * dt + ay * half;
        p.vx += ax * dt;
        p.vy += ay * dt;
        p.angle += p.spin * dt;
        ++i;
    }
}

void Emitter::emit(double dt)
{
    const PtcEmitter& e = definition->source;
    const double duration = e.duration_ms;
    double elapsed = 0.0;
    // About kMagicMaxUpdateMs / 1 ms runs at most (a duration is at least
    // 1 ms); the guard only covers rounding at run ends.
    for (int guard = 0; state == MAGIC_STATE_UPDATE && elapsed < dt && guard < 4096; ++guard) {
        // A segment ends at the step's end or the run's end, whichever is first. With a duration
        // of 100, a time of 90 and a step of 30, a looping emitter handles 10 ms, wraps, then
        // handles 20 ms.
        const double segment = std::min(dt - elapsed, duration - m_time);
        // Continuous births where the running count crosses a whole number.
        if (e.rate > 0.0f) {
            const double perMs = e.rate / 1000.0;
            const double carry = m_carry;
            const double total = carry + perMs * segment;
            const auto births = static_cast<long long>(std::floor(total));
            // At 100 births a second perMs is 0.1. With a carry of 0.5 and a 16 ms segment the
            // total is 2.1: two births, at 5 ms and 15 ms, and 0.1 carried on.
            for (long long k = 1; k <= births; ++k)
                birth(elapsed + (static_cast<double>(k) - carry) / perMs, dt);
            m_carry = total - static_cast<double>(births);
        }
        const double end = m_time + segment;
        // The end is exclusive: a burst exactly there waits for the next segment, so none fires
        // twice. One timed at or past the duration does not fire, because the run ends or wraps
        // first.
        while (m_next_burst < e.bursts.size() && e.bursts[m_next_burst].time_ms < end) {
            const PtcBurst& burst = e.bursts[m_next_burst++];
            const double at = elapsed + std::max(0.0, burst.time_ms - m_time);
            for (std::uint32_t k = 0; k < burst.count; ++k)
                birth(at, dt);
        }
        m_time = end;
        elapsed += segment;
        if (m_time >= duration) {
            if (loop) {
                // The birth carry is deliberately left alone here, so the continuous rate runs
                // evenly across the loop.
                m_time = 0.0;
                m_next_burst = 0;
            } else {
                state = MAGIC_STATE_INTERRUPT;
            }
        }
    }
}

void Emitter::birth(double elapsedMs, double dtMs)
{
    const PtcEmitter& e = definition->source;
    // Every birth draws the same eight numbers, born or not, so what one
    // particle gets never depends on whether the pool had room for another.
    const float lifeDraw = generator.centred();
    const float speedDraw = generator.centred();
    const float directionDraw = generator.unit() - 0.5f;
    const float shapeA = generator.unit();
    const float shapeB = generator.unit();
    const float angleDraw = generator.centred();
    const float spinDraw = generator.centred();
    const float sizeDraw = generator.centred();

    const auto capacity = static_cast<int>(particles.size());
    const double age = dtMs - elapsedMs;
    const float life = e.life_ms + e.life_variation_ms * lifeDraw;
    // Also refuses a particle that would already be dead by the end of the step, and a life of
    // zero or less, which keeps the division for inverse_life valid.
    if (count >= capacity || age >= life)
        return;

    // Where the emitter was at the moment of birth.
    float x = position.x;
    float y = position.y;
    if (interpolation && dtMs > 0.0) {
        // A birth halfway through a step in which the emitter went from 10 to 30 starts at 20.
        const auto f = static_cast<float>(elapsedMs / dtMs);
        x = m_last_position.x + (position.x - m_last_position.x) * f;
        y = m_last_position.y + (position.y - m_last_position.y) * f;
    }
    // The shape's offset in the emitter's own frame (y down), then turned
    // with the emitter.
    float ox = 0.0f, oy = 0.0f;
    if (e.shape == PtcShape::Circle) {
        // For a circle the shape width is the radius. The square root spreads births evenly over
        // the area: a draw of 0.25 lands at half the radius, within which a quarter of the area
        // lies.
        const float radius = e.shape_width * scale * (e.from_edge ? 1.0f : std::sqrt(shapeA));
        const float theta = shapeB * 6.28318531f;
        ox = radius * std::cos(theta);
        oy = radius * std::sin(theta);
    } else if (e.shape == PtcShape::Rectangle) {
        const float w = e.shape_width * scale;
        const float h = e.shape_height * scale;
        if (!e.from_edge) {
            ox = (shapeA - 0.5f) * w;
            oy = (shapeB - 0.5f) * h;
        } else {
            // A point of the outline, walked clockwise from the top-left corner.
            float walk = shapeA * 2.0f * (w + h);
            // Each failed test takes its side's length off the walk. For w 40, h 20 and a draw of
            // 0.6 the walk is 72, then 32, then 12, which gives the bottom edge at x = 20 - 12 =
            // 8, y = 10.
            if (walk < w) {
                ox = walk - w * 0.5f, oy = -h * 0.5f;
            } else if ((walk -= w) < h) {
                ox = w * 0.5f, oy = walk - h * 0.5f;
            } else if ((walk -= h) < w) {
                ox = w * 0.5f - walk, oy = h * 0.5f;
            } else {
                walk -= w;
                // The minimum keeps rounding in the subtractions from passing the top-left corner.
                ox = -w * 0.5f, oy = h * 0.5f - std::min(walk, h);
            }
        }
    }
    if (direction != 0.0f && (ox != 0.0f || oy != 0.0f)) {
        const float c = std::cos(direction * kRadiansPerDegree);
        const float s = std::sin(direction * kRadiansPerDegree);
        // Held in a temporary because the next line still needs the unturned ox. At 90 degrees (1,
        // 0) becomes (0, -1), which is up on screen.
        const float tx = ox * c + oy * s;
        oy = -ox * s + oy * c;
        ox = tx;
    }
    // The spread is the full width of the fan: with the draw centred on zero, a spread of 30
    // reaches 15 degrees to either side.
    const float heading = (e.direction + direction + e.spread * directionDraw) * kRadiansPerDegree;
    const float speed = (e.speed + e.speed_variation * speedDraw) * scale;

    Particle& p = particles[static_cast<std::size_t>(count++)];
    p.x = x + ox;
    p.y = y + oy;
    p.vx = speed * std::cos(heading);
    // Negated because y grows downwards, so a heading of 90 degrees moves up.
    p.vy = -speed * std::sin(heading);
    p.age = 0.0f;
    p.inverse_life = 1.0f / life;
    p.angle = (e.angle + e.angle_variation * angleDraw) * kRadiansPerDegree;
    p.spin = (e.spin + e.spin_variation * spinDraw) * kRadiansPerDegree;
    p.size = (1.0f + e.size_variation * sizeDraw) * scale;
    p.scale = scale;
    // The part of the step the particle has lived already.
    const auto lived = static_cast<float>(age);
    const float dt = lived * 0.001f;
    const float ax = e.acceleration_x * scale;
    const float ay = e.acceleration_y * scale;
    p.x += p.vx * dt + 0.5f * ax * dt * dt;
    p.y += p.vy * dt + 0.5f * ay * dt * dt;
    p.vx += ax * dt;
    p.vy += ay * dt;
    p.angle += p.spin * dt;
    p.age = lived;
}

// Returns the number of quads written, so a caller with a small buffer can go on from first plus
// that number until it gets 0.
int Emitter::write_quads(const MAGIC_TEXTURE_RECT& rect, int first, MAGIC_PARTICLE_VERTEXES* out, int capacity) const
{
    if (first < 0 || first >= count || capacity <= 0 || !out)
        return 0;
    const int end = std::min(count, first + capacity);
    const EmitterDefinition& d = *definition;
    for (int i = first; i < end; ++i, ++out) {
        const Particle& p = particles[static_cast<std::size_t>(i)];
        // The share of life spent picks the table entry; the limits here and below keep the index
        // inside the table should rounding push it past either end.
        const int entry = std::min(kLifeTableSize - 1, static_cast<int>(p.age * p.inverse_life * kLifeTableSize));
        const auto slot = static_cast<std::size_t>(std::max(0, entry));
        const float half = d.sizes[slot] * p.size * 0.5f;
        // Corner offsets top-left, top-right, bottom-right, bottom-left (y down).
        float ax = -half, ay = -half; // top-left
        float bx = half, by = -half;  // top-right
        // Only two corners are turned. The quad is a square centred on the particle, so the other
        // two are their mirror images, subtracted below.
        if (d.turns && p.angle != 0.0f) {
            const float c = std::cos(p.angle);
            const float s = std::sin(p.angle);
            // A turn counter-clockwise on screen, in y-down space.
            ax = -half * c - half * s;
            ay = half * s - half * c;
            bx = half * c - half * s;
            by = -half * s - half * c;
        }
        out->vertex[0] = {p.x + ax, p.y + ay, rect.left, rect.top};
        out->vertex[1] = {p.x + bx, p.y + by, rect.right, rect.top};
        out->vertex[2] = {p.x - ax, p.y - ay, rect.right, rect.bottom};
        out->vertex[3] = {p.x - bx, p.y - by, rect.left, rect.bottom};
        out->color = d.colours[slot];
    }
    return end - first;
}

} // namespace platform::magic
