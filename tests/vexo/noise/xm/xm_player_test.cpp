// The module player: timing, periods and steps, the song's order and its
// end, the effect table, envelopes, mixing and the player's bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "vexo/noise/xm/tables.h"
#include "xm_test_support.h"

namespace {

using xm_test::Cell;
using xm_test::Envelope;
using xm_test::LoopedWave;
using xm_test::Module;
using xm_test::Pattern;
using xm_test::Read;
using xm_test::Render;
using xm_test::RunToTick;
using xm_test::Sample;
using xm_test::Sine;
namespace xm = vexo::noise::xm;

// Notes count semitones from 1, twelve to an octave, so C-5 is 49 + 12 = 61.
constexpr int kC4 = 49;
constexpr int kC5 = 61;
constexpr int kKeyOff = xm::kKeyOff;

// A module of `channels` channels and one 8-row pattern holding the cells;
// instrument 1 is a 600-sample 16-bit wave looping from 0, volume 48,
// panning 100, mapped to every note.
Module Base(std::vector<Cell> cells, int channels = 1)
{
    Module m;
    m.channels = channels;
    m.patterns.push_back(Pattern{8, std::move(cells)});
    // The 600 samples hold twelve whole cycles of 50, so the loop joins smoothly. Volume 48 and
    // panning 100 differ from the limits and from the 64 that an instrument number alone sets,
    // which lets a test tell where a value came from.
    Sample s = Sine(600, 50.0, 12000, true);
    s.loop_type = 1;
    s.loop_length = 600;
    s.volume = 48;
    s.panning = 100;
    s.name = "sine";
    // There is no using declaration for OneSampleInstrument here; the call finds it through the
    // namespace of its Sample argument.
    m.instruments.push_back(OneSampleInstrument("base", s));
    return m;
}

// A loaded module with the player that plays it.
struct Song {
    // The player is built from the module read back from the written bytes. Members are
    // initialised in the order of their declaration, so module must stay above player.
    explicit Song(const Module& written) : module(Read(written)), player(module) {}
    xm::Module module;
    xm::Player player;
};

// A module of the given order list and patterns at speed 1 (a tick a row).
Module OneRowATick(const std::vector<int>& orders, const std::vector<Pattern>& patterns)
{
    // Base supplies the instrument and the other defaults; its own pattern and order list are
    // replaced. At speed 1 and tempo 125 a row is a single tick of 441 frames.
    Module m = Base({});
    m.orders = orders;
    m.patterns = patterns;
    m.speed = 1;
    return m;
}

TEST(XmPlayer, TicksRowsAndTheTempoAndSpeedEffects)
{
    // A tick is 22050 x 2.5 / tempo frames, cut to a whole number: 55125 / 32 = 1722.66 gives
    // 1722.
    EXPECT_EQ(xm::Player::frames_per_tick(125), 441);
    EXPECT_EQ(xm::Player::frames_per_tick(32), 1722);
    EXPECT_EQ(xm::Player::frames_per_tick(255), 216);

    // Speed 6 at tempo 125: a row is 2646 frames.
    Song song(Base({Cell{0, 0, 49, 1}}));
    ASSERT_TRUE(song.module.loaded);
    // After exactly one row both counters stand at 0 and the row number is still the old one. The
    // next row is entered by the frame after it, which is why many tests render one frame more
    // than a whole number of rows.
    Render(song.player, 2646);
    EXPECT_EQ(song.player.current_row(), 0);
    EXPECT_EQ(song.player.ticks_left(), 0);
    EXPECT_EQ(song.player.samples_left(), 0);
    Render(song.player, 1);
    EXPECT_EQ(song.player.current_row(), 1);

    struct Case {
        Cell cell;
        int speed, tempo, ticks_left, samples_left; // after the first frame
    };
    // F below 0x20 sets the speed and from 0x20 on the tempo, while F 00 changes neither. The new
    // value counts in the row that holds it: speed 31 leaves 30 ticks after the first, and one
    // rendered frame leaves 440 of that tick's 441.
    const Case cases[] = {
        {Cell{0, 0, 0, 0, 0, 0xF, 0x20}, 6, 32, 5, 1721},  {Cell{0, 0, 0, 0, 0, 0xF, 0x1F}, 31, 125, 30, 440},
        {Cell{0, 0, 0, 0, 0, 0xF, 0xFF}, 6, 255, 5, 215},  {Cell{0, 0, 0, 0, 0, 0xF, 0x00}, 6, 125, 5, 440},
        {Cell{0, 0, 0, 0, 0, 0xE, 0xE2}, 6, 125, 17, 440}, // pattern delay: 3 x 6 ticks
    };
    for (const Case& c : cases) {
        Song s(Base({c.cell}));
        Render(s.player, 1);
        EXPECT_EQ(s.player.speed(), c.speed) << c.cell.parameter;
        EXPECT_EQ(s.player.tempo(), c.tempo) << c.cell.parameter;
        EXPECT_EQ(s.player.ticks_left(), c.ticks_left) << c.cell.parameter;
        EXPECT_EQ(s.player.samples_left(), c.samples_left) << c.cell.parameter;
    }
}

TEST(XmPlayer, PeriodsFrequenciesAndStepsOfNotes)
{
    // The expected frequency is computed for the octave at the top and shifted down once for every
    // 768 units of period. For 4608 that is 8363 x 2^6 = 535232, then 535232 >> 6 = 8363. The cut
    // to an integer comes before the shift, and swapping the two could change the result by one.
    const auto linear_hz = [](int period) {
        return static_cast<int>(std::trunc(8363.0 * std::exp2((4608 - period % 768) / 768.0))) >> (period / 768);
    };
    struct Case {
        bool linear;
        int note, relative_note, finetune;
        int period, frequency;
    };
    // A linear period is 7744 - 64 x (note + relative note) - finetune / 2, so note 49 gives 7744
    // - 3136 = 4608. An Amiga frequency is 14317456 / period, where 14317456 = 8363 x 1712, so C-4
    // sounds at 8363 Hz with both tables.
    const Case cases[] = {
        {true, 49, 0, 0, 4608, 8363},                // C-4
        {true, 61, 0, 0, 3840, 16726},               // C-5
        {true, 37, 12, 0, 4608, 8363},               // C-3 an octave up
        {true, 49, 0, -128, 4672, linear_hz(4672)},  // finetune / 2
        {true, 49, 0, 127, 4545, linear_hz(4545)},   // 127 / 2 truncated
        {true, 50, 0, 0, 4544, linear_hz(4544)},     // a semitone: 64 units
        {false, 49, 0, 0, 1712, 8363},               // Amiga C-4: 856 x 32 >> 4
        {false, 61, 0, 0, 856, 16726},               // Amiga C-5
        {false, 49, 0, 16, 1699, 14317456 / 1699},   // one finetune step
        {false, 49, 0, -128, 1821, 14317456 / 1821}, // the entries before C
        {false, 48, 0, 127, 1718, 14317456 / 1718},  // B-3 at the top finetune
        {false, 47, 0, 127, 1820, 14317456 / 1820},  // the table's last entry
    };
    for (const Case& c : cases) {
        Module m = Base({Cell{0, 0, c.note, 1}});
        m.linear_frequencies = c.linear;
        m.instruments[0].samples[0].relative_note = c.relative_note;
        m.instruments[0].samples[0].finetune = c.finetune;
        Song s(m);
        Render(s.player, 1);
        const xm::ChannelState& ch = s.player.channel(0);
        EXPECT_EQ(ch.period, c.period) << c.linear << " " << c.note << " " << c.finetune;
        const int frequency =
            c.linear ? xm::Player::linear_frequency(ch.period) : xm::Player::amiga_frequency(ch.period);
        EXPECT_EQ(frequency, c.frequency) << c.note;
        // The step is how far the sample position moves for each output frame, in units of 1/1024
        // of a sample.
        EXPECT_EQ(ch.step, (frequency << 10) / 22050) << c.note;
    }
    // C-4 gives the step 8363 x 1024 / 22050 = 388 in both tables.
    EXPECT_EQ((8363 << 10) / 22050, 388);
}

// The (order position, pattern, row) of every row played until the song ends.
std::vector<std::tuple<int, int, int>> RowsPlayed(xm::Player& player, int limit = 64)
{
    std::vector<std::tuple<int, int, int>> rows;
    while (static_cast<int>(rows.size()) < limit) {
        // The first frame makes the player enter the row, so the position can be read only after
        // it. An empty result means the song has ended.
        if (Render(player, 1).empty())
            break;
        rows.emplace_back(player.order_position(), player.current_pattern(), player.current_row());
        // What is left of the row is the rest of the current tick plus the whole ticks after it.
        // At speed 6 that is 440 + 5 x 441 = 2645 frames. The tempo is read after the row's
        // effects have run, so a tempo set in this row is counted.
        const int rest = player.samples_left() + player.ticks_left() * xm::Player::frames_per_tick(player.tempo());
        // Fewer samples than asked for, at two a frame, mean the song ended within this row.
        if (rest > 0 && static_cast<int>(Render(player, rest).size()) != rest * 2)
            break;
    }
    return rows;
}

TEST(XmPlayer, OrderEntriesJumpsAndTheEndOfTheSong)
{
    using Rows = std::vector<std::tuple<int, int, int>>;
    struct Case {
        const char* what;
        std::vector<int> orders;
        std::vector<Pattern> patterns;
        Rows want;
    };
    // The patterns differ in length, so the rows played show which of them was used.
    const Pattern two{2, {}};
    const Pattern three{3, {}};
    // With a parameter other than 0, D moves the order position and pattern at once while the row
    // number stays, so the breaking row is listed under the entry it leads to. In the row 2 case
    // the first triple {1, 1, 0} is row 0 of pattern 0 and {1, 1, 2} is the row it breaks to. D 00
    // changes the position only with the next row. From the last entry the position becomes 1,
    // past the list, and the song ends.
    const Case cases[] = {
        {"in order", {0, 1}, {two, three}, {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2}}},
        {"254 passed over", {0, 254, 1}, {two, three}, {{0, 0, 0}, {0, 0, 1}, {2, 1, 0}, {2, 1, 1}, {2, 1, 2}}},
        {"254 first", {254, 1}, {two, three}, {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}}},
        {"an entry past the patterns ends it", {0, 7, 1}, {two, three}, {{0, 0, 0}, {0, 0, 1}}},
        {"B jumps to an entry",
         {0, 1, 1},
         {Pattern{2, {Cell{0, 0, 0, 0, 0, 0xB, 2}}}, three},
         {{0, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 1, 2}}},
        // D moves to the next entry at once, in the row that holds it.
        {"D breaks to a row of the next entry",
         {0, 1},
         {Pattern{2, {Cell{0, 0, 0, 0, 0, 0xD, 0x02}}}, three},
         {{1, 1, 0}, {1, 1, 2}}},
        {"D passes over 254",
         {0, 254, 1},
         {Pattern{2, {Cell{0, 0, 0, 0, 0, 0xD, 0x01}}}, three},
         {{2, 1, 0}, {2, 1, 1}, {2, 1, 2}}},
        {"D past the pattern goes to its row 0",
         {0, 1},
         {Pattern{2, {Cell{0, 0, 0, 0, 0, 0xD, 0x70}}}, three},
         {{1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2}}},
        {"D 00 starts the next entry",
         {0, 1},
         {Pattern{3, {Cell{0, 0, 0, 0, 0, 0xD, 0x00}}}, two},
         {{0, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
        {"D from the last entry ends the song",
         {0},
         {Pattern{3, {Cell{1, 0, 0, 0, 0, 0xD, 0x01}}}},
         {{0, 0, 0}, {1, 0, 1}}},
    };
    for (const Case& c : cases) {
        Song s(OneRowATick(c.orders, c.patterns));
        ASSERT_TRUE(s.module.loaded) << c.what;
        EXPECT_EQ(RowsPlayed(s.player), c.want) << c.what;
    }
}

// The rows played until the player counts the song as played through (the
// row that starts the next pass is not counted).
int RowsOfOnePass(xm::Player& player, int limit = 64)
{
    int rows = 0;
    while (rows < limit) {
        // The pass count rises on the first frame of the row that starts the next pass, so it is
        // checked before the row is added to the total. The limit ends the loop if no pass is ever
        // completed.
        if (Render(player, 1).empty() || player.passes() > 0)
            break;
        ++rows;
        const int rest = player.samples_left() + player.ticks_left() * xm::Player::frames_per_tick(player.tempo());
        if (rest > 0)
            Render(player, rest);
    }
    return rows;
}

TEST(XmPlayer, TheSongIsPlayedThroughWhenItEndsOrComesBackToAnEntryItPlayed)
{
    struct Case {
        const char* what;
        std::vector<int> orders;
        std::vector<Pattern> patterns;
        int rows;         // rows of the first pass
        int missing = -1; // the entry that named no pattern
    };
    const Pattern two{2, {}};
    const Pattern three{3, {}};
    // A pattern that is empty but for one effect on channel 0.
    const auto jump = [](int rows, int row, int effect, int parameter) {
        return Pattern{rows, {Cell{row, 0, 0, 0, 0, effect, parameter}}};
    };
    // In the case of the forward jump, entry 0 gives one row, entry 2 two rows, and its jump leads
    // to entry 1 for two more, 5 in all. Moving backwards to entry 1 does not end the pass,
    // because that entry had not been played; coming to entry 2 again does.
    const Case cases[] = {
        {"the end after the last entry", {0, 1}, {two, three}, 5},
        {"B back to the first entry", {0, 1}, {two, jump(2, 1, 0xB, 0)}, 4},
        {"B to its own entry", {0}, {jump(3, 2, 0xB, 0)}, 3},
        // Entry 1 is reached only by the jump back; the pass ends on coming
        // back to entry 2.
        {"B forward, then back to an entry not played yet",
         {0, 1, 2},
         {jump(2, 0, 0xB, 2), two, jump(2, 1, 0xB, 1)},
         5},
        {"an entry naming no pattern ends it", {0, 7, 1}, {two, three}, 2, 1},
        {"D breaking to an entry naming no pattern ends it", {0, 9}, {jump(2, 0, 0xD, 0x01)}, 1, 1},
    };
    for (const Case& c : cases) {
        Song s(OneRowATick(c.orders, c.patterns));
        ASSERT_TRUE(s.module.loaded) << c.what;
        EXPECT_EQ(s.player.passes(), 0) << c.what;
        EXPECT_EQ(RowsOfOnePass(s.player), c.rows) << c.what;
        EXPECT_EQ(s.player.passes(), 1) << c.what;
        // The value is the place in the order list, not the pattern number found there: 1 for the
        // 7 in {0, 7, 1}.
        EXPECT_EQ(s.player.missing_pattern_entry(), c.missing) << c.what;
    }
}

TEST(XmPlayer, EachPassIsCountedAndARestartStartsAFreshOne)
{
    // Entry 0, then entry 1 jumping back to itself; rows of 441 frames.
    Module m = Base({});
    m.orders = {0, 1};
    m.patterns = {Pattern{2, {}}, Pattern{2, {Cell{1, 0, 0, 0, 0, 0xB, 1}}}};
    m.speed = 1;
    Song s(m);
    // Four rows end exactly at the border. The pass is counted by the frame that enters entry 1
    // again, so the count is still 0 here.
    Render(s.player, 441 * 4);
    EXPECT_EQ(s.player.passes(), 0) << "entries 0 and 1";
    Render(s.player, 1);
    EXPECT_EQ(s.player.passes(), 1) << "back at entry 1";
    // One frame of the row has already been played, so two rows more end one frame into the next
    // repeat.
    Render(s.player, 441 * 2);
    EXPECT_EQ(s.player.passes(), 2) << "entry 1 once more";
    // After a restart the entries played before count no more: entry 1
    // ends a pass only when it comes round a second time.
    s.player.restart();
    // A restart lets the tick under way run out. Its remaining 440 frames come first, then the two
    // rows of entry 0 and the two of entry 1. The pass count itself is kept at 2.
    Render(s.player, 440 + 441 * 4);
    EXPECT_EQ(s.player.order_position(), 1);
    EXPECT_EQ(s.player.passes(), 2) << "entries 0 and 1 after the restart";
    Render(s.player, 1);
    EXPECT_EQ(s.player.passes(), 3);
}

TEST(XmPlayer, ARowBreakingToAShorterPatternStillPlaysItsOwnCells)
{
    // Channel 0 breaks at row 5 to a 2-row pattern; channel 1's note of the
    // same row still plays (and nothing is read past the short pattern).
    Module m = Base({Cell{5, 0, 0, 0, 0, 0xD, 0x01}, Cell{5, 1, kC5, 1}}, 2);
    m.patterns.push_back(Pattern{2, {Cell{0, 0, 49, 1}, Cell{1, 1, 50, 1}}});
    m.orders = {0, 1};
    m.speed = 1;
    Song s(m);
    // Five rows and one frame, just enough for the cells of row 5 to be handled on both channels.
    // Channel 0 comes first and has already changed the current pattern to 1 when channel 1's cell
    // is due.
    Render(s.player, 441 * 5 + 1);
    EXPECT_EQ(s.player.current_pattern(), 1);
    EXPECT_EQ(s.player.channel(1).period, 3840) << "C-5 from row 5 of pattern 0";
    Render(s.player, 441);
    EXPECT_EQ(s.player.current_row(), 1);
    // Note 50 is one semitone above C-4, and a semitone is 64 units of linear period.
    EXPECT_EQ(s.player.channel(1).period, 4608 - 64) << "row 1 of pattern 1";
}

TEST(XmPlayer, AfterTheEndPlayRestartsAtTheRestartEntryKeepingTheChannels)
{
    Module m = Base({Cell{0, 0, 49, 1, 0, 0xC, 0x20}});
    // The pattern is cut to one row so that each entry lasts a single row.
    m.patterns[0].rows = 1;
    m.patterns.push_back(Pattern{1, {}});
    m.patterns.push_back(Pattern{1, {Cell{0, 0, 0, 0, 0, 0xF, 3}}});
    m.orders = {0, 1, 2};
    // A restart goes to entry 1, so entry 0 with its note and volume is not played again, and what
    // channel 0 still holds afterwards comes from the first pass.
    m.restart_position = 1;
    m.speed = 2;
    Song s(m);
    // Two rows of two ticks and one of three (its F 3): 3087 frames, asked
    // for in one go.
    EXPECT_EQ(Render(s.player, 4000).size(), 3087u * 2);
    EXPECT_EQ(s.player.speed(), 3);
    EXPECT_TRUE(Render(s.player, 100).empty()) << "nothing after the end";
    const std::int64_t position = s.player.channel(0).position;
    s.player.restart();
    EXPECT_EQ(s.player.speed(), 2) << "the default speed again";
    Render(s.player, 1);
    EXPECT_EQ(s.player.order_position(), 1);
    EXPECT_EQ(s.player.current_pattern(), 1);
    EXPECT_EQ(s.player.current_row(), 0);
    // The 32 was set by C 20 in entry 0.
    EXPECT_EQ(s.player.channel(0).volume, 32) << "channels carry on";
    // The comparison needs a frame in which the loop does not wrap. After 3087 frames the position
    // is 3087 x 388 - 614400 = 583356, and one step more is 583744, still under the loop end of
    // 614400. A change of note or length here could make the new position the smaller one.
    EXPECT_GT(s.player.channel(0).position, position);
}

TEST(XmPlayer, APatternWithoutDataIsSilenceForItsRows)
{
    Module m = Base({});
    m.patterns[0].rows = 5;
    Song s(m);
    const std::vector<std::int16_t> out = Render(s.player, 20000);
    // 20000 frames are asked for, more than the 5 x 2646 = 13230 the song has, so the size also
    // shows that it ends after the fifth row.
    EXPECT_EQ(out.size(), 5u * 2646 * 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t v) { return v == 0; }));
}

// A channel field after the given tick of the song has been processed.
struct EffectCase {
    const char* what;
    std::vector<Cell> cells;
    int tick;
    int (*field)(const xm::Player&);
    int want;
    int channels = 1;
};

int Volume(const xm::Player& p)
{
    return p.channel(0).volume;
}
// The volume used for this tick, after tremolo and the volume envelope. Those leave the channel's
// own volume alone, so a test of them has to look here.
int TickVolume(const xm::Player& p)
{
    return p.channel(0).tick_volume;
}
int Period(const xm::Player& p)
{
    return p.channel(0).period;
}
int Panning(const xm::Player& p)
{
    return p.channel(0).tick_panning;
}
// The player keeps this at twice the scale of the effect's parameter: G 20 gives 0x20 x 2 = 64,
// and the top is 128 for a parameter of 64.
int Global(const xm::Player& p)
{
    return p.global_volume();
}
int Step(const xm::Player& p)
{
    return p.channel(0).step;
}
// In units of 1/1024 of a sample, so one frame of C-4 from the start gives 388.
int Position(const xm::Player& p)
{
    return static_cast<int>(p.channel(0).position);
}
// An end of 0 marks a channel whose note has stopped.
int End(const xm::Player& p)
{
    return static_cast<int>(p.channel(0).end);
}
int Tempo(const xm::Player& p)
{
    return p.tempo();
}
int Speed(const xm::Player& p)
{
    return p.speed();
}

// Each case plays a fresh song up to the first frame of its tick and compares one field. A
// position of 388 therefore means that the note started on that very tick and has moved by one
// step.
TEST(XmPlayer, TheEffectTable)
{
    // The sample's volume is 48 and its panning 100; C-4 is period 4608,
    // step 388; speed 6, so row 1 starts at tick 6.
    const EffectCase cases[] = {
        {"volume column sets", {Cell{0, 0, kC4, 1, 0x30}}, 0, Volume, 32},
        {"volume column 0x60 does nothing", {Cell{0, 0, kC4, 1, 0x60}}, 0, Volume, 48},
        {"no instrument keeps the volume", {Cell{0, 0, kC4, 1, 0, 0xC, 0x20}, Cell{1, 0, kC5}}, 6, Volume, 32},
        {"an instrument alone sets 64", {Cell{0, 0, kC4, 1, 0, 0xC, 0x20}, Cell{1, 0, 0, 1}}, 6, Volume, 64},
        {"an instrument alone keeps the period", {Cell{0, 0, kC4, 1}, Cell{1, 0, 0, 1}}, 6, Period, 4608},
        {"0 arpeggio at the row", {Cell{0, 0, kC4, 1, 0, 0x0, 0x37}}, 0, Period, 4608 + 48},
        {"0 arpeggio at tick 1", {Cell{0, 0, kC4, 1, 0, 0x0, 0x37}}, 1, Period, 4608 + 112},
        {"0 arpeggio at tick 2", {Cell{0, 0, kC4, 1, 0, 0x0, 0x37}}, 2, Period, 4608},
        {"0 arpeggio restarts the note", {Cell{0, 0, kC4, 1, 0, 0x0, 0x37}}, 2, Position, 388},
        {"1 portamento up", {Cell{0, 0, kC4, 1, 0, 0x1, 0x04}}, 5, Period, 4608 - 5 * 16},
        {"1 00 takes the memory",
         {Cell{0, 0, kC4, 1, 0, 0x1, 0x04}, Cell{1, 0, 0, 0, 0, 0x1, 0}},
         11,
         Period,
         4608 - 10 * 16},
        {"2 portamento down", {Cell{0, 0, kC4, 1, 0, 0x2, 0x04}}, 5, Period, 4608 + 5 * 16},
        {"3 tone portamento", {Cell{0, 0, kC4, 1}, Cell{1, 0, kC5, 0, 0, 0x3, 0x10}}, 11, Period, 4608 - 6 * 64},
        {"3 never passes the target", {Cell{0, 0, kC4, 1}, Cell{1, 0, kC5, 0, 0, 0x3, 0xFF}}, 11, Period, 3840},
        {"3 keeps the sample going",
         {Cell{0, 0, kC4, 1}, Cell{1, 0, kC5, 0, 0, 0x3, 0x10}},
         6,
         Position,
         (6 * 441 * 388) % (600 << 10) + (xm::Player::linear_frequency(4608 - 64) << 10) / 22050},
        {"4 vibrato", {Cell{0, 0, kC4, 1, 0, 0x4, 0x4F}}, 2, Period, 4608 + 15 * 49 / 127 + 15 * 90 / 127},
        {"5 tone portamento with a volume slide",
         {Cell{0, 0, kC4, 1}, Cell{1, 0, kC5, 0, 0, 0x5, 0x20}},
         11,
         Volume,
         58},
        {"6 vibrato with a volume slide", {Cell{0, 0, kC4, 1, 0, 0x6, 0x03}}, 5, Volume, 48 - 15},
        {"7 tremolo", {Cell{0, 0, kC4, 1, 0, 0x7, 0x4F}}, 1, TickVolume, 48 + 15 * 49 / 127},
        {"8 panning", {Cell{0, 0, kC4, 1, 0, 0x8, 0x40}}, 0, Panning, 0x40},
        {"9 sample offset", {Cell{0, 0, kC4, 1, 0, 0x9, 0x02}}, 0, Position, (512 << 10) + 388},
        {"9 past the end does nothing", {Cell{0, 0, kC4, 1, 0, 0x9, 0x03}}, 0, Position, 388},
        {"A slides up from tick 1", {Cell{0, 0, kC4, 1, 0, 0xA, 0x20}}, 5, Volume, 58},
        {"A slides down", {Cell{0, 0, kC4, 1, 0, 0xA, 0x03}}, 5, Volume, 33},
        {"A 00 takes the memory, up to 64",
         {Cell{0, 0, kC4, 1, 0, 0xA, 0x20}, Cell{1, 0, 0, 0, 0, 0xA, 0}},
         11,
         Volume,
         64},
        {"C sets the volume", {Cell{0, 0, kC4, 1, 0, 0xC, 0x20}}, 0, Volume, 32},
        {"C at most 64", {Cell{0, 0, kC4, 1, 0, 0xC, 0x50}}, 0, Volume, 64},
        {"E1 fine portamento up", {Cell{0, 0, kC4, 1, 0, 0xE, 0x13}}, 0, Period, 4596},
        {"E2 fine portamento down", {Cell{0, 0, kC4, 1, 0, 0xE, 0x23}}, 0, Period, 4620},
        {"E9 retrigger at tick 2", {Cell{0, 0, kC4, 1, 0, 0xE, 0x92}}, 2, Position, 388},
        {"E9 retrigger again at tick 5", {Cell{0, 0, kC4, 1, 0, 0xE, 0x92}}, 5, Position, 388},
        {"EA fine volume up", {Cell{0, 0, kC4, 1, 0, 0xE, 0xA5}}, 0, Volume, 53},
        {"EB fine volume down", {Cell{0, 0, kC4, 1, 0, 0xE, 0xB5}}, 0, Volume, 43},
        {"EC note cut, before", {Cell{0, 0, kC4, 1, 0, 0xE, 0xC2}}, 1, Volume, 48},
        {"EC note cut at tick 2", {Cell{0, 0, kC4, 1, 0, 0xE, 0xC2}}, 2, Volume, 0},
        {"ED note delay: no step before", {Cell{0, 0, kC4, 1, 0, 0xE, 0xD2}}, 1, Step, 0},
        {"ED note delay: the note at tick 2", {Cell{0, 0, kC4, 1, 0, 0xE, 0xD2}}, 2, Step, 388},
        {"F 0x20 sets the tempo", {Cell{0, 0, kC4, 1, 0, 0xF, 0x20}}, 0, Tempo, 32},
        {"F 0x1F sets the speed", {Cell{0, 0, kC4, 1, 0, 0xF, 0x1F}}, 0, Speed, 31},
        {"G global volume", {Cell{0, 0, kC4, 1, 0, 16, 0x20}}, 0, Global, 64},
        {"G at most 64", {Cell{0, 0, kC4, 1, 0, 16, 0x50}}, 0, Global, 128},
        {"H global volume slide",
         {Cell{0, 0, kC4, 1, 0, 16, 0x10}, Cell{0, 1, 0, 0, 0, 17, 0x20}},
         5,
         Global,
         32 + 5 * 4,
         2},
        {"K releases: no envelope, the note stops", {Cell{0, 0, kC4, 1}, Cell{1, 0, 0, 0, 0, 20, 0}}, 6, End, 0},
        {"P panning slide", {Cell{0, 0, kC4, 1, 0, 25, 0x20}}, 5, Panning, 110},
        {"R without bit 4 does nothing",
         {Cell{0, 0, kC4, 1, 0, 27, 0x0F}, Cell{0, 1, 0, 0, 0, 0xF, 0x10}},
         15,
         Position,
         (15 * 441 * 388 + 388) % (600 << 10),
         2},
        {"R retriggers at tick 15",
         {Cell{0, 0, kC4, 1, 0, 27, 0x10}, Cell{0, 1, 0, 0, 0, 0xF, 0x10}},
         15,
         Position,
         388,
         2},
        {"T silences at tick x", {Cell{0, 0, kC4, 1, 0, 29, 0x23}}, 2, Volume, 0},
        // Silent from tick 1, the sample stands still; at tick 15 it restarts.
        {"T with bit 4 restarts at tick 15",
         {Cell{0, 0, kC4, 1, 0, 29, 0x13}, Cell{0, 1, 0, 0, 0, 0xF, 0x10}},
         15,
         Position,
         0,
         2},
        {"T without bit 4 does not",
         {Cell{0, 0, kC4, 1, 0, 29, 0x23}, Cell{0, 1, 0, 0, 0, 0xF, 0x10}},
         15,
         Position,
         2 * 441 * 388,
         2},
        {"unknown effects do nothing", {Cell{0, 0, kC4, 1, 0, 30, 0xFF}}, 3, Volume, 48},
    };
    for (const EffectCase& c : cases) {
        Song s(Base(c.cells, c.channels));
        ASSERT_TRUE(s.module.loaded) << c.what;
        // The tempo is read before the first frame, so it is the module's own. The case that
        // changes the tempo looks at tick 0.
        RunToTick(s.player, c.tick, s.player.tempo());
        EXPECT_EQ(c.field(s.player), c.want) << c.what;
    }
}

// Instrument 1 with the given volume envelope (and fadeout).
Module WithEnvelope(std::vector<Cell> cells, Envelope envelope, int fadeout = 0)
{
    // With the default fadeout of 0 a released note follows its envelope without being faded.
    Module m = Base(std::move(cells));
    m.instruments[0].volume_envelope = std::move(envelope);
    m.instruments[0].fadeout = fadeout;
    return m;
}

TEST(XmPlayer, EnvelopesSustainLoopsFadeoutAndPosition)
{
    // Fields after the points: sustain point, first and last loop point, and flags (1 on, 2
    // sustain, 4 loop). "down" loses 16 a tick, "held" waits at level 32 on x 2 and then loses 8 a
    // tick, and "looped" repeats x 0 to 4.
    const Envelope down{{{0, 64}, {4, 0}}, 0, 0, 0, 1};
    const Envelope held{{{0, 64}, {2, 32}, {6, 0}}, 1, 0, 0, 3};
    const Envelope looped{{{0, 64}, {4, 0}, {8, 64}}, 0, 0, 1, 5};
    struct Case {
        const char* what;
        Module module;
        int tick;
        int tick_volume;
    };
    // "down" stays at the 16 of x 3 and does not reach the 0 of its last point. "looped" is back
    // at 64 on tick 4, so tick 5 has 48. After the key-off on tick 6, "held" has 24, 16 and 8 on
    // ticks 6 to 8. The fadeout starts on the tick of the release itself: on tick 7 it has been
    // taken twice, so 12 x 49152 >> 16 = 9.
    const Case cases[] = {
        {"falls", WithEnvelope({Cell{0, 0, kC4, 1}}, down), 2, 48 * 32 >> 6},
        {"holds its last point", WithEnvelope({Cell{0, 0, kC4, 1}}, down), 5, 48 * 16 >> 6},
        {"sustains", WithEnvelope({Cell{0, 0, kC4, 1}}, held), 5, 48 * 32 >> 6},
        {"goes on after the release", WithEnvelope({Cell{0, 0, kC4, 1}, Cell{1, 0, kKeyOff}}, held), 8, 48 * 8 >> 6},
        {"fades out after the release", WithEnvelope({Cell{0, 0, kC4, 1}, Cell{1, 0, kKeyOff}}, down, 32768), 8, 0},
        {"fadeout level", WithEnvelope({Cell{0, 0, kC4, 1}, Cell{1, 0, kKeyOff}}, held, 8192), 7,
         ((48 * 16 >> 6) * (65536 - 2 * 8192)) >> 16},
        {"loops", WithEnvelope({Cell{0, 0, kC4, 1}}, looped), 5, 48 * 48 >> 6},
        {"effect L sets the position", WithEnvelope({Cell{0, 0, kC4, 1, 0, 21, 3}}, down), 0, 48 * 16 >> 6},
        {"effect L outside the points does nothing", WithEnvelope({Cell{0, 0, kC4, 1, 0, 21, 9}}, down), 0, 48},
        {"equal x is passed over",
         WithEnvelope({Cell{0, 0, kC4, 1}}, Envelope{{{0, 64}, {0, 16}, {4, 16}}, 0, 0, 0, 1}), 1, 48 * 16 >> 6},
        {"off: not applied", WithEnvelope({Cell{0, 0, kC4, 1}}, Envelope{{{0, 0}, {4, 0}}, 0, 0, 0, 0}), 2, 48},
    };
    for (const Case& c : cases) {
        Song s(c.module);
        ASSERT_TRUE(s.module.loaded) << c.what;
        RunToTick(s.player, c.tick);
        EXPECT_EQ(s.player.channel(0).tick_volume, c.tick_volume) << c.what;
    }

    // A panning envelope moves the panning around the channel's own.
    Module pan = Base({Cell{0, 0, kC4, 1}});
    // The level falls by 8 a tick and is 32 on tick 2. Level 32 is the centre: 32 x 4 - 128 = 0,
    // which leaves the channel's own 100.
    pan.instruments[0].panning_envelope = Envelope{{{0, 48}, {4, 16}}, 0, 0, 0, 1};
    Song s(pan);
    RunToTick(s.player, 2);
    EXPECT_EQ(s.player.channel(0).tick_panning, 32 * 4 + 100 - 128);
}

TEST(XmPlayer, EnvelopesWhosePointsDoNotMoveForwardNeverHang)
{
    // A loop over points of one x, and points running backwards.
    for (const Envelope& e : {Envelope{{{0, 64}, {0, 32}}, 0, 0, 1, 5}, Envelope{{{0, 64}, {0, 32}}, 0, 1, 1, 5},
                              Envelope{{{5, 64}, {3, 32}, {1, 0}}, 0, 0, 2, 5},
                              Envelope{{{0, 10}, {0, 20}, {0, 30}, {0, 40}}, 2, 0, 3, 7}}) {
        // Points with equal or falling x give a distance of zero or less to interpolate over, and
        // a loop between them covers no ticks. The player has to get past both and still fill all
        // 8 rows, with a level that stays between 0 and 64.
        Song s(WithEnvelope({Cell{0, 0, kC4, 1}}, e));
        const std::vector<std::int16_t> out = Render(s.player, 2646 * 8);
        EXPECT_EQ(out.size(), 2646u * 8 * 2);
        EXPECT_GE(s.player.channel(0).tick_volume, 0);
        EXPECT_LE(s.player.channel(0).tick_volume, 64);
    }
}

TEST(XmPlayer, AKeyOffWithoutVolumeEnvelopeSilencesTheNextTick)
{
    Song s(Base({Cell{0, 0, kC4, 1}, Cell{1, 0, kKeyOff}}));
    // The note must be heard in the first row, or the silence checked after it would prove
    // nothing.
    const std::vector<std::int16_t> first = Render(s.player, 2646);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](std::int16_t v) { return v != 0; }));
    const std::vector<std::int16_t> second = Render(s.player, 2646);
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](std::int16_t v) { return v == 0; }));
    // Without a volume envelope there is nothing to fade along, so the release ends the note,
    // which shows as an end of 0.
    EXPECT_EQ(s.player.channel(0).end, 0);
}

TEST(XmPlayer, LoopsKeepTheirFractionPingPongTurnsAndNoLoopEnds)
{
    // A 10-sample wave, loop 2..10; C-4 steps 388/1024 samples a frame: the
    // 27th frame leaves the end at 10476 and comes back at 2048 + 236.
    struct Case {
        int loop_type, loop_start, loop_length;
        std::int64_t position, end;
        int step;
    };
    // 27 steps of 388 give 10476, which is 236 past the end of 10 x 1024 = 10240. The overshoot is
    // under one sample, so keeping the fraction equals going back by the loop length: 10476 - 8192
    // = 2284 = 2048 + 236. In the last two cases the position stays past the end and the channel's
    // end becomes 0.
    const Case cases[] = {
        {1, 2, 8, 2048 + (10476 & 1023), 10240, 388}, // forward: the fraction kept
        {2, 2, 8, 10476 - 388, 10240, -388},          // ping-pong: back by one step, turned
        {0, 2, 8, 10476, 0, 388},                     // none: the note has finished
        {1, 2, 0, 10476, 0, 388},                     // a loop of length 0 is none
    };
    for (const Case& c : cases) {
        Module m = Base({Cell{0, 0, kC4, 1}});
        Sample& sample = m.instruments[0].samples[0];
        // Ten values put the sample's end at 10240, which is also the end of a loop of 8 samples
        // from 2.
        sample.values = {0, 1000, 2000, 3000, 4000, 5000, 4000, 3000, 2000, 1000};
        sample.loop_type = c.loop_type;
        sample.loop_start = c.loop_start;
        sample.loop_length = c.loop_length;
        Song s(m);
        Render(s.player, 26);
        // 26 x 388 = 10088 is the last position before the end, so the next frame is the one that
        // crosses it.
        EXPECT_EQ(s.player.channel(0).position, 26 * 388);
        Render(s.player, 1);
        EXPECT_EQ(s.player.channel(0).position, c.position) << c.loop_type;
        EXPECT_EQ(s.player.channel(0).end, c.end) << c.loop_type;
        EXPECT_EQ(s.player.channel(0).step, c.step) << c.loop_type;
    }
}

TEST(XmPlayer, MixingInterpolatesAndPans)
{
    // A constant 16-bit sample of 10000 at volume 64, panning 0: left takes
    // 10000 x (128 x 64 x 255 >> 12) >> 10, right nothing.
    Module m = Base({Cell{0, 0, kC4, 1}});
    Sample& sample = m.instruments[0].samples[0];
    sample.values.assign(600, 10000);
    sample.volume = 64;
    sample.panning = 0;
    Song s(m);
    const std::vector<std::int16_t> out = Render(s.player, 10);
    // Global volume 128, channel volume 64 and a side weight of 255 - panning give 2088960 >> 12 =
    // 510. The mono weight has a fixed 128 in place of the panning and comes to 256.
    EXPECT_EQ(s.player.channel(0).mix_left, 128 * 64 * 255 >> 12);
    EXPECT_EQ(s.player.channel(0).mix_right, 0);
    EXPECT_EQ(s.player.channel(0).mix_mono, 128 * 64 * 128 >> 12);
    for (int i = 0; i < 10; ++i) {
        // Even indexes are the left side and odd ones the right. 10000 x 510 >> 10 is 4980, a
        // little under half of the sample's value.
        EXPECT_EQ(out[2 * i], 10000 * 510 >> 10);
        EXPECT_EQ(out[2 * i + 1], 0);
    }

    // Between two samples the value is interpolated: 0 then 1024 at step
    // 388: frame 2 sits at 776/1024 of the way.
    Module ramp = Base({Cell{0, 0, kC4, 1}});
    ramp.instruments[0].samples[0].values = {0, 1024, 2048, 3072};
    // The loop of 600 samples set by Base does not fit four values, so it is switched off. Three
    // frames reach position 1164 at most, well before the end at 4096.
    ramp.instruments[0].samples[0].loop_type = 0;
    ramp.instruments[0].samples[0].volume = 64;
    ramp.instruments[0].samples[0].panning = 255;
    Song r(ramp);
    const std::vector<std::int16_t> ramped = Render(r.player, 3);
    // Frame 0 sits exactly on the first value; the next two sit between it and 1024 and give 388 x
    // 510 >> 10 = 193 and 776 x 510 >> 10 = 386.
    EXPECT_EQ(ramped[1], 0);
    EXPECT_EQ(ramped[3], (388 * 510) >> 10);
    EXPECT_EQ(ramped[5], (776 * 510) >> 10);
    EXPECT_EQ(ramped[4], 0) << "panning 255 leaves the left side silent";

    // 8-bit samples shift by 2 instead of 10.
    Module bytes = Base({Cell{0, 0, kC4, 1}});
    bytes.instruments[0].samples[0] = LoopedWave(4, 100, false);
    bytes.instruments[0].samples[0].volume = 64;
    bytes.instruments[0].samples[0].panning = 0;
    Song b(bytes);
    // The smaller shift makes up for the 8 bits the sample lacks: 100 x 510 >> 2 = 12750, the same
    // as a 16-bit value of 25600 with a shift of 10.
    EXPECT_EQ(Render(b.player, 1)[0], 100 * 510 >> 2);
}

TEST(XmPlayer, MixingSaturatesWhereSumsOverflowAndIsExactElsewhere)
{
    // Four full-scale channels panned hard left: 4 x 16319 overflows 16 bits.
    std::vector<Cell> cells;
    for (int ch = 0; ch < 4; ++ch)
        cells.push_back(Cell{0, ch, kC4, 1});
    Module loud = Base(cells, 4);
    Sample& sample = loud.instruments[0].samples[0];
    sample.values.assign(600, 32767);
    sample.volume = 64;
    sample.panning = 0;
    Song s(loud);
    const std::vector<std::int16_t> out = Render(s.player, 100);
    // One channel gives 32767 x 510 >> 10 = 16319, so four add up to 65276, about twice what a
    // 16-bit sample holds. The sum has to be kept wider than 16 bits and limited at the end.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out[2 * i], 32767) << "held at the top, not wrapped";

    // One channel alone gives exactly its value.
    Module one = loud;
    // Keeps the cell of channel 0 and leaves the module at four channels, three of them now
    // without a note.
    one.patterns[0].cells.resize(1);
    Song o(one);
    EXPECT_EQ(Render(o.player, 1)[0], 32767 * 510 >> 10);
}

TEST(XmPlayer, PeriodsStayInsideTheirBounds)
{
    struct Case {
        bool linear;
        int note, relative_note, finetune;
        Cell effect;
        int want_period;
    };
    // Note 96 with relative note 127 would give 7744 - 223 x 64 = -6528 and is held at 1. Note 1
    // with -128 gives 7744 + 127 x 64 = 15872. A slide of FF moves 255 x 4 = 1020 a tick, so from
    // note 96, at period 1600, two ticks reach the lower bound.
    const Case cases[] = {
        {true, 96, 127, 0, Cell{}, 1},                                      // g = 223: below 1 otherwise
        {true, 1, -128, 0, Cell{}, 7744 + 127 * 64},                        // the lowest note
        {true, 1, -128, 0, Cell{0, 0, 0, 0, 0, 0x2, 0xFF}, xm::kMaxPeriod}, // sliding down stops
        {true, 96, 0, 0, Cell{0, 0, 0, 0, 0, 0x1, 0xFF}, 1},                // sliding up stops at 1
        {false, 1, -128, 0, Cell{}, 907 * 32},                              // notes below the table: its first
        {false, 1, -128, -128, Cell{}, 963 * 32},                           // the Amiga table's largest
        {false, 96, 127, 0, Cell{}, 1},
        {false, 1, 0, 0, Cell{0, 0, 0, 0, 0, 0x2, 0xFF}, 963 * 32},
    };
    for (const Case& c : cases) {
        // Just the effect and its parameter are taken from the case's cell; the note and
        // instrument come from the case itself. An empty Cell leaves the note without an effect.
        Cell note{0, 0, c.note, 1, 0, c.effect.effect, c.effect.parameter};
        Module m = Base({note});
        m.linear_frequencies = c.linear;
        // The longest row F can set, so a slide has 30 ticks of up to 1020 units, 30600 in all, to
        // run into its bound.
        m.speed = 31;
        m.instruments[0].samples[0].relative_note = c.relative_note;
        m.instruments[0].samples[0].finetune = c.finetune;
        Song s(m);
        const std::vector<std::int16_t> out = Render(s.player, 441 * 31);
        EXPECT_EQ(out.size(), 441u * 31 * 2);
        EXPECT_EQ(s.player.channel(0).period, c.want_period) << c.note << " " << c.relative_note;
        // At period 1 the Amiga frequency is 14317456, and that shifted left by 10 no longer fits
        // a 32-bit int. A step that wrapped to a negative value would play the sample backwards
        // from its start.
        EXPECT_GE(s.player.channel(0).step, 0);
    }
}

TEST(XmPlayer, MapEntriesNamingNoSampleAreIgnored)
{
    Module m = Base({Cell{0, 0, kC4, 1}});
    // The map is indexed by note - 1, and its values count samples from 0, so 3 lies past the
    // instrument's one sample.
    m.instruments[0].note_to_sample[kC4 - 1] = 3; // the instrument has one sample
    Song s(m);
    const std::vector<std::int16_t> out = Render(s.player, 2646);
    // The note is passed over before it touches the channel, which keeps a period of 0 and no
    // sample data and so stays silent.
    EXPECT_EQ(s.player.channel(0).period, 0);
    EXPECT_EQ(s.player.channel(0).data, nullptr);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t v) { return v == 0; }));
}

TEST(XmPlayer, Waveforms)
{
    // Four tables of 64 entries. The first is a sine with its peak at 16 and its trough at 48, and
    // the entry 90 at 8 is the one the vibrato case uses on its second tick.
    const auto& w = xm::waveforms();
    EXPECT_EQ(w[0][0], 0);
    EXPECT_EQ(w[0][16], 127);
    EXPECT_EQ(w[0][8], 90);
    EXPECT_EQ(w[0][48], -127);
    // The second falls by 4 an entry: 31 x -4 = -124, then a jump to 127 at the middle and 127 -
    // 31 x 4 = 3 at the end.
    EXPECT_EQ(w[1][0], 0);
    EXPECT_EQ(w[1][31], -124);
    EXPECT_EQ(w[1][32], 127);
    EXPECT_EQ(w[1][63], 3);
    // The third is a square wave that changes sign between entries 31 and 32.
    EXPECT_EQ(w[2][31], 127);
    EXPECT_EQ(w[2][32], -127);
    EXPECT_EQ(w[3][0], 98);
    EXPECT_EQ(w[3][63], -95);
}

} // namespace
