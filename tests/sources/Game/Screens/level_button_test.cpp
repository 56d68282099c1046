// Level buttons from the game's button scene: the look of locked and open
// levels per environment, the stars of completed levels, copies and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "menu_stage.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Screens/LevelButton.h"
#include "sources/Game/Services/LevelProfile.h"
#include "vexo/animate/soul.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/pictureformat/loader.h"
#include "vexo/resource/resource.h"

namespace {

using vexo::lib3d::node::Node;

// Fixture for one button at a time or several side by side: Make hangs each new button under the
// same parent, and the static helpers read its look back through the named nodes of the button
// scene, so these tests depend on those node names.
class LevelButtonTest : public testing::Test {
protected:
    // Returns the button only after 30 updates of 0.05 s, that is 1.5 s of animation time, so Lit
    // reads the stars as the animations have left them.
    LevelButton& Make(const LevelProfile& level)
    {
        LevelButton* button = LevelButton::Create(&parent);
        button->Setup(level);
        // The scene's star animations run at the next updates.
        for (int i = 0; i < 30; ++i)
            vexo::animate::Soul::Creator::Update(0.05f);
        return *button;
    }
    // Sets just the four fields given here; the rest of the record keeps its defaults. The type
    // picks the decoration: the tests below expect Night for 1 and Underwater for 2.
    static LevelProfile Record(int number, int type, bool locked, int flags)
    {
        LevelProfile level;
        level.number = number;
        level.levelType = type;
        level.locked = locked ? 1 : 0;
        level.flags = flags;
        return level;
    }
    // Reads the star's own Visibility, apart from that of the "Stars" node, which StarsShown
    // checks. A star node that is not found counts as not lit.
    static bool Lit(LevelButton& button, int star)
    {
        const std::string name = "StarOn" + std::to_string(star);
        Node* on = button.find_child(vexo::Atom(name), true);
        return on && on->Visibility.Get();
    }
    static bool StarsShown(LevelButton& button)
    {
        return button.find_child(vexo::Atom("Stars"), true)->Visibility.Get();
    }
    // The cast is to a reference, so a "ButtonNumber" node of another type throws std::bad_cast
    // and ends the test instead of giving a null.
    static vexo::lib3d::node::Text& Number(LevelButton& button)
    {
        return dynamic_cast<vexo::lib3d::node::Text&>(*button.find_child(vexo::Atom("ButtonNumber"), true));
    }

    menutest::MenuStage stage;
    // Declared after the stage and therefore destroyed before it, so the buttons' parent never
    // outlives the stage.
    vexo::lib3d::node::Bounds parent{vexo::Atom("Row"), nullptr};
};

TEST_F(LevelButtonTest, ALockedLevelShowsTheDisabledLookAndNoStars)
{
    LevelButton& button = Make(Record(4, 1, true, 0));
    const DecorationDef& night = DecorationConfig::Instance().GetDecorationDef(vexo::Atom("Night"));
    EXPECT_EQ(button.Frame.GetElement(0), vexo::Atom(night.disabledLevelButtonFrame));
    EXPECT_EQ(Number(button).get_text(), L"4");
    EXPECT_EQ(Number(button).get_material_color(), night.disabledLevelButtonTextColor);
    EXPECT_FALSE(StarsShown(button));
    for (int star = 1; star <= 3; ++star)
        EXPECT_FALSE(Lit(button, star));
    // Every button of a row weighs the same.
    auto* weight = dynamic_cast<vexo::lib3d::node::layout::StackProperties*>(button.get_layout_properties());
    // Must stop the test here, because the next line reads through the pointer.
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->Weight, 1.0f);
}

TEST_F(LevelButtonTest, StarsLightOnlyForACompletedLevel)
{
    // Bit n-1 of the flags belongs to star n, and the middle bit, the completed one, gates the
    // other two. So 0b110 lights stars 2 and 3, while 0b101 has the bits of stars 1 and 3 but
    // lights nothing.
    struct Case {
        int flags;
        bool lit[3];
    } cases[] = {
        {0b111, {true, true, true}},
        {0b101, {false, false, false}}, // time and score star without the completed bit
        {0b010, {false, true, false}},
        {0b110, {false, true, true}},
    };
    for (const Case& c : cases) {
        LevelButton& button = Make(Record(2, 2, false, c.flags));
        const DecorationDef& water = DecorationConfig::Instance().GetDecorationDef(vexo::Atom("Underwater"));
        EXPECT_EQ(button.Frame.GetElement(0), vexo::Atom(water.levelButtonFrame));
        EXPECT_EQ(Number(button).get_material_color(), water.levelButtonTextColor);
        // An open level shows its row of stars even when none is lit, as with 0b101; only the
        // locked look hides the row.
        EXPECT_TRUE(StarsShown(button));
        for (int star = 1; star <= 3; ++star)
            EXPECT_EQ(Lit(button, star), c.lit[star - 1]) << "flags " << c.flags << " star " << star;
    }
}

TEST_F(LevelButtonTest, ATypeWithoutDecorationTakesTheDefaultLook)
{
    LevelButton& button = Make(Record(9, 17, false, 0));
    // Compared with a default-constructed DecorationDef, not a frame name written here, so the
    // test still holds if the default frame changes.
    EXPECT_EQ(button.Frame.GetElement(0), vexo::Atom(DecorationDef().levelButtonFrame));
    EXPECT_EQ(Number(button).get_text(), L"9");
}

TEST_F(LevelButtonTest, CopiesStayLevelButtonsAndSetUpAgain)
{
    LevelButton& button = Make(Record(1, 0, true, 0));
    // The copy is held by this pointer and is not put under the parent here.
    std::unique_ptr<Node> copy(button.duplicate());
    auto* again = dynamic_cast<LevelButton*>(copy.get());
    ASSERT_NE(again, nullptr);
    again->Setup(Record(5, 3, false, 0));
    EXPECT_EQ(again->Frame.GetElement(0), vexo::Atom("air_button"));
    EXPECT_EQ(Number(*again).get_text(), L"5");
    // The first button still reads 1 after its copy was set up as level 5, so the two do not share
    // a number node.
    EXPECT_EQ(Number(button).get_text(), L"1");
}

// The level buttons' picture as the package holds it, top row first, RGBA.
struct ButtonSheet {
    // Stays 0 when the picture cannot be read or decoded; the constructor reports failure in no
    // other way, so check it before using the pixels.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    ButtonSheet()
    {
        auto resource = vexo::resource::Manager::CreateResource(vexo::filesystem::String("data/levelselect/buttons.png"));
        std::vector<std::uint8_t> bytes;
        if (!resource || !vexo::resource::ReadAll(*resource, bytes))
            return;
        auto picture = vexo::pictureformat::CreateDecompressorBySignature(bytes.data(), bytes.size());
        if (!picture || picture->frame_count() < 1)
            return;
        width = picture->width(0);
        height = picture->height(0);
        rgba.assign(std::size_t(width) * height * 4, 0);
        picture->reset(vexo::pictureformat::RGBA, 0);
        // Rows arrive from the bottom up, so the first one goes to the end of the buffer: with a
        // height of 4 it lands at y = 3, and the last one at offset 0.
        for (int y = height - 1; y >= 0; --y) // bottom row first
            picture->unpack_row(rgba.data() + std::size_t(y) * width * 4);
    }

    // A frame's rectangle from the atlas (x, y from the top, w, h).
    static std::vector<int> FrameRect(const std::string& frame)
    {
        auto resource =
            vexo::resource::Manager::CreateResource(vexo::filesystem::String("data/levelselect/buttons.atlas"));
        std::vector<std::uint8_t> bytes;
        if (!resource || !vexo::resource::ReadAll(*resource, bytes))
            return {};
        const std::string text(bytes.begin(), bytes.end());
        std::smatch match;
        // Matches only an entry whose Rect follows its Name directly, after one space, with four
        // unsigned whole numbers. Anything else gives an empty list, which the callers test by its
        // size.
        const std::regex pattern("Name=\"" + frame + "\" Rect=\"(\\d+) (\\d+) (\\d+) (\\d+)\"");
        if (!std::regex_search(text, match, pattern))
            return {};
        return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
    }

    // The frame's pixels, row by row.
    std::vector<std::uint8_t> Pixels(const std::string& frame) const
    {
        const std::vector<int> r = FrameRect(frame);
        std::vector<std::uint8_t> out;
        if (r.size() != 4)
            return out;
        // For a rectangle 10 20 30 40 in a picture 100 pixels wide, row 20 is copied from byte
        // (2000 + 10) * 4 = 8040 up to 8160, which is 30 pixels of 4 bytes.
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            out.insert(out.end(), rgba.begin() + (std::ptrdiff_t(y) * width + r[0]) * 4,
                       rgba.begin() + (std::ptrdiff_t(y) * width + r[0] + r[2]) * 4);
        return out;
    }

    // The mean colour (0..1) of the frame where its number stands: the
    // middle third across, from a fifth to a half down.
    vexo::Color Behind(const std::string& frame) const
    {
        const std::vector<int> r = FrameRect(frame);
        double sum[3] = {0, 0, 0};
        int count = 0;
        // Whole-number division sets the edges: a frame of 90 x 100 at 0, 0 is sampled for x 30 to
        // 59 and y 20 to 49, 900 pixels. Alpha is left out of the mean.
        if (r.size() == 4)
            for (int y = r[1] + r[3] / 5; y < r[1] + r[3] / 2; ++y)
                for (int x = r[0] + r[2] / 3; x < r[0] + 2 * r[2] / 3; ++x, ++count)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += rgba[(std::size_t(y) * width + x) * 4 + c] / 255.0;
        // With no frame found nothing was counted; dividing by 1 then gives black instead of a
        // division by zero.
        count = std::max(count, 1);
        return vexo::Color(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
    }
};

// The contrast ratio of two colours (relative luminance, sRGB).
double Contrast(const vexo::Color& a, const vexo::Color& b)
{
    const auto luminance = [](const vexo::Color& c) {
        // Undoes the sRGB curve, since the weights below apply to linear light.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. Equal colours give 1,
    // and white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Locked levels look alike in every environment (one picture, one number
// colour); open ones are coloured; every number, locked or not, stands out
// from its button; and
// the padlock of a locked level stands below the number, not over it.
TEST_F(LevelButtonTest, LockedButtonsLookAlikeAndNumbersStandClear)
{
    const ButtonSheet sheet;
    // Without the picture the pixel buffer is empty, and Pixels and Behind would index into
    // nothing.
    ASSERT_GT(sheet.width, 0);
    std::vector<std::uint8_t> lockedLook;
    vexo::Color lockedNumber;
    for (int type = 0; type < 4; ++type) {
        for (const bool locked : {true, false}) {
            LevelButton& button = Make(Record(type + 2, type, locked, 0));
            const std::string frame = button.Frame.GetElement(0).GetName();
            const vexo::Color number = Number(button).get_material_color();
            const double contrast = Contrast(number, sheet.Behind(frame));
            EXPECT_GE(contrast, 3.0) << frame << " type " << type;
            if (!locked) {
                // An open level is coloured, never a grey a player takes
                // for the locked look.
                const vexo::Color behind = sheet.Behind(frame);
                // The spread between the strongest and weakest channel, which is 0 for a pure
                // grey: (0.2, 0.5, 0.9) gives 0.7 and passes, (0.5, 0.55, 0.6) gives 0.1 and
                // fails.
                const float chroma = std::max({behind.r, behind.g, behind.b}) - std::min({behind.r, behind.g, behind.b});
                EXPECT_GE(chroma, 0.25f) << frame << " reads as grey";
                continue;
            }
            const std::vector<std::uint8_t> look = sheet.Pixels(frame);
            // Two missing frames would both be empty and compare as equal, so an empty look must
            // fail before the comparison.
            ASSERT_FALSE(look.empty()) << frame;
            // Type 0 comes first and sets the reference that types 1 to 3 are compared with; the
            // loop has to keep starting at 0.
            if (type == 0) {
                lockedLook = look;
                lockedNumber = number;
            } else {
                EXPECT_TRUE(look == lockedLook) << frame << " does not look like the other locked buttons";
                EXPECT_EQ(number, lockedNumber) << "type " << type;
            }
            Node* lock = button.find_child(vexo::Atom("Lock"), true);
            ASSERT_NE(lock, nullptr);
            EXPECT_TRUE(lock->Visibility.Get());
            const auto lockBox = lock->get_global_bounds();
            const auto numberBox = Number(button).get_global_bounds();
            // A box without height would let the comparison below pass or fail without saying
            // anything about the layout.
            ASSERT_GT(lockBox.height, 0.0f);
            ASSERT_GT(numberBox.height, 0.0f);
            // y grows upwards: the padlock's top lies below the number's
            // bottom, and both lie inside the button.
            const float lockTop = std::max(lockBox.y, lockBox.y + lockBox.height);
            const float numberBottom = std::min(numberBox.y, numberBox.y + numberBox.height);
            // For example, a padlock at y 10 with height 20 has its top at 30 and clears a number
            // whose bottom is at 35; touching edges fail.
            EXPECT_LT(lockTop, numberBottom) << "type " << type << ": the padlock covers the number";
        }
    }
}

TEST_F(LevelButtonTest, AnUnreadableButtonSceneIsABadResource)
{
    // Has to come before Create, which is to meet this text in place of the button scene.
    stage.Add(LevelButton::kScene, "<NotAScene/>");
    try {
        LevelButton::Create(&parent);
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "vexo::lib3d::node::CreateFromResource");
        EXPECT_EQ(error.description, "error parsing resource");
        EXPECT_EQ(error.resource.str(), LevelButton::kScene);
    }
    // A failed Create must leave no half-built button under the parent.
    EXPECT_TRUE(parent.get_children().empty());
}

} // namespace
