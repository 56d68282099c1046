// Level buttons from the game's button scene: the look of locked and open
// levels per environment, the stars of completed levels, copies and errors.
#include <gtest/gtest.h>

#include <memory>

#include "menu_stage.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Screens/LevelButton.h"
#include "sources/Game/Services/LevelProfile.h"
#include "vexo/animate/soul.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/text.h"

namespace {

using vexo::lib3d::node::Node;

class LevelButtonTest : public testing::Test {
protected:
    LevelButton& Make(const LevelProfile& level)
    {
        LevelButton* button = LevelButton::Create(&parent);
        button->Setup(level);
        // The scene's star animations run at the next updates.
        for (int i = 0; i < 30; ++i)
            vexo::animate::Soul::Creator::Update(0.05f);
        return *button;
    }
    static LevelProfile Record(int number, int type, bool locked, int flags)
    {
        LevelProfile level;
        level.number = number;
        level.levelType = type;
        level.locked = locked ? 1 : 0;
        level.flags = flags;
        return level;
    }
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
    static vexo::lib3d::node::Text& Number(LevelButton& button)
    {
        return dynamic_cast<vexo::lib3d::node::Text&>(*button.find_child(vexo::Atom("ButtonNumber"), true));
    }

    menutest::MenuStage stage;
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
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->Weight, 1.0f);
}

TEST_F(LevelButtonTest, StarsLightOnlyForACompletedLevel)
{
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
        EXPECT_TRUE(StarsShown(button));
        for (int star = 1; star <= 3; ++star)
            EXPECT_EQ(Lit(button, star), c.lit[star - 1]) << "flags " << c.flags << " star " << star;
    }
}

TEST_F(LevelButtonTest, ATypeWithoutDecorationTakesTheDefaultLook)
{
    LevelButton& button = Make(Record(9, 17, false, 0));
    EXPECT_EQ(button.Frame.GetElement(0), vexo::Atom(DecorationDef().levelButtonFrame));
    EXPECT_EQ(Number(button).get_text(), L"9");
}

TEST_F(LevelButtonTest, CopiesStayLevelButtonsAndSetUpAgain)
{
    LevelButton& button = Make(Record(1, 0, true, 0));
    std::unique_ptr<Node> copy(button.duplicate());
    auto* again = dynamic_cast<LevelButton*>(copy.get());
    ASSERT_NE(again, nullptr);
    again->Setup(Record(5, 3, false, 0));
    EXPECT_EQ(again->Frame.GetElement(0), vexo::Atom("air_button"));
    EXPECT_EQ(Number(*again).get_text(), L"5");
    EXPECT_EQ(Number(button).get_text(), L"1");
}

TEST_F(LevelButtonTest, AnUnreadableButtonSceneIsABadResource)
{
    stage.Add(LevelButton::kScene, "<NotAScene/>");
    try {
        LevelButton::Create(&parent);
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "vexo::lib3d::node::CreateFromResource");
        EXPECT_EQ(error.description, "error parsing resource");
        EXPECT_EQ(error.resource.str(), LevelButton::kScene);
    }
    EXPECT_TRUE(parent.get_children().empty());
}

} // namespace
