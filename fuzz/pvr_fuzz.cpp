// The PVR picture decoder over arbitrary file bytes: header recognition,
// PVRTC and uncompressed decoding, and row delivery in several formats into
// rows of exactly the target's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/pictureformat/decompressor_pvr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexo::pictureformat;

    if (const auto header = PvrHeader::create(data, size)) {
        if (header->data_size() > size)
            __builtin_trap();  // the data must lie inside the file
        (void)header->kind();
    }

    DecompressorPVR picture(data, size);
    const int width = picture.width(0), height = picture.height(0);
    if (picture.frame_count() == 0) {
        if (width != 0 || height != 0)
            __builtin_trap();  // a refused picture is empty
        return 0;
    }
    if (width <= 0 || height <= 0)
        __builtin_trap();

    static const Format kFormats[] = {BGRA, RGB, R5G6B5, A4R4G4B4, A8};
    std::vector<std::uint8_t> row;
    for (Format format : kFormats) {
        row.assign(std::size_t(width) * BytesPerPixel(format), 0);
        picture.reset(format, 0);
        for (int y = 0; y <= height; ++y)  // one row past the end writes nothing
            picture.unpack_row(row.data());
    }
    picture.reset(BGRA, 1);
    picture.skip_rows(height - 1);
    picture.unpack_row(row.data());
    return 0;
}
