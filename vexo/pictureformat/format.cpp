/*
 * Turns one row of pixels from the layout a decoder produced into the layout a caller asked for.
 * ConvertRow checks its arguments, copies rows whose layouts match, and otherwise picks the
 * ConvertFrom instance for the source; that one switches on the target once, outside the pixel
 * loops, and stores the channels that Load returns. Nothing is kept between calls. Buffer sizes
 * are not checked, so the caller must supply width times BytesPerPixel bytes on both sides.
 */
#include "vexo/pictureformat/format.h"

#include <cstring>

namespace vexo::pictureformat {

namespace {

// Both tables are indexed by the Format value, so their order must follow the enum: entry 4,
// BGRKeyed, has 3 bytes and 1 bit of alpha, which is its key.
const int kBytesPerPixel[kFormatCount] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 1};
const int kAlphaBits[kFormatCount] = {8, 8, 8, 0, 1, 0, 0, 1, 4, 1, 8};

struct Pixel {
    std::uint8_t r, g, b, a;
};

// Reads one pixel of source layout S.
template <int S>
inline Pixel Load(const std::uint8_t* p)
{
    if constexpr (S == BGRA)
        return {p[2], p[1], p[0], p[3]};
    else if constexpr (S == RGBA)
        return {p[0], p[1], p[2], p[3]};
    else if constexpr (S == RGB)
        return {p[0], p[1], p[2], 255};
    else if constexpr (S == BGR)
        return {p[2], p[1], p[0], 255};
    else
        return {0, 0, 0, p[0]};  // A8: a grey alpha picture
}

// Drops the low bits without rounding: 255, 128, 8 becomes 31, 32, 1 and so the word 0xFC01.
inline std::uint16_t Pack565(const Pixel& p)
{
    return static_cast<std::uint16_t>((p.r >> 3) << 11 | (p.g >> 2) << 5 | p.b >> 3);
}

inline void StoreWord(std::uint8_t* d, std::uint16_t w)
{
    // Storing byte by byte gives little-endian words on every host and needs no alignment of the
    // destination.
    d[0] = static_cast<std::uint8_t>(w & 0xFF);
    d[1] = static_cast<std::uint8_t>(w >> 8);
}

template <int S>
void ConvertFrom(Format target, const std::uint8_t* src, std::uint8_t* dst, int width)
{
    constexpr int kStep = S == A8 ? 1 : (S == RGB || S == BGR) ? 3 : 4;
    const std::uint8_t* s = src;
    switch (target) {
    case BGRA:
        for (int x = 0; x < width; ++x, s += kStep, dst += 4) {
            const Pixel p = Load<S>(s);
            dst[0] = p.b; dst[1] = p.g; dst[2] = p.r; dst[3] = p.a;
        }
        break;
    case RGBA:
        for (int x = 0; x < width; ++x, s += kStep, dst += 4) {
            const Pixel p = Load<S>(s);
            dst[0] = p.r; dst[1] = p.g; dst[2] = p.b; dst[3] = p.a;
        }
        break;
    case Other32:
        break;
    case RGB:
        for (int x = 0; x < width; ++x, s += kStep, dst += 3) {
            const Pixel p = Load<S>(s);
            dst[0] = p.r; dst[1] = p.g; dst[2] = p.b;
        }
        break;
    case BGRKeyed:
        for (int x = 0; x < width; ++x, s += kStep, dst += 3) {
            const Pixel p = Load<S>(s);
            // Only alpha 0 becomes the key; alpha 1 already counts as opaque. RGB and BGR sources
            // load alpha 255, so they never yield a transparent pixel.
            if (p.a == 0) {
                dst[0] = dst[1] = dst[2] = 0;
            } else {
                dst[0] = p.b; dst[1] = p.g; dst[2] = p.r;
                if ((p.r | p.g | p.b) == 0)
                    dst[2] = 1;
            }
        }
        break;
    case BGR:
        // A BGR source is copied; every other source writes red, green, blue.
        for (int x = 0; x < width; ++x, s += kStep, dst += 3) {
            if constexpr (S == BGR) {
                dst[0] = s[0]; dst[1] = s[1]; dst[2] = s[2];
            } else {
                const Pixel p = Load<S>(s);
                dst[0] = p.r; dst[1] = p.g; dst[2] = p.b;
            }
        }
        break;
    case R5G6B5:
        for (int x = 0; x < width; ++x, s += kStep, dst += 2)
            StoreWord(dst, Pack565(Load<S>(s)));
        break;
    case X1R5G5B5:
        for (int x = 0; x < width; ++x, s += kStep, dst += 2) {
            const Pixel p = Load<S>(s);
            std::uint16_t w = static_cast<std::uint16_t>((p.r >> 3) << 10 | (p.g >> 3) << 5 | p.b >> 3);
            if (p.a != 0)
                w |= 0x8000;
            StoreWord(dst, w);
        }
        break;
    case A4R4G4B4:
        for (int x = 0; x < width; ++x, s += kStep, dst += 2) {
            const Pixel p = Load<S>(s);
            StoreWord(dst, static_cast<std::uint16_t>((p.a >> 4) << 12 | (p.r >> 4) << 8 | (p.g >> 4) << 4 | p.b >> 4));
        }
        break;
    case R5G6B5Keyed:
        for (int x = 0; x < width; ++x, s += kStep, dst += 2) {
            const Pixel p = Load<S>(s);
            std::uint16_t w = 0;
            if (p.a != 0) {
                w = Pack565(p);
                // The test is on the packed word, not on the channels: an opaque 7, 3, 7 also
                // packs to 0 and would turn transparent.
                if (w == 0)
                    w = 1;
            }
            StoreWord(dst, w);
        }
        break;
    case A8:
        for (int x = 0; x < width; ++x, s += kStep, ++dst) {
            // Load<A8> puts the level in alpha and leaves red 0, so taking red here would blank
            // the picture.
            if constexpr (S == A8)
                *dst = s[0];
            else
                *dst = Load<S>(s).r;
        }
        break;
    }
}

} // namespace

int BytesPerPixel(Format format)
{
    return format >= 0 && format < kFormatCount ? kBytesPerPixel[format] : 0;
}

int AlphaBits(Format format)
{
    return format >= 0 && format < kFormatCount ? kAlphaBits[format] : 0;
}

void ConvertRow(Format source, Format target, const std::uint8_t* src, std::uint8_t* dst, int width)
{
    if (width <= 0 || target < 0 || target >= kFormatCount)
        return;
    // The range check on target also covers source here, since they are equal. Other32 is excluded
    // so that its destination stays untouched. The cast makes the product a size_t, so a wide row
    // cannot overflow int.
    if (source == target && source != Other32) {
        std::memcpy(dst, src, static_cast<std::size_t>(width) * kBytesPerPixel[source]);
        return;
    }
    switch (source) {
    case BGRA: ConvertFrom<BGRA>(target, src, dst, width); break;
    case RGBA: ConvertFrom<RGBA>(target, src, dst, width); break;
    case RGB: ConvertFrom<RGB>(target, src, dst, width); break;
    case BGR: ConvertFrom<BGR>(target, src, dst, width); break;
    case A8: ConvertFrom<A8>(target, src, dst, width); break;
    default: break;
    }
}

} // namespace vexo::pictureformat
