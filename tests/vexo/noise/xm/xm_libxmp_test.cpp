// The module player against libxmp, loosely: the same modules rendered by
// both at 22050 Hz with linear interpolation start their notes within one
// tick of each other and sound them within 1% of the same pitch. The two
// players differ in their own effects, volume ramps and mixing levels, so
// only onsets and pitches are compared.
#include <gtest/gtest.h>

#include <xmp.h>

#include <cmath>

#include "xm_test_support.h"

namespace {

using xm_test::Cell;
using xm_test::Module;
using xm_test::OneSampleInstrument;
using xm_test::Pattern;
using xm_test::Read;
using xm_test::Render;
using xm_test::Sample;
using xm_test::Sine;
using xm_test::Write;
namespace xm = vexo::noise::xm;

// Interleaved stereo from our player until the song ends (at most `limit`).
std::vector<std::int16_t> Ours(const std::string& bytes, int limit)
{
    const xm::Module module = Read(bytes);
    EXPECT_TRUE(module.loaded);
    xm::Player player(module);
    return Render(player, limit);
}

// The same from libxmp, which stops at the end of the song.
std::vector<std::int16_t> Theirs(const std::string& bytes, int limit)
{
    xmp_context context = xmp_create_context();
    std::vector<std::int16_t> out;
    if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {
        if (xmp_start_player(context, 22050, 0) == 0) {
            xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
            xmp_set_player(context, XMP_PLAYER_MIX, 100);
            std::vector<std::int16_t> chunk(2 * 441);
            while (static_cast<int>(out.size()) < 2 * limit &&
                   xmp_play_buffer(context, chunk.data(), static_cast<int>(chunk.size() * 2), 1) == 0)
                out.insert(out.end(), chunk.begin(), chunk.end());
            xmp_end_player(context);
        }
        xmp_release_module(context);
    } else {
        ADD_FAILURE() << "libxmp did not load the module";
    }
    xmp_free_context(context);
    out.resize(std::min<std::size_t>(out.size(), static_cast<std::size_t>(2 * limit)));
    return out;
}

// Left plus right.
std::vector<int> Mono(const std::vector<std::int16_t>& stereo)
{
    std::vector<int> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = stereo[2 * i] + stereo[2 * i + 1];
    return mono;
}

// Frames where sound begins after at least 300 frames of near silence.
std::vector<int> Onsets(const std::vector<int>& mono)
{
    std::vector<int> onsets;
    int quiet = 300;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        if (std::abs(mono[i]) > 600) {
            if (quiet >= 300)
                onsets.push_back(static_cast<int>(i));
            quiet = 0;
        } else if (std::abs(mono[i]) < 60) {
            ++quiet;
        }
    }
    return onsets;
}

// The frequency of the sound in [from, to): rising zero crossings, each
// placed between its two frames, counted over whole periods.
double Pitch(const std::vector<int>& mono, int from, int to)
{
    double first = -1, last = -1;
    int periods = -1;
    for (int i = std::max(from, 1); i < to && i < static_cast<int>(mono.size()); ++i)
        if (mono[static_cast<std::size_t>(i) - 1] < 0 && mono[static_cast<std::size_t>(i)] >= 0) {
            const double a = mono[static_cast<std::size_t>(i) - 1], b = mono[static_cast<std::size_t>(i)];
            const double at = i - 1 + (-a) / (b - a);
            if (first < 0)
                first = at;
            last = at;
            ++periods;
        }
    return periods > 0 ? periods * 22050.0 / (last - first) : 0.0;
}

// One channel; instrument 1 is a looped sine of 32 samples a cycle (C-4
// sounds at 8363 / 32 = 261 Hz).
Module Melody(std::vector<Cell> cells, int rows, bool linear = true)
{
    Module m;
    m.linear_frequencies = linear;
    m.patterns.push_back(Pattern{rows, std::move(cells)});
    Sample s = Sine(32 * 64, 32.0, 14000, true);
    s.loop_type = 1;
    s.loop_length = 32 * 64;
    m.instruments.push_back(OneSampleInstrument("sine", s));
    return m;
}

void ExpectSameOnsets(const Module& module, int tick_frames, const char* what)
{
    const std::string bytes = Write(module);
    const std::vector<int> ours = Onsets(Mono(Ours(bytes, 22050 * 30)));
    const std::vector<int> theirs = Onsets(Mono(Theirs(bytes, 22050 * 30)));
    ASSERT_FALSE(ours.empty()) << what;
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_LE(std::abs(ours[i] - theirs[i]), tick_frames) << what << ": onset " << i << " at " << ours[i];
}

TEST(XmAgainstLibxmp, OnsetsWithinOneTick)
{
    // Notes cut after a row: rows of 6 ticks, speed and tempo changes, a
    // pattern delay, a 254 entry, a jump and a break.
    const Cell cut = Cell{0, 0, 0, 0, 0, 0xE, 0xC0};
    auto row = [](Cell c, int r) {
        c.row = r;
        return c;
    };
    Module plain = Melody({row(Cell{0, 0, 49, 1}, 0), row(cut, 1), row(Cell{0, 0, 56, 1}, 3), row(cut, 4),
                           row(Cell{0, 0, 61, 1}, 7), row(cut, 9)},
                          12);
    ExpectSameOnsets(plain, 441, "plain");

    Module timing =
        Melody({row(Cell{0, 0, 49, 1, 0, 0xF, 0x03}, 0), row(cut, 1), row(Cell{0, 0, 52, 1}, 3),
                row(Cell{0, 0, 0, 0, 0, 0xF, 80}, 4), row(cut, 5), row(Cell{0, 0, 56, 1}, 7),
                row(Cell{0, 0, 0, 0, 0, 0xE, 0xE2}, 8), row(cut, 9), row(Cell{0, 0, 61, 1}, 10), row(cut, 11)},
               12);
    ExpectSameOnsets(timing, xm::Player::frames_per_tick(80), "speed, tempo and pattern delay");

    Module order = Melody({row(Cell{0, 0, 49, 1}, 0), row(cut, 1), row(Cell{0, 0, 0, 0, 0, 0xD, 0x02}, 3)}, 6);
    order.patterns.push_back(Pattern{
        4, {row(Cell{0, 0, 56, 1}, 0), row(cut, 1), row(Cell{0, 0, 60, 1}, 2), row(Cell{0, 0, 0, 0, 0, 0xB, 3}, 3)}});
    order.patterns.push_back(Pattern{3, {row(Cell{0, 0, 61, 1}, 1), row(cut, 2)}});
    order.orders = {0, 254, 1, 0, 2};
    // 0 plays rows 0-3 and breaks to row 2 of entry 1, which 254 passes
    // over to pattern 1, whose row 3 jumps to entry 3 (pattern 0) ... which
    // breaks to entry 4 (pattern 2) row 2.
    ExpectSameOnsets(order, 441, "order entries, jump and break");

    Module delayed = Melody({row(Cell{0, 0, 49, 1, 0, 0xE, 0xD3}, 0), row(cut, 2), row(Cell{0, 0, 56, 1}, 4),
                             row(Cell{0, 0, 0, 0, 0, 0xE, 0xC2}, 5)},
                            8);
    ExpectSameOnsets(delayed, 441, "note delay and cut");
}

TEST(XmAgainstLibxmp, PitchWithinOnePercent)
{
    struct Case {
        bool linear;
        int note, relative_note, finetune;
    };
    const Case cases[] = {{true, 49, 0, 0},    {true, 61, 0, 0},   {true, 37, 0, 0},  {true, 56, 0, 0},
                          {true, 49, 0, 64},   {true, 49, 0, -96}, {true, 40, 7, 0},  {true, 73, -12, 20},
                          {false, 49, 0, 0},   {false, 61, 0, 0},  {false, 44, 0, 0}, {false, 49, 0, 48},
                          {false, 52, 0, -80}, {false, 38, 5, 100}};
    for (const Case& c : cases) {
        Module m = Melody({Cell{0, 0, c.note, 1}}, 4, c.linear);
        m.instruments[0].samples[0].relative_note = c.relative_note;
        m.instruments[0].samples[0].finetune = c.finetune;
        const std::string bytes = Write(m);
        const std::vector<int> ours = Mono(Ours(bytes, 8000));
        const std::vector<int> theirs = Mono(Theirs(bytes, 8000));
        const double a = Pitch(ours, 500, 8000);
        const double b = Pitch(theirs, 500, 8000);
        const double expected = 8363.0 * std::exp2((c.note + c.relative_note - 49 + c.finetune / 128.0) / 12.0) / 32.0;
        EXPECT_NEAR(a / b, 1.0, 0.01) << c.linear << " note " << c.note << " finetune " << c.finetune << ": " << a
                                      << " Hz against " << b;
        EXPECT_NEAR(a / expected, 1.0, 0.01) << c.note << ": " << a << " Hz, the note is " << expected;
    }
}

TEST(XmAgainstLibxmp, SlidesEndOnTheSamePitch)
{
    // Portamento and tone portamento over a row, then a held row: the held
    // pitch agrees.
    struct Case {
        Cell effect;
        bool linear;
    };
    const Case cases[] = {{Cell{1, 0, 0, 0, 0, 0x1, 0x08}, true},  {Cell{1, 0, 0, 0, 0, 0x2, 0x08}, true},
                          {Cell{1, 0, 61, 0, 0, 0x3, 0xFF}, true}, {Cell{1, 0, 0, 0, 0, 0xE, 0x1F}, true},
                          {Cell{1, 0, 0, 0, 0, 0x1, 0x04}, false}, {Cell{1, 0, 44, 0, 0, 0x3, 0xFF}, false}};
    for (const Case& c : cases) {
        Module m = Melody({Cell{0, 0, 49, 1}, c.effect}, 4, c.linear);
        const std::string bytes = Write(m);
        const std::vector<int> ours = Mono(Ours(bytes, 4 * 2646));
        const std::vector<int> theirs = Mono(Theirs(bytes, 4 * 2646));
        const double a = Pitch(ours, 2 * 2646 + 200, 4 * 2646 - 200);
        const double b = Pitch(theirs, 2 * 2646 + 200, 4 * 2646 - 200);
        EXPECT_NEAR(a / b, 1.0, 0.01) << "effect " << c.effect.effect << " " << c.effect.parameter << ": " << a
                                      << " Hz against " << b;
    }
}

} // namespace
