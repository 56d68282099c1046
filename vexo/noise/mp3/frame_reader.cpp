// Frame sync and header decoding for MPEG-1 and MPEG-2 Layer III streams.
#include "vexo/noise/mp3/frame_reader.h"

#include "vexo/noise/mp3/tables.h"
#include "vexo/resource/resource.h"

namespace vexo::noise::mp3 {

namespace {

// The 12 sync bits, the layer bits and the bitrate/sampling fields of a
// header held as a big-endian word.
constexpr std::uint32_t kSyncBits = 0xFFF00000u;
constexpr std::uint32_t kVersionBit = 1u << 19;
constexpr std::uint32_t kLayerBits = 3u << 17;
constexpr std::uint32_t kLayer3 = 1u << 17;       // layer = 4 - 1
constexpr std::uint32_t kSamplingBits = 3u << 10;
constexpr std::uint32_t kModeBits = 3u << 6;

std::uint32_t Word(const std::uint8_t b[4])
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

} // namespace

int FrameHeader::sampling_rate() const
{
    return kSamplingRates[version & 1][sampling_index < 3 ? sampling_index : 0];
}

FrameReader::FrameReader(std::unique_ptr<resource::Resource> resource) : m_resource(std::move(resource)) {}

FrameReader::~FrameReader() = default;

bool FrameReader::qualifies(std::uint32_t word) const
{
    // Layer I and II frames are not decodable here: their headers are
    // passed over like any other bytes.
    bool qualifies = (word & kSyncBits) == kSyncBits && (word & kLayerBits) == kLayer3;
    if (qualifies && m_haveFirst) {
        const bool mono = (word & kModeBits) == kModeBits;
        qualifies = (word & m_syncMask) == m_syncPattern && mono == m_mono;
    }
    return qualifies;
}

bool FrameReader::sync(std::uint8_t bytes[4])
{
    // The next header at or after the position, found a block at a time:
    // one read per block rather than a read and a step back per byte, so
    // that megabytes without a header are refused quickly.
    constexpr std::int32_t kBlock = 4096;
    std::uint8_t block[kBlock];
    for (;;) {
        const std::int32_t got = m_resource->Read(block, kBlock);
        if (got < 4)
            return false;
        for (std::int32_t at = 0; at + 4 <= got; ++at) {
            if (!qualifies(Word(block + at)))
                continue;
            // Back to just after the header.
            const std::int32_t back = got - (at + 4);
            if (back > 0 && m_resource->Skip(-back) != -back)
                return false;
            for (int k = 0; k < 4; ++k)
                bytes[k] = block[at + k];
            return true;
        }
        if (got < kBlock)
            return false;
        // The last three bytes may begin a header that the next block ends.
        if (m_resource->Skip(-3) != -3)
            return false;
    }
}

bool FrameReader::read_header(FrameHeader& header)
{
    if (!m_resource)
        return false;
    if (m_haveFirst)
        return read_frame(header);
    // The first header counts only when the next frame's header follows its
    // frame directly (or the resource ends there): in bytes that are no MPEG
    // audio, a word that looks like a header turns up every few kilobytes,
    // and decoding from one would play noise, or nothing, without a word.
    for (;;) {
        std::uint8_t bytes[4];
        if (!sync(bytes))
            return false;
        const std::int32_t start = m_resource->Tell() - 4;
        const std::uint32_t word = Word(bytes);
        if (((word & kSamplingBits) >> 10) == 3)
            return false;
        m_haveFirst = true;
        m_syncMask = kSyncBits | kVersionBit | kLayerBits | kSamplingBits;
        m_syncPattern = word & m_syncMask;
        m_mono = (word & kModeBits) == kModeBits;
        m_resource->Seek(start);
        if (!read_frame(header))
            return false;
        const std::int32_t next = m_resource->Tell();
        std::uint8_t following[4];
        const std::int32_t got = m_resource->Read(following, 4);
        m_resource->Seek(next);
        if (got < 4 || qualifies(Word(following)))
            return true;
        m_haveFirst = false;
        m_frameCounter = -1;
        // Search on from the byte after the false header.
        m_resource->Seek(start + 1);
    }
}

bool FrameReader::read_frame(FrameHeader& header)
{
    std::uint8_t bytes[4];
    if (!sync(bytes))
        return false;
    const std::uint32_t word = Word(bytes);

    header.version = (word >> 19) & 1;
    header.layer = (4 - ((word >> 17) & 3)) & 3;
    header.crc = ((word >> 16) & 1) == 0;
    header.bitrate_index = (word >> 12) & 15;
    header.sampling_index = (word >> 10) & 3;
    header.padding = (word >> 9) & 1;
    header.mode = (word >> 6) & 3;
    header.mode_extension = (word >> 4) & 3;
    header.intensity_bound = header.mode == 1 ? header.mode_extension * 4 + 4 : 0;
    header.side_info_size = header.version ? (header.mono() ? 17 : 32) : (header.mono() ? 9 : 17);

    // Free-format and invalid bitrates give no frame: the stream ends here.
    if (header.bitrate_index == 0 || header.bitrate_index == 15)
        return false;
    const int bitrate = kBitrates[header.version][header.layer - 1][header.bitrate_index] * 1000;
    int size = bitrate * 144 / header.sampling_rate();
    if (!header.version)
        size >>= 1;
    size += header.padding;
    header.frame_size = size - 4;
    header.main_data_slots = size - header.side_info_size - 4 - (header.crc ? 2 : 0);
    if (header.frame_size > kMaxFrameBody || header.main_data_slots < 0)
        return false;
    if (m_resource->Read(m_buffer, header.frame_size) != header.frame_size)
        return false;
    m_bodyOffset = 0;
    m_bodySize = header.frame_size;
    header.crc_word = 0;
    if (header.crc) {
        // Read and ignored.
        header.crc_word = static_cast<std::uint16_t>(m_buffer[0] << 8 | m_buffer[1]);
        m_bodyOffset = 2;
        m_bodySize -= 2;
    }
    ++m_frameCounter;
    return true;
}

void FrameReader::rewind()
{
    if (m_resource)
        m_resource->Seek(0);
}

} // namespace vexo::noise::mp3
