/*
 * Follows pictures from their frames into the textures of the registered hardware and checks the
 * stored bytes in memory. A loader supplies frames, mip_level_count tells how many form a chain,
 * and fill_texture copies or scales them into the levels a device keeps. TextureSimple handles
 * with the same path share one TextureSimpleRep, which stays pending until it is loaded;
 * get_color_texture then hands the result over in a TextureSlot. The fixture tests steer the
 * device through hardware_, whose settings must be in place before the load. The closing tests
 * create textures directly from bytes or files and resolve render targets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/texture_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/alpha_map.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture.h"
#include "vexo/resource/resource.h"

namespace {

using texture_test::AtlasData;
using texture_test::Bytes;
using texture_test::FakeLoader;
using texture_test::MemTexture;
using texture_test::TextureHardware;
using vexo::lib3d::material::SimpleAlphaMap;
using vexo::lib3d::material::Texture;
namespace TextureLoader = vexo::lib3d::material::TextureLoader;
using texture_test::TextureTest;
using texture_test::WaitFilesReady;
using vexo::lib3d::material::count_pending_textures;
using vexo::lib3d::material::fill_texture;
using vexo::lib3d::material::mip_level_count;
using vexo::lib3d::material::TextureRenderTarget;
using vexo::lib3d::material::TextureRenderTargetName;
using vexo::lib3d::material::TextureSimple;
using vexo::lib3d::material::TextureSimpleException;
using vexo::lib3d::material::TextureSimpleName;
using vexo::lib3d::material::TextureSimpleRep;
namespace pf = texture_test::pf;
using vexo::lib3d::hard::TextureSlot;

const Bytes kBlueTexel = {0xFF, 0x00, 0x00, 0xFF}; // BGRA
const Bytes kRedTexel = {0x00, 0x00, 0xFF, 0xFF};
const Bytes kGreenTexel = {0x00, 0xFF, 0x00, 0xFF};
const Bytes kClear = {0x00, 0x00, 0x00, 0x00};

std::string QuadsPng() { return AtlasData() + "/quads.png"; }

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened yields an
// empty result, not an error.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Checks the four quarters of the 16 x 16 quads picture in a level of
// `size` pixels (rows bottom row first, as delivered).
void ExpectQuads(const MemTexture& texture, int level, int size)
{
    // For size 16, h is 8: blue is bottom left, clear bottom right, red top left and green top
    // right. The last probe, (7, 8), is the inner corner of the red quarter, where a shift by one
    // pixel or blending across the border would show.
    const int h = size / 2;
    EXPECT_EQ(texture.Pixel(level, 0, 0), kBlueTexel);
    EXPECT_EQ(texture.Pixel(level, h, 0), kClear);
    EXPECT_EQ(texture.Pixel(level, 0, size - 1), kRedTexel);
    EXPECT_EQ(texture.Pixel(level, size - 1, size - 1), kGreenTexel);
    EXPECT_EQ(texture.Pixel(level, h - 1, h), kRedTexel);
}

TEST(MipLevelCount, CountsFramesThatHalveOneAfterAnother)
{
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        int expected;
    };
    // Counting stops at the first frame that is not half its predecessor in both directions. 128
    // to 60 ends a chain at 2, 256 to 64 ends it at 1, and {256, 128} followed by {128, 128} gives
    // 1 because only the width halved.
    const Case cases[] = {
        {{}, 0},
        {{{64, 64}}, 1},
        {{{256, 256}, {128, 128}, {64, 64}}, 3},
        {{{256, 256}, {128, 128}, {60, 60}}, 2},
        {{{64, 64}, {32, 32}, {20, 20}}, 2},
        {{{256, 256}, {64, 64}}, 1},
        {{{256, 128}, {128, 64}, {64, 32}, {32, 16}}, 4},
        {{{256, 128}, {128, 128}}, 1},
    };
    for (const Case& c : cases) {
        FakeLoader loader(c.sizes);
        EXPECT_EQ(mip_level_count(loader), c.expected) << c.sizes.size();
    }
}

TEST(FillTexture, EachStoredLevelFromItsFrameOrFromFrameZeroScaledDown)
{
    // A three-frame chain on a device that skips level 0: level 1 is frame 1.
    {
        FakeLoader loader({{8, 8}, {4, 4}, {2, 2}});
        // Level 0 would be 8 x 8 and is skipped, so the first stored level is 4 x 4. Frame 1 has
        // just that size and can be used unscaled; (3, 3) is its last pixel.
        MemTexture texture(3, pf::BGRA, 8, 8, 1);
        fill_texture(loader, texture, nullptr, nullptr);
        EXPECT_TRUE(texture.is_loaded());
        EXPECT_EQ(texture.Pixel(1, 3, 3), (Bytes{50, 60, 70, 255}));
    }
    // One frame, two skipped levels: level 2 averages blocks of 4 x 4 of
    // frame 0; a 6 x 2 picture gives two columns, the second from a 2 x 2 block.
    {
        // The picture has only two rows, so a 4 x 4 block covers 4 x 2 = 8 real pixels. The
        // average has to divide by the pixels covered: blue sums to 4 * 200 = 800, and 800 / 8 =
        // 100, whereas dividing by 16 would give 50.
        Bytes pixels(6 * 2 * 4);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * 6 + x) * 4];
                p[0] = std::uint8_t(x < 4 ? (x + y) % 2 * 200 : 100); // blue: 100 average in both columns
                p[1] = std::uint8_t(x < 4 ? 10 : (x == 4 ? 0 : 255)); // green: 10, then 128 (rounded)
                p[2] = 30;
                p[3] = std::uint8_t(y == 0 ? 0 : 255);                 // alpha: 128 (rounded)
            }
        FakeLoader loader({{6, 2}}, pixels);
        MemTexture texture(1, pf::BGRA, 6, 2, 2);
        fill_texture(loader, texture, nullptr, nullptr);
        // The width rounds up, since 6 pixels in blocks of 4 need two columns while 6 / 4 would
        // leave one. The check is an ASSERT because column 1 is read next.
        ASSERT_EQ(texture.levels[2].width, 2);
        EXPECT_EQ(texture.Pixel(2, 0, 0), (Bytes{100, 10, 30, 128}));
        EXPECT_EQ(texture.Pixel(2, 1, 0), (Bytes{100, 128, 30, 128}));
        // Only the level's own row was written; the padding is untouched.
        EXPECT_EQ(texture.levels[2].bytes[2 * 4], 0xCD);
    }
}

TEST(FillTexture, PictureWithoutFramesFillsNothingWithoutCrashing)
{
    FakeLoader loader({});
    MemTexture texture(0, pf::BGRA, 1, 1, 0);
    fill_texture(loader, texture, nullptr, nullptr);
    // The filler is still there in all four bytes, so an empty picture leaves the destination as
    // it was.
    EXPECT_EQ(texture.Pixel(0, 0, 0), (Bytes{0xCD, 0xCD, 0xCD, 0xCD}));
}

using SimpleTextureTest = TextureTest;

TEST_F(SimpleTextureTest, UploadsThePictureToEveryOperationalHardware)
{
    TextureHardware second;
    second.operational = false; // a device that is not working gets nothing
    vexo::lib3d::hard::Manager::add_hardware(&second);
    {
        // The name carries no extension; the load finds quads.png by itself.
        TextureSimple texture(TextureSimpleName(vexo::filesystem::String(AtlasData() + "/quads")));
        TextureSimpleRep& rep = texture.GetRep();
        EXPECT_FALSE(rep.loaded); // pending: an operational hardware exists
        EXPECT_EQ(count_pending_textures(), 1);
        rep.ensure_loaded();
        EXPECT_TRUE(rep.loaded);
        EXPECT_EQ(rep.get_width(true), 16);
        EXPECT_EQ(rep.get_height(true), 16);
        EXPECT_TRUE(rep.has_alpha());
        EXPECT_FALSE(rep.has_loader()); // the picture is not kept
        // The list has a single entry, so one texture was created, and it was asked for one level.
        EXPECT_EQ(hardware_.requested_levels, std::vector<int>{1}); // a PNG has one frame
        EXPECT_EQ(second.created, 0);

        TextureSlot slot;
        texture.get_color_texture(&hardware_, slot);
        ASSERT_EQ(slot.texture, hardware_.last);
        EXPECT_TRUE(slot.has_alpha);
        EXPECT_FALSE(slot.wrap);
        ExpectQuads(*hardware_.last, 0, 16);

        // Asking a hardware without a texture makes the picture pending again.
        texture.get_color_texture(&second, slot);
        EXPECT_EQ(slot.texture, nullptr);
        EXPECT_FALSE(rep.loaded);
        EXPECT_EQ(texture.get_alpha_texture(&hardware_), nullptr); // no companion
    }
    // The manager was given the address of a local object, so it has to be removed before that
    // object goes out of scope. The inner block has already destroyed the texture, while both
    // devices were still registered.
    vexo::lib3d::hard::Manager::remove_hardware(&second);
}

TEST_F(SimpleTextureTest, PictureLargerThanTheDeviceTakesIsScaledDownIntoTheFirstStoredLevel)
{
    // This has to be set before the load, because the texture is created during it. The result
    // counts two levels, of which only level 1 is stored, at 16 / 2 = 8 pixels. The quarters meet
    // at pixel 8, so each 2 x 2 block lies within one colour and the averages stay pure.
    hardware_.skip = 1;
    TextureSimple texture(TextureSimpleName(vexo::filesystem::String(AtlasData() + "/quads")));
    texture.GetRep().ensure_loaded();
    MemTexture& stored = *hardware_.last;
    ASSERT_EQ(stored.get_level_count(), 2);
    EXPECT_EQ(stored.levels[1].width, 8);
    ExpectQuads(stored, 1, 8);
    TextureSlot slot;
    texture.get_color_texture(&hardware_, slot);
    EXPECT_EQ(slot.texture, &stored);
}

TEST_F(SimpleTextureTest, OneRepresentationPerPathEachHandleWithItsOwnWrap)
{
    const vexo::filesystem::String path(AtlasData() + "/quads");
    TextureSimple wrapped(TextureSimpleName(path, true));
    TextureSimple clamped(TextureSimpleName(path, false));
    // The path alone selects the representation, while wrap belongs to the handle. That is why one
    // upload serves both handles and the slots still differ in their wrap flag.
    EXPECT_EQ(&wrapped.GetRep(), &clamped.GetRep());
    EXPECT_EQ(TextureSimple::UseCount(TextureSimpleName(path)), 2);
    wrapped.GetRep().ensure_loaded();
    EXPECT_EQ(hardware_.created, 1);
    TextureSlot a, b;
    wrapped.get_color_texture(&hardware_, a);
    clamped.get_color_texture(&hardware_, b);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_TRUE(a.wrap);
    EXPECT_FALSE(b.wrap);

    // A clone counts as a further user of the shared representation, and destroying it gives that
    // use back.
    auto copy = clamped.clone();
    EXPECT_EQ(TextureSimple::UseCount(TextureSimpleName(path)), 3);
    copy.reset();
    EXPECT_EQ(TextureSimple::UseCount(TextureSimpleName(path)), 2);
}

TEST_F(SimpleTextureTest, SettingImageRebindsOnlyForAnotherPath)
{
    // Both files hold the same picture, so a different representation can only come from the
    // different path.
    CopyPicture(QuadsPng(), "a.png");
    CopyPicture(QuadsPng(), "b.png");
    TextureSimple texture(TextureSimpleName(Name("a"), true));
    TextureSimpleRep* first = &texture.GetRep();
    EXPECT_TRUE(texture.SetPropertyFromString("Image", Path("a")));
    EXPECT_EQ(&texture.GetRep(), first);
    EXPECT_EQ(TextureSimple::UseCount(TextureSimpleName(Name("a"))), 1);

    // Another path releases the representation of "a", whose count falls to 0, and takes one for
    // "b". The pointer kept in first belongs to the old binding, so GetRep() is asked again below.
    texture.ImageProperty().Set(Name("b"));
    EXPECT_EQ(texture.GetName().image, Name("b"));
    EXPECT_EQ(TextureSimple::UseCount(TextureSimpleName(Name("a"))), 0);
    EXPECT_EQ(TextureSimple::UseCount(TextureSimpleName(Name("b"))), 1);
    TextureSlot slot;
    texture.GetRep().ensure_loaded();
    texture.get_color_texture(&hardware_, slot);
    EXPECT_TRUE(slot.wrap); // the handle's wrap stays
}

TEST_F(SimpleTextureTest, SeparateAlphaCompanionGetsAnA8Texture)
{
    const std::string pictures = std::string(test_support::TestDataFolder()) + "/pictures/";
    CopyPicture(pictures + "png_rgb8.png", "c.png");
    // The companion is found by its name, the picture's name followed by "_a". has_alpha() speaks
    // of the colour picture alone, so it stays false while has_separate_alpha() is true, and the
    // two pictures make two textures.
    CopyPicture(pictures + "png_grey8.png", "c_a.png");
    TextureSimple texture(TextureSimpleName(Name("c")));
    TextureSimpleRep& rep = texture.GetRep();
    rep.ensure_loaded();
    EXPECT_TRUE(rep.has_separate_alpha());
    EXPECT_FALSE(rep.has_alpha()); // RGB colour picture
    ASSERT_EQ(hardware_.created, 2);
    auto* alpha = static_cast<MemTexture*>(texture.get_alpha_texture(&hardware_));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->get_picture_format(), pf::A8);
    // The companion's grey level of the bottom-left pixel.
    const Bytes grey = ReadFile(pictures + "png_grey8.rgba");
    // The reference file stores four bytes per pixel with the top row first. Row 8 of a picture 17
    // pixels wide starts at pixel 8 * 17 = 136, which is byte 544. Grey has equal red, green and
    // blue, so the first byte is enough.
    EXPECT_EQ(alpha->Pixel(0, 0, 0)[0], grey[(8 * 17) * 4]);
}

TEST_F(SimpleTextureTest, AlphaMapFromTheUploadedPixels)
{
    TextureSimple texture(TextureSimpleName(vexo::filesystem::String(AtlasData() + "/quads")));
    TextureSimpleRep& rep = texture.GetRep();
    rep.enable_alpha_map(); // pending: built during the upload
    rep.ensure_loaded();
    SimpleAlphaMap* map = rep.get_alpha_map();
    ASSERT_NE(map, nullptr);
    // Rows count from the picture's top edge.
    EXPECT_FALSE(map->is_transparent(2, 2));
    EXPECT_TRUE(map->is_transparent(12, 12));
    EXPECT_FALSE(map->is_transparent(12, 2));
}

TEST_F(SimpleTextureTest, MissingPictureThrowsAndStaysPending)
{
    TextureSimple texture(TextureSimpleName(Name("missing")));
    TextureSimpleRep& rep = texture.GetRep();
    // load() is called directly here, so the files are waited for first.
    WaitFilesReady(rep);
    try {
        rep.load();
        FAIL() << "no error";
    } catch (const TextureSimpleException& e) {
        EXPECT_EQ(e.place, "vexo::lib3d::material::TextureSimpleRep::load");
        EXPECT_EQ(e.description, "Couldn't load texture \"" + Path("missing") + "\": no picture " + Path("missing") +
                                     " (.bmp, .ppm, .jpg, .gif, .png or .pvr)");
        EXPECT_EQ(e.resource, Name("missing"));
    }
    // A failed load leaves no loader behind and keeps the texture pending. The next
    // ensure_loaded() therefore tries again and throws again instead of passing the texture off as
    // loaded.
    EXPECT_FALSE(rep.has_loader());
    EXPECT_EQ(count_pending_textures(), 1);
    EXPECT_THROW(rep.ensure_loaded(), TextureSimpleException);
}

TEST_F(SimpleTextureTest, OversizedPictureFileFailsLikeAnUnreadableOne)
{
    // A multi-gigabyte file of nothing (sparse: it costs no disk) named as a
    // picture: refused unread, so the texture reports what it reports for
    // any picture it could not decode.
    std::ofstream(Path("huge.png")).close();
    // The cast comes before the shift because 3 << 30 does not fit a 32-bit int. The file must
    // already exist for resize_file, hence the empty one created and closed just before.
    std::filesystem::resize_file(Path("huge.png"), std::uintmax_t(3) << 30);
    TextureSimple texture(TextureSimpleName(Name("huge")));
    TextureSimpleRep& rep = texture.GetRep();
    WaitFilesReady(rep);
    try {
        rep.load();
        FAIL() << "no error";
    } catch (const TextureSimpleException& e) {
        // rfind with position 0 can only match at the very start, so this checks the beginning of
        // the message and leaves the reason after it open.
        EXPECT_EQ(e.description.rfind("Couldn't load texture \"" + Path("huge") + "\": " + Path("huge") + ".png: ", 0), 0u)
            << e.description;
    }
}

TEST_F(SimpleTextureTest, TextureLoaderFromMemoryAndFromFile)
{
    const Bytes png = ReadFile(QuadsPng());
    auto texture = TextureLoader::CreateTextureFromMemory(&hardware_, png.data(), png.size());
    ASSERT_NE(texture, nullptr);
    ExpectQuads(static_cast<MemTexture&>(*texture), 0, 16);

    auto fromFile = TextureLoader::CreateTextureFromFile(&hardware_, vexo::filesystem::String(AtlasData() + "/quads"));
    ASSERT_NE(fromFile, nullptr);
    ExpectQuads(static_cast<MemTexture&>(*fromFile), 0, 16);

    // A stopped device gives nothing and no error.
    hardware_.operational = false;
    // The same bytes produced a texture above, so the null comes from the stopped device and not
    // from the picture.
    EXPECT_EQ(TextureLoader::CreateTextureFromMemory(&hardware_, png.data(), png.size()), nullptr);
    // The error cases below need a working device, since a stopped one returns null without
    // throwing.
    hardware_.operational = true;

    const Bytes junk = {'n', 'o', 'p', 'e'};
    try {
        TextureLoader::CreateTextureFromMemory(&hardware_, junk.data(), junk.size());
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& e) {
        EXPECT_EQ(e.place, "vexo::lib3d::material::TextureLoader::CreateTextureFromMemory");
        EXPECT_EQ(e.description, "pl is not valid");
        // Bytes in memory have no name to report, so the resource is empty here, while the file
        // variant below carries the requested path.
        EXPECT_TRUE(e.resource.empty());
    }
    try {
        TextureLoader::CreateTextureFromFile(&hardware_, Name("absent"));
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& e) {
        EXPECT_EQ(e.place, "vexo::lib3d::material::TextureLoader::CreateTextureFromFile");
        EXPECT_EQ(e.description, "pl is not valid");
        EXPECT_EQ(e.resource, Name("absent"));
    }
}

TEST_F(SimpleTextureTest, RenderTargetTexturesFillOnlyTheSlotTexture)
{
    // By name, resolved on every lookup; read from XML.
    TextureRenderTargetName byName;
    const std::string xml = "<Target Name=\"shown\" Wrap=\"false\"/>";
    {
        vexo::xml::Root root(byName, "Target");
        vexo::xml::StreamResource stream(std::make_unique<vexo::resource::Memory>(xml.data(), xml.size()));
        ASSERT_TRUE(stream.Parse(root));
    }
    EXPECT_FALSE(byName.wrap);
    TextureRenderTarget named(byName);
    // Both flags start as true although the name's own wrap is false. If the lookup copied that
    // wrap, the slot would change to false.
    TextureSlot slot{nullptr, true, true};
    named.get_color_texture(&hardware_, slot);
    EXPECT_EQ(slot.texture, &hardware_.named_target);
    EXPECT_TRUE(slot.wrap); // flags untouched
    EXPECT_TRUE(slot.has_alpha);

    TextureRenderTargetName unknown;
    unknown.name = vexo::Atom("nothing");
    TextureRenderTarget none(unknown);
    // The slot still holds the named target from the previous lookup, so the null shows that an
    // unknown name is written through too.
    none.get_color_texture(&hardware_, slot);
    EXPECT_EQ(slot.texture, nullptr);

    // The name can also carry a target itself instead of text to look up, and the clone has to
    // take that target along.
    TextureRenderTarget given{TextureRenderTargetName(hardware_.given_target)};
    auto copy = given.clone();
    copy->get_color_texture(&hardware_, slot);
    EXPECT_EQ(slot.texture, &hardware_.given_target_texture);

    // Unknown attributes are refused.
    TextureRenderTargetName refused;
    const std::string bad = "<Target Name=\"x\" Size=\"3\"/>";
    vexo::xml::Root root(refused, "Target");
    vexo::xml::StreamResource stream(std::make_unique<vexo::resource::Memory>(bad.data(), bad.size()));
    EXPECT_FALSE(stream.Parse(root));

    // The plain base writes only the wrap flag and clones as itself.
    Texture base(vexo::Atom("plain"), true);
    // The start values are the reverse of what a write would leave: wrap is false and a texture is
    // present. Only the wrap flag may change.
    TextureSlot plain{&hardware_.named_target, false, true};
    base.get_color_texture(&hardware_, plain);
    EXPECT_TRUE(plain.wrap);
    EXPECT_EQ(plain.texture, &hardware_.named_target);
    EXPECT_TRUE(base.SetPropertyFromString("Wrap", "false"));
    // The clone takes the current wrap, false since the line above, and not the true given to the
    // constructor.
    auto baseCopy = base.clone_base();
    EXPECT_FALSE(baseCopy->get_wrap());
    EXPECT_EQ(baseCopy->get_name(), vexo::Atom("plain"));
}

} // namespace
