#pragma once
// Pixel formats of pictures and device textures, and the row conversions
// between them.
#include <cstdint>

namespace vexo::pictureformat {

// Rows are arrays of pixels without padding; the 16-bit formats (6 to 9) are
// little-endian words.
enum Format : int {
    BGRA = 0,         // blue, green, red, alpha
    RGBA = 1,         // red, green, blue, alpha
    Other32 = 2,      // 32 bits that no conversion writes
    RGB = 3,          // red, green, blue
    BGRKeyed = 4,     // blue, green, red; 0, 0, 0 is a transparent pixel
    BGR = 5,          // blue, green, red (see ConvertRow for the exceptions)
    R5G6B5 = 6,       // red 15-11, green 10-5, blue 4-0
    X1R5G5B5 = 7,     // bit 15 set unless fully transparent, red 14-10, green 9-5, blue 4-0
    A4R4G4B4 = 8,     // alpha 15-12, red 11-8, green 7-4, blue 3-0
    R5G6B5Keyed = 9,  // as R5G6B5; the word 0 is a transparent pixel
    A8 = 10,          // one alpha byte
};

constexpr int kFormatCount = 11;

// Bytes per pixel of a format (0 for a number outside 0..10).
int BytesPerPixel(Format format);
// Bits of alpha a format carries (0 for a number outside 0..10).
int AlphaBits(Format format);

// Converts `width` pixels of a row in `source` layout into `target` layout.
// The source layouts the decoders use are BGRA, RGBA, RGB, BGR and A8 (a grey
// picture whose level is the alpha); other sources write nothing. A target of
// Other32 leaves the destination unchanged. Converting to A8 takes the red
// byte, since an alpha companion is a grey picture. Keyed targets write a
// transparent pixel as the key and nudge an opaque pixel off the key (0, 0, 1
// in BGRKeyed, the word 1 in R5G6B5Keyed). Converting to BGR writes the
// bytes red, green, blue from the 32-bit and RGB sources and copies BGR rows.
void ConvertRow(Format source, Format target, const std::uint8_t* src, std::uint8_t* dst, int width);

} // namespace vexo::pictureformat
