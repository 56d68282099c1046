#pragma once
// The main-data reservoir: the main data of every frame, appended in order,
// from which the granules of a frame read their scale factors and Huffman
// codes (they may begin in the bytes of earlier frames).
#include <cstdint>

namespace vexo::noise::mp3 {

class Reservoir {
public:
    // Holds at least the furthest a frame may reach back (511 bytes) plus
    // the longest frame's main data (1728 bytes), and no more than that
    // needs: everything before the read position is dropped when full.
    static constexpr int kCapacity = 4096;

    void clear();

    // Appends a frame's main data. Returns the frame's start in the stream
    // of main data, counted in bytes from the first byte ever appended.
    std::int64_t append(const std::uint8_t* data, int count);

    // Where the next frame's main data begins, byte-aligned: the end of the
    // data the previous frame read.
    std::int64_t aligned_read_position() const { return (m_readBit + 7) >> 3; }
    // Bytes appended so far.
    std::int64_t total() const { return m_base + m_size; }

    // Moves the read position to a byte of the stream, which must be held.
    void seek(std::int64_t byte) { m_readBit = byte * 8; }
    // The held bytes from a byte of the stream to the end.
    const std::uint8_t* data_from(std::int64_t byte) const { return m_data + (byte - m_base); }
    int size_from(std::int64_t byte) const { return static_cast<int>(m_base + m_size - byte); }
    // Records how far the frame read: `bits` past byte `start`.
    void set_read_position(std::int64_t start, int bits) { m_readBit = start * 8 + bits; }

private:
    std::uint8_t m_data[kCapacity] = {};
    std::int64_t m_base = 0;     // stream position of m_data[0]
    int m_size = 0;              // bytes held
    std::int64_t m_readBit = 0;  // stream position of the next bit to read
};

} // namespace vexo::noise::mp3
