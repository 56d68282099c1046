// Text layout and drawing of a 1,000-character paragraph in DejaVu Sans at
// 16 points, wrapped at 400 pixels.
//
// BM_LayoutWarm: layout with the glyph caches warm, against the same glyphs
// measured through uncached FreeType calls (load each glyph, read its advance
// and box, read the kerning), timed in the same run. Goal: x_reference at
// most 0.33. Its items per second are warm glyphs per second.
// BM_LayoutFirstTime: layout of 1,000 distinct characters on a freshly
// started library and face, every glyph met for the first time; items per
// second are first-time glyphs per second.
// BM_LayoutAndDraw: a text laid out, measured and drawn into a 32-bit bitmap,
// against a plain loop that loads, renders and blits each glyph. Goal:
// x_reference at most 1.0.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Quillet/src/Bitmap.h"
#include "Quillet/src/Face.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Quillet.h"
#include "Quillet/src/Text.h"
#include "tests/support/tree_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kSize = 16.0f;
constexpr int kWidth = 400;

std::wstring Paragraph()
{
    const std::wstring sentences =
        L"The quick brown fox jumps over the lazy dog while candies of five colours fall into the field. "
        L"Tapping a group clears it, AVAST! Waves of Type and To kern within words; numbers 0123456789 too. ";
    std::wstring text;
    while (text.size() < 1000)
        text += sentences;
    text.resize(1000);
    return text;
}

std::shared_ptr<const std::vector<char>> FontBytes()
{
    std::ifstream in(std::string(test_support::FontsFolder()) + "/DejaVuSans.ttf", std::ios::binary);
    return std::make_shared<const std::vector<char>>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
}

// The library with one face and a font on it.
struct Library {
    explicit Library(std::shared_ptr<const std::vector<char>> bytes)
    {
        Quillet::initialize(Quillet::CacheLimits().maxFaces(10000).maxSizes(10000).maxBytes(100000000));
        Quillet::Face face("DejaVuSans", [bytes] {
            return std::make_shared<Quillet::CachingMemoryStream>(bytes->data(), bytes->size());
        });
        font = std::make_unique<Quillet::Font>(face);
        font->setSize(kSize);
    }
    ~Library()
    {
        font.reset();
        Quillet::shutdown();
    }
    std::unique_ptr<Quillet::Font> font;
};

// Plain FreeType on the same bytes, without caches.
struct PlainFace {
    explicit PlainFace(const std::vector<char>& bytes)
    {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           0, &face);
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kSize * 64), 72, 72);
    }
    ~PlainFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The uncached measure: per character its glyph loaded, advance and box read,
// kerning with the previous glyph.
long MeasureUncached(const PlainFace& plain, const std::wstring& text)
{
    long sum = 0;
    FT_UInt previous = 0;
    for (const wchar_t c : text) {
        const FT_UInt index = FT_Get_Char_Index(plain.face, static_cast<FT_ULong>(c));
        if (previous && index) {
            FT_Vector kerning{};
            FT_Get_Kerning(plain.face, previous, index, FT_KERNING_DEFAULT, &kerning);
            sum += kerning.x;
        }
        FT_Load_Glyph(plain.face, index, FT_LOAD_NO_BITMAP);
        sum += plain.face->glyph->advance.x + plain.face->glyph->metrics.width + plain.face->glyph->metrics.height;
        previous = index;
    }
    return sum;
}

// The plain drawing loop: load, render and blit every glyph, wrapping at the
// width, into an ARGB bitmap.
void DrawPlain(const PlainFace& plain, const std::wstring& text, std::vector<std::uint32_t>& target, int width,
               int height)
{
    int penX = 0, baseline = static_cast<int>(kSize);
    for (const wchar_t c : text) {
        FT_Load_Char(plain.face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
        const FT_GlyphSlot slot = plain.face->glyph;
        if (penX + (slot->advance.x >> 6) > width) {
            penX = 0;
            baseline += static_cast<int>(kSize);
        }
        const FT_Bitmap& b = slot->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            const int y = baseline - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= height)
                continue;
            for (unsigned column = 0; column < b.width; ++column) {
                const int x = penX + slot->bitmap_left + static_cast<int>(column);
                const std::uint8_t coverage = b.buffer[row * static_cast<unsigned>(b.pitch) + column];
                if (x >= 0 && x < width && coverage)
                    target[static_cast<std::size_t>(y * width + x)] = (std::uint32_t{coverage} << 24) | 0xFFFFFF;
            }
        }
        penX += static_cast<int>(slot->advance.x >> 6);
    }
}

// Seconds per run of f, measured over at least 0.2 seconds.
template <typename F>
double SecondsPerRun(F&& f)
{
    f();
    long runs = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        f();
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2);
    return elapsed.count() / static_cast<double>(runs);
}

void Report(benchmark::State& state, double referenceSeconds, std::size_t characters)
{
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(characters));
    state.counters["reference_us"] = referenceSeconds * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(referenceSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LayoutWarm(benchmark::State& state)
{
    const auto bytes = FontBytes();
    const std::wstring text = Paragraph();
    double reference = 0;
    {
        PlainFace plain(*bytes);
        reference = SecondsPerRun([&] { benchmark::DoNotOptimize(MeasureUncached(plain, text)); });
    }
    Library library(bytes);
    Quillet::Layouter layouter(library.font->impl(), Quillet::DefLayoutRules::instance());
    benchmark::DoNotOptimize(layouter.layout(kWidth, text.c_str(), Quillet::AlignLeft)); // warm
    for (auto _ : state)
        benchmark::DoNotOptimize(layouter.layout(kWidth, text.c_str(), Quillet::AlignLeft));
    Report(state, reference, text.size());
}
BENCHMARK(BM_LayoutWarm)->Unit(benchmark::kMicrosecond);

// 1,000 characters in words of seven distinct characters the font has: every
// glyph but the space is met once.
std::wstring DistinctCharacters(const std::vector<char>& bytes)
{
    PlainFace plain(bytes);
    std::wstring text;
    int inWord = 0;
    for (FT_ULong c = 0x21; text.size() < 1000 && c < 0x10000; ++c) {
        if (c == 0xAD || !FT_Get_Char_Index(plain.face, c))
            continue;
        if (inWord == 7) {
            text += L' ';
            inWord = 0;
            if (text.size() == 1000)
                break;
        }
        text += static_cast<wchar_t>(c);
        ++inWord;
    }
    return text;
}

void BM_LayoutFirstTime(benchmark::State& state)
{
    const auto bytes = FontBytes();
    const std::wstring text = DistinctCharacters(*bytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>(bytes);
        Quillet::Layouter layouter(library->font->impl(), Quillet::DefLayoutRules::instance());
        state.ResumeTiming();
        benchmark::DoNotOptimize(layouter.layout(kWidth, text.c_str(), Quillet::AlignLeft));
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LayoutFirstTime)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndDraw(benchmark::State& state)
{
    const auto bytes = FontBytes();
    const std::wstring text = Paragraph();
    Library library(bytes);
    Quillet::Text quilletText(*library.font);
    quilletText.setMaxWidth(kWidth);
    quilletText.setText(text);
    const Quillet::TextMetrics metrics = quilletText.metrics();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(metrics.width) * metrics.height);
    Quillet::Bitmap bitmap;
    bitmap.pixels = reinterpret_cast<std::uint8_t*>(pixels.data());
    bitmap.pitch = metrics.width * 4;
    bitmap.width = metrics.width;
    bitmap.height = metrics.height;

    double reference = 0;
    {
        PlainFace plain(*bytes);
        std::vector<std::uint32_t> target(static_cast<std::size_t>(kWidth) * metrics.height);
        reference = SecondsPerRun([&] {
            std::fill(target.begin(), target.end(), 0u);
            DrawPlain(plain, text, target, kWidth, metrics.height);
            benchmark::DoNotOptimize(target.data());
        });
    }
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0u);
        quilletText.setText(text); // drops the layout: laid out, measured and drawn again
        quilletText.draw(bitmap, 0, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, reference, text.size());
}
BENCHMARK(BM_LayoutAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace
