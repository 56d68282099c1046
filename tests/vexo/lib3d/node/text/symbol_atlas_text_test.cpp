// Symbol-atlas text through the text node on memory hardware: one sprite
// quad per glyph handed to the batcher, outlines first and deeper, the
// alignments applied to the quads, no wrapping, quads rebuilt only after a
// change or a device reset.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/text_test_support.h"
#include "vexo/font/generic_font.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"
#include "vexo/lib3d/node/text/symbol_atlas_text.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Text;
using vexo::lib3d::node::text::Alignment;
using vexo::lib3d::node::text::BOTTOM_BLOCK;
using vexo::lib3d::node::text::CENTER;
using vexo::lib3d::node::text::LEFT;
using vexo::lib3d::node::text::LINE_MIDDLE;
using vexo::lib3d::node::text::LR_JAPANESE;
using vexo::lib3d::node::text::MIDDLE;
using vexo::lib3d::node::text::RIGHT;
using vexo::lib3d::node::text::SymbolAtlas;
using vexo::lib3d::node::text::SymbolAtlasTextImpl;
using vexo::lib3d::node::text::TOP;
using vexo::lib3d::node::text::VAlignment;

// Builds Text nodes over small in-memory symbol dictionaries, walks them and checks the quads that
// the implementation behind the node keeps. make() sets the font and the text, walk() draws the
// node, and impl() then gives access to the quads, the outline count and the build count. The
// hardware's creation count and the build count add up over a test, so the order of walks and
// changes matters to the expected numbers.
class SymbolAtlasText : public text_test::TextTest {
protected:
    SymbolAtlasText()
    {
        // Both fonts share face and size and differ in the outline alone, so the extra quads of
        // the outlined dictionary come from the outline.
        files.Add("plain.font", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"20\"/>");
        files.Add("outlined.font",
                  "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"20\" Outline=\"true\" OutlineWidth=\"2\"/>");
        // Test texts that expect one quad per character must stay within this set, because a
        // character the atlas lacks gets no quad.
        files.Add("plain.symdict", text_test::SymbolDictionary("plain.font", "0123456789:"));
        files.Add("outlined.symdict", text_test::SymbolDictionary("outlined.font", "0123456789:"));
    }
    std::unique_ptr<Text> make(const std::wstring& value, const char* font = "plain.symdict")
    {
        auto node = std::make_unique<Text>(Atom("t"), nullptr);
        node->set_font(vexo::filesystem::String(font));
        node->set_text(value, false);
        return node;
    }
    // The cast is unchecked and holds only while the node's font is a symbol dictionary; a
    // TrueType font gives the node another implementation type.
    SymbolAtlasTextImpl& impl(Text& node) { return *static_cast<SymbolAtlasTextImpl*>(node.get_impl()); }
};

TEST_F(SymbolAtlasText, OneBatchedQuadPerGlyph)
{
    auto node = make(L"12:30");
    ASSERT_NE(dynamic_cast<SymbolAtlasTextImpl*>(node->get_impl()), nullptr);
    walk(*node);
    const auto& quads = impl(*node).get_quads();
    // The colon is in the dictionary and counts as a glyph, so the five characters of 12:30 give
    // five quads.
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(impl(*node).get_outline_quad_count(), 0);
    EXPECT_TRUE(list->entries.empty()) << "nothing of its own: the batcher draws";
    auto* batch = list->get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>();
    ASSERT_NE(batch, nullptr);
    auto* rep = &static_cast<SymbolAtlas*>(node->get_font()->getFont())->rep();
    ASSERT_NE(batch->find_batch(rep->letterTexture()), nullptr);
    // Batches are looked up by texture. The five glyphs share the letter texture, so they lie in
    // one batch as five sprites.
    EXPECT_EQ(batch->find_batch(rep->letterTexture())->get_sprite_count(), 5u);
    EXPECT_EQ(hardware.created, 1) << "only the atlas";

    // Corners bottom-left, bottom-right, top-right, top-left; coordinates alike.
    const auto& q = quads[0];
    EXPECT_EQ(q.corners[0].y, q.corners[1].y);
    EXPECT_GT(q.corners[1].x, q.corners[0].x);
    EXPECT_GT(q.corners[2].y, q.corners[1].y);
    EXPECT_EQ(q.corners[3].x, q.corners[0].x);
    EXPECT_GT(q.uvs.uv[0].y, q.uvs.uv[3].y) << "the bottom samples lower atlas rows";
    EXPECT_EQ(q.uvs.count, 4);
    const float aw = float(rep->letterAtlasSize().width);
    // One atlas texel covers one unit of the quad. A glyph 12 texels wide in an atlas of 128 spans
    // 12 / 128 = 0.09375 in u, and times 128 that is the quad's width of 12 again.
    EXPECT_FLOAT_EQ((q.uvs.uv[1].x - q.uvs.uv[0].x) * aw, q.corners[1].x - q.corners[0].x);
    // The letters advance left to right.
    EXPECT_GT(quads[1].corners[0].x, quads[0].corners[0].x);

    walk(*node);
    EXPECT_EQ(impl(*node).get_build_count(), 1) << "a static text builds no quad";
    node->set_text(L"9", false);
    walk(*node);
    // The count rises by one for the changed text, from 1 to 2, whatever the number of glyphs.
    EXPECT_EQ(impl(*node).get_build_count(), 2);
    EXPECT_EQ(impl(*node).get_quads().size(), 1u);
    EXPECT_EQ(hardware.created, 1) << "a new text makes no texture";
}

TEST_F(SymbolAtlasText, OutlinesFirstAndHalfAUnitDeeper)
{
    auto node = make(L"42", "outlined.symdict");
    node->Z.Set(3.0f);
    walk(*node);
    const auto& quads = impl(*node).get_quads();
    // Two glyphs give two outline quads and two letter quads. Indices 0 and 1 are the outlines, 2
    // and 3 the letters, and the checks below rely on that order.
    ASSERT_EQ(quads.size(), 4u);
    ASSERT_EQ(impl(*node).get_outline_quad_count(), 2);
    auto* rep = &static_cast<SymbolAtlas*>(node->get_font()->getFont())->rep();
    EXPECT_EQ(quads[0].textures[0].texture, rep->outlineTexture());
    EXPECT_EQ(quads[2].textures[0].texture, rep->letterTexture());
    // The outline lies at the node's Z plus a half, 3.0 + 0.5, so it stays behind its letter.
    EXPECT_FLOAT_EQ(quads[0].depth, 3.5f);
    EXPECT_FLOAT_EQ(quads[1].depth, 3.5f);
    EXPECT_FLOAT_EQ(quads[2].depth, 3.0f);
    // Letters take the node's colour, outlines keep the atlas's.
    node->Color.Set(vexo::Color(1, 0, 0, 1));
    walk(*node);
    // The reference taken before the second walk is read again here, so the test relies on
    // get_quads() handing out the same container across a walk.
    EXPECT_EQ(quads[2].material->get_color(), vexo::Color(1, 0, 0, 1));
    EXPECT_EQ(quads[0].material->get_color(), vexo::Color(1, 1, 1, 1));
}

TEST_F(SymbolAtlasText, AlignmentsMoveTheQuads)
{
    auto node = make(L"0123");
    node->set_valignment(BOTTOM_BLOCK);
    walk(*node);
    // A copy, not a reference: the quads are rebuilt for each case below, and the shifts are
    // measured against this first state.
    const std::vector<vexo::lib3d::hard::SpriteModel> base = impl(*node).get_quads();
    const float w = node->get_impl()->get_width();
    const float h = node->get_impl()->get_height();
    struct Case {
        Alignment alignment;
        VAlignment valignment;
        float dx, dy;
    };
    // The expected shifts are cut towards zero to whole units. A height of 23 gives -11.5 and so
    // -11 for MIDDLE, where rounding down would give -12. LINE_MIDDLE moves nothing for atlas
    // text, unlike TrueType text.
    const Case cases[] = {{LEFT, MIDDLE, 0, std::trunc(-0.5f * h)},
                          {LEFT, TOP, 0, std::trunc(-h)},
                          {LEFT, LINE_MIDDLE, 0, 0},
                          {RIGHT, BOTTOM_BLOCK, std::trunc(-w), 0},
                          {CENTER, BOTTOM_BLOCK, std::trunc(-0.5f * w), 0}};
    for (const Case& c : cases) {
        // Both alignments are set in each case, so no case inherits a shift from the one before
        // it.
        node->set_alignment(c.alignment);
        node->set_valignment(c.valignment);
        EXPECT_EQ(node->get_impl()->get_vertical_offset(), 0.0f) << "the offset lies in the quads";
        walk(*node);
        const auto& quads = impl(*node).get_quads();
        // The sizes must agree before the loop below uses one index for both lists.
        ASSERT_EQ(quads.size(), base.size());
        for (std::size_t i = 0; i < quads.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(quads[i].corners[k].x, base[i].corners[k].x + c.dx) << c.alignment << c.valignment;
                EXPECT_EQ(quads[i].corners[k].y, base[i].corners[k].y + c.dy) << c.alignment << c.valignment;
            }
    }
    // Guards the MIDDLE case against passing for nothing: a height below 2 would be cut to a shift
    // of 0, and the case could not be told from BOTTOM_BLOCK.
    EXPECT_LT(std::trunc(-0.5f * h), 0.0f) << "MIDDLE draws half the height down";
}

TEST_F(SymbolAtlasText, NeverWrapped)
{
    auto node = make(L"0123456789");
    const float one_line = node->get_impl()->get_height();
    const float width = node->get_impl()->get_width();
    // Ten digits at size 20 are far wider than 20 units, so a text that obeyed the limit would
    // change both its width and its height.
    node->set_max_width(20);
    node->set_layout_rules(LR_JAPANESE);
    EXPECT_EQ(node->get_impl()->get_width(), width);
    EXPECT_EQ(node->get_impl()->get_height(), one_line);
    // The atlas text of the text library keeps one line: a line feed is a
    // character the atlas lacks, skipped without a quad.
    node->set_text(L"01\n23", false);
    walk(*node);
    EXPECT_EQ(impl(*node).get_quads().size(), 4u);
    EXPECT_EQ(node->get_impl()->get_height(), one_line);
}

TEST_F(SymbolAtlasText, ADeviceResetFetchesTheNewAtlas)
{
    auto node = make(L"7");
    walk(*node);
    const auto* before = impl(*node).get_quads()[0].textures[0].texture;
    reset_device();
    walk(*node);
    // One creation for the first walk and one for the walk after the reset: the atlas is made
    // again once.
    EXPECT_EQ(hardware.created, 2);
    // The quads hold texture pointers, so they must be rebuilt after a reset as well; quads kept
    // from before would still point at the old atlas texture.
    EXPECT_EQ(impl(*node).get_quads()[0].textures[0].texture, hardware.last);
    // Without this check, two null pointers would satisfy the comparison above.
    EXPECT_NE(impl(*node).get_quads()[0].textures[0].texture, nullptr);
    (void)before;
}

} // namespace
