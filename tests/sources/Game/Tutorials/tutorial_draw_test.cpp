// The hint scenes' nodes drawn as the game screen draws them (under Xvfb on
// Mesa's software renderer) on the game's data package, read back and
// compared with golden pictures: a bubble with text, an arrow and content
// with an overlay, and a highlight circle round a candy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialLinkNode.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "tests/support/data_package.h"
#include "tests/support/scene_painter.h"
#include "tests/support/xml_test_support.h"
#include "tutorial_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/resource/provider.h"

namespace {

using render_support::Pixels;
using render_support::Rgb;

const char* const kTutorialCamera = R"(<CameraParallel Name="camera" Width="320" Height="240" Position="160 120"/>)";

// The scenes in memory in front of the data package, with a phrase book.
class Painting {
public:
    Painting()
        : painter(320, 240, [this] {
              auto memory = std::make_unique<xmltest::MemoryProvider>();
              m_memory = memory.get();
              auto package = test_support::DataPackage();
              return std::unique_ptr<vexo::resource::ResourceProvider>(
                  vexo::resource::PriorityProvider::Create(std::move(memory), std::move(package)));
          })
    {
        RegisterTutorialNodeTypes();
        vexo::text::SetDictionary(&phrases);
        TutorialFrameAtlas::Instance().Reload();
    }
    ~Painting() { UnregisterTutorialNodeTypes(); }

    Pixels Draw(const std::string& scene)
    {
        std::unique_ptr<vexo::lib3d::node::Root> root = Read(scene);
        return root ? painter.draw(*root) : Pixels();
    }

    // The scene read, to be drawn as many times as a test needs; null after a
    // failure.
    std::unique_ptr<vexo::lib3d::node::Root> Read(const std::string& scene)
    {
        m_memory->files["test.scene"] = "<Scene>" + std::string(kTutorialCamera) + scene + "</Scene>";
        try {
            return painter.read("test.scene");
        } catch (const vexo::Gluck& error) {
            ADD_FAILURE() << error.place << ": " << error.description;
            return nullptr;
        }
    }

private:
    xmltest::MemoryProvider* m_memory = nullptr;

public:
    scene_painter::ScenePainter painter;
    tutorialtest::PhraseBook phrases;
};

// Within a few steps of the colour on every channel.
void ExpectNear(std::uint32_t got, std::uint32_t want, const char* what)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        EXPECT_NEAR(a, b, 4) << what << std::hex << " got " << got;
    }
}

TEST(TutorialDraw, ABubbleWithTextArrowAndContentOverlay)
{
    Painting painting;
    ASSERT_EQ(painting.painter.error(), "");
    // Width 600 on a 320-pixel layer: 200 wide before the build.
    const Pixels p = painting.Draw(R"(
  <TutorialNode Name="Frame" Position="120 30" Width="600" FixPosition="true" TextId="Tutorial/Short">
    <Alignment Value="0.5 0"/>
    <Arrow Type="arrow"/>
    <Content>
      <Sprite Name="CandyA" Atlas="data/monsters/normal.atlas" Frame="_normal_red_000" Position="35 35"/>
      <Sprite Name="CandyB" Atlas="data/monsters/normal.atlas" Frame="_normal_blue_000" Position="115 35"/>
    </Content>
    <ContentOverlay DefaultSize="150 70">
      <Sprite Name="Spark" Atlas="data/shapes/shapes.atlas" Frame="spark_2" Position="140 60"/>
    </ContentOverlay>
  </TutorialNode>)");
    ASSERT_EQ(p.width, 320);
    // Outside the bubble: the black background; inside its fill: the panel.
    EXPECT_EQ(Rgb(p.AtUp(5, 230)), 0x000000u);
    ExpectNear(Rgb(p.AtUp(270, 50)), 0xFFFAEB, "fill");
    EXPECT_EQ(render_support::CompareGolden(p, "tutorial_bubble"), "");
}

// A bubble that points at something draws nothing while there is nothing to
// point at, however many frames that lasts (a group still forming, a monster
// that no candy of its colour has joined yet): it never stands at its scene
// position without its arrow. Once its target is there it shows, its arrow
// on the target.
TEST(TutorialDraw, ABubbleWaitsUnseenForWhatItPointsAt)
{
    Painting painting;
    ASSERT_EQ(painting.painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painting.Read(R"(
  <TutorialNode Name="Frame" Position="120 30" Width="600" FixPosition="true" TextId="Tutorial/Short" Target="Spot">
    <Alignment Value="0 0"/>
    <Arrow Type="arrow" X="0.2"/>
  </TutorialNode>)");
    ASSERT_TRUE(root);
    const auto drawn = [](const Pixels& p) {
        int lit = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                lit += Rgb(p.AtUp(x, y)) != 0x000000u;
        return lit;
    };
    for (int frame = 0; frame < 200; ++frame) {
        const Pixels p = painting.painter.draw(*root);
        ASSERT_EQ(drawn(p), 0) << "frame " << frame;
    }
    auto* spot = new vexo::lib3d::node::Void(vexo::Atom("Spot"), root.get());
    spot->Position.Set({60.0f, 40.0f});
    spot->set_size(40.0f, 20.0f);
    const Pixels p = painting.painter.draw(*root);
    EXPECT_GT(drawn(p), 2000);
    auto* bubble = dynamic_cast<TutorialNode*>(root->find_child(vexo::Atom("Frame"), true));
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->IsWaitingForTarget());
    EXPECT_TRUE(bubble->GetPiece("Arrow")->Visibility.Get());
}

// A placed bubble stays where it is while its object moves away; its arrow
// reaches the object by growing along its length, keeping its width: the
// pixels it lights outside the bubble grow as its length does, not as its
// length squared (a picture stretched both ways becomes a long wedge whose
// magnified pixels show as steps).
TEST(TutorialDraw, AnArrowToAFarObjectGrowsLongerNotWider)
{
    Painting painting;
    ASSERT_EQ(painting.painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painting.Read(R"(
  <Void Name="Spot" Position="60 40" Width="16" Height="16"/>
  <TutorialNode Name="Frame" Position="120 30" Width="400" FixPosition="true" TextId="Tutorial/Short" Target="Spot">
    <Alignment Value="0 0"/>
    <Arrow Type="arrowLong" X="0.2" SideWidth="10"/>
  </TutorialNode>)");
    ASSERT_TRUE(root);
    auto* bubble = dynamic_cast<TutorialNode*>(root->find_child(vexo::Atom("Frame"), true));
    ASSERT_NE(bubble, nullptr);
    vexo::lib3d::node::Node* spot = root->find_child(vexo::Atom("Spot"), true);
    ASSERT_NE(spot, nullptr);
    dynamic_cast<vexo::lib3d::node::Void*>(spot)->set_size(16.0f, 16.0f);
    // The pixels lit outside the bubble (the arrow), and the arrow's tip.
    const auto arrowPixels = [&](const Pixels& p) {
        const vexo::math::Rect<float> b = bubble->get_global_bounds();
        int lit = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool inBubble = x >= b.x - 1 && x <= b.x + b.width + 1 && y >= b.y - 1 && y <= b.y + b.height + 1;
                lit += !inBubble && Rgb(p.AtUp(x, y)) != 0x000000u;
            }
        return lit;
    };
    const Pixels nearPicture = painting.painter.draw(*root);
    ASSERT_TRUE(bubble->IsPlaced());
    const int nearLit = arrowPixels(nearPicture);
    const vexo::math::Vector2<float> placedTip = bubble->Position.Get();
    ASSERT_GT(nearLit, 100);
    // The object three times as far from the bubble's tip as the arrow is
    // long, straight below it.
    const float arrowLength = TutorialFrameAtlas::Instance().FrameSize("arrowLong").y;
    spot->Position.Set({placedTip.x, placedTip.y - 3.0f * arrowLength});
    const Pixels farPicture = painting.painter.draw(*root);
    EXPECT_EQ(bubble->Position.Get(), placedTip);
    ASSERT_TRUE(bubble->GetPiece("Arrow")->Visibility.Get());
    const int farLit = arrowPixels(farPicture);
    // About four times the near arrow's pixels (its length from the bubble
    // grows about fourfold); a wedge would light about sixteen times as many.
    EXPECT_GT(farLit, 2 * nearLit);
    EXPECT_LT(farLit, 6 * nearLit) << "near " << nearLit << ", far " << farLit;
}

TEST(TutorialDraw, ACircleRoundACandyDarkensTheRest)
{
    Painting painting;
    ASSERT_EQ(painting.painter.error(), "");
    // A 70-pixel candy: the circle is 126 wide (a margin of 56).
    const Pixels p = painting.Draw(R"(
  <Sprite Name="Sky" Src="data/decorations/day_bg" Anchor="0 0" Size="320 240"/>
  <Sprite Name="Candy" Atlas="data/monsters/normal.atlas" Frame="_normal_yellow_000" Position="160 120"/>
  <TutorialCircle Name="Highlight" Width="126" Height="126" Position="160 120"/>)");
    ASSERT_EQ(p.width, 320);
    // Beside the candy, inside the circle, the sky shows as it is; far from
    // it (in the fade bands) and in the circle's own dark ring it is
    // darkened to 30 %.
    const auto bright = [](std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); };
    EXPECT_GT(bright(Rgb(p.AtUp(110, 120))), 3 * 0x90);
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{315, 235}, std::pair{160, 230}, std::pair{30, 120}})
        EXPECT_LT(bright(Rgb(p.AtUp(x, y))), 3 * 0x50) << x << ", " << y;
    EXPECT_EQ(render_support::CompareGolden(p, "tutorial_circle"), "");
}

} // namespace
