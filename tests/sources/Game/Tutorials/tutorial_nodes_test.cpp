// The hint scenes' node types: the highlight circle (its size round an
// object, its pieces, its bounds, copies), the link node holding its ends,
// and the text bubble (arrange, build sizes, the arrow's shift, the arrow on
// its target's object, language rules, copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sources/Game/Level/Shape.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialLinkNode.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "tutorial_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/math/matrix.h"

namespace {

using tutorialtest::AttachedLevel;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Root;
using vexo::lib3d::node::Sprite;
using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;

// A scene read into a new root of that size.
std::unique_ptr<Root> Read(tutorialtest::Stage& stage, const std::string& scene, Vector2 size = {1024, 768})
{
    stage.Put("data/tutorials/node_test.scene", scene);
    auto root = std::make_unique<Root>(vexo::Atom("Layer"));
    root->set_size(size);
    if (!vexo::lib3d::node::ReadScene(*root, vexo::filesystem::String("data/tutorials/node_test.scene")))
        throw std::runtime_error("scene not read");
    return root;
}

template <class T>
T* Child(Node& root, const char* name)
{
    return dynamic_cast<T*>(root.find_child(vexo::Atom(name), true));
}

TEST(TutorialCircle, FollowsItsObjectWithAMarginOfEightyPercent)
{
    tutorialtest::Stage stage;
    LevelProfile profile;
    auto level = AttachedLevel(stage, profile);
    auto* target = new vexo::lib3d::node::Void(vexo::Atom("Target"), stage.site.Layer("Default"));
    target->set_size(100, 60);
    target->Position.Set({200, 300});
    auto root = Read(stage, R"(<Scene><TutorialCircle Name="Highlight" Width="50" Height="40"/></Scene>)");
    auto* circle = Child<TutorialCircle>(*root, "Highlight");
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->Track()); // no level, no query
    EXPECT_EQ(circle->GetBounds(), Rect(0, 0, 0, 0));
    circle->SetLevel(level.get());
    circle->SetBoundsQuery("Nowhere");
    EXPECT_FALSE(circle->Track());
    EXPECT_EQ(circle->GetWidth(), 50.0f);
    circle->SetBoundsQuery("Target");
    ASSERT_TRUE(circle->Track());
    EXPECT_EQ(circle->Position.Get(), Vector2(250, 330));
    EXPECT_FLOAT_EQ(circle->GetWidth(), 148.0f);
    EXPECT_FLOAT_EQ(circle->GetHeight(), 108.0f);
    EXPECT_FLOAT_EQ(circle->GetInnerSize().x, 60.0f);
    EXPECT_FLOAT_EQ(circle->GetInnerSize().y, 36.0f);
    // Centred, 1.5 times the inner size.
    const Rect bounds = circle->GetBounds();
    EXPECT_FLOAT_EQ(bounds.x, -45);
    EXPECT_FLOAT_EQ(bounds.y, -27);
    EXPECT_FLOAT_EQ(bounds.width, 90);
    EXPECT_FLOAT_EQ(bounds.height, 54);
    // The pieces: five sprites of size 1, scaled to their extents.
    const auto& pieces = circle->get_children();
    ASSERT_EQ(pieces.size(), 5u);
    const char* names[] = {"Circle", "Left", "Right", "Right", "Right"};
    const Vector2 positions[] = {{0, 0}, {-74, 0}, {74, 0}, {0, 54}, {0, -54}};
    const Vector2 scales[] = {{148, 108}, {3000, 108}, {3000, 108}, {6000, 3000}, {6000, 3000}};
    const Vector2 anchors[] = {{0.5f, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0.5f, 0}, {0.5f, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        auto* sprite = dynamic_cast<Sprite*>(pieces[i]);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->Name.Get().GetName(), names[i]);
        EXPECT_EQ(sprite->Position.Get(), positions[i]) << i;
        EXPECT_EQ(sprite->Scale.Get(), scales[i]) << i;
        EXPECT_EQ(sprite->Anchor.Get(), anchors[i]) << i;
        EXPECT_EQ(sprite->Size.Get(), (vexo::math::Vector2<int>(1, 1)));
    }
    EXPECT_TRUE(circle->GetCircleSprite()->get_filter_texture());

    // A copy takes its pieces from its own children and keeps its level.
    std::unique_ptr<Node> copy(circle->duplicate());
    auto& twin = static_cast<TutorialCircle&>(*copy);
    EXPECT_EQ(twin.GetLevel(), level.get());
    EXPECT_EQ(twin.get_children().size(), 5u);
    EXPECT_EQ(twin.GetCircleSprite(), twin.get_children()[0]);
    target->Position.Set({0, 0});
    ASSERT_TRUE(twin.Track());
    EXPECT_EQ(twin.get_children().size(), 5u);
    EXPECT_EQ(twin.get_children()[1]->Position.Get(), Vector2(-74, 0));
    EXPECT_EQ(circle->get_children()[1]->Position.Get(), Vector2(-74, 0));
}

TEST(TutorialCircle, WithoutFadeItDrawsNothingButStillFollows)
{
    tutorialtest::Stage stage;
    LevelProfile profile;
    auto level = AttachedLevel(stage, profile);
    auto* target = new vexo::lib3d::node::Void(vexo::Atom("Target"), stage.site.Layer("Default"));
    target->set_size(100, 60);
    auto root = Read(stage, R"(<Scene><TutorialCircle Name="Highlight" Fade="false" BoundsQuery="Target"/></Scene>)");
    auto* circle = Child<TutorialCircle>(*root, "Highlight");
    circle->SetLevel(level.get());
    ASSERT_TRUE(circle->Track());
    EXPECT_TRUE(circle->get_children().empty());
    EXPECT_FLOAT_EQ(circle->GetWidth(), 148.0f);
    EXPECT_TRUE(circle->IsFound());
}

TEST(TutorialLinkNode, HoldsItsEndsAtItsSlotsEveryFrame)
{
    tutorialtest::Stage stage;
    auto root = Read(stage, R"(<Scene>
  <Sprite Name="A" Atlas="data/monsters/normal.atlas" Frame="_normal_red_000"/>
  <Sprite Name="B" Atlas="data/monsters/normal.atlas" Frame="_normal_red_001"/>
  <TutorialLinkNode Name="Link" LeftNode="A" RightNode="B" LeftColor="Blue" RightColor="Mauve" Position="100 200"/>
</Scene>)");
    auto* link = Child<TutorialLinkNode>(*root, "Link");
    ASSERT_NE(link, nullptr);
    // The "link" frame: 64 x 16, anchored at its centre.
    const Rect bounds = link->GetBounds();
    const auto& ends = link->GetEnds();
    ASSERT_NE(ends.left.slot, nullptr);
    EXPECT_EQ(ends.left.slot->Position.Get(), Vector2(bounds.x - 0.1f * bounds.width, bounds.y + bounds.height / 2));
    EXPECT_EQ(ends.right.slot->Position.Get(), Vector2(bounds.x + 1.1f * bounds.width, bounds.y + bounds.height / 2));
    EXPECT_EQ(ends.left.colour.b, GetCandyLinkColor(2).b);
    EXPECT_EQ(ends.right.colour.r, 1.0f); // an unknown word: white
    EXPECT_EQ(ends.right.colour.g, 1.0f);
    stage.Pump(1.0f / 60);
    EXPECT_EQ(Child<Node>(*root, "A")->get_global_position(), ends.left.slot->get_global_position());
    link->Position.Set({300, 50});
    stage.Pump(1.0f / 60);
    EXPECT_EQ(Child<Node>(*root, "B")->get_global_position(), ends.right.slot->get_global_position());
    EXPECT_EQ(Child<Node>(*root, "B")->get_global_position().x, 300 + bounds.x + 1.1f * bounds.width);

    try {
        Read(stage, R"(<Scene><TutorialLinkNode LeftNode="Nobody"/></Scene>)");
        FAIL() << "no assertion";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "sources/Game/Tutorials/TutorialLinkNode");
        EXPECT_EQ(error.description, "pr->left.linkedNode");
    }
}

// A bubble of 200 x 50 content, no text: with 20 x 20 corners and the
// default margin of 12 it is 264 x 114.
const char* const kBubble = R"(<Scene>
  <TutorialNode Name="Frame" Position="100 64" Width="400">%s
    <Content><Void Name="Box" Width="200" Height="50"/></Content>
  </TutorialNode>
</Scene>)";

std::string Bubble(const std::string& more)
{
    std::string text = kBubble;
    text.replace(text.find("%s"), 2, more);
    return text;
}

TEST(TutorialNode, ArrangeScalesFromTheDesignScreenOnce)
{
    tutorialtest::Stage stage;
    auto root = Read(stage, Bubble(R"(<MinimumSize Value="100 50"/>)"), {1920, 1080});
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    ASSERT_NE(bubble, nullptr);
    bubble->Update(true);
    EXPECT_FLOAT_EQ(bubble->GetWidth(), 800.0f);
    EXPECT_EQ(bubble->GetMinimumSize(), Vector2(200, 100));
    EXPECT_EQ(bubble->Position.Get(), Vector2(200, 108));
    bubble->Update(true); // a second pass changes nothing
    EXPECT_FLOAT_EQ(bubble->GetWidth(), 800.0f);
    EXPECT_EQ(bubble->Position.Get(), Vector2(200, 108));

    auto fixed = Read(stage, R"(<Scene><TutorialNode Name="Frame" Position="100 64" FixPosition="true"/></Scene>)",
                      {1920, 1080});
    auto* still = Child<TutorialNode>(*fixed, "Frame");
    still->Update(true);
    EXPECT_FLOAT_EQ(still->GetWidth(), 800.0f);
    EXPECT_EQ(still->Position.Get(), Vector2(100, 64));
}

TEST(TutorialNode, BuildSizesTheBubbleRoundItsContent)
{
    tutorialtest::Stage stage;
    ASSERT_EQ(TutorialFrameAtlas::Instance().CornerSize(), Vector2(20, 20));
    auto root = Read(stage, Bubble(""));
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    bubble->Build();
    EXPECT_FLOAT_EQ(bubble->GetWidth(), 264.0f);
    EXPECT_FLOAT_EQ(bubble->GetHeight(), 114.0f);
    // Pieces with 1-px overlaps; the corners' integer sizes from the atlas.
    EXPECT_EQ(bubble->GetPiece("CornerRT")->Position.Get(), Vector2(244, 94));
    EXPECT_EQ(bubble->GetPiece("Fill")->Position.Get(), Vector2(19, 19));
    EXPECT_EQ(bubble->GetPiece("Fill")->Size.Get(), (vexo::math::Vector2<int>(226, 76)));
    EXPECT_EQ(bubble->GetPiece("SideT")->Size.Get(), (vexo::math::Vector2<int>(226, 0)));
    EXPECT_EQ(bubble->GetPiece("SideT")->get_height(), 20);
    EXPECT_EQ(bubble->GetPiece("SideL")->Position.Get(), Vector2(0, 19));
    EXPECT_EQ(bubble->GetBounds(), Rect(0, 0, 264, 114));
    // The content is centred inside the margins (above the absent text).
    EXPECT_EQ(bubble->GetContent()->Position.Get(), Vector2(32, 32));

    // MinimumSize where it is larger.
    auto larger = Read(stage, Bubble(R"(<MinimumSize Value="300 200"/>)"));
    auto* big = Child<TutorialNode>(*larger, "Frame");
    big->Build();
    EXPECT_FLOAT_EQ(big->GetWidth(), 300.0f);
    EXPECT_FLOAT_EQ(big->GetHeight(), 200.0f);
}

TEST(TutorialNode, TheArrowMovesTheBubbleBesideItsTip)
{
    tutorialtest::Stage stage;
    ASSERT_EQ(TutorialFrameAtlas::Instance().FrameSize("arrow"), Vector2(40, 30));
    auto root = Read(stage, Bubble(R"(<Alignment Value="0.5 0"/><Arrow Type="arrow"/>)"));
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    bubble->Build();
    // (-132, 0) for the alignment, then (60, 10).
    EXPECT_EQ(bubble->GetPiece("CornerLB")->Position.Get(), Vector2(-72, 10));
    Sprite* arrow = bubble->GetPiece("Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Position.Get(), Vector2(0, 0));
    EXPECT_EQ(arrow->Scale.Get(), Vector2(1, 1));
    EXPECT_EQ(arrow->Anchor.Get(), Vector2(1, 0));
    EXPECT_EQ(bubble->GetBounds(), Rect(-72, 10, 264, 114));

    // Aligned at the top left the arrow is mirrored both ways.
    auto other = Read(stage, Bubble(R"(<Alignment Value="0 1"/><Arrow Type="arrow" X="0.2"/>)"));
    auto* mirrored = Child<TutorialNode>(*other, "Frame");
    mirrored->Build();
    EXPECT_EQ(mirrored->GetPiece("Arrow")->Scale.Get(), Vector2(-1, -1));
    // dx = 0 - (224 x 0.2 - 40) - (0 - 40 + 20) = 15.2; dy = -(30 - 20).
    EXPECT_NEAR(mirrored->GetPiece("CornerLB")->Position.Get().x, 15.2f, 1e-4);
    EXPECT_FLOAT_EQ(mirrored->GetPiece("CornerLB")->Position.Get().y, -114 - 10);
}

TEST(TutorialNode, TextTakesThePhraseAndTheLanguagesLineRules)
{
    tutorialtest::Stage stage;
    struct Row {
        const char* language;
        int rules;
    };
    const Row rows[] = {{"en", 0}, {"ja", 1}, {"ko", 1}, {"zhcn", 1}, {"cn", 1}, {"de", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        TutorialNode::SetLanguageOverride(row.language);
        auto root = Read(stage, R"(<Scene><TutorialNode Name="Frame" TextId="Title/Subtitle"/></Scene>)");
        auto* bubble = Child<TutorialNode>(*root, "Frame");
        bubble->Build();
        vexo::lib3d::node::Text* text = bubble->GetText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->get_params().layoutRules, row.rules);
        EXPECT_EQ(text->get_text(), L"Link the candies, pop the groups");
        EXPECT_EQ(text->get_params().maxWidth, 400 - 24 - 40);
        EXPECT_EQ(text->Position.Get(), Vector2(32, 32));
        EXPECT_FLOAT_EQ(bubble->GetWidth(), text->get_width() + 64.0f);
        EXPECT_FLOAT_EQ(bubble->GetHeight(), text->get_height() + 64.0f);
    }
    TutorialNode::SetLanguageOverride("");
}

TEST(TutorialNode, AFontSetsTheMarginByTheHeightOfAW)
{
    tutorialtest::Stage stage;
    auto root = Read(stage, R"(<Scene>
  <TutorialNode Name="Frame" TextId="Tutorial/Short" Font="data/fonts/level_end.font"/>
</Scene>)");
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    bubble->Build();
    vexo::lib3d::node::Text w(vexo::Atom("w"), nullptr);
    w.set_font(vexo::filesystem::String("data/fonts/level_end.font"));
    w.set_text(L"w", false);
    const float margin = static_cast<float>(w.get_height());
    ASSERT_NE(margin, 12.0f); // not the margin without a font
    vexo::lib3d::node::Text* text = bubble->GetText();
    EXPECT_EQ(text->Position.Get(), Vector2(20 + margin, 20 + margin));
    EXPECT_FLOAT_EQ(bubble->GetWidth(), text->get_width() + 2 * margin + 40);
    EXPECT_EQ(text->get_params().maxWidth, static_cast<int>(400 - 2 * margin - 40));
}

// A bubble of 264 x 114 (kBubble's) whose arrow points at the object the
// circle "Highlight" follows, on a 1024 x 768 layer.
const char* const kTargetBubble = R"(<Scene>
  <TutorialCircle Name="Highlight" Fade="false"/>
  <TutorialNode Name="Frame" Position="100 64" Width="400" Target="Highlight">
    <Alignment Value="0 0"/><Arrow Type="arrow" X="0.2"/>
    <Content><Void Name="Box" Width="200" Height="50"/></Content>
  </TutorialNode>
</Scene>)";

TEST(TutorialNode, ATargetsArrowPointsAtItsObjectFromASideWhereTheBubbleStaysOnTheLayer)
{
    tutorialtest::Stage stage;
    struct Row {
        const char* where;
        Rect object;       // the circle's object (layer, y up)
        Vector2 tip;       // where the arrow's tip goes
        Vector2 alignment; // the side the bubble takes
        float arrowX;      // the arrow's place along it
    };
    // With the arrow mirrored across (X 0.8) the bubble reaches 64.8 px to
    // the right of its tip, 71.3 px while it springs open (x 1.1): kept 8 px
    // inside the layer's edge, the tip would lie at 1024 - 8 - 71.3, left of
    // the object; it takes the object's left end, the bubble on the layer.
    const Row rows[] = {
        // The scene's side: above the object's top edge, to the right.
        {"bottom left", Rect(100, 20, 80, 40), Vector2(140, 60), Vector2(0, 0), 0.2f},
        // No room above: below the bottom edge.
        {"top left", Rect(100, 700, 80, 40), Vector2(140, 700), Vector2(0, 1), 0.2f},
        // No room on the right: to the left; with the arrow where the scene
        // puts it (mirrored, X 0.8) the bubble would reach past the layer's
        // edge from any point of the object's edge, so the arrow moves to
        // the bubble's far end (X 0.95) and points at the object's middle,
        // the bubble whole on the layer.
        {"bottom right", Rect(950, 20, 60, 40), Vector2(980, 60), Vector2(1, 0), 0.95f},
        // A wider object: the tip slides along its edge to where the sprung
        // bubble ends 8 px inside the layer (1016 - 71.28).
        {"right, wide", Rect(900, 20, 110, 40), Vector2(944.72f, 60), Vector2(1, 0), 0.8f},
        {"top right", Rect(950, 700, 60, 40), Vector2(980, 700), Vector2(1, 1), 0.95f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        auto root = Read(stage, kTargetBubble);
        auto* circle = Child<TutorialCircle>(*root, "Highlight");
        auto* bubble = Child<TutorialNode>(*root, "Frame");
        bubble->Update(true);
        circle->Follow(row.object);
        bubble->FollowTarget();
        EXPECT_NEAR(bubble->Position.Get().x, row.tip.x, 1e-3);
        EXPECT_NEAR(bubble->Position.Get().y, row.tip.y, 1e-3);
        EXPECT_EQ(bubble->GetAlignment(), row.alignment);
        EXPECT_FLOAT_EQ(bubble->GetArrow().X, row.arrowX);
        Sprite* arrow = bubble->GetPiece("Arrow");
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->Visibility.Get());
        EXPECT_EQ(arrow->get_global_position(), bubble->Position.Get());
        // Mirrored towards the bubble, which lies whole on the layer and
        // clear of the object, on the side the arrow comes from.
        EXPECT_EQ(arrow->Scale.Get(), Vector2(row.alignment.x < 0.5f ? -1 : 1, row.alignment.y > 0.5f ? -1 : 1));
        const Rect on = bubble->get_global_bounds();
        EXPECT_GE(on.x, 0);
        EXPECT_GE(on.y, 0);
        EXPECT_LE(on.x + on.width, 1024 + 1e-3);
        EXPECT_LE(on.y + on.height, 768);
        if (row.alignment.y < 0.5f)
            EXPECT_GE(on.y, row.object.y + row.object.height);
        else
            EXPECT_LE(on.y + on.height, row.object.y);
        // Sprung open by the hint's fade (x 1.1 about the tip), the bubble
        // still lies on the layer, 8 px inside its edges.
        const Vector2 tip = bubble->Position.Get();
        const float x0 = tip.x + (on.x - tip.x) * 1.1f, x1 = tip.x + (on.x + on.width - tip.x) * 1.1f;
        const float y0 = tip.y + (on.y - tip.y) * 1.1f, y1 = tip.y + (on.y + on.height - tip.y) * 1.1f;
        EXPECT_GE(x0, 8 - 1e-3);
        EXPECT_LE(x1, 1016 + 1e-3);
        EXPECT_GE(y0, 8 - 1e-3);
        EXPECT_LE(y1, 760 + 1e-3);
        // Placed once: the object moves and the bubble stays, on its side,
        // also through a layout pass. While the object still lies under the
        // arrow's tip the arrow stays as it is.
        const Vector2 far(arrow->get_anchor_offset().x, arrow->get_anchor_offset().y + arrow->get_height());
        const Vector2 leaves = vexo::math::TransformPoint(arrow->get_world_transform(), far);
        const float dy = row.alignment.y < 0.5f ? 10 : -10;
        circle->Follow(Rect(row.object.x, row.object.y + dy, row.object.width, row.object.height));
        bubble->FollowTarget();
        bubble->Update(true);
        EXPECT_EQ(bubble->Position.Get(), tip);
        EXPECT_EQ(bubble->get_global_bounds(), on);
        EXPECT_EQ(bubble->GetAlignment(), row.alignment);
        EXPECT_EQ(arrow->get_global_position(), tip);
        // Moved from under it, the arrow alone turns from where it leaves
        // the bubble to the object's edge next to where it pointed.
        const float dx = row.alignment.x < 0.5f ? 120 : -120;
        circle->Follow(Rect(row.object.x + dx, row.object.y + dy, row.object.width, row.object.height));
        bubble->FollowTarget();
        EXPECT_EQ(bubble->Position.Get(), tip);
        EXPECT_EQ(bubble->get_global_bounds(), on);
        const Vector2 moved = arrow->get_global_position();
        EXPECT_NEAR(moved.x, dx > 0 ? row.object.x + dx : row.object.x + row.object.width + dx, 1e-3);
        EXPECT_NEAR(moved.y, row.tip.y + dy, 1e-3);
        const Vector2 still = vexo::math::TransformPoint(arrow->get_world_transform(), far);
        EXPECT_NEAR(still.x, leaves.x, 1e-2);
        EXPECT_NEAR(still.y, leaves.y, 1e-2);
    }
}

// A group of three candies in a V (layer, y up): two below, one above
// between them; the bubble above takes the top candy.
TEST(TutorialNode, ATargetsArrowEndsInsideTheShapeNearestTheBubbleAndSpotsLightEachShape)
{
    tutorialtest::Stage stage;
    auto root = Read(stage, R"(<Scene>
  <TutorialCircle Name="Highlight" Spots="true"/>
  <TutorialNode Name="Frame" Position="100 64" Width="400" Target="Highlight">
    <Alignment Value="0 0"/><Arrow Type="arrow" X="0.2"/>
    <Content><Void Name="Box" Width="200" Height="50"/></Content>
  </TutorialNode>
</Scene>)");
    auto* circle = Child<TutorialCircle>(*root, "Highlight");
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    bubble->Update(true);
    const std::vector<Rect> parts = {Rect(100, 20, 40, 40), Rect(140, 60, 40, 40), Rect(180, 20, 40, 40)};
    circle->Follow(Rect(100, 20, 120, 80), parts);
    bubble->FollowTarget();
    // Not the top edge's middle (160, 100), the rim of the top candy, but
    // inside it: in from its top by the 8 px of the 10 the arrow keeps
    // between its tip and the bubble (a quarter of the candy would be 10).
    EXPECT_NEAR(bubble->Position.Get().x, 160, 1e-3);
    EXPECT_NEAR(bubble->Position.Get().y, 92, 1e-3);
    const Rect on = bubble->get_global_bounds();
    EXPECT_GE(on.y, 100); // clear of every candy
    // One ring of light round each candy, 1.16 times its size.
    const std::vector<Sprite*> spots = circle->GetSpotSprites();
    ASSERT_EQ(spots.size(), 3u);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        EXPECT_TRUE(spots[i]->Visibility.Get());
        const Vector2 centre = spots[i]->get_global_position();
        EXPECT_NEAR(centre.x, parts[i].x + 20, 1e-3);
        EXPECT_NEAR(centre.y, parts[i].y + 20, 1e-3);
        EXPECT_NEAR(spots[i]->Scale.Get().x, 1.16f * 40, 1e-3);
    }
    EXPECT_EQ(circle->GetCircleSprite(), nullptr); // no veil
    // The group shrinks to one candy: one ring is left; the bubble stays
    // where it was placed and its arrow goes into that candy, in from its
    // top as before.
    circle->Follow(Rect(100, 20, 40, 40), {Rect(100, 20, 40, 40)});
    bubble->FollowTarget();
    EXPECT_EQ(std::count_if(spots.begin(), spots.end(), [](Sprite* spot) { return spot->Visibility.Get(); }), 1);
    EXPECT_EQ(bubble->get_global_bounds(), on);
    const Vector2 tip = bubble->GetPiece("Arrow")->get_global_position();
    EXPECT_GT(tip.x, 100);
    EXPECT_LT(tip.x, 140);
    EXPECT_NEAR(tip.y, 52, 1e-3);
}

TEST(TutorialNode, ATargetWithoutAnObjectHidesTheArrowAndAnyNodeCanBeATarget)
{
    tutorialtest::Stage stage;
    auto root = Read(stage, kTargetBubble);
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    bubble->Update(true);
    bubble->FollowTarget(); // the circle has found nothing yet
    EXPECT_FALSE(bubble->GetPiece("Arrow")->Visibility.Get());
    EXPECT_NEAR(bubble->Position.Get().x, 100 * 1024 / 960.0f, 1e-3);
    EXPECT_NEAR(bubble->Position.Get().y, 64 * 768 / 640.0f, 1e-3);
    Rect rect;
    EXPECT_FALSE(bubble->FindTargetRect(rect));

    // A plain node: its global bounds.
    auto other = Read(stage, R"(<Scene>
  <Void Name="Spot" Position="400 300" Width="50" Height="30"/>
  <TutorialNode Name="Frame" Target="Spot"><Arrow Type="arrow"/></TutorialNode>
</Scene>)");
    auto* pointing = Child<TutorialNode>(*other, "Frame");
    ASSERT_TRUE(pointing->FindTargetRect(rect));
    EXPECT_EQ(rect, Child<Node>(*other, "Spot")->get_global_bounds());
    pointing->FollowTarget();
    EXPECT_TRUE(pointing->GetPiece("Arrow")->Visibility.Get());
    EXPECT_EQ(pointing->Position.Get(), Vector2(rect.x + rect.width / 2, rect.y + rect.height));
    // A copy keeps the target's name.
    std::unique_ptr<Node> copy(pointing->duplicate());
    EXPECT_EQ(static_cast<TutorialNode&>(*copy).GetTarget(), "Spot");
}

TEST(TutorialNode, ABuiltBubbleIgnoresLaterChangesAndCopiesUseTheirOwnPieces)
{
    tutorialtest::Stage stage;
    auto root = Read(stage, Bubble(""));
    auto* bubble = Child<TutorialNode>(*root, "Frame");
    bubble->Build();
    std::unique_ptr<Node> copy(bubble->duplicate());
    auto& twin = static_cast<TutorialNode&>(*copy);
    EXPECT_FALSE(twin.IsBuilt());
    const std::size_t children = twin.get_children().size();
    twin.Build();
    EXPECT_EQ(twin.get_children().size(), children); // no pieces of its own made
    ASSERT_NE(twin.GetPiece("Fill"), nullptr);
    EXPECT_NE(twin.GetPiece("Fill"), bubble->GetPiece("Fill"));
    EXPECT_EQ(twin.GetPiece("Fill")->get_parent(), &twin);
    EXPECT_FLOAT_EQ(twin.GetWidth(), 264.0f);
}

} // namespace

// A lesson's bubble leaves in sight every object its lesson names, not only
// the one its arrow points at, and the field's lightning bombs: where the
// scene's side would cover one, it takes another place (along the object's
// edge, its arrow elsewhere along it, across, held further off by a longer
// arrow, or on the other side when only that spares a named object), still
// pointing at its object and whole on the layer.
TEST(TutorialNode, ItsBubbleLeavesEveryNamedObjectAndTheBombsInSight)
{
    struct Row {
        const char* what;
        std::string shapes; // besides the red candy "a" it points at
    };
    using leveltest::files::Candy;
    using leveltest::files::Item;
    using leveltest::files::Props;
    using leveltest::files::Prop;
    const std::string bomb =
        Item("c", 330, 300, "<asset_name>level/items/candy/LightningPowerup/2</asset_name>" + Props(Prop("tag", "candy")));
    const Row rows[] = {
        {"alone", ""},
        {"another red candy where the bubble would be", Candy("b", 330, 300, 0)},
        {"a lightning bomb there", bomb},
        // A candy the lesson does not name: the player looks at it all the
        // same, and the bubble has room above it.
        {"a blue candy there", Candy("c", 330, 300, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        tutorialtest::Stage stage;
        LevelProfile profile;
        // Two purple candies in far corners spread the field over the
        // layer (the field camera fits what lies on it).
        const std::string corners = Candy("p", 110, 60, 3) + Candy("q", 570, 400, 3);
        auto level =
            AttachedLevel(stage, profile, leveltest::files::Layer("Shapes", Candy("a", 250, 330, 0) + corners + row.shapes));
        auto root = Read(stage, kTargetBubble);
        auto* circle = Child<TutorialCircle>(*root, "Highlight");
        auto* bubble = Child<TutorialNode>(*root, "Frame");
        circle->SetLevel(level.get());
        circle->SetBoundsQuery("Any Red Character");
        bubble->Update(true);
        ASSERT_TRUE(circle->Track());
        bubble->FollowTarget();
        ASSERT_TRUE(bubble->IsPlaced());
        // Every shape on the field but the corners' (the red candies and
        // the blue bomb or candy), on the display as the bubble's layer is.
        std::vector<Rect> shapes;
        for (const char* query : {"Any Red Character", "Any Blue Character"}) {
            std::vector<Rect> found;
            if (level->FindNamedParts(query, found))
                shapes.insert(shapes.end(), found.begin(), found.end());
        }
        ASSERT_EQ(shapes.size(), row.shapes.empty() ? 1u : 2u);
        const Rect object = shapes.front();
        // It points at its object: the arrow's tip inside it.
        Sprite* arrow = bubble->GetPiece("Arrow");
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->Visibility.Get());
        const Vector2 tip = arrow->get_global_position();
        EXPECT_TRUE(object.x < tip.x && tip.x < object.x + object.width && object.y < tip.y &&
                    tip.y < object.y + object.height)
            << "tip (" << tip.x << ", " << tip.y << ")";
        // At its size and sprung open by the hint's fade (x 1.1 about its
        // position), the bubble covers no part of the round shapes and lies
        // 8 px inside the layer.
        const Rect on = bubble->get_global_bounds();
        const Vector2 at = bubble->Position.Get();
        const Rect sprung(at.x + (on.x - at.x) * 1.1f, at.y + (on.y - at.y) * 1.1f, on.width * 1.1f,
                          on.height * 1.1f);
        for (const Rect& drawn : {on, sprung}) {
            for (const Rect& shape : shapes) {
                const float r = shape.width / 2;
                const float cx = shape.x + r, cy = shape.y + shape.height / 2;
                const float nx = std::clamp(cx, drawn.x, drawn.x + drawn.width);
                const float ny = std::clamp(cy, drawn.y, drawn.y + drawn.height);
                EXPECT_GE(std::hypot(nx - cx, ny - cy), r - 1e-3f)
                    << "the bubble (" << drawn.x << ", " << drawn.y << ") " << drawn.width << " x " << drawn.height
                    << " covers the shape at (" << cx << ", " << cy << ")";
            }
            EXPECT_GE(drawn.x, 8 - 1e-3);
            EXPECT_GE(drawn.y, 8 - 1e-3);
            EXPECT_LE(drawn.x + drawn.width, 1016 + 1e-3);
            EXPECT_LE(drawn.y + drawn.height, 760 + 1e-3);
        }
        // Above its object, the scene's side, which has room.
        EXPECT_GE(on.y, object.y + object.height);
        if (row.shapes.empty()) {
            // Nothing in the way: the scene's side and arrow, as before.
            EXPECT_EQ(bubble->GetAlignment(), Vector2(0, 0));
            EXPECT_FLOAT_EQ(bubble->GetArrow().X, 0.2f);
            EXPECT_EQ(tip, bubble->Position.Get());
        }
    }
}
