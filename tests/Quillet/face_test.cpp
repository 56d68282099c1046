// Start-up, faces by name, streams, and faces reopened by the caches.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "Quillet/src/Face.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Text.h"
#include "Quillet/src/Quillet.h"
#include "Quillet/src/private/ftcache.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::DrawText;
using quillet_test::ErrorOf;
using quillet_test::FontBytes;
using quillet_test::LibraryTest;
using quillet_test::MakeFace;
using quillet_test::MakeFaceAs;

class FaceTest : public LibraryTest {};

TEST(CacheLimitsTest, BuildersReplaceOneFieldAndChain)
{
    const Quillet::CacheLimits none;
    EXPECT_EQ(none.faces, 0u);
    EXPECT_EQ(none.sizes, 0u);
    EXPECT_EQ(none.bytes, 0u);
    const auto limits = Quillet::CacheLimits().maxFaces(10000).maxSizes(10000).maxBytes(100000000);
    EXPECT_EQ(limits.faces, 10000u);
    EXPECT_EQ(limits.sizes, 10000u);
    EXPECT_EQ(limits.bytes, 100000000u);
    EXPECT_EQ(limits.maxSizes(3).faces, 10000u);
}

TEST(LibraryLifeTest, StartsStopsAndStartsAgain)
{
    EXPECT_FALSE(Quillet::isInitialized());
    Quillet::shutdown(); // harmless when never started
    Quillet::initialize(Quillet::CacheLimits());
    EXPECT_TRUE(Quillet::isInitialized());
    int opened = 0;
    MakeFaceAs("again", "DejaVuSans.ttf", &opened);
    Quillet::shutdown();
    EXPECT_FALSE(Quillet::isInitialized());
    // The names registered before are gone: the next Face registers afresh.
    Quillet::initialize(Quillet::CacheLimits());
    int reopened = 0;
    MakeFaceAs("again", "DejaVuSans.ttf", &reopened);
    EXPECT_EQ(reopened, 1);
    Quillet::shutdown();
}

TEST_F(FaceTest, NonFontDataFailsAtOpening)
{
    const std::wstring message = ErrorOf([] {
        Quillet::Face("not a font", [] {
            const std::string text(4096, 'x');
            return std::make_shared<Quillet::CachingMemoryStream>(text.data(), text.size());
        });
    });
    EXPECT_EQ(message, L"FreeType error: 0x02 - unknown file format at Quillet/src/FaceImpl:58");
    // The closed stream's reference was dropped.
    EXPECT_EQ(Quillet::faceRegistry()->streamCount(), 0u);
}

TEST_F(FaceTest, FirstFactoryOfANameWins)
{
    int first = 0, second = 0;
    const Quillet::Face a = MakeFaceAs("shared", "DejaVuSans.ttf", &first);
    const Quillet::Face b = MakeFaceAs("shared", "DejaVuSansMono.ttf", &second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(a.impl()->faceId, b.impl()->faceId);
    EXPECT_EQ(Quillet::faceRegistry()->streamCount(), 1u);
}

TEST_F(FaceTest, AnOpenerExceptionReachesTheCallerUnchanged)
{
    struct Refused : std::runtime_error {
        Refused() : std::runtime_error("no data today") {}
    };
    EXPECT_THROW(Quillet::Face("refused", []() -> std::shared_ptr<Quillet::Stream> { throw Refused(); }), Refused);
    // A later look-up of another face is not disturbed by it.
    EXPECT_NO_THROW(MakeFace("DejaVuSans.ttf"));
}

TEST_F(FaceTest, StreamCopiesItsBytesAtOnce)
{
    auto bytes = *FontBytes("DejaVuSans.ttf");
    auto stream = std::make_shared<Quillet::CachingMemoryStream>(bytes.data(), bytes.size());
    std::memset(bytes.data(), 0, bytes.size());
    bool given = false;
    const Quillet::Face face("copied", [&] {
        EXPECT_FALSE(given);
        given = true;
        return stream;
    });
    stream.reset(); // the registry now holds the only reference
    Quillet::Font font(face);
    EXPECT_GT(font.ascender(), 0.0f);
}

TEST_F(FaceTest, CodePointBeyondBmpIsOneGlyph)
{
    const Quillet::Face face = MakeFace("DejaVuSans.ttf");
    // U+10300 OLD ITALIC LETTER A, which DejaVu Sans has.
    EXPECT_NE(Quillet::glyphIndex(face.impl()->faceId, static_cast<wchar_t>(0x10300)), 0u);
    Quillet::Font font(face);
    const std::wstring word = {L'a', static_cast<wchar_t>(0x10300), L'b'};
    const Quillet::WordMetrics w =
        Quillet::Layouter(font.impl(), Quillet::DefLayoutRules::instance()).measureWord(word.data(), 3);
    ASSERT_EQ(w.glyphX.size(), 3u);
    EXPECT_LT(w.glyphX[1], w.glyphX[2]);
}

// With a budget of one face, one size and (next to) no glyph bytes the caches
// close and reopen faces through their factories and drop every glyph but the
// last one looked up, all the time; layouts and drawings stay the same.
class TightCacheTest : public LibraryTest {
protected:
    TightCacheTest() : LibraryTest(Quillet::CacheLimits().maxFaces(1).maxSizes(1).maxBytes(1)) {}
};

TEST_F(TightCacheTest, AlternatingFacesReopenAndLayOutAlike)
{
    int opened[3] = {};
    const char* files[3] = {"DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSans.ttf"};
    std::vector<Quillet::Font> fonts;
    for (int i = 0; i < 3; ++i) {
        Quillet::Font font(MakeFaceAs("tight" + std::to_string(i), files[i], &opened[i]));
        font.setSize(12.0f + 6.0f * static_cast<float>(i));
        fonts.push_back(font);
    }
    const wchar_t* text = L"To Wave AVAVA, kerning\nand lines";
    auto layoutOf = [&](int i) {
        const auto layout =
            Quillet::Layouter(fonts[static_cast<std::size_t>(i)].impl(), Quillet::DefLayoutRules::instance())
                .layout(60, text, Quillet::AlignCenter);
        std::vector<int> xs;
        for (const auto& info : layout->lineInfos)
            for (const auto& w : info.words) {
                xs.push_back(w.width);
                xs.insert(xs.end(), w.glyphX.begin(), w.glyphX.end());
            }
        return xs;
    };
    auto drawingOf = [&](int i) {
        Quillet::Font font = fonts[static_cast<std::size_t>(i)].clone();
        font.outline().setEnabled(i == 1);
        font.shadow().setEnabled(true);
        Quillet::Text t(font);
        t.setText(text);
        return DrawText(t).picture.rgba;
    };
    const std::vector<int> first[3] = {layoutOf(0), layoutOf(1), layoutOf(2)};
    const std::vector<std::uint8_t> drawn[3] = {drawingOf(0), drawingOf(1), drawingOf(2)};
    EXPECT_NE(first[0], first[1]);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layoutOf(i), first[i]) << "font " << i << " round " << round;
            EXPECT_TRUE(drawingOf(i) == drawn[i]) << "font " << i << " round " << round;
        }
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(opened[i], 3) << "face " << i << " was not reopened";
    // Only the one open face's stream is held.
    EXPECT_LE(Quillet::faceRegistry()->streamCount(), 1u);
}

TEST_F(TightCacheTest, ReopeningFailureSurfacesAtTheLookup)
{
    // The factory serves the font once, then data that is no font; the face
    // is closed by the budget and its reopening fails inside a later look-up.
    auto bytes = FontBytes("DejaVuSans.ttf");
    int calls = 0;
    Quillet::Font font(Quillet::Face("fickle", [bytes, &calls] {
        const std::size_t size = ++calls == 1 ? bytes->size() : 4096;
        return std::make_shared<Quillet::CachingMemoryStream>(bytes->data() + (calls == 1 ? 0 : 100000), size);
    }));
    Quillet::Font other(MakeFace("DejaVuSansMono.ttf"));
    EXPECT_EQ(ErrorOf([&] { font.ascender(); }),
              L"FreeType error: 0x02 - unknown file format at Quillet/src/FaceImpl:58");
    EXPECT_GE(calls, 2);
    EXPECT_GT(other.ascender(), 0.0f);
}

} // namespace
