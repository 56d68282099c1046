#pragma once
// Finding and reading MPEG audio frames in a resource: the sync rules, the
// header fields and the frame body.
#include <cstdint>
#include <memory>

namespace vexo::resource {
class Resource;
}

namespace vexo::noise::mp3 {

// The fields of the last header read.
struct FrameHeader {
    int version = 0;           // 1 MPEG-1, 0 MPEG-2
    int layer = 0;             // always 3 once accepted
    bool crc = false;          // a 16-bit CRC follows the header
    int bitrate_index = 0;
    int sampling_index = 0;
    int padding = 0;           // the frame is one byte longer
    int mode = 0;              // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int mode_extension = 0;    // bit 1 mid/side, bit 0 intensity (joint stereo)
    int intensity_bound = 0;   // 4 * extension + 4 in joint stereo, else 0 (not used by Layer III)
    int frame_size = 0;        // bytes after the 4 header bytes
    int main_data_slots = 0;   // bytes of main data in the frame
    int side_info_size = 0;    // 17, 32, 9 or 17 bytes
    std::uint16_t crc_word = 0;

    bool mono() const { return mode == 3; }
    int channels() const { return mode == 3 ? 1 : 2; }
    int granules() const { return version ? 2 : 1; }
    int sampling_rate() const;
    // The whole frame with its header, as the bitrate gives it.
    int total_size() const { return frame_size + 4; }
};

// Frames are at most this long after the header: 320 kbit/s at 32 kHz
// with padding is 1441 bytes in all, so 1732 leaves room.
constexpr int kMaxFrameBody = 1732;

class FrameReader {
public:
    explicit FrameReader(std::unique_ptr<resource::Resource> resource);
    ~FrameReader();

    bool has_resource() const { return m_resource != nullptr; }
    resource::Resource* resource() const { return m_resource.get(); }

    // Finds and reads the next frame: the header into `header`, the body
    // into the frame buffer. False at the end of the resource, on a short
    // frame, a frame too long for the buffer, or a bitrate index of 0 or 15.
    // The first header fixes the version, the sampling frequency and whether
    // the stream is single channel; later headers must agree. Only Layer III
    // headers count, and the first one only when the next frame's header
    // follows its frame directly (or the resource ends with it): bytes that
    // are no MPEG audio give no frame.
    bool read_header(FrameHeader& header);

    // The frame body after the header (and after the CRC when present).
    const std::uint8_t* body() const { return m_buffer + m_bodyOffset; }
    int body_size() const { return m_bodySize; }

    // Seeks the resource to its start; the first header's settings stay.
    void rewind();

    bool has_first_header() const { return m_haveFirst; }
    // Frames read so far, counting from -1 before the first.
    int frame_counter() const { return m_frameCounter; }

private:
    // Whether the big-endian word is a header this stream takes.
    bool qualifies(std::uint32_t word) const;
    bool sync(std::uint8_t bytes[4]);
    // The next frame once the first header has fixed the stream's settings.
    bool read_frame(FrameHeader& header);

    std::unique_ptr<resource::Resource> m_resource;
    std::uint8_t m_buffer[kMaxFrameBody + 8] = {};
    int m_bodyOffset = 0;
    int m_bodySize = 0;
    bool m_haveFirst = false;
    std::uint32_t m_syncMask = 0;     // header bits later headers must repeat
    std::uint32_t m_syncPattern = 0;
    bool m_mono = false;              // the first frame was single channel
    int m_frameCounter = -1;
};

} // namespace vexo::noise::mp3
