// The player's fixed tables.
#include "vexo/noise/xm/tables.h"

#include <cmath>

namespace vexo::noise::xm {

// Computes the player's lookup tables, each inside a function-local static on its first call, and
// returns const references, so the maths runs once and all callers share the same arrays. The
// tables do not depend on each other, so the order of first calls is free. Tremolo and vibrato
// pick a waveform row, then one of 64 positions, and scale the entry by a depth of 0 to 15 over
// 127; entries within -127..127 keep the swing within that depth.
const std::array<std::array<std::int16_t, 64>, 4>& waveforms()
{
    static const std::array<std::array<std::int16_t, 64>, 4> tables = [] {
        std::array<std::array<std::int16_t, 64>, 4> t{};
        for (int i = 0; i < 64; ++i) {
            t[0][i] = static_cast<std::int16_t>(std::lround(127.0 * std::sin(2.0 * 3.14159265358979323846 * i / 64.0)));
            // Falls from 0 to -124 over entries 0 to 31, jumps to 127 at entry 32 (255 - 128) and
            // falls on to 3 at entry 63.
            t[1][i] = static_cast<std::int16_t>(i < 32 ? -4 * i : 255 - 4 * i);
            t[2][i] = static_cast<std::int16_t>(i < 32 ? 127 : -127);
        }
        // clang-format off
        t[3] = {98,  -127, -43, 88,  102, 41,  -65, -94,  125, 20,  -71, -86, -70, -32, -16, -96,
                17,  72,   107, -5,  116, -69, -62, -40,  10,  -61, 65,  109, -18, -38, -13, -76,
                -23, 88,   21,  -94, 8,   106, 21,  -112, 6,   109, 20,  -88, -30, 9,   -127, 118,
                42,  -34,  89,  -4,  -51, -72, 21,  -29,  112, 123, 84,  -101, -92, 98, -54, -95};
        // clang-format on
        return t;
    }();
    return tables;
}

const std::array<int, 105>& amiga_table()
{
    // Periods of the format's table; each row is one note at finetunes
    // -8..-1 of the next. The first row precedes C, the last entry is the C
    // of the next octave (907 / 2).
    static const std::array<int, 105> table = [] {
        // clang-format off
        static const int periods[105] = {
            963, 956, 949, 942, 935, 928, 921, 914,
            907, 900, 894, 887, 881, 875, 868, 862,
            856, 850, 844, 838, 832, 826, 820, 814,
            808, 802, 796, 791, 785, 779, 774, 768,
            762, 757, 752, 746, 741, 736, 730, 725,
            720, 715, 709, 704, 699, 694, 689, 684,
            678, 675, 670, 665, 660, 655, 651, 646,
            640, 636, 632, 628, 623, 619, 614, 610,
            604, 601, 597, 592, 588, 584, 580, 575,
            570, 567, 563, 559, 555, 551, 547, 543,
            538, 535, 532, 528, 524, 520, 516, 513,
            508, 505, 502, 498, 494, 491, 487, 484,
            480, 477, 474, 470, 467, 463, 460, 457,
            453};
        // clang-format on
        std::array<int, 105> t{};
        // The factor 32 keeps fractions when callers interpolate: C, 907 at array index 8, is
        // stored as 29024.
        for (int i = 0; i < 105; ++i)
            t[i] = periods[i] * 32;
        return t;
    }();
    return table;
}

const std::array<std::int32_t, 768>& linear_frequencies()
{
    static const std::array<std::int32_t, 768> table = [] {
        std::array<std::int32_t, 768> t{};
        // One octave, falling: m = 0 gives 8363 x 2^6 = 535232, and m = 767 stays just above half
        // of that.
        for (int m = 0; m < 768; ++m)
            t[m] = static_cast<std::int32_t>(std::trunc(8363.0 * std::exp2((4608 - m) / 768.0)));
        return t;
    }();
    return table;
}

} // namespace vexo::noise::xm
