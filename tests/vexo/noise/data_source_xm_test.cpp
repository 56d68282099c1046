// The ".xm" sound source: reads at the song's end, the restart position,
// rewind, and the two sides of its frames.
#include <gtest/gtest.h>

#include "vexo/noise/data_source_xm.h"
#include "xm/xm_test_support.h"

namespace {

using vexo::noise::DataSourceXM;
using xm_test::Cell;
using xm_test::Module;
using xm_test::Pattern;
using xm_test::Sample;
using xm_test::Write;

std::unique_ptr<vexo::resource::Resource> ModuleResource(const std::string& bytes)
{
    return std::make_unique<vexo::resource::Memory>(bytes.data(), bytes.size());
}

// Two one-row entries of two ticks (1764 frames); restart at entry 1. Channel 0 plays a constant sample panned hard left, so the left
// side is 10000 x 510 >> 10 and the right side 0 while it sounds.
Module TwoEntries()
{
    Module m;
    m.speed = 2;
    m.orders = {0, 1};
    m.restart_position = 1;
    m.patterns = {Pattern{1, {Cell{0, 0, 49, 1}}}, Pattern{1, {}}};
    Sample s;
    s.sixteen_bits = true;
    s.values.assign(64, 10000);
    s.loop_type = 1;
    s.loop_length = 64;
    s.panning = 0;
    m.instruments.push_back(OneSampleInstrument("flat", s));
    return m;
}

TEST(DataSourceXM, TheSongEndsOnceThenGoesOnFromItsRestartEntry)
{
    DataSourceXM source(ModuleResource(Write(TwoEntries())));
    ASSERT_TRUE(source.is_loaded());
    EXPECT_EQ(source.read(1000), 1000);
    EXPECT_EQ(source.read(1000), 764) << "the rest of the song";
    EXPECT_EQ(source.read(1000), 0) << "the end, once";
    EXPECT_FALSE(source.player().has_ended()) << "restarted";
    EXPECT_EQ(source.player().order_position(), 1) << "put back to the restart entry";
    EXPECT_EQ(source.read(5000), 882) << "entry 1 alone";
    EXPECT_TRUE(source.player().has_ended());
    EXPECT_EQ(source.read(5000), 0);
    EXPECT_EQ(source.read(500), 500) << "again from entry 1";
    source.rewind();
    EXPECT_EQ(source.read(5000), 382 + 882);
    EXPECT_EQ(source.player().order_position(), 1);
    EXPECT_EQ(source.read(0), 0);
    EXPECT_EQ(source.read(-5), 0);
    EXPECT_TRUE(source.player().has_ended()) << "reads of nothing restart nothing";
    EXPECT_EQ(source.read(10), 0);
    EXPECT_EQ(source.read(10), 10);
}

TEST(DataSourceXM, SaysWhenItsSongHasBeenPlayedThrough)
{
    // A song that ends.
    DataSourceXM ends(ModuleResource(Write(TwoEntries())));
    EXPECT_EQ(ends.read(1000), 1000);
    EXPECT_FALSE(ends.played_through());
    EXPECT_EQ(ends.read(1000), 764);
    EXPECT_TRUE(ends.played_through());
    EXPECT_EQ(ends.read(1000), 0);
    EXPECT_TRUE(ends.played_through()) << "and stays so";
    // A song that loops: entry 1 jumps back to entry 0 and never ends.
    Module m = TwoEntries();
    m.patterns[1].cells = {Cell{0, 0, 0, 0, 0, 0xB, 0}};
    DataSourceXM loops(ModuleResource(Write(m)));
    EXPECT_EQ(loops.read(1764), 1764);
    EXPECT_FALSE(loops.played_through()) << "both entries, once";
    EXPECT_EQ(loops.read(1), 1);
    EXPECT_TRUE(loops.played_through());
    EXPECT_EQ(loops.read(5000), 5000) << "it plays on";
}

TEST(DataSourceXM, GetHandsOutEachSideAtAnyWidth)
{
    DataSourceXM source(ModuleResource(Write(TwoEntries())));
    ASSERT_EQ(source.read(4), 4);
    std::int16_t left[4] = {}, right[4] = {}, back_right[4] = {};
    EXPECT_EQ(source.get(vexo::noise::OUTPUT_LEFT, reinterpret_cast<std::uint8_t*>(left), 2, 16), 4);
    source.get(vexo::noise::OUTPUT_RIGHT, reinterpret_cast<std::uint8_t*>(right), 2, 16);
    source.get(vexo::noise::OUTPUT_BACK_RIGHT, reinterpret_cast<std::uint8_t*>(back_right), 2, 16);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], 10000 * 510 >> 10);
        EXPECT_EQ(right[i], 0);
        EXPECT_EQ(back_right[i], 0);
    }
    std::uint8_t bytes[4] = {};
    source.get(vexo::noise::OUTPUT_MONO, bytes, 1, 8);
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(((10000 * 510 >> 10) >> 8) + 0x80)) << "the top 8 bits, unsigned";
    EXPECT_EQ(source.get(vexo::noise::OUTPUT_LEFT, nullptr, 2, 16), 0);
}

TEST(DataSourceXM, RewindGoesToTheRestartEntry)
{
    DataSourceXM source(ModuleResource(Write(TwoEntries())));
    source.read(100);
    EXPECT_EQ(source.player().order_position(), 0);
    source.rewind();
    // The row under way keeps its ticks (341 + 441 frames); then entry 1.
    EXPECT_EQ(source.read(5000), 341 + 441 + 882);
    EXPECT_EQ(source.player().order_position(), 1);
    EXPECT_EQ(source.read(1), 0);
}

TEST(DataSourceXM, AModuleThatDidNotLoadReadsNothing)
{
    DataSourceXM bad(ModuleResource("Extended Module: x"));
    EXPECT_FALSE(bad.is_loaded());
    EXPECT_EQ(bad.read(100), 0);
    DataSourceXM none(std::unique_ptr<vexo::resource::Resource>{});
    EXPECT_FALSE(none.is_loaded());
    // Without a resource service the name opens nothing.
    DataSourceXM unnamed(vexo::filesystem::String("no/service"));
    EXPECT_FALSE(unnamed.is_loaded());
}

} // namespace
