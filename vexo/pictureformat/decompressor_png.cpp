#include "vexo/pictureformat/decompressor_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace vexo::pictureformat {

namespace {

struct PngMemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// libpng needs every byte it asks for; running out of bytes is an error.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngMemorySource*>(png_get_io_ptr(png));
    const std::size_t available = source->size - source->pos;
    if (count > available)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

// libpng's errors and warnings are kept, never printed: an error ends the
// decoding through longjmp (below), and its text becomes the decoder's error.
void KeepError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error && message)
        *error = message;
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

} // namespace

DecompressorPng::DecompressorPng(const std::uint8_t* data, std::size_t size, Checksums checksums)
    : BufferedDecompressor(nullptr)
{
    decode(data, size, checksums);
}

// Nothing with a destructor may live in this function's frame: libpng leaves
// it through longjmp.
void DecompressorPng::decode(const std::uint8_t* data, std::size_t size, Checksums checksums)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        m_error = "no PNG signature";
        return;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_error, KeepError, IgnoreWarning);
    if (!png) {
        m_error = "no memory for the PNG reader";
        return;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        m_error = "no memory for the PNG reader";
        png_destroy_read_struct(&png, nullptr, nullptr);
        return;
    }
    PngMemorySource source = {data, size, 8};
    if (setjmp(png_jmpbuf(png))) {
        if (m_error.empty())
            m_error = "the PNG data does not decode";
        clear_picture();
        m_row_pointers.clear();
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_sig_bytes(png, 8);
    if (checksums == Checksums::Ignore) {
        // Chunks are taken whatever their CRC, critical and ancillary alike,
        // and zlib's Adler-32 of the picture data is not checked either.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    }
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    const int colour_type = png_get_color_type(png, info);
    if (std::uint64_t(width) * height > std::uint64_t(kMaxDecodedPixels))
        png_error(png, "picture too large");

    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bit_depth == 16)
        png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != std::size_t(width) * channels)
        png_error(png, "unexpected row layout");
    std::uint8_t* pixels = allocate(static_cast<int>(width), static_cast<int>(height), channels, false);
    if (!pixels)
        png_error(png, "empty picture");
    // Picture row i goes to buffer row height - 1 - i: bottom row first.
    m_row_pointers.resize(height);
    const std::size_t row_bytes = std::size_t(width) * channels;
    for (png_uint_32 i = 0; i < height; ++i)
        m_row_pointers[i] = pixels + row_bytes * (height - 1 - i);
    png_read_image(png, m_row_pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    m_row_pointers.clear();
    m_row_pointers.shrink_to_fit();

    set_picture(static_cast<int>(width), static_cast<int>(height), channels == 4 ? RGBA : RGB,
                channels == 4 ? BGRA : RGB);
}

} // namespace vexo::pictureformat
