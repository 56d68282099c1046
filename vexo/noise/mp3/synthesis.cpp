// The synthesis filter bank. The 64-value matrixing of each slot is a
// 32-point DCT-II (Lee's recursion, its 1 / (2 cos(k pi / 64)) constants
// computed once) unfolded by symmetry; the windowing has one form per write
// position, so every history slot it reads is fixed at compile time.
#include "vexo/noise/mp3/synthesis.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "vexo/noise/mp3/tables.h"

namespace vexo::noise::mp3 {

namespace {

// Four floats in one vector register (GCC and Clang vector extensions).
typedef float Vec4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

inline Vec4 Load(const float* p)
{
    Vec4 v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(float* p, Vec4 v)
{
    __builtin_memcpy(p, &v, sizeof(v));
}

inline Vec4 Reverse(Vec4 v)
{
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

// The DCT constants as vectors for its stages.
struct DctConstants {
    Vec4 c32[4], c16[2], c8, c4, c2;
};

struct SynthesisConstants {
    // 1 / (2 cos(pi (2n+1) / (2N))) for N = 32, 16, 8, 4 and 2, stored at
    // 32 - N, and the same as vectors for the stages.
    float dct[31];
    DctConstants vectors;
    // The synthesis window by age of the slot and output sample, with the
    // output scale of 32768 folded in (a power of two, so exact).
    alignas(16) float window[16][32];

    SynthesisConstants()
    {
        const double pi = 3.14159265358979323846;
        for (int size = 32; size >= 2; size /= 2)
            for (int n = 0; n < size / 2; ++n)
                dct[32 - size + n] = static_cast<float>(1.0 / (2.0 * std::cos(pi * (2 * n + 1) / (2.0 * size))));
        for (int i = 0; i < 4; ++i)
            vectors.c32[i] = Load(dct + 4 * i);
        for (int i = 0; i < 2; ++i)
            vectors.c16[i] = Load(dct + 16 + 4 * i);
        vectors.c8 = Load(dct + 24);
        vectors.c4 = Vec4{dct[28], dct[29], dct[28], dct[29]};
        vectors.c2 = Vec4{dct[30], dct[30], dct[30], dct[30]};
        for (int i = 0; i < 512; ++i) {
            const int mirrored = i <= 256 ? i : 512 - i;
            const int sign = (i / 64) & 1 ? -1 : 1;
            window[i / 32][i % 32] = static_cast<float>(sign * kSynthesisWindowBase[mirrored] * (32768.0 / 65536.0));
        }
    }
};

const SynthesisConstants& synthesis_constants()
{
    static const SynthesisConstants instance;
    return instance;
}

// The next vector's first element shifted in: (a1, a2, a3, b0).
inline Vec4 ShiftIn(Vec4 a, Vec4 b)
{
    return __builtin_shufflevector(a, b, 1, 2, 3, 4);
}

// The last element of a and the first three of b: (a3, b0, b1, b2).
inline Vec4 ShiftIn3(Vec4 a, Vec4 b)
{
    return __builtin_shufflevector(a, b, 3, 4, 5, 6);
}

// Lee's recursion for the DCT-II X[k] = sum of x[n] cos(pi (2n+1) k / (2N)),
// on 32 values held in eight vectors and run stage by stage: first the
// butterflies of every size from 32 down to 2 (for each block of N,
// a[n] = x[n] + x[N-1-n] and b[n] = (x[n] - x[N-1-n]) / (2 cos(pi (2n+1) /
// (2N)))), then the recombinations from 4 up to 32 (X[2k] = A[k],
// X[2k+1] = B[k] + B[k+1], where A and B are the transforms of a and b).
inline void Dct32(Vec4* v, const DctConstants& c)
{
    const Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // Butterflies of 32, 16 and 8.
    Vec4 t[8];
    for (int i = 0; i < 4; ++i) {
        const Vec4 hi = Reverse(v[7 - i]);
        t[i] = v[i] + hi;
        t[4 + i] = (v[i] - hi) * c.c32[i];
    }
    for (int b = 0; b < 8; b += 4) {
        for (int i = 0; i < 2; ++i) {
            const Vec4 hi = Reverse(t[b + 3 - i]);
            v[b + i] = t[b + i] + hi;
            v[b + 2 + i] = (t[b + i] - hi) * c.c16[i];
        }
    }
    for (int b = 0; b < 8; b += 2) {
        const Vec4 hi = Reverse(v[b + 1]);
        const Vec4 lo = v[b];
        v[b] = lo + hi;
        v[b + 1] = (lo - hi) * c.c8;
    }
    for (int b = 0; b < 8; ++b) {
        // Butterflies of 4: (x0 + x3, x1 + x2, (x0 - x3) c0, (x1 - x2) c1).
        const Vec4 r = Reverse(v[b]);
        Vec4 w = __builtin_shufflevector(v[b] + r, (v[b] - r) * c.c4, 0, 1, 4, 5);
        // Butterflies of 2: (w0 + w1, (w0 - w1) c, w2 + w3, (w2 - w3) c).
        const Vec4 swapped = __builtin_shufflevector(w, w, 1, 0, 3, 2);
        w = __builtin_shufflevector(w + swapped, (w - swapped) * c.c2, 0, 4, 2, 6);
        // Recombination of 4: (A0, B0 + B1, A1, B1) from (A0, A1, B0, B1).
        v[b] = __builtin_shufflevector(w, w, 0, 2, 1, 3) + __builtin_shufflevector(w, zero, 4, 3, 4, 4);
    }
    // Recombinations of 8, 16 and 32: each B[k] + B[k+1], interleaved with A.
    for (int b = 0; b < 8; b += 2) {
        const Vec4 sums = v[b + 1] + ShiftIn(v[b + 1], zero);
        const Vec4 a = v[b];
        v[b] = __builtin_shufflevector(a, sums, 0, 4, 1, 5);
        v[b + 1] = __builtin_shufflevector(a, sums, 2, 6, 3, 7);
    }
    for (int b = 0; b < 8; b += 4) {
        const Vec4 sums0 = v[b + 2] + ShiftIn(v[b + 2], v[b + 3]);
        const Vec4 sums1 = v[b + 3] + ShiftIn(v[b + 3], zero);
        const Vec4 a0 = v[b], a1 = v[b + 1];
        v[b] = __builtin_shufflevector(a0, sums0, 0, 4, 1, 5);
        v[b + 1] = __builtin_shufflevector(a0, sums0, 2, 6, 3, 7);
        v[b + 2] = __builtin_shufflevector(a1, sums1, 0, 4, 1, 5);
        v[b + 3] = __builtin_shufflevector(a1, sums1, 2, 6, 3, 7);
    }
    for (int i = 0; i < 4; ++i) {
        const Vec4 sums = v[4 + i] + ShiftIn(v[4 + i], i < 3 ? v[5 + i] : zero);
        t[2 * i] = __builtin_shufflevector(v[i], sums, 0, 4, 1, 5);
        t[2 * i + 1] = __builtin_shufflevector(v[i], sums, 2, 6, 3, 7);
    }
    for (int i = 0; i < 8; ++i)
        v[i] = t[i];
}

// The sum over the 16 ages of a history slot times the window, for four
// output samples from j on; the slot of each age is fixed by P.
template <int P, std::size_t... Age>
inline Vec4 WindowSum(const float (*first)[32], const float (*second)[32], const float (*w)[32], int j,
                      std::index_sequence<Age...>)
{
    return ((Load((((Age & 1) ? second : first)[(P + Age) & 15]) + j) * Load(w[Age] + j)) + ...);
}

using WindowFunction = void (*)(const float (*)[32], const float (*)[32], const float (*)[32], std::int16_t*, int);

template <int P>
void Window(const float (*first)[32], const float (*second)[32], const float (*w)[32], std::int16_t* out, int stride)
{
    const Vec4 high = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
    const Vec4 low = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
    for (int j = 0; j < 32; j += 4) {
        Vec4 v = WindowSum<P>(first, second, w, j, std::make_index_sequence<16>());
        v = v < high ? v : high;  // also catches a NaN
        v = v > low ? v : low;
        const Int4 samples = __builtin_convertvector(v, Int4);  // truncates towards zero
        for (int k = 0; k < 4; ++k)
            out[(j + k) * stride] = static_cast<std::int16_t>(samples[k]);
    }
}

template <std::size_t... P>
constexpr std::array<WindowFunction, 16> MakeWindows(std::index_sequence<P...>)
{
    return {&Window<static_cast<int>(P)>...};
}

} // namespace

Synthesis::Synthesis()
{
    synthesis_constants();
    reset();
}

void Synthesis::reset()
{
    std::memset(m_first, 0, sizeof(m_first));
    std::memset(m_second, 0, sizeof(m_second));
    m_position = 15;
}

void Synthesis::run(const float (*in)[32], int slots, std::int16_t* out, int stride)
{
    static constexpr std::array<WindowFunction, 16> kWindows = MakeWindows(std::make_index_sequence<16>());
    const SynthesisConstants& k = synthesis_constants();
    for (int t = 0; t < slots; ++t) {
        Vec4 x[8];
        for (int i = 0; i < 8; ++i)
            x[i] = Load(in[t] + 4 * i);
        Dct32(x, k.vectors);
        // The 64 matrixed values V[i] = sum of S[k] cos((16 + i)(2k + 1) pi / 64)
        // are +-X: V[i] = X[16 + i] (i < 16), 0 (i = 16), -X[48 - i] (i < 48)
        // and -X[i - 48] after that. r[i] holds X[4i..4i+3] reversed.
        float* first = m_first[m_position];
        float* second = m_second[m_position];
        const Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        Vec4 r[8];
        for (int i = 0; i < 8; ++i)
            r[i] = Reverse(x[i]);
        for (int i = 0; i < 4; ++i)
            Store(first + 4 * i, x[4 + i]);
        Store(first + 16, -__builtin_shufflevector(zero, r[7], 0, 4, 5, 6));
        for (int i = 0; i < 3; ++i)
            Store(first + 20 + 4 * i, -ShiftIn3(r[7 - i], r[6 - i]));
        for (int i = 0; i < 4; ++i)
            Store(second + 4 * i, -ShiftIn3(r[4 - i], r[3 - i]));
        for (int i = 0; i < 4; ++i)
            Store(second + 16 + 4 * i, -x[i]);
        kWindows[m_position](m_first, m_second, k.window, out + t * 32 * stride, stride);
        m_position = (m_position - 1) & 15;
    }
}

} // namespace vexo::noise::mp3
