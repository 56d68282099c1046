// A link node reuses the texture slots of its last frame while no texture
// changed: a link that moves every frame still hands the renderer its record
// with its new placement, and a changed picture, a device reset or a hidden
// link shows on the very next frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/bounds.h"

namespace {

using vexo::Atom;
using vexo::filesystem::String;
using Vec2 = vexo::math::Vector2<float>;

class LinkNodeKept : public sprite_test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        LinksRenderer::Register();
        root.set_visibility_root(true);
        link = new LinkNode(Atom("Link"), &root);
        link->set_image(String("sprites/marks"));
        precache_all();
        frame();
        frame(); // the second frame reuses the first one's slots
        ASSERT_EQ(records(), 1u);
    }

    void frame() { walk(root); }
    std::size_t records() { return list->get_renderer<LinksRenderer>()->GetRecordCount(); }
    // What a fresh lookup finds for the link's picture now.
    const vexo::lib3d::hard::TextureBase* current()
    {
        vexo::lib3d::hard::TextureSlot slot;
        if (const auto& picture = link->get_texture_frame(0))
            picture->get_texture(&hardware, slot);
        return slot.texture;
    }
    const vexo::lib3d::hard::SpriteModel& quad() { return *link->GetRecord().quad; }

    vexo::lib3d::node::Bounds root{Atom(), nullptr};
    LinkNode* link = nullptr;
};

TEST_F(LinkNodeKept, LinkMovingEveryFrameHandsItsRecordWithTheNewPlacement)
{
    for (int i = 1; i <= 3; ++i) {
        const float f = static_cast<float>(i);
        link->Position = Vec2(10.0f * f, 20.0f);
        link->Rotation = 0.25f * f;
        link->Scale = Vec2(1.5f, 0.2f);
        link->Z = f;
        frame();
        EXPECT_EQ(records(), 1u) << "frame " << i;
        EXPECT_FLOAT_EQ(quad().transform.m[2], 10.0f * f) << "frame " << i;
        EXPECT_FLOAT_EQ(quad().transform.m[5], 20.0f) << "frame " << i;
        EXPECT_FLOAT_EQ(link->GetRecord().globalZ, f) << "frame " << i;
        ASSERT_EQ(quad().textures.size(), 1u);
        EXPECT_EQ(quad().textures[0].texture, current());
    }
    link->Visibility = false;
    frame();
    EXPECT_EQ(records(), 0u);
    link->Visibility = true;
    frame();
    EXPECT_EQ(records(), 1u);
}

TEST_F(LinkNodeKept, ChangedPictureAndDeviceResetShowOnTheNextFrame)
{
    const auto* before = current();
    link->set_image(String("sprites/marks100"));
    precache_all();
    frame();
    ASSERT_EQ(records(), 1u);
    EXPECT_NE(current(), before);
    EXPECT_EQ(quad().textures[0].texture, current());

    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    frame();
    EXPECT_EQ(records(), 0u); // nothing drawn from a destroyed texture
    precache_all();
    frame();
    ASSERT_EQ(records(), 1u);
    EXPECT_NE(current(), nullptr);
    EXPECT_EQ(quad().textures[0].texture, current());
    frame();
    EXPECT_EQ(quad().textures[0].texture, current());
}

// A link that counts the reads of its local bounds.
class BoundsCountingLink : public LinkNode {
public:
    using LinkNode::LinkNode;
    vexo::math::Rect<float> GetBounds() override
    {
        ++reads;
        return LinkNode::GetBounds();
    }
    int reads = 0;
};

// A still link is tested against the view on the bounds its last full steps
// mapped: it reads its local bounds again only when it moved or its picture
// changed, and it still leaves and enters the view with every move and
// every change of its size.
TEST_F(LinkNodeKept, AStillLinkKeepsItsViewBoundsAndFollowsMovesAndSizes)
{
    link->Visibility = false; // the counted link is the only one drawn
    auto* counted = new BoundsCountingLink(Atom("Counted"), &root);
    counted->set_image(String("sprites/marks"));
    precache_all();
    // Frames through a view of 100 x 100 round the origin.
    const auto viewed = [&] {
        list = std::make_unique<vexo::lib3d::hard::RenderList>();
        list->clear();
        list->frustum = vexo::math::Frustum::Orthographic(0, 1, -50, 50, -50, 50);
        list->camera.Identity();
        vexo::lib3d::node::render_subtree(&hardware, *list, root);
        return records() == 1;
    };
    ASSERT_TRUE(viewed());
    ASSERT_TRUE(viewed());
    const int settled = counted->reads;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(viewed());
    EXPECT_EQ(counted->reads, settled);

    const int width = counted->get_width();
    ASSERT_GT(width, 10);
    counted->Position = Vec2(1000.0f, 0.0f);
    EXPECT_FALSE(viewed());
    EXPECT_FALSE(viewed());
    counted->Position = Vec2(0.0f, 0.0f);
    EXPECT_TRUE(viewed());
    // Just right of the view; three times as wide it reaches in.
    counted->Position = Vec2(60.0f + static_cast<float>(width) / 2, 0.0f);
    EXPECT_FALSE(viewed());
    counted->Size = vexo::math::Vector2<int>(3 * width, 0);
    EXPECT_TRUE(viewed());
    EXPECT_TRUE(viewed());
    counted->Size = vexo::math::Vector2<int>(0, 0);
    EXPECT_FALSE(viewed());
}

// The record's revision stays while nothing the strip is made of changes,
// and moves on with every move of the link or of its parent, every change
// of its quad and of its colours.
TEST_F(LinkNodeKept, TheRecordsRevisionMovesOnWithEveryChangeOfTheStrip)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a frame", [] {}, false},
        {"hidden", [this] { link->Visibility = false; }, false},
        {"moved", [this] { link->Position = Vec2(5.0f, 0.0f); }, true},
        {"turned", [this] { link->Rotation = 0.5f; }, true},
        {"stretched", [this] { link->Scale = Vec2(2.0f, 1.3f); }, true},
        {"its parent moved", [this] { root.Position = Vec2(0.0f, 7.0f); }, true},
        {"resized", [this] { link->Size = vexo::math::Vector2<int>(30, 4); }, true},
        {"recoloured", [this] { link->SetColors(vexo::Color(1, 0, 0, 1), vexo::Color(0, 0, 1, 1)); }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        link->Visibility = true;
        frame();
        const std::uint64_t before = link->GetRecord().revision;
        EXPECT_NE(before, 0u);
        test.change();
        frame();
        EXPECT_EQ(link->GetRecord().revision != before, test.moves);
    }
    // Two links never share a revision.
    LinkNode other(Atom("Other"), nullptr);
    EXPECT_NE(other.GetRecord().revision, link->GetRecord().revision);
}

} // namespace
