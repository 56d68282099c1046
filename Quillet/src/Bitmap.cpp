// Pixel layouts, blending, and the blending of span layers into bitmaps.
#include "Quillet/src/Bitmap.h"

#include <algorithm>
#include <climits>

#include "Quillet/src/Drawer.h"
#include "Quillet/src/Error.h"

namespace Quillet {

namespace {

// Byte positions of alpha, red, green and blue within a pixel, by format.
struct Order {
    int alpha, red, green, blue;
};

// On false the order is left unset, so callers must throw or return before using it.
bool orderOf(int format, Order& order)
{
    switch (format) {
    case PixelA8R8G8B8:
        order = {3, 2, 1, 0};
        return true;
    case PixelB8G8R8A8:
        order = {0, 1, 2, 3};
        return true;
    case PixelA8B8G8R8:
        order = {3, 0, 1, 2};
        return true;
    default:
        return false;
    }
}

} // namespace

int bytesPerPixel(int format)
{
    Order order;
    // The order is looked up only to reject unknown formats; each known one takes 4 bytes.
    if (!orderOf(format, order))
        throw Error(L"Cannot get bytes per pixel for unsupported pixel format");
    return 4;
}

Pixel readPixel(const std::uint8_t* pixel, int format)
{
    Order o;
    if (!orderOf(format, o))
        throw Error(L"Cannot parse pixel of unknown pixel format");
    return Pixel{pixel[o.alpha], pixel[o.red], pixel[o.green], pixel[o.blue]};
}

void writePixel(std::uint8_t* pixel, int format, const Pixel& value)
{
    Order o;
    if (!orderOf(format, o))
        throw Error(L"Cannot write pixel of unknown pixel format");
    // The casts keep only the low 8 bits, so channels must already lie in 0..255.
    pixel[o.alpha] = static_cast<std::uint8_t>(value.alpha);
    pixel[o.red] = static_cast<std::uint8_t>(value.red);
    pixel[o.green] = static_cast<std::uint8_t>(value.green);
    pixel[o.blue] = static_cast<std::uint8_t>(value.blue);
}

void blendPixel(const LayerStyle& style, int coverage, std::uint8_t* pixel, int format)
{
    const int a = style.color.alpha;
    if (a == 0)
        return;
    int c = coverage;
    // The colour's alpha scales the coverage, truncating: coverage 200 at alpha 128 becomes 100.
    if (a != 255)
        c = static_cast<int>(static_cast<float>(c) * (static_cast<float>(a) / 255.0f));
    const Pixel d = readPixel(pixel, format);
    Pixel out;
    switch (style.blendMode) {
    case BlendOver: {
        out.alpha = d.alpha + c - d.alpha * c / 255;
        // The old channel is weighted by its own alpha and by what the coverage leaves free.
        // Colour 200 at coverage 128 over an opaque 100 gives (25600 + 12700) / 255 = 150; over a
        // cleared pixel only 25600 / 255 = 100 remains.
        auto over = [&](int x, int dc) { return (x * c + (255 - c) * dc * d.alpha / 255) / 255; };
        out.red = over(style.color.red, d.red);
        out.green = over(style.color.green, d.green);
        out.blue = over(style.color.blue, d.blue);
        break;
    }
    // Only alpha depends on the coverage; the colour channels are compared at full strength.
    case BlendMax:
        out.alpha = std::max(c, d.alpha);
        out.red = std::max(style.color.red, d.red);
        out.green = std::max(style.color.green, d.green);
        out.blue = std::max(style.color.blue, d.blue);
        break;
    case BlendReplace:
        out.alpha = c;
        out.red = style.color.red;
        out.green = style.color.green;
        out.blue = style.color.blue;
        break;
    // An unknown blend mode leaves the pixel as it was.
    default:
        return;
    }
    writePixel(pixel, format, out);
}

// Blends the spans in list order, each clipped to one row of the bitmap, so where spans overlap a
// later one blends onto the result of an earlier one.
void SpansLayer::render(const Bitmap& bitmap) const
{
    if (m_spans.empty())
        return;
    // Comes before the check for an empty bitmap, so an unsupported format throws even without
    // pixels, though not for a layer without spans.
    const int bpp = bytesPerPixel(bitmap.format);
    if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0)
        return;
    const LayerStyle& s = style();
    for (const Span& span : m_spans) {
        // Every span is clipped to the bitmap: a glyph reaching above its
        // line (a tall accent, a wide outline) or past the bitmap's edge
        // leaves the pixels outside alone.
        const long long y = static_cast<long long>(span.y) + offsetY();
        if (y < 0 || y >= bitmap.height)
            continue;
        long long x0 = static_cast<long long>(span.x) + offsetX();
        // x1 is one past the span's end: x = -3 with length 10 covers -3 to 6 and, in a bitmap 5
        // wide, is cut to pixels 0 to 4.
        long long x1 = x0 + span.length;
        x0 = std::max<long long>(x0, 0);
        x1 = std::min<long long>(x1, bitmap.width);
        if (x0 >= x1)
            continue;
        // The pitch is widened before multiplying, so a large bitmap does not overflow int.
        std::uint8_t* p = bitmap.pixels + static_cast<std::ptrdiff_t>(bitmap.pitch) * y + bpp * x0;
        for (long long x = x0; x < x1; ++x, p += bpp)
            blendPixel(s, span.coverage, p, bitmap.format);
    }
}

std::shared_ptr<BitmapLayer> SpansLayer::clone() const
{
    // The copy has its own spans, style and offsets, so changing it leaves this layer alone.
    return std::make_shared<SpansLayer>(*this);
}

// Measures the spans as stored; the layer's offsets are not added.
Box spanBounds(const SpansLayer& layer)
{
    const std::vector<Span>& spans = layer.spans();
    if (spans.empty())
        return Box{};
    long long xMin = LLONG_MAX, yMin = LLONG_MAX, xMax = LLONG_MIN, yMax = LLONG_MIN;
    for (const Span& s : spans) {
        xMin = std::min<long long>(xMin, s.x);
        yMin = std::min<long long>(yMin, s.y);
        // The last pixel is inclusive: x = 4 with length 3 ends at 6.
        xMax = std::max<long long>(xMax, static_cast<long long>(s.x) + s.length - 1);
        yMax = std::max<long long>(yMax, s.y);
    }
    auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return Box{clamp(xMin), clamp(yMin), clamp(xMax), clamp(yMax)};
}

} // namespace Quillet
