#pragma once
// A QR code of a text, for the pictures the content tools draw: the text's
// bytes in byte mode (UTF-8, announced by its ECI designator when a byte is
// not ASCII, so that a reader does not guess another character set), error
// correction level M (about 15 % of the code may be lost), the smallest
// version from 1 to 10 that holds them (up to 213 bytes, 211 with the
// designator), and the mask
// that the standard's penalty rules rate best. The
// result is the grid of modules without its quiet zone: whoever draws it
// leaves four light modules round it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace content_tools {

class QrCode {
public:
    // The code of the text's bytes; an empty code (Size() 0) when they do
    // not fit in version 10.
    explicit QrCode(const std::string& text)
    {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        m_utf8 = std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; });
        for (int version = 1; version <= kMaxVersion; ++version) {
            if (static_cast<int>(bytes.size()) <= ByteCapacity(version, m_utf8)) {
                Build(version, bytes);
                return;
            }
        }
    }

    // Modules on a side (21 for version 1, four more each version); 0 when
    // the text did not fit.
    int Size() const { return m_size; }
    int Version() const { return m_version; }
    int Mask() const { return m_mask; }
    // The module at column x, row y (0 .. Size() - 1, from the top left) is dark.
    bool Dark(int x, int y) const { return m_modules[Index(x, y)]; }

    // The bytes that a version holds in byte mode at level M, with the ECI
    // designator or without.
    static int ByteCapacity(int version, bool eci = false)
    {
        const int bits = DataCodewords(version) * 8 - (eci ? kEciBits : 0) - 4 - CountBits(version);
        return bits / 8;
    }

    static constexpr int kMaxVersion = 10;
    // The ECI mode and the designator of UTF-8 (26) before the byte mode.
    static constexpr int kEciBits = 12;

private:
    // Level M's blocks: error correction codewords per block, then the
    // blocks of the first and the second group with their data codewords.
    struct Blocks {
        int ecPerBlock;
        int count1, data1, count2, data2;
    };
    static Blocks BlocksOf(int version)
    {
        static const Blocks table[kMaxVersion + 1] = {
            {0, 0, 0, 0, 0},    {10, 1, 16, 0, 0},  {16, 1, 28, 0, 0},  {26, 1, 44, 0, 0},
            {18, 2, 32, 0, 0},  {24, 2, 43, 0, 0},  {16, 4, 27, 0, 0},  {18, 4, 31, 0, 0},
            {22, 2, 38, 2, 39}, {22, 3, 36, 2, 37}, {26, 4, 43, 1, 44},
        };
        return table[version];
    }
    static int DataCodewords(int version)
    {
        const Blocks b = BlocksOf(version);
        return b.count1 * b.data1 + b.count2 * b.data2;
    }
    static int CountBits(int version) { return version < 10 ? 8 : 16; }
    // The centres of the alignment patterns along either axis.
    static std::vector<int> AlignmentCentres(int version)
    {
        static const std::vector<int> table[kMaxVersion + 1] = {
            {}, {}, {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34}, {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50},
        };
        return table[version];
    }

    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_size + x; }

    void SetFunction(int x, int y, bool dark)
    {
        m_modules[Index(x, y)] = dark;
        m_function[Index(x, y)] = true;
    }

    // ---- Reed-Solomon over GF(256), polynomial x^8 + x^4 + x^3 + x^2 + 1 ----

    static std::uint8_t Multiply(std::uint8_t a, std::uint8_t b)
    {
        int product = 0;
        for (int bit = 7; bit >= 0; --bit) {
            product = (product << 1) ^ ((product >> 7) * 0x11D);
            if ((b >> bit) & 1)
                product ^= a;
        }
        return static_cast<std::uint8_t>(product);
    }
    // The generator polynomial's coefficients below its leading 1, highest first.
    static std::vector<std::uint8_t> Divisor(int degree)
    {
        std::vector<std::uint8_t> result(static_cast<std::size_t>(degree), 0);
        result.back() = 1;
        std::uint8_t root = 1;
        for (int i = 0; i < degree; ++i) {
            for (std::size_t j = 0; j < result.size(); ++j) {
                result[j] = Multiply(result[j], root);
                if (j + 1 < result.size())
                    result[j] ^= result[j + 1];
            }
            root = Multiply(root, 0x02);
        }
        return result;
    }
    static std::vector<std::uint8_t> Remainder(const std::vector<std::uint8_t>& data,
                                               const std::vector<std::uint8_t>& divisor)
    {
        std::vector<std::uint8_t> result(divisor.size(), 0);
        for (std::uint8_t b : data) {
            const std::uint8_t factor = b ^ result.front();
            result.erase(result.begin());
            result.push_back(0);
            for (std::size_t i = 0; i < result.size(); ++i)
                result[i] ^= Multiply(divisor[i], factor);
        }
        return result;
    }

    // ---- Building ----

    void Build(int version, const std::vector<std::uint8_t>& bytes)
    {
        m_version = version;
        m_size = version * 4 + 17;
        m_modules.assign(static_cast<std::size_t>(m_size) * m_size, false);
        m_function.assign(m_modules.size(), false);
        DrawFunctionPatterns();
        DrawCodewords(Interleaved(Codewords(bytes)));
        // The mask of the lowest penalty, the first on a tie.
        int best = 0;
        long bestPenalty = -1;
        for (int mask = 0; mask < 8; ++mask) {
            ApplyMask(mask);
            DrawFormat(mask);
            const long penalty = Penalty();
            if (bestPenalty < 0 || penalty < bestPenalty) {
                best = mask;
                bestPenalty = penalty;
            }
            ApplyMask(mask); // undone: the mask is its own inverse
        }
        m_mask = best;
        ApplyMask(best);
        DrawFormat(best);
    }

    // The data codewords: mode, count, the bytes, the terminator and padding.
    std::vector<std::uint8_t> Codewords(const std::vector<std::uint8_t>& bytes) const
    {
        std::vector<bool> bits;
        const auto append = [&bits](unsigned value, int count) {
            for (int i = count - 1; i >= 0; --i)
                bits.push_back(((value >> i) & 1) != 0);
        };
        if (m_utf8) {
            append(0x7, 4); // ECI
            append(26, 8);  // UTF-8
        }
        append(0x4, 4); // byte mode
        append(static_cast<unsigned>(bytes.size()), CountBits(m_version));
        for (std::uint8_t b : bytes)
            append(b, 8);
        const std::size_t capacity = static_cast<std::size_t>(DataCodewords(m_version)) * 8;
        for (int i = 0; i < 4 && bits.size() < capacity; ++i)
            bits.push_back(false);
        while (bits.size() % 8 != 0)
            bits.push_back(false);
        std::vector<std::uint8_t> words;
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            std::uint8_t word = 0;
            for (std::size_t j = 0; j < 8; ++j)
                word = static_cast<std::uint8_t>((word << 1) | (bits[i + j] ? 1 : 0));
            words.push_back(word);
        }
        for (std::uint8_t pad = 0xEC; words.size() < capacity / 8; pad ^= 0xEC ^ 0x11)
            words.push_back(pad);
        return words;
    }

    // The blocks with their error correction, interleaved as they are placed.
    std::vector<std::uint8_t> Interleaved(const std::vector<std::uint8_t>& data) const
    {
        const Blocks b = BlocksOf(m_version);
        const std::vector<std::uint8_t> divisor = Divisor(b.ecPerBlock);
        std::vector<std::vector<std::uint8_t>> dataBlocks, ecBlocks;
        std::size_t at = 0;
        for (int i = 0; i < b.count1 + b.count2; ++i) {
            const std::size_t length = static_cast<std::size_t>(i < b.count1 ? b.data1 : b.data2);
            dataBlocks.emplace_back(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
            ecBlocks.push_back(Remainder(dataBlocks.back(), divisor));
            at += length;
        }
        std::vector<std::uint8_t> result;
        const std::size_t longest = static_cast<std::size_t>(b.count2 > 0 ? b.data2 : b.data1);
        for (std::size_t i = 0; i < longest; ++i)
            for (const auto& block : dataBlocks)
                if (i < block.size())
                    result.push_back(block[i]);
        for (std::size_t i = 0; i < static_cast<std::size_t>(b.ecPerBlock); ++i)
            for (const auto& block : ecBlocks)
                result.push_back(block[i]);
        return result;
    }

    void DrawFinder(int cx, int cy)
    {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= m_size || y >= m_size)
                    continue;
                const int ring = std::max(std::abs(dx), std::abs(dy));
                SetFunction(x, y, ring != 2 && ring != 4);
            }
    }

    void DrawFunctionPatterns()
    {
        for (int i = 0; i < m_size; ++i) {
            SetFunction(6, i, i % 2 == 0);
            SetFunction(i, 6, i % 2 == 0);
        }
        DrawFinder(3, 3);
        DrawFinder(m_size - 4, 3);
        DrawFinder(3, m_size - 4);
        const std::vector<int> centres = AlignmentCentres(m_version);
        const std::size_t n = centres.size();
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0))
                    continue; // under a finder
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        SetFunction(centres[i] + dx, centres[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
            }
        DrawFormat(0); // reserves the format modules; drawn again with the mask
        if (m_version >= 7) {
            int remainder = m_version;
            for (int i = 0; i < 12; ++i)
                remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
            const long bits = static_cast<long>(m_version) << 12 | remainder;
            for (int i = 0; i < 18; ++i) {
                const bool dark = ((bits >> i) & 1) != 0;
                const int a = m_size - 11 + i % 3, b = i / 3;
                SetFunction(a, b, dark);
                SetFunction(b, a, dark);
            }
        }
    }

    // The format's 15 bits (level M, the mask) in both of their places, and
    // the dark module beside the lower left finder.
    void DrawFormat(int mask)
    {
        const int data = 0 << 3 | mask; // level M's two bits are 00
        int remainder = data;
        for (int i = 0; i < 10; ++i)
            remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
        const int bits = (data << 10 | remainder) ^ 0x5412;
        const auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
        for (int i = 0; i <= 5; ++i)
            SetFunction(8, i, bit(i));
        SetFunction(8, 7, bit(6));
        SetFunction(8, 8, bit(7));
        SetFunction(7, 8, bit(8));
        for (int i = 9; i < 15; ++i)
            SetFunction(14 - i, 8, bit(i));
        for (int i = 0; i < 8; ++i)
            SetFunction(m_size - 1 - i, 8, bit(i));
        for (int i = 8; i < 15; ++i)
            SetFunction(8, m_size - 15 + i, bit(i));
        SetFunction(8, m_size - 8, true);
    }

    // The codewords' bits along the two-column zigzag from the lower right,
    // skipping the function modules; the remainder bits stay light.
    void DrawCodewords(const std::vector<std::uint8_t>& words)
    {
        std::size_t i = 0;
        const std::size_t total = words.size() * 8;
        for (int right = m_size - 1; right >= 1; right -= 2) {
            if (right == 6)
                right = 5; // the vertical timing pattern
            const bool upward = ((right + 1) & 2) == 0;
            for (int step = 0; step < m_size; ++step)
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j, y = upward ? m_size - 1 - step : step;
                    if (m_function[Index(x, y)] || i >= total)
                        continue;
                    m_modules[Index(x, y)] = ((words[i >> 3] >> (7 - (i & 7))) & 1) != 0;
                    ++i;
                }
        }
    }

    static bool MaskFlips(int mask, int x, int y)
    {
        switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (x / 3 + y / 2) % 2 == 0;
        case 5:
            return x * y % 2 + x * y % 3 == 0;
        case 6:
            return (x * y % 2 + x * y % 3) % 2 == 0;
        default:
            return ((x + y) % 2 + x * y % 3) % 2 == 0;
        }
    }

    void ApplyMask(int mask)
    {
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x)
                if (!m_function[Index(x, y)] && MaskFlips(mask, x, y))
                    m_modules[Index(x, y)] = !m_modules[Index(x, y)];
    }

    // The standard's four penalty rules: runs of five or more, 2 x 2 blocks
    // of one colour, finder-like patterns in a row or column, and the dark
    // share's distance from one half.
    long Penalty() const
    {
        long penalty = 0;
        const auto lines = [this](bool columns, auto&& visit) {
            for (int a = 0; a < m_size; ++a) {
                std::vector<bool> line;
                for (int b = 0; b < m_size; ++b)
                    line.push_back(columns ? Dark(a, b) : Dark(b, a));
                visit(line);
            }
        };
        for (bool columns : {false, true})
            lines(columns, [&penalty](const std::vector<bool>& line) {
                int run = 1;
                for (std::size_t i = 1; i <= line.size(); ++i) {
                    if (i < line.size() && line[i] == line[i - 1]) {
                        ++run;
                        continue;
                    }
                    if (run >= 5)
                        penalty += 3 + (run - 5);
                    run = 1;
                }
                // 1:1:3:1:1 with four light modules on either side (the
                // outside of the grid counts as light).
                const auto at = [&line](long i) {
                    return i >= 0 && i < static_cast<long>(line.size()) && line[static_cast<std::size_t>(i)];
                };
                static const std::array<bool, 7> core = {true, false, true, true, true, false, true};
                for (long i = -4; i < static_cast<long>(line.size()) + 4; ++i) {
                    bool matches = true;
                    for (long k = 0; k < 7 && matches; ++k)
                        matches = at(i + k) == core[static_cast<std::size_t>(k)];
                    if (!matches)
                        continue;
                    bool before = true, after = true;
                    for (long k = 1; k <= 4; ++k) {
                        before = before && !at(i - k);
                        after = after && !at(i + 6 + k);
                    }
                    if (before || after)
                        penalty += 40;
                }
            });
        long dark = 0;
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x) {
                dark += Dark(x, y);
                if (x + 1 < m_size && y + 1 < m_size && Dark(x, y) == Dark(x + 1, y) && Dark(x, y) == Dark(x, y + 1) &&
                    Dark(x, y) == Dark(x + 1, y + 1))
                    penalty += 3;
            }
        const long total = static_cast<long>(m_size) * m_size;
        const long percent = dark * 100 / total;
        penalty += 10 * (std::abs(percent - 50) / 5);
        return penalty;
    }

    bool m_utf8 = false;
    int m_version = 0;
    int m_size = 0;
    int m_mask = 0;
    std::vector<bool> m_modules;
    std::vector<bool> m_function;
};

} // namespace content_tools
