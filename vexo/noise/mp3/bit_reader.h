#pragma once
// Reading bits, most significant first, from a byte range. Past the end of
// the range the reader delivers zeros: it never touches memory outside it,
// however many bits a corrupt stream asks for.
#include <cstdint>
#include <cstring>

namespace vexo::noise::mp3 {

class BitReader {
public:
    BitReader() = default;
    BitReader(const std::uint8_t* data, int size) { reset(data, size); }

    void reset(const std::uint8_t* data, int size)
    {
        m_data = data;
        m_size = size > 0 ? size : 0;
        seek(0);
    }

    // Bits read so far; it may run past the end of the range.
    int position() const { return m_index * 8 - m_count; }
    int size_bits() const { return m_size * 8; }

    void seek(int bit)
    {
        if (bit < 0)
            bit = 0;
        m_index = bit >> 3;
        m_cache = 0;
        m_count = 0;
        if (bit & 7) {
            refill();
            skip(bit & 7);
        }
    }

    // Makes at least 56 bits available to peek and skip.
    void refill()
    {
        if (m_count >= 56)
            return;
        if (m_index >= 0 && m_index + 8 <= m_size) {
            std::uint64_t word;
            std::memcpy(&word, m_data + m_index, 8);
            word = __builtin_bswap64(word);
            // The bytes below the whole ones counted are loaded again by the
            // next refill at the same place, so or-ing them in is harmless.
            m_cache |= word >> m_count;
            const int bytes = (63 - m_count) >> 3;
            m_index += bytes;
            m_count += bytes * 8;
            return;
        }
        while (m_count <= 56) {
            const std::uint64_t byte = m_index < m_size ? m_data[m_index] : 0;
            m_cache |= byte << (56 - m_count);
            ++m_index;
            m_count += 8;
        }
    }

    // n is 1..32 and no more than the bits made available.
    std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(m_cache >> (64 - n)); }
    void skip(int n)
    {
        m_cache <<= n;
        m_count -= n;
    }

    // n is 0..32.
    std::uint32_t read(int n)
    {
        if (n <= 0)
            return 0;
        if (m_count < n)
            refill();
        const std::uint32_t value = peek(n);
        skip(n);
        return value;
    }
    bool read_bit() { return read(1) != 0; }

private:
    const std::uint8_t* m_data = nullptr;
    int m_size = 0;
    int m_index = 0;            // next byte to load into the cache
    std::uint64_t m_cache = 0;  // bits left-aligned
    int m_count = 0;            // valid bits in the cache
};

} // namespace vexo::noise::mp3
