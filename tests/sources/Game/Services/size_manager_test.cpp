// The design sizes: the camera and field sizes from their files, the lengths
// derived from the field, and the errors of missing or incomplete files.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sources/Game/Services/SizeManager.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_test_support.h"
#include "vexo/gluck.h"

namespace {

const char* const kCamera = "<Camera><CameraParallel Width=\"1024\" Height=\"768\"/></Camera>";
const char* const kSizes = "<Sizes><GameField Width=\"960\" Height=\"720\"/></Sizes>";

struct Files {
    std::optional<std::string> camera;
    std::optional<std::string> sizes;
};

// The sizes read from the files (absent when nullopt), run in a working
// folder that holds other design sizes, as anyone may leave them in a
// shared folder the game is started in: they never stand in for the
// resources, missing or not.
SizeManager Read(const Files& files)
{
    xmltest::MemoryResources resources;
    if (files.camera)
        resources.Add("data/default.camera", *files.camera);
    if (files.sizes)
        resources.Add("data/sizes.xml", *files.sizes);
    vexo_test::TempFolder folder;
    folder.Write("data/default.camera", "<Camera><CameraParallel Width=\"7\" Height=\"7\"/></Camera>");
    folder.Write("data/sizes.xml", "<Sizes><GameField Width=\"7\" Height=\"7\"/></Sizes>");
    vexo_test::WorkingFolder inside(folder.path());
    return SizeManager();
}

TEST(SizeManager, ReadsBothFilesAndDerivesTheLengths)
{
    const SizeManager sizes = Read({kCamera, kSizes});
    EXPECT_EQ(sizes.cameraWidth, 1024.0f);
    EXPECT_EQ(sizes.cameraHeight, 768.0f);
    EXPECT_EQ(sizes.fieldWidth, 960.0f);
    EXPECT_EQ(sizes.fieldHeight, 720.0f);
    EXPECT_FLOAT_EQ(sizes.GetLinkLength(), 85.0f);
    EXPECT_FLOAT_EQ(sizes.GetLinkReach(), 65.0f);
    EXPECT_FLOAT_EQ(sizes.GetShapeRadius(), 35.0f);
}

TEST(SizeManager, ValuesOfTheFiles)
{
    // The first of two elements counts; other elements are ignored.
    const SizeManager first = Read(
        {kCamera, std::string("<Sizes><Other/><GameField Width=\"1\" Height=\"2\"/><GameField Width=\"3\" Height=\"4\"/></Sizes>")});
    EXPECT_EQ(first.fieldWidth, 1.0f);
    EXPECT_EQ(first.fieldHeight, 2.0f);
    EXPECT_FLOAT_EQ(Read({kCamera, std::string("<S><GameField Width=\"480\" Height=\"1\"/></S>")}).GetShapeRadius(),
                    17.5f);
}

// A size that is missing, no number or not above 0 would leave every
// position of the field not a number, or the screens black: refused with
// the file, the element's line and what is allowed.
TEST(SizeManager, RefusesSizesTheGameCannotDrawWith)
{
    const struct {
        Files files;
        std::string description;
    } cases[] = {
        {{kCamera, std::string("<Sizes>\n<GameField Width=\"480\"/></Sizes>")},
         "data/sizes.xml:2: <GameField> Height \"\" is no size (allowed: a number above 0)"},
        {{kCamera, std::string("<Sizes><GameField Width=\"wide\" Height=\"1\"/></Sizes>")},
         "data/sizes.xml:1: <GameField> Width \"wide\" is no size (allowed: a number above 0)"},
        {{kCamera, std::string("<Sizes><GameField Width=\"0\" Height=\"720\"/></Sizes>")},
         "data/sizes.xml:1: <GameField> Width \"0\" is no size (allowed: a number above 0)"},
        {{kCamera, std::string("<Sizes><GameField Width=\"960\" Height=\" -12.5e1px\"/></Sizes>")},
         "data/sizes.xml:1: <GameField> Height \" -12.5e1px\" is no size (allowed: a number above 0)"},
        {{std::string("<Camera>\n\n<CameraParallel Height=\"600\"/></Camera>"), kSizes},
         "data/default.camera:3: <CameraParallel> Width \"\" is no size (allowed: a number above 0)"},
    };
    for (const auto& c : cases) {
        try {
            Read(c.files);
            ADD_FAILURE() << "no error, expected " << c.description;
        } catch (const vexo::GluckBadResource& gluck) {
            EXPECT_EQ(gluck.place, "SizeManager::SizeManager");
            EXPECT_EQ(gluck.description, c.description);
            EXPECT_EQ(gluck.resource.str(), c.description.substr(0, c.description.find(':')));
        }
    }
}

TEST(SizeManager, ErrorsOfMissingAndIncompleteFiles)
{
    const std::string noSizes = "Cannot found \"data/sizes.xml\"";
    const std::string noField = "Cannot found GameField node in \"data/sizes.xml\"";
    const std::string noCamera = "Cannot found \"data/default.camera\"";
    const struct {
        Files files;
        std::string description;
    } cases[] = {
        {{kCamera, std::nullopt}, noSizes},
        {{kCamera, std::string("<Sizes><GameField")}, noSizes},
        {{kCamera, std::string("<Sizes/>")}, noField},
        // Only direct children of the root count.
        {{kCamera, std::string("<Sizes><Group><GameField Width=\"1\" Height=\"1\"/></Group></Sizes>")}, noField},
        {{std::nullopt, kSizes}, noCamera},
        {{std::string("<Camera><CameraParallel"), kSizes}, noCamera},
        {{std::string("<Camera/>"), kSizes}, noCamera},
        {{std::string("<Camera><Group><CameraParallel Width=\"1\" Height=\"1\"/></Group></Camera>"), kSizes}, noCamera},
    };
    for (const auto& c : cases) {
        try {
            Read(c.files);
            ADD_FAILURE() << "no error, expected " << c.description;
        } catch (const vexo::Gluck& gluck) {
            EXPECT_EQ(gluck.place, "SizeManager::SizeManager");
            EXPECT_EQ(gluck.description, c.description);
        }
    }
}

} // namespace
