// Lookup tables for the Layer III Huffman codes, built once from the code
// tables: a root level of up to 8 bits, and further levels for the longer
// codes that share a root prefix.
#include "vexo/noise/mp3/huffman.h"

#include <algorithm>
#include <vector>

#include "vexo/noise/mp3/tables.h"

namespace vexo::noise::mp3 {

namespace {

constexpr int kRootBits = 8;  // 256 entries per table keep the pool small and hot
constexpr std::uint32_t kNode = 0x80000000u;

struct Code {
    std::uint32_t bits;  // the code, right-aligned
    int length;
    int value;
};

class Builder {
public:
    std::vector<std::uint32_t> pool;

    // Fills a level of 2^width entries for the codes below a prefix of
    // `consumed` bits and returns its index in the pool.
    std::uint32_t level(const std::vector<Code>& codes, int consumed, int width)
    {
        const std::uint32_t base = static_cast<std::uint32_t>(pool.size());
        pool.resize(pool.size() + (std::size_t(1) << width), 1u << 8);  // never hit for complete codes
        std::vector<std::vector<Code>> longer(std::size_t(1) << width);
        for (const Code& c : codes) {
            const int rest = c.length - consumed;
            const std::uint32_t tail = c.bits & ((1u << rest) - 1);
            if (rest <= width) {
                const std::uint32_t first = tail << (width - rest);
                for (std::uint32_t i = 0; i < (1u << (width - rest)); ++i)
                    pool[base + first + i] = static_cast<std::uint32_t>(rest << 8 | c.value);
            } else {
                longer[tail >> (rest - width)].push_back(c);
            }
        }
        for (std::size_t prefix = 0; prefix < longer.size(); ++prefix) {
            if (longer[prefix].empty())
                continue;
            int deepest = 0;
            for (const Code& c : longer[prefix])
                deepest = std::max(deepest, c.length - consumed - width);
            const std::uint32_t next = level(longer[prefix], consumed + width, deepest);
            pool[base + prefix] = kNode | static_cast<std::uint32_t>(deepest) << 24 | next;
        }
        return base;
    }
};

struct Lookups {
    std::vector<std::uint32_t> pool;
    HuffmanLookup tables[32];
    std::uint32_t count1[64];  // table A by the next 6 bits: length << 8 | value

    Lookups()
    {
        Builder builder;
        builder.pool.push_back(0);  // index 0 never used by a table
        std::uint32_t roots[32] = {};
        int widths[32] = {};
        for (int t = 0; t < 32; ++t) {
            const HuffmanCodeTable* code = huffman_code_table(t);
            if (!code)
                continue;
            if (t > 16 && t < 24) {  // these share table 16's codes
                roots[t] = roots[16];
                widths[t] = widths[16];
                continue;
            }
            if (t > 24) {
                roots[t] = roots[24];
                widths[t] = widths[24];
                continue;
            }
            std::vector<Code> codes;
            int longest = 0;
            for (int i = 0; i < code->size * code->size; ++i) {
                const int x = i / code->size;
                const int y = i % code->size;
                codes.push_back({code->codes[i], code->lengths[i], x << 4 | y});
                longest = std::max<int>(longest, code->lengths[i]);
            }
            widths[t] = std::min(longest, kRootBits);
            roots[t] = builder.level(codes, 0, widths[t]);
        }
        pool = std::move(builder.pool);
        for (int t = 0; t < 32; ++t) {
            tables[t].pool = pool.data();
            tables[t].root = roots[t];
            tables[t].root_bits = widths[t];
            tables[t].linbits = kLinbits[t];
        }
        for (int v = 0; v < 16; ++v) {
            const int length = kCount1Lengths[v];
            const std::uint32_t first = std::uint32_t(kCount1Codes[v]) << (6 - length);
            for (std::uint32_t i = 0; i < (1u << (6 - length)); ++i)
                count1[first + i] = static_cast<std::uint32_t>(length << 8 | v);
        }
    }
};

const Lookups& lookups()
{
    static const Lookups instance;
    return instance;
}

} // namespace

const HuffmanLookup& huffman_lookup(int table)
{
    return lookups().tables[table & 31];
}

const std::uint32_t* count1_lookup()
{
    return lookups().count1;
}

} // namespace vexo::noise::mp3
