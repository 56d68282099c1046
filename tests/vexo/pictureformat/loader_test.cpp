#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/picture_test_util.h"
#include "tests/support/render_support.h"
#include "tests/support/wait.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/alpha_map.h"
#include "vexo/lib3d/material/texture.h"
#include "vexo/pictureformat/resource_loader.h"
#include "vexo/resource/active.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"
#include "tests/support/zip_builder.h"

#include <sys/stat.h>

namespace {

using picture_test::Bytes;
using picture_test::FixturePath;
using picture_test::FlipRows;
using picture_test::ReadFixture;
using vexo::pictureformat::A8;
using vexo::pictureformat::BGRA;
using vexo::pictureformat::MemoryLoader;
using vexo::pictureformat::ResourceLoader;
using vexo::pictureformat::RGB;
using vexo::pictureformat::RGBA;
using vexo_test::PeakMemory;
namespace fs = std::filesystem;

TEST(MemoryLoader, ChoosesTheDecoderBySignature)
{
    struct Case {
        const char* file;
        bool valid;
    };
    // BMP and PPM bytes are not recognised from memory.
    const Case cases[] = {{"jpeg_baseline.jpg", true}, {"png_rgb8.png", true}, {"gif89.gif", true},
                          {"bmp24.bmp", false},        {"ppm_plain.ppm", false}};
    for (const Case& c : cases) {
        const Bytes bytes = ReadFixture(c.file);
        MemoryLoader loader(bytes.data(), bytes.size());
        EXPECT_TRUE(loader.is_ready());
        EXPECT_EQ(loader.is_valid(), c.valid) << c.file;
        EXPECT_FALSE(loader.has_alpha());
        if (c.valid) {
            EXPECT_EQ(loader.width(0), 17);
            EXPECT_EQ(loader.frame_count(), 1);
        }
    }
    MemoryLoader none(nullptr, 0);
    EXPECT_FALSE(none.is_valid());
    Bytes row(4, 0xAA);
    none.reset(BGRA, 0);
    none.unpack_row(row.data());
    EXPECT_EQ(row, Bytes(4, 0xAA));
}

TEST(MemoryLoader, UndecodablePictureIsNotValid)
{
    // A JPEG signature over bytes that are no picture: no frames.
    const Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
    MemoryLoader loader(bytes.data(), bytes.size());
    EXPECT_FALSE(loader.is_valid());
}

// Runs with the resource and background-loader services over a fresh folder
// of candidate files.
class ResourceLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = vexo_test::UniqueTempPath("vexo_pictures_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Copy(const std::string& fixture, const std::string& as) { fs::copy_file(FixturePath(fixture), dir_ / as); }
    vexo::filesystem::String Name(const std::string& stem) const { return vexo::filesystem::String((dir_ / stem).string()); }

    // Polls like the texture code does, with a bound.
    static void PollUntilReady(vexo::pictureformat::Loader& loader)
    {
        ASSERT_TRUE(vexo_test::WaitFor("the loader to be ready", [&loader] { return loader.is_ready(); }));
    }

    vexo::resource::ActiveMultithreaded::Creator services_;
    fs::path dir_;
};

TEST_F(ResourceLoaderTest, ColourAndMatchingCompanion)
{
    Copy("png_rgb8.png", "pic.png");
    Copy("png_grey8.png", "pic_a.png");
    ResourceLoader loader(Name("pic"));
    PollUntilReady(loader);
    ASSERT_TRUE(loader.is_valid());
    ASSERT_TRUE(loader.has_alpha());
    EXPECT_EQ(loader.format(), RGB);
    // The companion's grey level is the alpha.
    const Bytes grey = ReadFixture("png_grey8.rgba");
    Bytes row(17);
    loader.reset_alpha(A8, 0);
    loader.unpack_alpha_row(row.data());  // the bottom row
    for (int x = 0; x < 17; ++x)
        EXPECT_EQ(row[x], grey[(8 * 17 + x) * 4]) << x;
    Bytes colour(17 * 3);
    loader.reset(RGB, 0);
    loader.unpack_row(colour.data());
    const Bytes rgba = ReadFixture("png_rgb8.rgba");
    for (int x = 0; x < 17; ++x)
        EXPECT_EQ(colour[x * 3], rgba[(8 * 17 + x) * 4]) << x;
}

TEST_F(ResourceLoaderTest, CompanionOfAnotherSizeIsDropped)
{
    Copy("png_rgb8.png", "pic.png");
    Copy("gif_small.gif", "pic_a.gif");  // 5 x 3
    ResourceLoader loader(Name("pic"));
    loader.wait();
    EXPECT_TRUE(loader.is_valid());
    EXPECT_FALSE(loader.has_alpha());
}

TEST_F(ResourceLoaderTest, ProbeOrder)
{
    // BMP wins over PNG for the colour; the PNG companion over the GIF one.
    Copy("bmp24.bmp", "pic.bmp");
    Copy("gif_small.gif", "pic.png");  // would fail as a PNG if it were chosen
    Copy("png_grey8.png", "pic_a.png");
    Copy("gif89.gif", "pic_a.gif");
    ResourceLoader loader(Name("pic"));
    loader.wait();
    ASSERT_TRUE(loader.is_valid());
    EXPECT_EQ(loader.width(0), 17);
    ASSERT_TRUE(loader.has_alpha());
    Bytes row(17);
    loader.reset_alpha(A8, 0);
    loader.unpack_alpha_row(row.data());
    EXPECT_EQ(row[1], ReadFixture("png_grey8.rgba")[(8 * 17 + 1) * 4]);
}

TEST_F(ResourceLoaderTest, EachFormatByItsSuffix)
{
    for (const char* ext : {"bmp", "ppm", "jpg", "gif", "png"}) {
        const std::string fixture = std::string(ext) == "bmp"   ? "bmp32.bmp"
                                    : std::string(ext) == "ppm" ? "ppm_comments.ppm"
                                    : std::string(ext) == "jpg" ? "jpeg_progressive.jpg"
                                    : std::string(ext) == "gif" ? "gif_interlaced.gif"
                                                                : "png_rgba16.png";
        Copy(fixture, std::string("p_") + ext + "." + ext);
        ResourceLoader loader(Name(std::string("p_") + ext));
        loader.wait();
        ASSERT_TRUE(loader.is_valid()) << ext;
        Bytes rgba(17 * 9 * 4);
        loader.reset(RGBA, 0);
        for (int y = 0; y < 9; ++y)
            loader.unpack_row(rgba.data() + y * 17 * 4);
        EXPECT_EQ(FlipRows(rgba, 17, 9, 4), ReadFixture(fixture.substr(0, fixture.rfind('.')) + ".rgba")) << ext;
    }
}

TEST_F(ResourceLoaderTest, OversizedCandidatesAreRefusedUnread)
{
    // Sparse files: as large as they claim, but no disk and, unread, no memory.
    auto sparse = [this](const std::string& as, std::uintmax_t size) {
        std::ofstream(dir_ / as).close();
        fs::resize_file(dir_ / as, size);
    };
    const long peakBefore = PeakMemory();

    // An oversized colour candidate counts as present and undecodable: the
    // PNG after it is not tried, and the picture is empty.
    sparse("pic.jpg", std::uintmax_t(3) << 30);
    Copy("png_rgb8.png", "pic.png");
    ResourceLoader colour(Name("pic"));
    colour.wait();
    EXPECT_FALSE(colour.is_valid());

    // Just over the bound, as a companion: dropped, the colour picture stays.
    Copy("png_rgb8.png", "solo.png");
    sparse("solo_a.png", std::uintmax_t(ResourceLoader::kMaxCandidateSize) + 1);
    ResourceLoader companion(Name("solo"));
    companion.wait();
    EXPECT_TRUE(companion.is_valid());
    EXPECT_FALSE(companion.has_alpha());

    // Neither file was read into memory.
    EXPECT_LT(PeakMemory() - peakBefore, long(64) << 20);
}

TEST_F(ResourceLoaderTest, NothingPresentIsReadyButNotValid)
{
    ResourceLoader loader(Name("missing"));
    PollUntilReady(loader);
    EXPECT_FALSE(loader.is_valid());
    EXPECT_FALSE(loader.has_alpha());
    EXPECT_EQ(loader.frame_count(), 0);
}

// A picture that gives nothing is named with its file and what is wrong
// with it, in our words: nothing of libpng's reaches stdout or stderr.
TEST_F(ResourceLoaderTest, WhyAPictureGivesNothingNamesItsFile)
{
    const Bytes png = ReadFixture("png_rgb8.png");
    const Bytes jpeg = ReadFixture("jpeg_baseline.jpg");
    struct Case {
        const char* what;
        std::string bytes; // written as "<stem>.png"; empty: no file
        std::string why;   // after "<stem>.png: "; empty: the picture decodes
    };
    const Case cases[] = {
        {"a whole picture", std::string(png.begin(), png.end()), ""},
        {"cut short", std::string(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
         "no PNG picture the game decodes: "},
        {"another format", std::string(jpeg.begin(), jpeg.end()), "a JPEG picture, not PNG as its name says"},
        {"no picture at all", "not what it should be", "no PNG picture the game decodes: no PNG signature"},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string stem = "picture" + std::to_string(k++);
        std::ofstream(dir_ / (stem + ".png"), std::ios::binary) << c.bytes;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::string why = vexo::pictureformat::WhyNoPicture(Name(stem));
        ResourceLoader loader(Name(stem));
        PollUntilReady(loader);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(loader.is_valid(), c.why.empty()) << c.what;
        if (c.why.empty())
            EXPECT_EQ(why, "") << c.what;
        else
            EXPECT_EQ(why.rfind(Name(stem).str() + ".png: " + c.why, 0), 0u) << c.what << ": " << why;
    }
    EXPECT_EQ(vexo::pictureformat::WhyNoPicture(Name("missing")),
              "no picture " + Name("missing").str() + " (.bmp, .ppm, .jpg, .gif, .png or .pvr)");
}

TEST_F(ResourceLoaderTest, MissingFrameThrows)
{
    Copy("bmp24.bmp", "pic.bmp");
    ResourceLoader loader(Name("pic"));
    loader.wait();
    EXPECT_THROW(loader.reset(BGRA, 1), vexo::Gluck);
}

TEST_F(ResourceLoaderTest, AlphaMapFromThePictureFile)
{
    Copy("png_rgba8.png", "pic.png");
    vexo::lib3d::material::SimpleAlphaMap map(Name("pic"));
    ASSERT_TRUE(map.has_alpha());
    EXPECT_EQ(map.columns(), 5);
    EXPECT_EQ(map.rows(), 3);
    // Compare every cell with the expected alpha, counted from the top row.
    const Bytes rgba = ReadFixture("png_rgba8.rgba");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            int transparent = 0, total = 0;
            for (int y = 4 * r; y < std::min(9, 4 * r + 4); ++y)
                for (int x = 4 * c; x < std::min(17, 4 * c + 4); ++x, ++total)
                    transparent += rgba[(y * 17 + x) * 4 + 3] < 127;
            EXPECT_EQ(map.is_transparent(4 * c, 4 * r), transparent > total / 2) << c << "," << r;
        }
    Copy("png_rgb8.png", "opaque.png");
    vexo::lib3d::material::SimpleAlphaMap none(Name("opaque"));
    EXPECT_FALSE(none.has_alpha());
}

// Each kind of picture file, loaded by name onto the Direct3D 9 hardware (in
// the format the device stores) and drawn texel for texel into a window under
// Xvfb, shows the colours that the reference decoders give for the file.
TEST(PictureOnTheDevice, ShowsTheColoursOfTheFile)
{
    vexo::resource::ActiveMultithreaded::Creator services;
    constexpr int kSize = 32, kWidth = 17, kHeight = 9;
    render_support::Device device{kSize, kSize};
    ASSERT_TRUE(device.ok);
    render_support::Hardware& hardware = *device.hardware;
    for (const char* name : {"bmp24", "ppm_plain", "ppm_comments", "png_rgb8", "gif89", "jpeg_baseline"}) {
        SCOPED_TRACE(name);
        auto texture = vexo::lib3d::material::TextureLoader::CreateTextureFromFile(
            &hardware, vexo::filesystem::String(FixturePath(name)));
        ASSERT_NE(texture, nullptr);
        // The whole picture as a quad of its own size at the origin (y up,
        // v counted from the bottom row), point sampled.
        vexo::lib3d::hard::SpriteModel sprite;
        sprite.corners[0] = {0, 0};
        sprite.corners[1] = {0, float(kHeight)};
        sprite.corners[2] = {float(kWidth), float(kHeight)};
        sprite.corners[3] = {float(kWidth), 0};
        sprite.uvs.uv[0] = {0, 0};
        sprite.uvs.uv[1] = {0, 1};
        sprite.uvs.uv[2] = {1, 1};
        sprite.uvs.uv[3] = {1, 0};
        sprite.textures.push_back(vexo::lib3d::hard::TextureSlot{texture.get(), false, false});
        sprite.filtering = false;
        vexo::lib3d::hard::RenderList list;
        list.clear();
        list.projection = render_support::PixelProjection(kSize, kSize);
        list.viewport_left = -1;
        list.viewport_right = 1;
        list.viewport_top = 1;
        list.viewport_bottom = -1;
        list.clear_color = vexo::Color(0, 0, 0, 1);
        list.get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>()->add_sprite(sprite);
        ASSERT_TRUE(hardware.start_frame());
        hardware.render(list, &hardware);
        const render_support::Pixels shown = render_support::ReadBackBuffer(hardware);
        hardware.end_frame();

        const Bytes expected = ReadFixture(std::string(name) + ".rgba");  // top row first
        ASSERT_EQ(expected.size(), std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* e = expected.data() + (std::size_t(y) * kWidth + x) * 4;
                const std::uint32_t rgb = std::uint32_t(e[0]) << 16 | std::uint32_t(e[1]) << 8 | e[2];
                ASSERT_EQ(render_support::Rgb(shown.At(x, kSize - kHeight + y)), rgb) << "pixel " << x << "," << y;
            }
    }
}

} // namespace

namespace {

std::string PackageFirstFixtureText(const std::string& name)
{
    const Bytes bytes = picture_test::ReadFixture(name);
    return std::string(bytes.begin(), bytes.end());
}

// A data package in front of plain files of a working folder, as the game
// lays its resources out: the package's members under "common/", then the
// folder's files.
class PackageBeforeFolderServices : public vexo::resource::ActiveMultithreaded::Creator {
public:
    PackageBeforeFolderServices(const std::string& package, const std::string& folder)
        : vexo::resource::Manager::Creator([package, folder] {
              auto list = std::make_unique<vexo::resource::PriorityProvider>();
              list->Add(vexo::resource::StrictPrefixAdapter::Create(
                  vexo::filesystem::String("common/"), vexo::resource::ProviderZip::Create(vexo::filesystem::String(package))));
              list->Add(vexo::resource::StrictPrefixAdapter::Create(vexo::filesystem::String(folder + "/"),
                                                                    vexo::resource::ProviderFile::Create()));
              return list;
          })
    {}
};

// A picture the package holds, in whatever format, comes before a file of
// that name on disk in a format tried earlier, and takes no alpha companion
// from there (one of its size, which would show through it); the folder's
// files count only for a picture the package lacks, companion and all. A
// FIFO there, named as a picture, neither blocks the load nor counts.
TEST(ResourceLoaderPackageFirst, ThePackagesPictureInAnyFormatBeatsAWorkingFolderFile)
{
    const vexo_test::TempFolder folder;
    const std::string packageFolder = folder / "app";
    const std::string working = folder / "cwd";
    fs::create_directories(packageFolder);
    fs::create_directories(working);
    ASSERT_TRUE(vexo_test::WriteZip(packageFolder + "/data.pak",
                                    {{"common/logo.png", PackageFirstFixtureText("png_rgb8.png")}}));
    fs::copy_file(FixturePath("gif_small.gif"), working + "/logo.bmp"); // would not decode as a BMP
    fs::copy_file(FixturePath("bmp24.bmp"), working + "/logo_a.bmp"); // the package picture's size
    fs::copy_file(FixturePath("bmp24.bmp"), working + "/only.bmp");
    fs::copy_file(FixturePath("bmp24.bmp"), working + "/only_a.bmp");
    ASSERT_EQ(::mkfifo((working + "/logo.ppm").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((working + "/only.jpg").c_str(), 0600), 0);
    PackageBeforeFolderServices services(packageFolder + "/data.pak", working);

    ResourceLoader logo{vexo::filesystem::String("logo")};
    ASSERT_TRUE(vexo_test::WaitFor("the package's picture to load", [&logo] { return logo.is_ready(); }));
    ASSERT_TRUE(logo.is_valid()) << "the working folder's logo.bmp was taken";
    EXPECT_EQ(logo.format(), RGB);
    EXPECT_EQ(logo.width(0), 17);
    EXPECT_FALSE(logo.has_alpha()) << "the working folder's logo_a.bmp was taken";

    // Only in the folder: found there.
    ResourceLoader only{vexo::filesystem::String("only")};
    ASSERT_TRUE(vexo_test::WaitFor("the folder's picture to load", [&only] { return only.is_ready(); }));
    ASSERT_TRUE(only.is_valid());
    EXPECT_EQ(only.width(0), 17);
    EXPECT_TRUE(only.has_alpha());
}

} // namespace
