// A link node reuses the texture slots of its last frame while no texture
// changed: a link that moves every frame still hands the renderer its record
// with its new placement, and a changed picture, a device reset or a hidden
// link shows on the very next frame.
#include <gtest/gtest.h>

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

} // namespace
