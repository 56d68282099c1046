// Decoding a 1024 x 1024 PNG and JPEG through the engine's picture loader
// (decode, then every row delivered into a BGRA texture-like buffer) against
// the same library's plain decode of the same bytes into its own RGBA/RGB
// rows. Counter "ratio" = loader time / plain time, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "vexo/pictureformat/loader.h"

namespace {

// Builds one synthetic picture, encodes it in memory with libpng and libjpeg, and times two ways
// of decoding each result. Compare drives both benchmarks: in each iteration it runs a plain
// library decode, passed in as a function pointer, and then ThroughLoader over the same bytes. The
// encoded bytes are kept in function-level statics, so encoding happens once per format and stays
// outside the timed spans. The decoders take their row strides from this size or from the loader,
// and write into buffers that Compare allocates beforehand.
constexpr int kSize = 1024;
using Bytes = std::vector<std::uint8_t>;

// A picture with gradients, shapes and some noise, RGBA.
Bytes MakePixels()
{
    // The fixed seed makes the picture, and so the encoded input, the same on each run.
    Bytes p(std::size_t(kSize) * kSize * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on; the noise is
            // taken from bits 16 to 19, giving 0 to 15.
            seed = seed * 214013 + 2531011;
            const int noise = (seed >> 16) & 15;
            std::uint8_t* q = p.data() + (std::size_t(y) * kSize + x) * 4;
            const int dx = x - 512, dy = y - 400;
            const bool disc = dx * dx + dy * dy < 300 * 300;
            // The cast keeps the low eight bits, so near the right edge red wraps: x = 1023 with
            // noise 3 gives 258, stored as 2.
            q[0] = std::uint8_t(disc ? 220 - noise : x / 4 + noise);
            q[1] = std::uint8_t(disc ? 120 + (y & 63) : y / 4);
            q[2] = std::uint8_t((x ^ y) / 8 + noise);
            // The largest sum, 1023 + 1023 = 2046, divides to 255, so alpha outside the disc just
            // fits a byte.
            q[3] = std::uint8_t(disc ? 255 : (x + y) / 8);
        }
    return p;
}

void AppendPng(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

Bytes EncodePng(const Bytes& pixels)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failed encode ends the process instead of
    // yielding a partial picture.
    if (setjmp(png_jmpbuf(png)))
        std::abort();
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSize; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + std::size_t(y) * kSize * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(const Bytes& pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSize;
    cinfo.image_height = kSize;
    cinfo.input_components = 3;
    // The component count and colour space must be set before jpeg_set_defaults, which derives its
    // settings from them.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(kSize * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* src = pixels.data() + std::size_t(cinfo.next_scanline) * kSize * 4;
        // JPEG has no alpha, so each four-byte pixel is packed to its first three bytes.
        for (int x = 0; x < kSize; ++x)
            std::memcpy(&row[x * 3], src + x * 4, 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and size are final only after jpeg_finish_compress. libjpeg allocates the buffer
    // but leaves freeing it to the caller, hence the copy before free.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

struct PngSource {
    const Bytes* bytes;
    std::size_t pos;
};

void ReadPng(png_structp png, png_bytep out, png_size_t count)
{
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    std::memcpy(out, s->bytes->data() + s->pos, count);
    s->pos += count;
}

// The library alone: RGBA rows into one buffer.
void PlainPng(const Bytes& bytes, Bytes& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Reading starts after the eight-byte PNG signature; png_set_sig_bytes tells libpng that those
    // bytes are already consumed, and the two numbers must agree.
    PngSource source{&bytes, 8};
    png_set_read_fn(png, &source, ReadPng);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_read_update_info(png, info);
    std::vector<png_bytep> rows(kSize);
    for (int y = 0; y < kSize; ++y)
        rows[y] = out.data() + std::size_t(y) * kSize * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
}

// The library alone: RGB scanlines into one buffer.
void PlainJpeg(const Bytes& bytes, Bytes& out)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are packed at three bytes a pixel, so they fill only three quarters of the buffer
        // Compare provides. jpeg_read_scanlines advances output_scanline, which ends the loop.
        JSAMPROW row = out.data() + std::size_t(cinfo.output_scanline) * kSize * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// Through the loader, as the texture code fills a level: reset, then every row.
void ThroughLoader(const Bytes& bytes, Bytes& out)
{
    // Constructing the loader falls inside the timed span, as creating the decoder does on the
    // plain side.
    vexo::pictureformat::MemoryLoader loader(bytes.data(), bytes.size());
    loader.reset(vexo::pictureformat::BGRA, 0);
    const int h = loader.height(0);
    const std::size_t pitch = std::size_t(loader.width(0)) * 4;
    for (int y = 0; y < h; ++y)
        loader.unpack_row(out.data() + pitch * y);
}

void Compare(benchmark::State& state, const Bytes& bytes, void (*plain)(const Bytes&, Bytes&))
{
    // Both buffers are allocated once and reused, so their allocation is not timed.
    Bytes reference(std::size_t(kSize) * kSize * 4), ours(std::size_t(kSize) * kSize * 4);
    double plain_seconds = 0, loader_seconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain(bytes, reference);
        const auto t1 = Clock::now();
        ThroughLoader(bytes, ours);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(reference.data());
        benchmark::DoNotOptimize(ours.data());
        plain_seconds += std::chrono::duration<double>(t1 - t0).count();
        loader_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The ratio is taken over summed times: 24 ms against 20 ms gives 1.2. The benchmark's own
    // reported time covers both decodes together, so read these counters for either side alone.
    state.counters["ratio"] = loader_seconds / plain_seconds;
    state.counters["plain_ms"] = plain_seconds * 1000 / double(state.iterations());
    state.counters["loader_ms"] = loader_seconds * 1000 / double(state.iterations());
}

const Bytes& Pixels()
{
    static const Bytes pixels = MakePixels();
    return pixels;
}

void BM_Png1024(benchmark::State& state)
{
    // The library may call this function several times while choosing an iteration count; the
    // static keeps the encoding to the first call.
    static const Bytes png = EncodePng(Pixels());
    Compare(state, png, PlainPng);
}

void BM_Jpeg1024(benchmark::State& state)
{
    static const Bytes jpeg = EncodeJpeg(Pixels());
    Compare(state, jpeg, PlainJpeg);
}

BENCHMARK(BM_Png1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg1024)->Unit(benchmark::kMillisecond);

} // namespace
