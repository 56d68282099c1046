#include "vexo/pictureformat/decompressor_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace vexo::pictureformat {

namespace {

// More scans than any real progressive picture has; a file with more is
// refused rather than decoded scan after scan.
constexpr int kMaxScans = 1000;

// The library's standard error manager, except that a fatal error returns
// into our code instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(errors->jump, 1);
}

// Hands the memory block to the library in one piece (so its fast decoding
// path, which wants plenty of buffered bytes, stays in use); once the block is
// exhausted it reports that no data is available.
struct MemorySource {
    jpeg_source_mgr pub;
    const std::uint8_t* data;
    std::size_t size;
    bool given;
};

void InitSource(j_decompress_ptr cinfo)
{
    cinfo->src->next_input_byte = nullptr;
    cinfo->src->bytes_in_buffer = 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (source->given)
        return FALSE;  // no data available
    source->given = true;
    source->pub.next_input_byte = source->data;
    source->pub.bytes_in_buffer = source->size;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    const std::size_t n = std::min(static_cast<std::size_t>(count), source->pub.bytes_in_buffer);
    source->pub.next_input_byte += n;
    source->pub.bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

void LimitScans(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
        ERREXIT4(d, JERR_BAD_PROGRESSION, 0, 0, 0, 0);  // leaves through ErrorExit
}

// Everything the decode needs across the library's long jump lives here, off
// the decoding function's frame.
struct JpegState {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    MemorySource source;
    jpeg_progress_mgr progress;
};

} // namespace

DecompressorJpeg::DecompressorJpeg(const std::uint8_t* data, std::size_t size)
    : BufferedDecompressor("vexo::pictureformat::DecompressorJpeg::reset")
{
    decode(data, size);
}

void DecompressorJpeg::decode(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return;
    auto* state = new JpegState();
    jpeg_decompress_struct& cinfo = state->cinfo;
    cinfo.err = jpeg_std_error(&state->errors.pub);
    state->errors.pub.error_exit = ErrorExit;
    if (setjmp(state->errors.jump)) {
        jpeg_destroy_decompress(&state->cinfo);
        delete state;
        clear_picture();
        return;
    }
    jpeg_create_decompress(&cinfo);
    state->source.pub.init_source = InitSource;
    state->source.pub.fill_input_buffer = FillInputBuffer;
    state->source.pub.skip_input_data = SkipInputData;
    state->source.pub.resync_to_restart = jpeg_resync_to_restart;
    state->source.pub.term_source = TermSource;
    state->source.pub.next_input_byte = nullptr;
    state->source.pub.bytes_in_buffer = 0;
    state->source.data = data;
    state->source.size = size;
    state->source.given = false;
    cinfo.src = &state->source.pub;
    state->progress.progress_monitor = LimitScans;
    cinfo.progress = &state->progress;

    bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    // Three-component and grey pictures are delivered as colours; others
    // (CMYK) are refused.
    ok = ok && (cinfo.out_color_space == JCS_RGB || cinfo.out_color_space == JCS_GRAYSCALE);
    ok = ok && std::uint64_t(cinfo.image_width) * cinfo.image_height <= std::uint64_t(kMaxDecodedPixels);
    std::uint8_t* pixels = nullptr;
    if (ok) {
        cinfo.out_color_space = JCS_EXT_BGRA;  // blue, green, red, 255
        ok = jpeg_start_decompress(&cinfo) && cinfo.output_components == 4;
    }
    if (ok) {
        pixels = allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), 4, false);
        ok = pixels != nullptr;
    }
    if (ok) {
        const int width = static_cast<int>(cinfo.output_width);
        const int height = static_cast<int>(cinfo.output_height);
        // Picture row i goes to buffer row height - 1 - i: bottom row first.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels + std::size_t(width) * 4 * (height - 1 - cinfo.output_scanline);
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;  // the data ended: keep the rows read so far
        }
        // Rows never read are black.
        const std::size_t unread = cinfo.output_height - cinfo.output_scanline;
        std::memset(pixels, 0, std::size_t(width) * 4 * unread);
        set_picture(width, height, BGRA, RGB);
    } else {
        clear_picture();
    }
    jpeg_destroy_decompress(&cinfo);
    delete state;
}

} // namespace vexo::pictureformat
