#pragma once
// 32-bit bitmaps as drawing targets, their pixel layouts and the blending of
// one coverage value into one pixel.
#include <cstdint>

#include "Quillet/src/Font.h"

namespace Quillet {

// One pixel is a 32-bit little-endian word with 8 bits per channel.
enum PixelFormat {
    PixelA8R8G8B8 = 0, // 0xAARRGGBB: bytes B, G, R, A
    PixelB8G8R8A8 = 1, // 0xBBGGRRAA: bytes A, R, G, B
    PixelA8B8G8R8 = 2, // 0xAABBGGRR: bytes R, G, B, A
};

// The target of drawing. Drawing addresses pixels through the pointer, the
// pitch and the format, and leaves every pixel outside width x height alone.
struct Bitmap {
    std::uint8_t* pixels = nullptr; // first byte of the first (top) row
    int format = PixelA8R8G8B8;
    int pitch = 0; // bytes from one row to the next
    int width = 0;
    int height = 0;
};

enum BlendMode { BlendOver = 0, BlendMax = 1, BlendReplace = 2 };

struct LayerStyle {
    int blendMode = BlendReplace;
    Color color{255, 255, 255, 255};
};

struct Pixel {
    int alpha = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// 4 for the three formats; Quillet::Error for any other.
int bytesPerPixel(int format);
Pixel readPixel(const std::uint8_t* pixel, int format);
void writePixel(std::uint8_t* pixel, int format, const Pixel& value);

// Blends the style colour at coverage 0..255 into one pixel, in integer
// arithmetic: over (premultiplied result over a cleared target), max, or
// replace (alpha becomes the coverage). A colour of alpha 0 changes nothing.
void blendPixel(const LayerStyle& style, int coverage, std::uint8_t* pixel, int format);

} // namespace Quillet
