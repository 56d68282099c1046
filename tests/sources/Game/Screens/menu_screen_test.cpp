// The menu screen base: set-up before the background particles, their place
// and scale from the design width, the layout properties (the first
// registration of a name stands) and the back key.
#include "sources/Game/Screens/MenuScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Level/level_test_support.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/root.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;

// The tests hang nodes under the stage's "Default" layer, bind a screen to the stage's site and
// then call the screen directly. They read the outcome from the nodes' position, scale and user
// properties. This subclass replaces the two hooks with ones that only log their names, so
// comparing the whole vector checks both which hooks ran and how often.
class RecordingScreen : public MenuScreen {
public:
    void Setup() override { calls.push_back("Setup"); }
    void OnBack() override { calls.push_back("OnBack"); }
    std::vector<std::string> calls;
};

class MenuScreenTest : public ::testing::Test {
protected:
    leveltest::Stage stage; // a 1024 x 768 design camera
    vexo::lib3d::node::Root& root() { return *stage.site.Layer("Default"); }
};

TEST_F(MenuScreenTest, BackgroundParticlesSitAtHalfTheDesignWidthOnBothAxes)
{
    auto* particles = new vexo::lib3d::node::Node(vexo::Atom("BackgroundParticles"), &root());
    RecordingScreen screen;
    screen.SetSite(&stage.site);
    screen.OnActivate();
    EXPECT_EQ(screen.calls, std::vector<std::string>{"Setup"});
    // Half of the 1024 width is 512 on both axes; half of the 768 height would give 384, so y
    // shows that the height plays no part.
    EXPECT_EQ(particles->get_global_position(), Vector2(512.0f, 512.0f));
    EXPECT_FLOAT_EQ(particles->Scale.Get().x, 1024.0f / 960.0f);
    EXPECT_FLOAT_EQ(particles->Scale.Get().y, 1024.0f / 960.0f);
}

TEST_F(MenuScreenTest, OnlyDirectChildrenCountAsBackgroundParticles)
{
    auto* group = new vexo::lib3d::node::Node(vexo::Atom("Group"), &root());
    auto* deep = new vexo::lib3d::node::Node(vexo::Atom("BackgroundParticles"), group);
    RecordingScreen screen;
    screen.SetSite(&stage.site);
    screen.OnActivate();
    EXPECT_EQ(screen.calls, std::vector<std::string>{"Setup"});
    // This node is a grandchild of the layer, so activation leaves it at its default place and
    // scale.
    EXPECT_EQ(deep->Position.Get(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(deep->Scale.Get(), Vector2(1.0f, 1.0f));
}

TEST_F(MenuScreenTest, PreparingANodeTwiceKeepsTheFirstPlace)
{
    auto* group = new vexo::lib3d::node::Node(vexo::Atom("Group"), &root());
    auto* button = new vexo::lib3d::node::Node(vexo::Atom("Button"), group);
    button->Position.Set({10.0f, 20.0f});
    RecordingScreen screen;
    screen.SetSite(&stage.site);
    screen.PrepareLayout("Button");
    // Moved between the two calls, so a second registration that overwrote the first would show up
    // as (30, 40) below.
    button->Position.Set({30.0f, 40.0f});
    screen.PrepareLayout("Button");
    screen.PrepareLayout("Missing"); // skipped
    for (const char* name : {"ToPos", "FromPos", "LayoutedPos"}) {
        auto* property = button->FindPropertyAs<Vector2>(vexo::Atom(name));
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->Get(), Vector2(10.0f, 20.0f)) << name;
    }
    EXPECT_FLOAT_EQ(button->FindPropertyAs<float>(vexo::Atom("LayoutedX"))->Get(), 10.0f);
    EXPECT_FLOAT_EQ(button->FindPropertyAs<float>(vexo::Atom("LayoutedY"))->Get(), 20.0f);
    // The five properties read above are among these ten; the repeated call added none.
    EXPECT_EQ(button->GetUserProperties().size(), 10u);
}

TEST_F(MenuScreenTest, TheBackKeyCallsOnBackAndIsHandledWhileTheScreenLives)
{
    {
        // The inner scope destroys the screen before the second EmitBack, which must then find no
        // handler.
        RecordingScreen screen;
        EXPECT_TRUE(HotkeyManager::Instance().EmitBack());
        EXPECT_EQ(screen.calls, std::vector<std::string>{"OnBack"});
    }
    EXPECT_FALSE(HotkeyManager::Instance().EmitBack());
}

} // namespace
