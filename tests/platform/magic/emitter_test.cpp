// The emitter simulation through the flat interface: runs, loops and
// states, births by rate and burst, the particle limit, position modes,
// direction, scale, interpolation, quads, the seeded generator, the update
// cap, refusals of bad handles, and the text conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/magic/magic.h"
#include "platform/magic/ptc.h"
#include "tests/support/particle_support.h"
#include "tests/support/utf8_cases.h"

namespace {

using particle_support::StillEmitter;
using platform::magic::PtcBurst;
using platform::magic::PtcEmitter;
using platform::magic::PtcShape;

// Opens the file of the emitters and loads each; all are unloaded at the end.
struct Loaded {
    // The handles keep the order of the emitters passed in, so l[0] is the first of them; the
    // tests rely on this.
    explicit Loaded(std::vector<PtcEmitter> emitters)
    {
        // The bytes are a local that ends with the constructor, while the file handle stays open
        // until the destructor.
        const auto bytes = particle_support::Write(particle_support::FileOf(std::move(emitters)));
        file = Magic_OpenFileInMemory(bytes.data(), bytes.size());
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed open is only
        // recorded here and the loop still runs on the handle 0.
        EXPECT_NE(file, 0) << Magic_GetLastError();
        for (int i = 0; i < Magic_GetEmitterCountInFile(file); ++i)
            handles.push_back(Magic_LoadEmitter(file, i));
    }
    ~Loaded()
    {
        // Only the handles loaded above are unloaded, each before the file is closed. A test that
        // makes duplicates has to unload them itself.
        for (HM_EMITTER h : handles)
            Magic_UnloadEmitter(h);
        Magic_CloseFile(file);
    }
    // at() throws on an index past the end, so a file that failed to load ends the test with an
    // exception instead of a read out of bounds.
    HM_EMITTER operator[](std::size_t i) const { return handles.at(i); }

    HM_FILE file = 0;
    std::vector<HM_EMITTER> handles;
};

// Makes room for every living particle, then cuts the list to the number the call says it wrote,
// so the size of the result can be checked as a count of quads. The rectangle's four values all
// differ, which lets a test tell which corner got which texture coordinate.
std::vector<MAGIC_PARTICLE_VERTEXES> Quads(HM_EMITTER e)
{
    std::vector<MAGIC_PARTICLE_VERTEXES> quads(static_cast<std::size_t>(Magic_GetParticlesCount(e)));
    const MAGIC_TEXTURE_RECT rect{0.25f, 0.5f, 0.75f, 1.0f};
    const int made = Magic_GetParticleVertexes(e, &rect, 0, quads.data(), static_cast<int>(quads.size()));
    quads.resize(static_cast<std::size_t>(made));
    return quads;
}

// Vertices 0 and 2 are opposite corners, so their midpoint is the centre however the quad is
// turned or scaled.
MAGIC_POSITION Centre(const MAGIC_PARTICLE_VERTEXES& q)
{
    return {(q.vertex[0].x + q.vertex[2].x) / 2, (q.vertex[0].y + q.vertex[2].y) / 2};
}

// Time is given in many small steps because one update advances at most a second; 60 steps of 16
// ms make 960 ms.
void Play(HM_EMITTER e, int steps, double ms = 16.0)
{
    for (int i = 0; i < steps; ++i)
        Magic_Update(e, ms);
}

TEST(MagicEmitter, AOneShotRunEndsStoppedALoopingOneNever)
{
    PtcEmitter once = StillEmitter("once");
    once.rate = 20;
    once.life_ms = 300;
    PtcEmitter looping = once;
    looping.name = "looping";
    looping.loop = true;
    Loaded l({once, looping});
    for (HM_EMITTER e : l.handles) {
        EXPECT_EQ(Magic_GetState(e), MAGIC_STATE_STOP); // loaded stopped
        Magic_SetState(e, MAGIC_STATE_UPDATE);
    }
    Play(l[0], 60); // 960 ms: still emitting
    Play(l[1], 60);
    EXPECT_EQ(Magic_GetState(l[0]), MAGIC_STATE_UPDATE);
    // 65 steps make 1040 ms, just past a run of one second. Particles born near its end live 300
    // ms, so some are still there.
    Play(l[0], 5); // the run is over; its particles live on
    EXPECT_EQ(Magic_GetState(l[0]), MAGIC_STATE_INTERRUPT);
    EXPECT_GT(Magic_GetParticlesCount(l[0]), 0);
    // 20 more steps reach 1360 ms. The last birth is at 1000 ms at the latest and is dead by 1300
    // ms, and with no particle left the state goes from interrupted to stopped by itself.
    Play(l[0], 20); // and die
    EXPECT_EQ(Magic_GetState(l[0]), MAGIC_STATE_STOP);
    EXPECT_EQ(Magic_GetParticlesCount(l[0]), 0);

    Play(l[1], 600); // ten runs
    EXPECT_EQ(Magic_GetState(l[1]), MAGIC_STATE_UPDATE);
    EXPECT_NEAR(Magic_GetParticlesCount(l[1]), 6, 1); // 20 a second living 0.3 s

    // Stop ends everything at once; interrupt lets particles play out.
    Magic_SetState(l[1], MAGIC_STATE_INTERRUPT);
    EXPECT_EQ(Magic_GetState(l[1]), MAGIC_STATE_INTERRUPT);
    // No update runs between the two states, so the count of zero comes from the stop itself and
    // not from particles growing old.
    Magic_SetState(l[1], MAGIC_STATE_STOP);
    EXPECT_EQ(Magic_GetParticlesCount(l[1]), 0);
}

TEST(MagicEmitter, BirthsByRateAndBurstsUpToTheLimit)
{
    struct Case {
        const char* what;
        float rate;
        std::vector<PtcBurst> bursts;
        std::uint32_t limit;
        // Milliseconds of play before the count is taken.
        double played;
        int living;
    };
    const Case cases[] = {
        {"rate over half a run", 100, {}, 100, 500, 50},
        {"rate over a whole run", 100, {}, 100, 1000, 100},
        {"a burst at the start", 0, {{0, 30}}, 100, 1, 30},
        {"bursts in their time", 0, {{0, 10}, {400, 5}}, 100, 300, 10},
        {"both bursts", 0, {{0, 10}, {400, 5}}, 100, 450, 15},
        {"the limit", 1000, {{0, 15}}, 20, 500, 20},
    };
    for (const Case& c : cases) {
        PtcEmitter e = StillEmitter("e");
        e.rate = c.rate;
        e.bursts = c.bursts;
        e.max_particles = c.limit;
        // Longer than any case plays, so no particle dies and the living count equals the births.
        // In the last case 15 come from the burst and the rate may add only 5 before the limit of
        // 20 holds.
        e.life_ms = 5000;
        Loaded l({e});
        Magic_SetState(l[0], MAGIC_STATE_UPDATE);
        double left = c.played;
        // Steps of 50 ms with a shorter last one, so the total is exactly the time asked for: 450
        // ms is nine steps, and 1 ms is a single step that leaves -49 and ends the loop.
        while (left > 0) {
            Magic_Update(l[0], std::min(left, 50.0));
            left -= 50.0;
        }
        EXPECT_EQ(Magic_GetParticlesCount(l[0]), c.living) << c.what;
    }
}

TEST(MagicEmitter, PositionModeOneMovesLivingParticlesModeZeroLeavesThem)
{
    PtcEmitter e = StillEmitter("e");
    e.bursts = {{0, 3}};
    PtcEmitter f = e;
    f.name = "f";
    Loaded l({e, f});
    for (const bool follow : {true, false}) {
        const HM_EMITTER h = l[follow ? 0 : 1];
        Magic_SetEmitterPositionMode(h, follow);
        const MAGIC_POSITION start{10, 20};
        Magic_SetEmitterPosition(h, &start);
        Magic_SetState(h, MAGIC_STATE_UPDATE);
        Magic_Update(h, 10);
        const MAGIC_POSITION moved{110, -30};
        // No update follows the move, so the quads show what setting the position does by itself:
        // with mode one the living particles shift at once by the same way as the emitter, from
        // (10, 20) to (110, -30).
        Magic_SetEmitterPosition(h, &moved);
        for (const MAGIC_PARTICLE_VERTEXES& q : Quads(h)) {
            const MAGIC_POSITION c = Centre(q);
            EXPECT_FLOAT_EQ(c.x, follow ? 110 : 10);
            EXPECT_FLOAT_EQ(c.y, follow ? -30 : 20);
        }
    }
}

TEST(MagicEmitter, TheSameSeedGivesTheSameQuads)
{
    // Speed, direction, life, size, spin and birth place are all given room to vary, so a change
    // in the order or number of random draws shows up in the corners compared below.
    PtcEmitter e = StillEmitter("e");
    e.rate = 200;
    e.speed = 50;
    e.speed_variation = 40;
    e.spread = 360;
    e.life_variation_ms = 500;
    e.size_variation = 0.5f;
    e.spin = 90;
    e.spin_variation = 90;
    e.shape = PtcShape::Circle;
    e.shape_width = 20;
    auto run = [&](unsigned seed) {
        // The seed is set before each load, so both runs start the generator from the same point
        // and the floats can be compared exactly.
        Magic_SetRandomSeed(seed);
        Loaded l({e});
        Magic_SetState(l[0], MAGIC_STATE_UPDATE);
        Play(l[0], 30);
        std::vector<float> values;
        for (const auto& q : Quads(l[0]))
            for (const MAGIC_VERTEX& v : q.vertex)
                values.insert(values.end(), {v.x, v.y});
        return values;
    };
    const std::vector<float> first = run(7);
    // Two empty lists would be equal too, so this makes sure there is something to compare. 480 ms
    // at 200 a second is about 96 births, and each quad adds eight floats.
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST(MagicEmitter, DirectionSpeedAccelerationAndScaleShapeTheMotion)
{
    PtcEmitter e = StillEmitter("e");
    e.bursts = {{0, 1}};
    e.speed = 100;
    e.direction = 0; // to the right
    Loaded l({e});
    // The emitter's direction turns the 0 of the file to 90. The scale of 2 acts on speed as well
    // as size: 100 becomes 200 pixels a second, which is 100 pixels up in the 500 ms below.
    Magic_SetEmitterDirection(l[0], 90); // turned up the screen
    Magic_SetScale(l[0], 2);
    Magic_SetState(l[0], MAGIC_STATE_UPDATE);
    Magic_Update(l[0], 500);
    auto q = Quads(l[0]);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(Centre(q[0]).x, 0, 1e-3);
    EXPECT_NEAR(Centre(q[0]).y, -100, 1e-3);                    // 200 pixels a second, y down
    EXPECT_NEAR(q[0].vertex[1].x - q[0].vertex[0].x, 16, 1e-4); // size 8 scaled 2

    // Gravity in the file's acceleration: half a t squared.
    PtcEmitter falling = StillEmitter("fall");
    falling.bursts = {{0, 1}};
    falling.acceleration_y = 100;
    Loaded f({falling});
    Magic_SetState(f[0], MAGIC_STATE_UPDATE);
    // Half of 100 times 0.5 squared is 12.5, and four steps must give the same as one. Adding the
    // speed to the place step by step would miss it: 15.625 with the speed raised before each
    // move, 9.375 with it raised after.
    Play(f[0], 4, 125);
    EXPECT_NEAR(Centre(Quads(f[0])[0]).y, 12.5, 1e-3);
}

TEST(MagicEmitter, InterpolationSpreadsBirthsAlongTheWayTheEmitterMoved)
{
    PtcEmitter e = StillEmitter("e");
    e.rate = 100; // ten births in 100 ms
    PtcEmitter f = e;
    f.name = "f";
    Loaded l({e, f});
    for (const bool on : {true, false}) {
        const HM_EMITTER h = l[on ? 0 : 1];
        Magic_SetInterpolationMode(h, on);
        Magic_SetState(h, MAGIC_STATE_UPDATE);
        const MAGIC_POSITION to{100, 0};
        // The emitter moves from x 0 to 100 before the only update, so that one step covers the
        // whole way. A birth each 10 ms then falls at x 10, 20 and so on up to 100; without
        // interpolation all ten are born where the emitter ends.
        Magic_SetEmitterPosition(h, &to);
        Magic_Update(h, 100);
        std::vector<float> xs;
        for (const auto& q : Quads(h))
            xs.push_back(Centre(q).x);
        // This has to stop the test on failure, since front() and back() may not be called on an
        // empty list.
        ASSERT_EQ(xs.size(), 10u);
        std::sort(xs.begin(), xs.end());
        if (on) {
            EXPECT_NEAR(xs.front(), 10, 1e-3);
            EXPECT_NEAR(xs.back(), 100, 1e-3);
        } else {
            EXPECT_EQ(xs.front(), 100);
        }
    }
}

TEST(MagicEmitter, QuadsCarryCornersTextureRectangleAndColourOverLife)
{
    PtcEmitter e = StillEmitter("e");
    e.bursts = {{0, 1}};
    // Each stop is a fraction of the life followed by red, green, blue and alpha; the sizes pair a
    // fraction with a size in the same way.
    e.colours = {{0, 1, 0, 0, 1}, {1, 0, 0, 1, 0}}; // red, opaque -> blue, clear
    e.sizes = {{0, 10}, {1, 30}};
    Loaded l({e});
    const MAGIC_POSITION at{50, 60};
    Magic_SetEmitterPosition(l[0], &at);
    Magic_SetState(l[0], MAGIC_STATE_UPDATE);
    Magic_Update(l[0], 1);
    auto q = Quads(l[0]);
    ASSERT_EQ(q.size(), 1u);
    // Alpha is in the top byte, red in the next and blue in the lowest. After 1 ms of a life of
    // 1000 both alpha and red are 0.999, or about 254.7 of 255, so 0xFE is allowed as well as
    // 0xFF.
    EXPECT_GE(q[0].color >> 24, 0xFEu);
    EXPECT_GE((q[0].color >> 16) & 0xFF, 0xFEu);
    // Top-left, top-right, bottom-right, bottom-left, y down; the rectangle's corners.
    EXPECT_NEAR(q[0].vertex[0].x, 45, 0.1);
    EXPECT_NEAR(q[0].vertex[0].y, 55, 0.1);
    EXPECT_NEAR(q[0].vertex[2].x, 55, 0.1);
    EXPECT_NEAR(q[0].vertex[2].y, 65, 0.1);
    EXPECT_EQ(q[0].vertex[0].u, 0.25f);
    EXPECT_EQ(q[0].vertex[0].v, 0.5f);
    EXPECT_EQ(q[0].vertex[1].u, 0.75f);
    EXPECT_EQ(q[0].vertex[2].v, 1.0f);
    EXPECT_EQ(q[0].vertex[3].u, 0.25f);

    // The age is now 501 ms: alpha is 0.499 of 255, about 127, blue 0.501 of 255, about 128, and
    // the size 10 + 20 * 0.501, about 20.02. The tolerances cover the extra millisecond and
    // rounding.
    Magic_Update(l[0], 500); // half a life: half way in colour and size
    q = Quads(l[0]);
    EXPECT_NEAR(static_cast<int>(q[0].color >> 24), 127, 2);
    EXPECT_NEAR(static_cast<int>(q[0].color & 0xFF), 128, 2);
    EXPECT_NEAR(q[0].vertex[1].x - q[0].vertex[0].x, 20, 0.2);
}

TEST(MagicEmitter, ATurnedPictureTurnsCounterClockwiseOnScreen)
{
    PtcEmitter e = StillEmitter("e");
    e.bursts = {{0, 1}};
    e.angle = 90;
    Loaded l({e});
    Magic_SetState(l[0], MAGIC_STATE_UPDATE);
    Magic_Update(l[0], 1);
    const auto q = Quads(l[0]);
    // The picture's top-left corner ends at the bottom-left (y down).
    EXPECT_NEAR(q[0].vertex[0].x, -4, 1e-4);
    // With size 8 the corners lie 4 from the centre. A quarter turn counter-clockwise with y down
    // takes (x, y) to (y, -x), so (-4, -4) goes to (-4, 4) and the top-right (4, -4) to (-4, -4).
    EXPECT_NEAR(q[0].vertex[0].y, 4, 1e-4);
    EXPECT_NEAR(q[0].vertex[1].x, -4, 1e-4);
    EXPECT_NEAR(q[0].vertex[1].y, -4, 1e-4);
}

TEST(MagicEmitter, OneUpdateAdvancesAtMostASecond)
{
    PtcEmitter e = StillEmitter("e");
    e.rate = 10;
    e.loop = true;
    e.duration_ms = 1; // a run a millisecond: the cap bounds the runs
    e.life_ms = 60000;
    // The limit and the life are far above what is needed, so only the cap can hold the count at
    // ten. Each run of 1 ms earns a hundredth of a birth, so the fractions must carry over from
    // run to run.
    e.max_particles = 20000;
    Loaded l({e});
    Magic_SetState(l[0], MAGIC_STATE_UPDATE);
    Magic_Update(l[0], 1e12);
    EXPECT_EQ(Magic_GetParticlesCount(l[0]), 10);
    // A negative step and one that is not a number must neither add nor remove particles.
    Magic_Update(l[0], -5);
    Magic_Update(l[0], std::nan(""));
    EXPECT_EQ(Magic_GetParticlesCount(l[0]), 10);
}

TEST(MagicEmitter, DuplicatesShareOrCopyTheDefinitionAndKeepSettings)
{
    Loaded l({StillEmitter("e")});
    const MAGIC_POSITION at{5, 6};
    Magic_SetEmitterPosition(l[0], &at);
    Magic_SetScale(l[0], 3);
    // Position and scale belong to each emitter and are taken over in both kinds of duplicate; the
    // flag decides only whether the definition is shared.
    const HM_EMITTER shared = Magic_DuplicateEmitter(l[0], true);
    const HM_EMITTER own = Magic_DuplicateEmitter(l[0], false);
    EXPECT_TRUE(Magic_IsSharingDefinition(l[0], shared));
    EXPECT_FALSE(Magic_IsSharingDefinition(l[0], own));
    EXPECT_STREQ(Magic_GetEmitterName(own), "e");
    EXPECT_EQ(Magic_GetScale(shared), 3);
    MAGIC_POSITION got;
    Magic_GetEmitterPosition(own, &got);
    EXPECT_EQ(got.x, 5);
    // Handles grow, so a duplicate made later has the larger number.
    EXPECT_GT(own, shared);
    EXPECT_EQ(Magic_UnloadEmitter(shared), MAGIC_SUCCESS);
    EXPECT_EQ(Magic_UnloadEmitter(own), MAGIC_SUCCESS);
}

TEST(MagicEmitter, BadHandlesAreRefusedWithoutHarm)
{
    // The same number serves as an emitter, a file and a stream handle. Calls that return a status
    // answer MAGIC_ERROR, those that return a handle or a count answer 0, and the two name calls
    // differ: null for a name in a file, an empty string for an emitter.
    const HM_EMITTER none = 987654;
    MAGIC_POSITION p{1, 2};
    MAGIC_PARTICLE_VERTEXES q[2];
    const MAGIC_TEXTURE_RECT rect;
    EXPECT_EQ(Magic_SetState(none, MAGIC_STATE_UPDATE), MAGIC_ERROR);
    EXPECT_EQ(Magic_Update(none, 16), MAGIC_ERROR);
    EXPECT_EQ(Magic_SetEmitterPosition(none, &p), MAGIC_ERROR);
    EXPECT_EQ(Magic_SetLoopMode(none, 1), MAGIC_ERROR);
    EXPECT_EQ(Magic_GetParticleVertexes(none, &rect, 0, q, 2), 0);
    EXPECT_EQ(Magic_DuplicateEmitter(none, true), 0);
    EXPECT_EQ(Magic_UnloadEmitter(none), MAGIC_ERROR);
    EXPECT_EQ(Magic_LoadEmitter(none, 0), 0);
    EXPECT_EQ(Magic_GetEmitterNameInFile(none, 0), nullptr);
    EXPECT_STREQ(Magic_GetEmitterName(none), "");
    EXPECT_EQ(Magic_OpenStream(none), 0);

    Loaded l({StillEmitter("e")});
    EXPECT_EQ(Magic_SetState(l[0], 7), MAGIC_ERROR);
    EXPECT_EQ(Magic_SetScale(l[0], -1), MAGIC_ERROR);
    const MAGIC_POSITION nan{std::nanf(""), 0};
    EXPECT_EQ(Magic_SetEmitterPosition(l[0], &nan), MAGIC_ERROR);
    // The file holds one emitter, so 1 is the first index out of range.
    EXPECT_EQ(Magic_LoadEmitter(l.file, 1), 0);
}

TEST(MagicText, ConversionsRoundTripAndMendBrokenSequences)
{
    // Characters of one, two, three and four bytes. In UTF-16 the three letters and spaces, the
    // two others and the pair make 3 + 1 + 1 + 1 + 1 + 2 = 9 units.
    const std::string text = "fx \xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\x86";
    const std::u16string wide = Magic_UTF8to16(text);
    EXPECT_EQ(wide.size(), 9u); // the last one is a surrogate pair
    EXPECT_EQ(Magic_UTF16to8(wide), text);
    EXPECT_EQ(Magic_UTF8to16("a\xC3"), u"a\uFFFD");
    // These bytes would encode the surrogate 0xD800, which UTF-8 forbids. 0xED cannot be followed
    // by 0xA0, so it is ill-formed alone, and the two bytes after it are stray: three
    // replacements, not one.
    EXPECT_EQ(Magic_UTF8to16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Magic_UTF16to8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// UTF-8 to UTF-16 reads each ill-formed sequence as one U+FFFD.
TEST(MagicText, EachIllFormedSequenceBecomesOneReplacementCharacter)
{
    for (const auto& c : utf8_cases::Utf8Cases()) {
        // Names the case in a failure message, as all cases share one check.
        SCOPED_TRACE(c.what);
        std::u16string expected;
        for (char32_t code : c.codePoints) {
            // Code points from 0x10000 up need two units: the upper ten bits after taking off
            // 0x10000 go to the first, the lower ten to the second. 0x1F386 leaves 0xF386, which
            // gives 0xD83C and 0xDF86.
            if (code >= 0x10000) {
                expected += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                expected += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                expected += static_cast<char16_t>(code);
            }
        }
        EXPECT_EQ(Magic_UTF8to16(c.bytes), expected);
    }
}

} // namespace
