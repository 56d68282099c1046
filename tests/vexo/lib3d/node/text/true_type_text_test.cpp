// TrueType text through the text node on memory hardware: texture sides,
// the vertical-offset table, the quad, textures made only after a change,
// clones sharing device textures, device resets and fonts without glyphs.
#include <gtest/gtest.h>

#include <cmath>

#include "Quillet/src/Font.h"
#include "Quillet/src/Text.h"
#include "tests/support/text_test_support.h"
#include "vexo/font/generic_font.h"
#include "vexo/font/true_type.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/text/true_type_text.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Text;
using vexo::lib3d::node::text::BOTTOM_BASELINE;
using vexo::lib3d::node::text::BOTTOM_BLOCK;
using vexo::lib3d::node::text::CENTER;
using vexo::lib3d::node::text::LINE_MIDDLE;
using vexo::lib3d::node::text::MIDDLE;
using vexo::lib3d::node::text::RIGHT;
using vexo::lib3d::node::text::TextureSide;
using vexo::lib3d::node::text::TOP;
using vexo::lib3d::node::text::TrueTypeTextImpl;
using vexo::lib3d::node::text::VAlignment;

// Draws Text nodes with a TrueType face and checks the texture and the six-vertex quad that come
// out. make() sets an inline font, the text and a fractional position, walk() draws the node into
// the list, and buffer() reads back the vertices written for the test hardware. The hardware's
// creation count runs on through a test, so each expected number includes the textures made by
// earlier walks.
class TrueTypeText : public text_test::TextTest {
protected:
    std::unique_ptr<Text> make(const std::wstring& value, const std::string& font = "!fonts/DejaVuSans.ttf;Size=20")
    {
        auto node = std::make_unique<Text>(Atom("t"), nullptr);
        // Widens the string one char at a time, which is right for ASCII alone; a UTF-8 path would
        // come out as one wide character per byte.
        node->Font.Set(std::wstring(font.begin(), font.end()));
        node->set_text(value, false);
        node->Position.Set(vexo::math::Vector2<float>(100.5f, 50.75f));
        return node;
    }
    TrueTypeTextImpl& impl(Text& node) { return *static_cast<TrueTypeTextImpl*>(node.get_impl()); }
    // Call this after a walk: the device data found for the hardware is dereferenced without a
    // check, and so is the vertex buffer in it.
    memory_hardware::MemoryVertexBuffer& buffer(Text& node)
    {
        return *static_cast<memory_hardware::MemoryVertexBuffer*>(
            impl(node).find_device_data(&hardware)->vertexBuffer.get());
    }
};

TEST(TrueTypeTextSides, PowersOfTwo)
{
    // The side is rounded up to the next power of two, and an exact power stays: 64 gives 64,
    // while 65 gives 128.
    EXPECT_EQ(TextureSide(100), 128);
    EXPECT_EQ(TextureSide(30), 32);
    EXPECT_EQ(TextureSide(64), 64);
    EXPECT_EQ(TextureSide(65), 128);
    EXPECT_EQ(TextureSide(1), 1);
    // Zero stays zero and is not raised to 1, so an empty size gives an empty side.
    EXPECT_EQ(TextureSide(0), 0);
}

TEST_F(TrueTypeText, OneTexturePerChangeAndOneQuad)
{
    auto node = make(L"Hello, world");
    ASSERT_NE(dynamic_cast<TrueTypeTextImpl*>(node->get_impl()), nullptr);
    EXPECT_EQ(hardware.created, 0) << "nothing before the first draw";
    walk(*node);
    ASSERT_EQ(hardware.created, 1);
    ASSERT_EQ(list->entries.size(), 1u);
    const auto& model = *list->entries[0];
    // Two triangles of three vertices each without an index buffer, so two corners of the quad are
    // stored twice.
    EXPECT_EQ(model.vertex_count, 6);
    EXPECT_EQ(model.primitive_count, 2);
    EXPECT_EQ(model.index_buffer, nullptr);
    EXPECT_TRUE(model.texture_filtering);
    EXPECT_EQ(model.textures[0].texture, hardware.last);
    // Translation floored.
    const auto& t = static_cast<const vexo::lib3d::hard::RenderModel2D&>(model).transform;
    EXPECT_EQ(t.m[2], 100.0f);
    // 50.75 becomes 50, which tells flooring from rounding; rounding would give 51.
    EXPECT_EQ(t.m[5], 50.0f);
    EXPECT_FALSE(t.identity);
    // The texture has power-of-two sides around the bitmap.
    const float w = node->get_impl()->get_width();
    // The content width is the padded side and not the text's width: a text 93 wide gets a texture
    // 128 wide.
    EXPECT_EQ(hardware.last->get_content_width(), TextureSide(int(w)));

    walk(*node);
    walk(*node);
    EXPECT_EQ(hardware.created, 1) << "a static text renders nothing again";
    node->set_text(L"Hello again", false);
    walk(*node);
    EXPECT_EQ(hardware.created, 2);
    walk(*node);
    EXPECT_EQ(hardware.created, 2);
    node->set_alignment(CENTER);
    walk(*node);
    EXPECT_EQ(hardware.created, 3) << "a new alignment is drawn too";
}

TEST_F(TrueTypeText, VerticalOffsetsAndTheQuad)
{
    auto node = make(L"Ag\nqy");
    node->Position.Set(vexo::math::Vector2<float>(0, 0));
    Quillet::Font& font = *impl(*node).get_font().getFont();
    // A second text over the same font supplies the metrics, so the expected values follow the
    // font library and need no fixed numbers for this face.
    Quillet::Text reference(font);
    reference.setText(L"Ag\nqy");
    const Quillet::TextMetrics m = reference.metrics();
    // The part of the font size beyond the baseline, cut to a whole number, is added to the text
    // height. With size 20, baseline 18 and height 46, g is 2 and t, the height of the quad, is
    // 48.
    const int g = int(std::trunc(font.size() - m.baseline));
    const float t = float(m.height + g);
    struct Case {
        VAlignment valignment;
        float offset;
    };
    // TOP and MIDDLE depend on the full height t and so on the number of lines, while LINE_MIDDLE
    // and BOTTOM_BASELINE use the font's ascender and descent alone. The cast value 9 is expected
    // to give 0, like BOTTOM_BLOCK.
    const Case cases[] = {{TOP, -t},
                          {MIDDLE, -0.5f * t},
                          {LINE_MIDDLE, -0.25f * font.ascender() - m.descent},
                          {BOTTOM_BASELINE, float(-m.descent)},
                          {BOTTOM_BLOCK, 0.0f},
                          {VAlignment(9), 0.0f}};
    for (const Case& c : cases) {
        node->set_valignment(c.valignment);
        EXPECT_FLOAT_EQ(node->get_impl()->get_vertical_offset(), c.offset) << c.valignment;
        EXPECT_FLOAT_EQ(node->GetBounds().y, c.offset);
        walk(*node);
        // The first index of At is the vertex: 0 is the bottom left, 1 the top left and 5 lies on
        // the right edge. The second is the field: 0 and 1 are x and y, 3 and 4 the texture
        // coordinates.
        const auto& b = buffer(*node);
        EXPECT_EQ(b.declaration, "PosTexDec");
        EXPECT_EQ(b.in_use, 6);
        // The offset is rounded to the nearest whole number and then raised by half a pixel. An
        // offset of -9.3 gives floor(-8.8) = -9 and so -8.5. The left edge moves half a pixel the
        // other way, to -0.5.
        const float bottom = std::floor(c.offset + 0.5f) + 0.5f;
        EXPECT_FLOAT_EQ(b.At(0, 0), -0.5f);                   // left
        EXPECT_FLOAT_EQ(b.At(0, 1), bottom) << c.valignment;  // bottom
        EXPECT_FLOAT_EQ(b.At(1, 1), bottom + t);              // top
        EXPECT_FLOAT_EQ(b.At(5, 0), -0.5f + m.width);         // right
        EXPECT_FLOAT_EQ(b.At(1, 4), 0.0f);                    // the bitmap's first row at the top
        // The bitmap fills part of the padded texture, so the coordinate stops short of 1: a
        // height of 48 in a side of 64 ends at 0.75.
        EXPECT_FLOAT_EQ(b.At(0, 4), t / TextureSide(int(t))); // vmax
        EXPECT_FLOAT_EQ(b.At(5, 3), float(m.width) / TextureSide(m.width));
    }
    // BOTTOM_BLOCK: the lower edge at the origin (half a pixel up); TOP: the upper.
    node->set_valignment(BOTTOM_BLOCK);
    walk(*node);
    EXPECT_FLOAT_EQ(buffer(*node).At(0, 1), 0.5f);
    node->set_valignment(TOP);
    walk(*node);
    // The bottom lies at -t + 0.5, as t is whole, and adding the height t leaves 0.5 for the upper
    // edge.
    EXPECT_FLOAT_EQ(buffer(*node).At(1, 1), 0.5f);
    // Right alignment: the quad ends at the origin.
    node->set_alignment(RIGHT);
    walk(*node);
    // The half-pixel shift remains, which is why the right edge is at -0.5 and not at 0.
    EXPECT_FLOAT_EQ(buffer(*node).At(5, 0), -0.5f);
}

TEST_F(TrueTypeText, MaximumWidthZeroIsNoLimit)
{
    auto node = make(L"one two three four five six");
    const float unlimited = node->get_impl()->get_width();
    node->set_max_width(0);
    EXPECT_EQ(node->get_impl()->get_width(), unlimited);
    node->set_max_width(60);
    EXPECT_LE(node->get_impl()->get_width(), 60.0f);
    // At size 20 a height above 40 means that the text took more than one line, so the limit of 60
    // did wrap it.
    EXPECT_GT(node->get_impl()->get_height(), 40.0f);
}

TEST_F(TrueTypeText, ClonesShareDeviceTextures)
{
    auto node = make(L"shared");
    walk(*node);
    ASSERT_EQ(hardware.created, 1);
    std::unique_ptr<Text> copy(static_cast<Text*>(node->clone()));
    // The copy's Font property is empty although it shares the font object, so the property does
    // not tell whether a clone has a font.
    EXPECT_TRUE(copy->Font.Get().empty());
    EXPECT_EQ(copy->get_font()->getFont(), node->get_font()->getFont());
    walk(*copy);
    EXPECT_EQ(hardware.created, 1);
    // Still one entry after the second walk, so a walk starts with a fresh list and does not add
    // to the last one.
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0]->textures[0].texture, hardware.last);
    copy->set_text(L"changed", false);
    walk(*copy);
    // Sharing ends with a change: the copy needs a texture for its own text, which brings the
    // count from 1 to 2.
    EXPECT_EQ(hardware.created, 2);
}

TEST_F(TrueTypeText, ADeviceResetRendersAgain)
{
    auto node = make(L"reset");
    walk(*node);
    reset_device();
    walk(*node);
    EXPECT_EQ(hardware.created, 2);
    ASSERT_EQ(list->entries.size(), 1u);
    // The entry must carry the texture made after the reset, since the one from the first walk
    // belongs to the device state before it.
    EXPECT_EQ(list->entries[0]->textures[0].texture, hardware.last);
}

TEST_F(TrueTypeText, AFontWithoutGlyphsDrawsNothing)
{
    // An inline description over a file that is no font: no text-library font.
    files.Add("fonts/readme.txt", "not a font");
    auto no_font = make(L"text", "!fonts/readme.txt;Size=20");
    // The node still gets an implementation, so a non-null get_impl() does not prove that there
    // are glyphs to draw. Its sizes are 0 and the walk adds neither a texture nor an entry.
    ASSERT_NE(no_font->get_impl(), nullptr);
    EXPECT_EQ(no_font->get_width(), 0);
    EXPECT_EQ(no_font->get_height(), 0);
    walk(*no_font);
    EXPECT_EQ(hardware.created, 0);
    EXPECT_TRUE(list->entries.empty());
}

} // namespace
