/*
 * Exercises atlas files from parsing to precaching, on top of a fixture that supplies temporary
 * files and a test hardware. An atlas object starts out pending; ensure_loaded or a precache step
 * reads its frames, and the picture it names then becomes a pending texture that loads separately.
 * The first tests cover parsing, its errors and textures, the next ones the alpha maps of frames
 * and whole pictures. The precache tests drive the shared pending lists with a clock that advances
 * at each reading, so time budgets give exact results.
 */
#include <gtest/gtest.h>

#include "tests/support/texture_test_support.h"
#include "tests/support/wait.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/time.h"

namespace {

using texture_test::AtlasData;
using texture_test::Bytes;
using texture_test::MemTexture;
using texture_test::TextureTest;
using texture_test::WaitFilesReady;
using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::material::AtlasFrame;
using vexo::lib3d::material::count_pending_atlases;
using vexo::lib3d::material::count_pending_textures;
using vexo::lib3d::material::has_pending_precache;
using vexo::lib3d::material::precache_all;
using vexo::lib3d::material::precache_step;
using vexo::lib3d::material::PrecacheClock;
using vexo::lib3d::material::TextureAtlas;
using vexo::lib3d::material::TextureAtlasException;
using vexo::lib3d::material::TextureAtlasFrameException;
using vexo::lib3d::material::TextureAtlasRep;
using vexo::lib3d::material::TextureFrame;
using vexo::lib3d::material::TextureFrameAlphaMap;
using vexo::lib3d::material::TextureSimple;
using vexo::lib3d::material::TextureSimpleException;
using vexo::lib3d::material::TextureSimpleName;
using vexo::lib3d::material::TransformFlipX;
using vexo::lib3d::material::TransformRotateCW;

using AtlasTest = TextureTest;

String QuadsAtlas() { return String(AtlasData() + "/quads.atlas"); }

TEST_F(AtlasTest, ReadsFramesInFileOrder)
{
    // One frame uses separate attributes and two use Rect, and the name "far" appears twice, so
    // the lookups below show which of the two wins.
    Write("a.atlas", R"(<?xml version="1.0"?>
<Atlas TextureSrc="%atlas_data%/quads" Scale="0.5">
  <Frame Name="far" X="100" Y="4" Width="30" Height="40"/>
  <Frame Name="rect" Rect="10 20 30 40" TrimOffset="1 2" OriginalSize="32 44" Transform="FlipX | RotateCW"/>
  <Frame Name="far" Rect="1 1 -2 3"/>
</Atlas>)");
    TextureAtlas atlas(Name("a.atlas"));
    // The same -1 is returned for an unknown name, so a caller cannot tell an unloaded atlas from
    // a missing frame by this result.
    EXPECT_EQ(atlas.find_frame_index(Atom("rect")), -1); // not loaded yet
    EXPECT_EQ(count_pending_atlases(), 1);
    TextureAtlasRep& rep = atlas.ensure_loaded();
    EXPECT_TRUE(rep.loaded);
    ASSERT_EQ(rep.get_frames().size(), 3u);

    // A name finds the earliest frame that carries it; the second "far" can be reached by its
    // index 2 alone.
    const AtlasFrame& far = rep.GetFrame(Atom("far")); // the first of two
    EXPECT_EQ(far.x, 100.0f);
    EXPECT_EQ(far.y, 4.0f);
    EXPECT_EQ(far.scale, 0.5f);
    const AtlasFrame& rect = rep.GetFrame(1);
    EXPECT_EQ(rect.name, Atom("rect"));
    EXPECT_EQ((std::vector<float>{rect.x, rect.y, rect.width, rect.height}), (std::vector<float>{10, 20, 30, 40}));
    EXPECT_EQ(rect.trim_x, 1);
    EXPECT_EQ(rect.trim_y, 2);
    EXPECT_EQ(rect.original_width, 32);
    EXPECT_EQ(rect.original_height, 44);
    // Names joined with | in the file become flags joined bitwise.
    EXPECT_EQ(rect.transform, TransformFlipX | TransformRotateCW);
    // Zero is refused while negative sizes pass, so code that uses a frame has to cope with a
    // width below zero.
    EXPECT_EQ(rep.GetFrame(2).width, -2.0f); // a negative size passes
    EXPECT_EQ(atlas.find_frame_index(Atom("rect")), 1);
    EXPECT_EQ(atlas.find_frame_index(Atom("far")), 0);
    EXPECT_EQ(atlas.find_frame_index(Atom("none")), -1);

    // The picture is a pending image texture of its own, not read by the atlas load.
    ASSERT_NE(rep.get_texture(), nullptr);
    // The macro in TextureSrc has been expanded by now, and the name carries no file extension, as
    // in the atlas.
    EXPECT_EQ(rep.get_texture()->GetName().image, String(AtlasData() + "/quads"));
    EXPECT_FALSE(rep.get_texture()->get_wrap());

    try {
        rep.GetFrame(3);
        FAIL() << "no error";
    } catch (const TextureAtlasFrameException& e) {
        EXPECT_EQ(e.place, "vexo::lib3d::material::TextureAtlasRep::GetFrame");
        EXPECT_EQ(e.description, "Couldn't find atlas index 3");
        // A failed lookup by index reports the index; a failed lookup by name, further down,
        // reports index -1 and the name instead.
        EXPECT_EQ(e.index, 3);
        EXPECT_EQ(e.rep, &rep);
    }
    EXPECT_THROW(rep.GetFrame(-1), TextureAtlasFrameException);
    try {
        rep.GetFrame(Atom("gone"));
        FAIL() << "no error";
    } catch (const TextureAtlasFrameException& e) {
        EXPECT_EQ(e.description, "Couldn't find atlas frame \"gone\"");
        EXPECT_EQ(e.index, -1);
        EXPECT_EQ(e.name, Atom("gone"));
    }
}

TEST_F(AtlasTest, ScaleCloseToOneIsNotGivenToFrames)
{
    // 1.00005 differs from 1 as a float, so the exact comparison below would fail if the value
    // from the file reached the frame.
    Write("a.atlas", R"(<Atlas Scale="1.00005"><Frame Name="f" Rect="0 0 4 4"/></Atlas>)");
    TextureAtlas atlas(Name("a.atlas"));
    EXPECT_EQ(atlas.ensure_loaded().GetFrame(0).scale, 1.0f);
}

TEST_F(AtlasTest, BadFilesFailWithTheAtlasErrorAndKeepTheEarlierLoad)
{
    struct Case {
        const char* what;
        // The null entry makes the test delete the file, so a failed read is tested along the same
        // path as bad content.
        const char* text; // null: no file
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"unknown frame attribute", R"(<Atlas><Frame Name="f" Rect="0 0 4 4" Pivot="0.5 0.5"/></Atlas>)"},
        {"unknown root attribute", R"(<Atlas Texture="x"><Frame Rect="0 0 4 4"/></Atlas>)"},
        {"unknown element", R"(<Atlas><Frame Rect="0 0 4 4"/><Sprite/></Atlas>)"},
        {"wrong root", R"(<Atlases><Frame Rect="0 0 4 4"/></Atlases>)"},
        {"unreadable number", R"(<Atlas><Frame X="left" Width="4" Height="4"/></Atlas>)"},
        {"unknown transform", R"(<Atlas><Frame Rect="0 0 4 4" Transform="Mirror"/></Atlas>)"},
        {"not well-formed", R"(<Atlas><Frame Rect="0 0 4 4"></Atlas>)"},
        {"text in a frame", R"(<Atlas><Frame Rect="0 0 4 4"><![CDATA[x]]></Frame></Atlas>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_ / "bad.atlas");
        // Each case first loads a good file, so there are frames and a picture that the failing
        // load could damage.
        Write("bad.atlas", R"(<Atlas TextureSrc="%atlas_data%/quads"><Frame Name="old" Rect="0 0 8 8"/></Atlas>)");
        TextureAtlas atlas(Name("bad.atlas"));
        TextureAtlasRep& rep = atlas.ensure_loaded();
        TextureSimple* earlier = rep.get_texture();
        if (c.text)
            Write("bad.atlas", c.text);
        else
            std::filesystem::remove(dir_ / "bad.atlas");
        try {
            // Calls load directly to read the file again although the atlas is already loaded.
            rep.load(Name("bad.atlas"));
            ADD_FAILURE() << "no error";
        } catch (const TextureAtlasException& e) {
            EXPECT_EQ(e.place, "vexo::lib3d::material::TextureAtlasRep::load");
            // The atlas, then what its reader refused at its line, where it said.
            const std::string said = "Couldn't load atlas \"" + Path("bad.atlas") + "\"";
            // rfind with position 0 matches at the start of the text only, so this tests for a
            // prefix.
            EXPECT_EQ(e.description.rfind(said, 0), 0u) << e.description;
            if (e.description != said) {
                EXPECT_EQ(e.description.rfind(said + ": " + Path("bad.atlas") + ":1: ", 0), 0u) << e.description;
            }
            EXPECT_EQ(e.resource, Name("bad.atlas"));
            EXPECT_EQ(e.rep, &rep);
        }
        // A failed load must leave the earlier picture and frames in place, which means new data
        // may replace them only after the whole file has been accepted.
        EXPECT_EQ(rep.get_texture(), earlier);
        ASSERT_EQ(rep.get_frames().size(), 1u);
        EXPECT_EQ(rep.get_frames()[0].name, Atom("old"));
    }
}

TEST_F(AtlasTest, FrameOfZeroSizeIsItsOwnError)
{
    // The first text states a width of zero. The second gives Rect three numbers, so the height is
    // missing and counts as zero too.
    for (const char* text : {R"(<Atlas><Frame Name="z" Width="0" Height="3"/></Atlas>)",
                             R"(<Atlas><Frame Name="z" Rect="1 2 3"/></Atlas>)"}) {
        Write("z.atlas", text);
        TextureAtlas atlas(Name("z.atlas"));
        try {
            atlas.ensure_loaded();
            ADD_FAILURE() << "no error for " << text;
        } catch (const TextureAtlasException&) {
            // This error is caught separately because the zero-size error has to arrive as it was
            // thrown, not wrapped in the general message about loading an atlas.
            ADD_FAILURE() << "the atlas error for " << text;
        } catch (const vexo::Gluck& e) {
            EXPECT_EQ(e.place, "vexo::lib3d::material::AtlasDefinition::OnNode");
            EXPECT_EQ(e.description.rfind("Atlas width and height should be greater then 0", 0), 0u) << e.description;
        }
        // The error leaves the atlas unloaded.
        EXPECT_FALSE(atlas.GetRep().loaded);
    }
}

// A rectangle of three numbers is told for what it is: no height.
TEST_F(AtlasTest, ARectOfThreeNumbersIsNamedAsSuch)
{
    // The frame is on the second line, so the ":2:" in the expected message shows that the line is
    // really counted.
    Write("z.atlas", "<Atlas>\n  <Frame Name=\"z\" Rect=\"1 2 3\"/>\n</Atlas>");
    TextureAtlas atlas(Name("z.atlas"));
    try {
        atlas.ensure_loaded();
        ADD_FAILURE() << "no error";
    } catch (const vexo::Gluck& e) {
        EXPECT_EQ(e.description, "Atlas width and height should be greater then 0: " + Path("z.atlas") + ":2: <Frame> \"z\": Rect \"1 2 3\" "
                                 "holds three numbers, no height (allowed: four numbers: x, y, width, height)");
    }
}

TEST_F(AtlasTest, AtlasWithoutFramesAnswersNoSizeAndBecomesPending)
{
    Write("empty.atlas", R"(<Atlas TextureSrc="%atlas_data%/quads"/>)");
    TextureAtlas atlas(Name("empty.atlas"));
    TextureAtlasRep& rep = atlas.ensure_loaded();
    EXPECT_TRUE(rep.loaded);
    EXPECT_EQ(atlas.find_frame_index(Atom("x")), -1);
    // Asking for the size has a side effect on an atlas without frames: it answers 0 and clears
    // the loaded flag, so the check before this call and the one after it differ.
    EXPECT_EQ(rep.get_texture_width(false), 0);
    EXPECT_FALSE(rep.loaded);
}

TEST_F(AtlasTest, AtlasTextureOnTheHardware)
{
    TextureAtlas atlas(QuadsAtlas());
    TextureAtlasRep& rep = atlas.ensure_loaded();
    bool hasAlpha = false;
    // Loading the atlas does not load its picture, so a caller has to expect a null texture until
    // the picture has been loaded as well.
    EXPECT_EQ(rep.get_color_texture(&hardware_, hasAlpha), nullptr); // the picture is still pending
    rep.get_texture_rep()->ensure_loaded();
    EXPECT_EQ(rep.get_texture_width(true), 16);
    EXPECT_EQ(rep.get_texture_height(true), 16);
    EXPECT_EQ(rep.get_color_texture(&hardware_, hasAlpha), hardware_.last);
    EXPECT_TRUE(hasAlpha);
    // The alpha is part of the colour texture here, so there is no second one.
    EXPECT_EQ(rep.get_alpha_texture(&hardware_), nullptr);

    // The clone shares the loaded data instead of reading the file again; the use count for the
    // path rises to 2.
    auto copy = atlas.clone();
    EXPECT_EQ(&copy->GetRep(), &rep);
    EXPECT_EQ(TextureAtlas::UseCount(QuadsAtlas()), 2);
}

TEST_F(AtlasTest, FrameAlphaMapTestsPixelsOfTheFrame)
{
    TextureAtlas atlas(QuadsAtlas());
    TextureAtlasRep& rep = atlas.ensure_loaded();
    rep.enable_alpha_map();
    // The map is given a frame index, and names resolve to an index only after loading, so
    // ensure_loaded has to come first.
    const TextureFrameAlphaMap green(&rep, atlas.find_frame_index(Atom("green")));
    const TextureFrameAlphaMap hole(&rep, atlas.find_frame_index(Atom("hole")));
    const TextureFrameAlphaMap right(&rep, atlas.find_frame_index(Atom("right")));
    EXPECT_FALSE(green.is_transparent(2, 2));
    EXPECT_TRUE(hole.is_transparent(2, 2));
    // y counts up from the frame's bottom edge: the lower half of "right" is the hole.
    EXPECT_TRUE(right.is_transparent(2, 2));
    EXPECT_FALSE(right.is_transparent(2, 13));
    // A map without a frame answers opaque.
    EXPECT_FALSE(TextureFrameAlphaMap().is_transparent(0, 0));

    // A scaled atlas: frame units of 2 pixels, sampled at scale x (x + X).
    Write("scaled.atlas", R"(<Atlas TextureSrc="%atlas_data%/quads" Scale="0.5">
        <Frame Name="s" X="16" Y="0" Width="16" Height="32"/>
        <Frame Name="t" X="0" Y="0" Width="16" Height="32" TrimOffset="16 0"/></Atlas>)");
    TextureAtlas scaled(Name("scaled.atlas"));
    TextureAtlasRep& scaledRep = scaled.ensure_loaded();
    const TextureFrameAlphaMap s(&scaledRep, 0);
    // y is turned over within the frame height of 32: y = 31 is row 0 and y = 0 is row 31. Scaled
    // by 0.5, row 31 gives 15.5, which falls in picture row 15; x is 0.5 * (0 + 16) = 8.
    EXPECT_FALSE(s.is_transparent(0, 31)); // picture (8, 0): green
    EXPECT_TRUE(s.is_transparent(0, 0));   // picture (8, 15): the hole
    const TextureFrameAlphaMap t(&scaledRep, 1);
    // The trim offset is subtracted before scaling: 0.5 * (0 + 0 - 16) = -8, which is outside the
    // picture and therefore transparent.
    EXPECT_TRUE(t.is_transparent(0, 31));  // left of the picture after the trim offset

    // A whole picture: transparent until its size is known, then its alpha.
    TextureSimple plain(TextureSimpleName(String(AtlasData() + "/quads")));
    const TextureFrameAlphaMap picture(&plain.GetRep());
    // Has to be asked before ensure_loaded below. The answer then changes without a new map, since
    // the map looks at the texture's current state.
    EXPECT_TRUE(picture.is_transparent(2, 2));
    plain.GetRep().ensure_loaded();
    EXPECT_FALSE(picture.is_transparent(2, 2));  // bottom-left: blue
    EXPECT_TRUE(picture.is_transparent(12, 2));  // bottom-right: the hole
    EXPECT_FALSE(picture.is_transparent(12, 13)); // top-right: green

    // An atlas without a picture path has no alpha map: never transparent.
    Write("nopicture.atlas", R"(<Atlas><Frame Rect="0 0 4 4"/></Atlas>)");
    TextureAtlas bare(Name("nopicture.atlas"));
    const TextureFrameAlphaMap none(&bare.ensure_loaded(), 0);
    EXPECT_FALSE(none.is_transparent(1, 1));
}

TEST_F(AtlasTest, TextureFrameKeepsOneAlphaMapThatFollowsItsFrame)
{
    TextureFrame frame(QuadsAtlas(), Atom("green"));
    frame.enable_alpha_map();
    // The reference is taken before loading and kept to the end, so the frame may neither move nor
    // replace its map when it loads or changes frame.
    TextureFrameAlphaMap& map = frame.get_alpha_map();
    // Not loaded yet: the frame shows nothing.
    EXPECT_FALSE(map.is_transparent(2, 2));
    ASSERT_TRUE(frame.load());
    EXPECT_FALSE(map.is_transparent(2, 2));

    // The map made on the first call is kept and tests the frame chosen since.
    frame.set_frame(Atom("hole"));
    EXPECT_EQ(&frame.get_alpha_map(), &map);
    // "green" was opaque at this point, so a map still bound to the old frame would fail here.
    EXPECT_TRUE(map.is_transparent(2, 2));
    frame.set_frame_index(4); // "right": its lower half is the hole
    EXPECT_TRUE(map.is_transparent(2, 2));
    EXPECT_FALSE(map.is_transparent(2, 13));

    // A whole picture.
    TextureFrame picture(String(AtlasData() + "/quads"), false);
    TextureFrameAlphaMap& pictureMap = picture.get_alpha_map();
    ASSERT_TRUE(picture.load());
    EXPECT_EQ(&picture.get_alpha_map(), &pictureMap);
    EXPECT_FALSE(pictureMap.is_transparent(2, 2));
    EXPECT_TRUE(pictureMap.is_transparent(12, 2));
}

// ---------------------------------------------------------------------------
// Precaching with an injected clock: every reading advances one tick of one second.

struct StepClock {
    std::uint64_t now = 100;
    int readings = 0;
    PrecacheClock clock()
    {
        // The function holds a pointer to this StepClock, which must outlive the clock it returns.
        // The count rises before it is returned, so the first reading is 101.
        return PrecacheClock{[this] {
                                 ++readings;
                                 return ++now;
                             },
                             1.0};
    }
};

using PrecacheTest = TextureTest;

TEST_F(PrecacheTest, NothingPending)
{
    StepClock clock;
    EXPECT_EQ(precache_step(clock.now, 0.1, clock.clock()), 0);
    EXPECT_FALSE(has_pending_precache());
    EXPECT_EQ(count_pending_textures(), 0);
    EXPECT_EQ(count_pending_atlases(), 0);
}

TEST_F(PrecacheTest, NoBudgetStillLoadsTheFirstOfEachKind)
{
    CopyPicture(AtlasData() + "/quads.png", "a.png");
    CopyPicture(AtlasData() + "/quads.png", "b.png");
    Write("a.atlas", "<Atlas TextureSrc=\"" + Path("a") + "\"><Frame Name=\"f\" Rect=\"0 0 8 8\"/></Atlas>");
    Write("b.atlas", "<Atlas TextureSrc=\"" + Path("b") + "\"><Frame Name=\"g\" Rect=\"8 8 8 8\"/></Atlas>");
    TextureSimple a(TextureSimpleName(Name("a")));
    TextureSimple b(TextureSimpleName(Name("b")));
    TextureAtlas atlasA(Name("a.atlas"));
    TextureAtlas atlasB(Name("b.atlas"));
    EXPECT_EQ(count_pending_textures(), 2);
    EXPECT_EQ(count_pending_atlases(), 2);
    EXPECT_TRUE(has_pending_precache());
    // Waits until the background reading is done, so that what the step loads depends on the
    // budget and not on the speed of the disk.
    WaitFilesReady(a.GetRep());
    WaitFilesReady(b.GetRep());

    StepClock clock;
    // The result is the number of entries pending when the step began, two textures and two
    // atlases, not the number it loaded, which is two.
    EXPECT_EQ(precache_step(clock.now, 0.0, clock.clock()), 4);
    EXPECT_TRUE(a.GetRep().loaded); // key order: a before b
    EXPECT_FALSE(b.GetRep().loaded);
    EXPECT_TRUE(atlasA.GetRep().loaded);
    EXPECT_FALSE(atlasB.GetRep().loaded);
    // The start time is passed in by the caller, so the step itself does not read the clock before
    // its first load.
    EXPECT_EQ(clock.readings, 2); // one reading after each load
    EXPECT_EQ(count_pending_textures(), 1);
    // The picture named by the loaded atlas is "a", already loaded as a texture of its own, so no
    // further texture becomes pending.
    EXPECT_EQ(count_pending_atlases(), 1);

    // The next step continues where this one stopped.
    EXPECT_EQ(precache_step(clock.now, 0.0, clock.clock()), 2);
    EXPECT_TRUE(b.GetRep().loaded);
    EXPECT_TRUE(atlasB.GetRep().loaded);
    EXPECT_FALSE(has_pending_precache());
    EXPECT_EQ(precache_step(clock.now, 0.0, clock.clock()), 0);

    vexo::lib3d::hard::TextureSlot slot;
    b.get_color_texture(&hardware_, slot);
    ASSERT_NE(slot.texture, nullptr);
    EXPECT_EQ(static_cast<MemTexture*>(slot.texture)->Pixel(0, 0, 0), (Bytes{0xFF, 0, 0, 0xFF}));
}

TEST_F(PrecacheTest, BudgetIsMeasuredFromTheStepsStart)
{
    for (const char* name : {"a", "b", "c"})
        CopyPicture(AtlasData() + "/quads.png", std::string(name) + ".png");
    struct Case {
        // The budget is in seconds and compared with the time since the start passed in, not since
        // the call.
        double budget;
        std::uint64_t startBehind; // ticks between the start reading and the call
        int loaded;
    };
    // Readings after the loads are start + behind + 1, + 2, + 3.
    const Case cases[] = {{2.5, 0, 3}, {1.5, 0, 2}, {2.5, 2, 1}, {0.0, 0, 1}, {100.0, 50, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        TextureSimple a(TextureSimpleName(Name("a")));
        TextureSimple b(TextureSimpleName(Name("b")));
        TextureSimple cc(TextureSimpleName(Name("c")));
        for (TextureSimple* t : {&a, &b, &cc})
            WaitFilesReady(t->GetRep());
        StepClock clock;
        const std::uint64_t start = clock.now;
        clock.now += c.startBehind;
        // The clock is read after each load, and loading stops once the budget is used up. With
        // 1.5 the elapsed times are 1 and 2, so two load; with 2.5 and a start 2 ticks behind, the
        // first reading is already 3, so one loads. The result stays 3, the number pending at the
        // start.
        EXPECT_EQ(precache_step(start, c.budget, clock.clock()), 3);
        EXPECT_EQ(3 - count_pending_textures(), c.loaded);
    }
}

TEST_F(PrecacheTest, DeviceResetMakesTexturesPendingAndTheyComeBack)
{
    CopyPicture(AtlasData() + "/quads.png", "a.png");
    TextureSimple a(TextureSimpleName(Name("a")));
    TextureAtlas atlas(QuadsAtlas());
    a.GetRep().ensure_loaded();
    atlas.ensure_loaded();
    atlas.GetRep().get_texture_rep()->ensure_loaded();
    EXPECT_FALSE(has_pending_precache());
    // Remembered so that the uploads after the reset can be counted on their own.
    const int created = hardware_.created;

    // A reset: the hardware leaves the manager and comes back.
    vexo::lib3d::hard::Manager::remove_hardware(&hardware_);
    vexo::lib3d::hard::Manager::add_hardware(&hardware_);
    // Both pictures lost their textures, the single one and the one of the atlas. The frames do
    // not depend on the device, so the atlas itself stays loaded.
    EXPECT_EQ(count_pending_textures(), 2);
    EXPECT_EQ(count_pending_atlases(), 0);
    vexo::lib3d::hard::TextureSlot slot;
    a.get_color_texture(&hardware_, slot);
    EXPECT_EQ(slot.texture, nullptr);

    // Steps with the real clock until the pictures are read again and uploaded.
    EXPECT_TRUE(vexo_test::WaitFor("the pictures to be read and uploaded again", [] { return count_pending_textures() == 0; },
                                   [] {
                                       // Each pass loads what has been read so far, and the pause
                                       // gives the background reader time for the rest.
                                       precache_step(vexo::GetTicks(), 0.1);
                                       std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                   }));
    // Exactly one new texture for each of the two pictures, so nothing was uploaded twice.
    EXPECT_EQ(hardware_.created, created + 2);
    a.get_color_texture(&hardware_, slot);
    ASSERT_NE(slot.texture, nullptr);
    EXPECT_EQ(static_cast<MemTexture*>(slot.texture)->Pixel(0, 0, 15), (Bytes{0, 0, 0xFF, 0xFF}));
    bool hasAlpha = false;
    EXPECT_NE(atlas.GetRep().get_color_texture(&hardware_, hasAlpha), nullptr);
}

// precache_all loads in one call what steps load over many frames: the
// pictures whose files the background loader may not have read yet, the
// atlases, and the pictures the atlases name (pending only once their atlas
// has loaded).
TEST_F(PrecacheTest, AllLoadsEveryPendingPictureAndTheAtlasesPictures)
{
    for (const char* name : {"a", "b", "c"})
        CopyPicture(AtlasData() + "/quads.png", std::string(name) + ".png");
    Write("c.atlas", "<Atlas TextureSrc=\"" + Path("c") + "\"><Frame Name=\"f\" Rect=\"0 0 8 8\"/></Atlas>");
    TextureSimple a(TextureSimpleName(Name("a")));
    TextureSimple b(TextureSimpleName(Name("b")));
    TextureAtlas atlas(Name("c.atlas"));
    // Picture "c" is not counted yet, because the atlas that names it has not been loaded.
    EXPECT_EQ(count_pending_textures(), 2);
    EXPECT_EQ(count_pending_atlases(), 1);

    // Nothing waits for the files beforehand, so the call has to do that itself. Its result counts
    // what it loaded, including "c", which became pending on the way; precache_step returns what
    // was pending at its start.
    EXPECT_EQ(precache_all(), 4); // a, b, the atlas, then its picture c
    EXPECT_FALSE(has_pending_precache());
    EXPECT_TRUE(a.GetRep().loaded);
    EXPECT_TRUE(b.GetRep().loaded);
    ASSERT_TRUE(atlas.GetRep().loaded);
    ASSERT_NE(atlas.GetRep().get_texture_rep(), nullptr);
    EXPECT_TRUE(atlas.GetRep().get_texture_rep()->loaded);
    vexo::lib3d::hard::TextureSlot slot;
    b.get_color_texture(&hardware_, slot);
    ASSERT_NE(slot.texture, nullptr);
    EXPECT_EQ(static_cast<MemTexture*>(slot.texture)->Pixel(0, 0, 0), (Bytes{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(precache_all(), 0);

    // What a step would throw, it throws.
    TextureSimple missing(TextureSimpleName(Name("missing")));
    EXPECT_THROW(precache_all(), TextureSimpleException);
}

TEST_F(PrecacheTest, LoadErrorsReachTheCaller)
{
    TextureSimple missing(TextureSimpleName(Name("missing")));
    // The step should meet a finished, failed read here and not one that is still running.
    WaitFilesReady(missing.GetRep());
    StepClock clock;
    EXPECT_THROW(precache_step(clock.now, 0.1, clock.clock()), TextureSimpleException);
    // A texture that failed stays pending, so a later step tries it again and can throw again.
    EXPECT_EQ(count_pending_textures(), 1);

    TextureAtlas atlas(Name("missing.atlas"));
    EXPECT_THROW(precache_step(clock.now, 0.1, clock.clock()), vexo::GluckBadResource);
}

} // namespace
