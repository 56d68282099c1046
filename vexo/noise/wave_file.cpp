// Reading RIFF WAVE files, and the WAVE source over a shared decoded file.
#include "vexo/noise/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "vexo/noise/convert.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace vexo::noise {

namespace {

// Turns a RIFF WAVE file into interleaved integer frames and serves them block by block. load_wave
// walks the resource strictly forward, through header, format chunk and the chunks before "data",
// and fills a WaveFileRep or records why it refused. Sources with the same key share that decoded
// file, and each adds only its own window of frames, from m_block_start to m_position. read moves
// the window and get copies one channel out of it, so get must follow a read that answered more
// than 0.
std::uint32_t U32(const std::uint8_t* p)
{
    // Assembled byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00 00
    // gives 44100. The casts come before the shifts because a high byte of 0x80 or more would not
    // fit a signed int after shifting by 24.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool ReadExactly(resource::Resource& resource, void* buffer, std::int32_t count)
{
    return resource.Read(buffer, count) == count;
}

// Skips a stored chunk size; sizes the resource cannot move by are refused.
bool SkipExactly(resource::Resource& resource, std::uint32_t count)
{
    // A larger count would turn negative in the cast below and no longer mean a forward skip.
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const auto n = static_cast<std::int32_t>(count);
    // Zero succeeds without touching the resource; a skip that moves less than asked counts as
    // failure.
    return n == 0 || resource.Skip(n) == n;
}

constexpr int kWaveFormatPcm = 1;
constexpr int kWaveFormatFloat = 3;
constexpr int kWaveFormatExtensible = 0xFFFE;

// The extensible format's subformat GUID after its first four bytes (the
// format tag): {xxxxxxxx-0000-0010-8000-00AA00389B71}.
constexpr std::uint8_t kSubformatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Floating-point samples (32 or 64 bits, full scale -1 to 1) become 32-bit
// integer ones, the widest the sample conversion takes: the sources deliver
// integer PCM. Values past full scale are held at it, a NaN is silence.
std::vector<std::uint8_t> FloatToInteger(const std::vector<std::uint8_t>& stored, int bytes)
{
    const std::size_t count = stored.size() / static_cast<std::size_t>(bytes);
    // Each sample takes 4 bytes on output, whether it was stored in 4 or 8.
    std::vector<std::uint8_t> converted(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        double value = 0.0;
        if (bytes == 4) {
            const std::uint32_t bits = U32(stored.data() + 4 * i);
            float single;
            // Copying the bits reinterprets them as a float without breaking the aliasing rules; a
            // cast of the value would convert the number instead.
            std::memcpy(&single, &bits, 4);
            value = single;
        } else {
            const std::uint64_t bits =
                std::uint64_t(U32(stored.data() + 8 * i)) | (std::uint64_t(U32(stored.data() + 8 * i + 4)) << 32);
            std::memcpy(&value, &bits, 8);
        }
        // Only a NaN differs from itself. This must come before the clamp, which would let a NaN
        // through to lround, where the result is unspecified.
        if (!(value == value))
            value = 0.0;
        value = std::clamp(value, -1.0, 1.0);
        // Full scale is 2 to the 31st: 0.5 becomes 1073741824 and -1.0 exactly the lowest value,
        // but 1.0 gives 2147483648, one too many, and is held at 2147483647.
        const auto sample = static_cast<std::uint32_t>(
            static_cast<std::int32_t>(std::clamp(std::lround(value * 2147483648.0), -2147483648L, 2147483647L)));
        // Written low byte first, the order of stored WAVE samples, so converted and stored data
        // are read alike.
        for (int b = 0; b < 4; ++b)
            converted[4 * i + b] = static_cast<std::uint8_t>(sample >> (8 * b));
    }
    return converted;
}

} // namespace

bool load_wave(resource::Resource& resource, WaveFileRep& rep)
{
    // Clears what an earlier load left, so a refusal leaves loaded false and no old samples.
    rep = WaveFileRep();
    // Answers false so that each check below can record its reason and leave in one statement.
    const auto refuse = [&rep](std::string why) {
        rep.refusal = std::move(why);
        return false;
    };
    // "RIFF", size, "WAVE", "fmt ", format size, then the 16 bytes of the format.
    std::uint8_t header[36] = {};
    const std::int32_t got_header = resource.Read(header, sizeof(header));
    // The length is tested first, so the comparisons look only at bytes that were read. The RIFF
    // size in bytes 4 to 7 is not checked.
    if (got_header < 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return refuse("no RIFF WAVE file");
    if (std::memcmp(header + 12, "fmt ", 4) != 0)
        return refuse("no format chunk (\"fmt \") right after the WAVE header");
    if (got_header < 36)
        return refuse("the format chunk is cut short");
    // The format chunk's body starts at offset 20. For 16-bit stereo PCM at 44100 Hz the fields
    // read tag 1, channels 2, rate 44100, block alignment 4 and bits 16. The rate is capped so
    // that it stays positive as an int.
    const std::uint32_t format_size = U32(header + 16);
    const int tag = U16(header + 20);
    const int channels = U16(header + 22);
    const int sample_rate = static_cast<int>(std::min<std::uint32_t>(U32(header + 24), 0x7FFFFFFF));
    const int block_align = U16(header + 32);
    const int bits = U16(header + 34);
    // Must come before the subtraction below, which would wrap round to a huge unsigned count for
    // a smaller size.
    if (format_size < 16)
        return refuse("a format chunk of " + std::to_string(format_size) + " bytes (at least 16)");
    // The extensible format names its samples' format in its subformat GUID,
    // 24 bytes into the format chunk's extension.
    int format = tag;
    // Bytes of the format chunk still unread: 0 for a size of 16, 2 for 18 and 24 for 40, the size
    // that holds a whole extension.
    std::uint32_t rest = format_size - 16;
    if (tag == kWaveFormatExtensible && rest >= 24) {
        std::uint8_t extension[24];
        if (!ReadExactly(resource, extension, 24))
            return refuse("the format chunk is longer than the file");
        rest -= 24;
        // The GUID starts 8 bytes into the extension. Its first four bytes carry the format tag,
        // and the other twelve must match kSubformatTail for that tag to mean anything.
        format = static_cast<int>(U32(extension + 8));
        if (std::memcmp(extension + 12, kSubformatTail, sizeof kSubformatTail) != 0 || format > 0xFFFF)
            return refuse("an extensible format whose subformat is no WAVE format tag: only integer PCM (1) and "
                          "floating point (3) play");
    } else if (tag == kWaveFormatExtensible) {
        format = kWaveFormatPcm; // no subformat: taken as integer PCM
    }
    // Leaves the resource at the header of the next chunk, where the search for "data" begins.
    if (!SkipExactly(resource, rest))
        return refuse("the format chunk is longer than the file");
    // Samples are played as integer PCM, floating-point ones converted to it
    // as they are read: a compressed format (ADPCM and the like) would play
    // as noise.
    const std::string subformat = tag == kWaveFormatExtensible ? "an extensible format of subformat " : "format tag ";
    if (format != kWaveFormatPcm && format != kWaveFormatFloat)
        return refuse(subformat + std::to_string(format) + (format == 2 ? " (ADPCM)" : "") +
                      ": only integer PCM (1) plays");
    const bool floating = format == kWaveFormatFloat;
    // The frame arithmetic divides by both; samples wider than 4 bytes or
    // 32 bits have no conversion.
    if (channels == 0)
        return refuse("0 channels");
    if (block_align == 0)
        return refuse("a block alignment of 0");
    if (sample_rate == 0)
        return refuse("a sample rate of 0");
    // Whole division: 24-bit stereo with a block alignment of 6 gives 3 bytes a sample.
    const int bytes_per_sample = block_align / channels;
    // Floating-point frames must divide evenly among the channels because FloatToInteger walks the
    // samples back to back. Integer frames may have bytes left over, since get steps by the whole
    // block alignment.
    if (floating && ((bits != 32 && bits != 64) || bytes_per_sample != bits / 8 || block_align % channels != 0))
        return refuse("floating-point samples of " + std::to_string(bits) + " bits in " +
                      std::to_string(bytes_per_sample) + " bytes (32 bits in 4 bytes or 64 in 8 play)");
    if (!floating && (bytes_per_sample < 1 || bytes_per_sample > 4))
        return refuse("a block alignment of " + std::to_string(block_align) + " for " + std::to_string(channels) +
                      " channels: " + std::to_string(bytes_per_sample) + " bytes a sample (1 to 4 play)");
    if (!floating && (bits == 0 || bits > 32))
        return refuse(std::to_string(bits) + " bits a sample (1 to 32 play)");

    std::uint32_t body = 0; // of the chunk before, skipped first
    std::uint32_t data_size = 0;
    for (;;) {
        // Each round first skips the body of the chunk read in the round before, and nothing in
        // the first. A chunk of 26 bytes thus costs its 8-byte header, then a skip of 26. The loop
        // ends at "data" or when a skip or read falls short.
        if (!SkipExactly(resource, body))
            return refuse("a chunk is longer than the file");
        std::uint8_t chunk[8];
        if (!ReadExactly(resource, chunk, 8))
            return refuse("no data chunk");
        body = U32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // The body is left unskipped, so the resource now stands at the first sample byte.
            data_size = body;
            break;
        }
    }

    // Bytes left in the resource. It bounds the buffers below, whatever size the chunk claims.
    const std::int32_t held = std::max<std::int32_t>(0, resource.GetSize() - resource.Tell());
    if (bits == 16 && !floating) {
        // A short read keeps the whole frames that arrived.
        const std::int32_t wanted = static_cast<std::int32_t>(std::min<std::uint32_t>(data_size, std::uint32_t(held)));
        rep.sample_bytes.resize(static_cast<std::size_t>(wanted));
        const std::int32_t got = wanted > 0 ? std::max<std::int32_t>(0, resource.Read(rep.sample_bytes.data(), wanted)) : 0;
        // Cuts a broken last frame. With 1000 bytes claimed, 403 present and a block alignment of
        // 4, 400 bytes stay: 100 frames, while claimed_frames becomes 250.
        rep.sample_bytes.resize(static_cast<std::size_t>(got / block_align * block_align));
    } else {
        if (data_size > static_cast<std::uint32_t>(held))
            return refuse("a data chunk of " + std::to_string(data_size) + " bytes, of which the file holds " +
                          std::to_string(held));
        rep.sample_bytes.resize(data_size);
        if (data_size > 0 && !ReadExactly(resource, rep.sample_bytes.data(), static_cast<std::int32_t>(data_size))) {
            // A refused file must not leave a partly filled buffer behind.
            rep.sample_bytes.clear();
            return refuse("the data chunk does not read");
        }
    }
    // Counted with the stored block alignment, before the floating-point branch replaces the one
    // in rep.
    rep.claimed_frames = static_cast<int>(std::min<std::uint32_t>(data_size / static_cast<std::uint32_t>(block_align),
                                                                  std::uint32_t(std::numeric_limits<std::int32_t>::max())));
    rep.bits_per_sample = bits;
    rep.block_align = block_align;
    rep.bytes_per_sample = bytes_per_sample;
    if (floating) {
        // Drops a partial last frame before converting. For 64-bit stereo, 1604 bytes become 1600,
        // which is 100 frames of 16 bytes; after conversion they are 100 frames of 8 bytes, so the
        // frame count is kept.
        rep.sample_bytes.resize(rep.sample_bytes.size() / static_cast<std::size_t>(block_align) *
                                static_cast<std::size_t>(block_align));
        rep.sample_bytes = FloatToInteger(rep.sample_bytes, bytes_per_sample);
        rep.bits_per_sample = 32;
        rep.bytes_per_sample = 4;
        rep.block_align = 4 * channels;
    }
    rep.channels = channels;
    rep.sample_rate = sample_rate;
    // Set last, once no refusal can follow.
    rep.loaded = true;
    return true;
}

WaveFileRep::WaveFileRep(const WaveFileRepName& key)
{
    const filesystem::String file = key.name / ".wav";
    std::unique_ptr<resource::Resource> resource =
        key.provider ? key.provider->Open(file) : resource::Manager::CreateResource(file);
    // The result can be ignored because load_wave records it in loaded and refusal. With no
    // resource, loaded stays false and refusal stays empty.
    if (resource)
        load_wave(*resource, *this);
}

DataSourceWaveFile::DataSourceWaveFile(const filesystem::String& name, resource::ResourceProvider* provider)
    : Shared(WaveFileRepName{name, provider})
{
}

std::unique_ptr<DataSource> DataSourceWaveFile::open(const filesystem::String& name)
{
    auto source = std::make_unique<DataSourceWaveFile>(name);
    if (!source->is_loaded())
        return nullptr;
    return source;
}

bool DataSourceWaveFile::supports(int type) const
{
    const int channels = GetRep().channels;
    if (channels == 1)
        return type == OUTPUT_MONO;
    if (channels == 2)
        return type == OUTPUT_LEFT || type == OUTPUT_RIGHT;
    // Files with more than two channels still decode, but offer no output type.
    return false;
}

int DataSourceWaveFile::frequency() const
{
    return GetRep().sample_rate;
}

int DataSourceWaveFile::length() const
{
    // Counts the frames actually held, not claimed_frames.
    return GetRep().frame_count();
}

int DataSourceWaveFile::read(int n)
{
    m_block_start = m_position;
    const int count = GetRep().frame_count();
    // With 1000 frames, two calls of read(600) answer 600 and 400, the next answers 0 and goes
    // back to the start, and the one after answers 600 again. The window is empty after the 0, so
    // get delivers nothing then.
    if (m_position >= count) {
        m_position = 0;
        m_block_start = 0;
        return 0;
    }
    // A negative n moves nothing instead of stepping the position back.
    const int k = std::max(0, std::min(n, count - m_position));
    m_position += k;
    return k;
}

int DataSourceWaveFile::get(int type, std::uint8_t* dst, int stride, int bits)
{
    const WaveFileRep& rep = GetRep();
    // The window is left as it is, so left and right can be fetched in turn from the same read.
    const int count = m_position - m_block_start;
    if (count <= 0 || !dst || bits < 1 || bits > 32)
        return 0;
    // Byte offset of the window's first frame. With block start 100, a block alignment of 4 and 2
    // bytes a sample, the left channel starts at 400 and the right at 402.
    std::size_t offset = static_cast<std::size_t>(m_block_start) * static_cast<std::size_t>(rep.block_align);
    if (rep.channels == 2 && is_second_of_stereo(type))
        offset += static_cast<std::size_t>(rep.bytes_per_sample);
    // The output sample takes the bytes needed for its bits, rounded up: 12 bits take 2.
    convert_samples(rep.sample_bytes.data() + offset, rep.block_align, rep.bits_per_sample, rep.bytes_per_sample,
                    dst, stride, bits, (bits + 7) / 8, count);
    return count;
}

void DataSourceWaveFile::rewind()
{
    // Both ends go to 0, so the window is empty until the next read.
    m_block_start = 0;
    m_position = 0;
}

} // namespace vexo::noise
