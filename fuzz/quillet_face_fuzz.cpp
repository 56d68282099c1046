// Arbitrary bytes as a font face: a fixed text is laid out and drawn with an
// outline and with a shadow, and glyph atlases are placed and rendered, into
// bitmaps smaller than the text inside guarded buffers. A face that does not
// open or draw gives Quillet::Error; nothing may crash, hang, or write
// outside a bitmap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/Bitmap.h"
#include "Quillet/src/Error.h"
#include "Quillet/src/Face.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/Quillet.h"
#include "Quillet/src/Text.h"

namespace {

constexpr int kGuard = 16;  // guard pixels around every bitmap
constexpr int kMaxSide = 96; // the bitmap is at most this wide and high
constexpr std::uint8_t kGuardByte = 0xA5;

// A bitmap of at most kMaxSide x kMaxSide inside a buffer with guard pixels on
// every side; check() traps when drawing touched a guard byte.
struct GuardedBitmap {
    GuardedBitmap(int width, int height)
        : w(std::clamp(width, 1, kMaxSide)), h(std::clamp(height, 1, kMaxSide)),
          bytes(static_cast<std::size_t>((w + 2 * kGuard) * (h + 2 * kGuard) * 4), kGuardByte)
    {
        bitmap.pitch = (w + 2 * kGuard) * 4;
        bitmap.pixels = bytes.data() + kGuard * bitmap.pitch + kGuard * 4;
        bitmap.width = w;
        bitmap.height = h;
        bitmap.format = Quillet::PixelA8R8G8B8;
        for (int y = 0; y < h; ++y)
            std::fill_n(bitmap.pixels + y * bitmap.pitch, w * 4, 0);
    }
    void check() const
    {
        const int pitch = bitmap.pitch;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const int row = static_cast<int>(i) / pitch - kGuard;
            const int column = static_cast<int>(i) % pitch / 4 - kGuard;
            if ((row < 0 || row >= h || column < 0 || column >= w) && bytes[i] != kGuardByte)
                __builtin_trap();
        }
    }
    int w, h;
    std::vector<std::uint8_t> bytes;
    Quillet::Bitmap bitmap;
};

const wchar_t kText[] = L"AVo To, \u00C5\u01FA gj\u00AD x\nline two \U00010300!";

void Draw(Quillet::Text& text, int x, int y)
{
    const Quillet::TextMetrics m = text.metrics();
    GuardedBitmap target(m.width, m.height);
    text.draw(target.bitmap, x, y);
    target.check();
}

void Exercise(const Quillet::Face& face)
{
    Quillet::Font font(face);
    font.setSize(16.0f);

    Quillet::Font outlined = font.clone();
    outlined.outline().setEnabled(true);
    outlined.outline().set(2.5f, Quillet::Color{255, 0, 0, 0});
    Quillet::Text outline(outlined);
    outline.setMaxWidth(60);
    outline.setAlignment(1);
    outline.setText(kText);
    Draw(outline, 0, 0);
    Draw(outline, -7, -5);

    Quillet::Font shadowed = font.clone();
    shadowed.shadow().setEnabled(true);
    shadowed.shadow().set(3, -4, Quillet::Color{127, 0, 0, 0});
    Quillet::Text shadow(shadowed);
    shadow.setText(kText);
    shadow.setAlignment(2);
    Draw(shadow, 0, 0);
    Draw(shadow, 5, 9);

    Quillet::AtlasSet atlas(outlined);
    for (Quillet::AtlasGenerator* generator : {&atlas.letters(), atlas.outlines()}) {
        generator->setText(L"AVo?x\u00C5");
        generator->setMaxWidth(40);
        const Quillet::TextMetrics size = generator->size();
        GuardedBitmap target(size.width, size.height);
        generator->render(target.bitmap);
        target.check();
    }
    Quillet::AtlasText text;
    text.setLetterMetrics(atlas.letters().metrics());
    text.setOutlineMetrics(atlas.outlines()->metrics());
    text.setText(L"AVoid");
    (void)text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    // A fresh library per input, so the registry of face names stays small.
    Quillet::initialize(Quillet::CacheLimits().maxFaces(1).maxSizes(1));
    try {
        Exercise(Quillet::Face("fuzzed", [bytes] {
            return std::make_shared<Quillet::CachingMemoryStream>(bytes->data(), bytes->size());
        }));
    } catch (const Quillet::Error&) {
    }
    Quillet::shutdown();
    return 0;
}
