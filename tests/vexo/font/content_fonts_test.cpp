// The demo's own font files (content/text/) load over the DejaVu fonts
// under the names the data tree gives them, and draw.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/text_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"
#include "vexo/lib3d/node/text/symbol_atlas_text.h"
#include "vexo/lib3d/node/text/true_type_text.h"

namespace {

// Reads the whole file in binary mode, so the bytes reach the font loader unchanged. A path that
// does not open gives an empty string and no error of its own.
std::string ReadFontFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ContentFonts : public text_test::TextTest {};

TEST_F(ContentFonts, TitleAndCounterFontsLoadAndDraw)
{
    // The parent of the fonts folder, from which both fonts/ and text/ are reached.
    const std::string content = std::string(test_support::FontsFolder()) + "/../";
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"})
        files.Add(std::string("data/fonts/") + face, ReadFontFile(content + "fonts/" + face));
    for (const char* file : {"title.font", "counter.font", "counter.symdict"})
        files.Add(std::string("data/fonts/") + file, ReadFontFile(content + "text/" + file));
    vexo::lib3d::node::Text title(vexo::Atom("title"), nullptr);
    title.set_font(vexo::filesystem::String("data/fonts/title.font"));
    title.set_text(L"TibboLumo", false);
    vexo::lib3d::node::Text frames(vexo::Atom("frames"), nullptr);
    frames.set_font(vexo::filesystem::String("data/fonts/counter.symdict"));
    frames.set_text(L"60 FPS", false);
    // The font alone decides which implementation a text gets. The second check has to be an
    // ASSERT: the static_cast at the end relies on it.
    ASSERT_NE(dynamic_cast<vexo::lib3d::node::text::TrueTypeTextImpl*>(title.get_impl()), nullptr);
    ASSERT_NE(dynamic_cast<vexo::lib3d::node::text::SymbolAtlasTextImpl*>(frames.get_impl()), nullptr);
    walk(title);
    // Counted before the second text is walked, so the single entry can only come from the title.
    EXPECT_EQ(list->entries.size(), 1u);
    walk(frames);
    // "60 FPS" is six characters with its space, each giving a letter and an outline quad: 6 * 2 =
    // 12.
    EXPECT_EQ(static_cast<vexo::lib3d::node::text::SymbolAtlasTextImpl*>(frames.get_impl())->get_quads().size(), 12u)
        << "six letters and six outlines";
}

} // namespace
