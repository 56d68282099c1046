#pragma once
// Huffman decoding of Layer III spectra: lookup tables built once from the
// standard's code tables, a few bits at a time.
#include <cstdint>

#include "vexo/noise/mp3/bit_reader.h"

namespace vexo::noise::mp3 {

// A multi-level lookup table. An entry with the top bit clear is a leaf
// (code length left in bits 8..15 and the value in bits 0..7); with it set,
// bits 24..28 give the width of the next level and bits 0..23 its index
// in the shared pool.
struct HuffmanLookup {
    const std::uint32_t* pool = nullptr;
    std::uint32_t root = 0;
    int root_bits = 0;  // 0 for the tables that code nothing
    int linbits = 0;
};

// The lookup for table_select 0..31; tables 0, 4 and 14 code only zeros.
const HuffmanLookup& huffman_lookup(int table);

// Decodes one code: the value x * 16 + y for pairs. Needs at least the
// table's longest code (19 bits) available in the reader.
inline int huffman_decode(BitReader& reader, const HuffmanLookup& table)
{
    int bits = table.root_bits;
    std::uint32_t entry = table.pool[table.root + reader.peek(bits)];
    while (entry & 0x80000000u) {
        reader.skip(bits);
        bits = static_cast<int>((entry >> 24) & 31);
        entry = table.pool[(entry & 0xFFFFFFu) + reader.peek(bits)];
    }
    reader.skip(static_cast<int>((entry >> 8) & 0xFF));
    return static_cast<int>(entry & 0xFF);
}

// Count1 table A by the next 6 bits: code length << 8 | quadruple
// (v*8 + w*4 + x*2 + y). Table B is the next 4 bits inverted.
const std::uint32_t* count1_lookup();

// The count1 quadruple of table A (table 0, from count1_lookup) or B (1).
// Needs 6 bits available in the reader.
inline int huffman_decode_quad(BitReader& reader, const std::uint32_t* table_a, int table)
{
    if (table) {
        const int q = static_cast<int>(reader.peek(4)) ^ 15;
        reader.skip(4);
        return q;
    }
    const std::uint32_t entry = table_a[reader.peek(6)];
    reader.skip(static_cast<int>(entry >> 8));
    return static_cast<int>(entry & 0xFF);
}

} // namespace vexo::noise::mp3
