// The synthesis filter bank. The 64-value matrixing of each slot is a
// 32-point DCT-II (Lee's recursion, its 1 / (2 cos(k pi / 64)) constants
// computed once) unfolded by symmetry; the windowing has one form per write
// position, so every history slot it reads is fixed at compile time.
#include "vexo/noise/mp3/synthesis.h"

#include <cmath>
#include <cstring>
#include <array>
#include <utility>

#include "vexo/noise/mp3/tables.h"

namespace vexo::noise::mp3 {

namespace {

struct Constants {
    // 1 / (2 cos(pi (2n+1) / (2N))) for N = 32, 16, 8, 4 and 2, stored at
    // 32 - N.
    float dct[31];
    // The synthesis window by age of the slot and output sample, with the
    // output scale of 32768 folded in (a power of two, so exact).
    alignas(16) float window[16][32];

    Constants()
    {
        const double pi = 3.14159265358979323846;
        for (int size = 32; size >= 2; size /= 2)
            for (int n = 0; n < size / 2; ++n)
                dct[32 - size + n] = static_cast<float>(1.0 / (2.0 * std::cos(pi * (2 * n + 1) / (2.0 * size))));
        for (int i = 0; i < 512; ++i) {
            const int mirrored = i <= 256 ? i : 512 - i;
            const int sign = (i / 64) & 1 ? -1 : 1;
            window[i / 32][i % 32] = static_cast<float>(sign * kSynthesisWindowBase[mirrored] * (32768.0 / 65536.0));
        }
    }
};

const Constants& constants()
{
    static const Constants instance;
    return instance;
}

// X[k] = sum over n of x[n] cos(pi (2n+1) k / (2N)).
template <int N>
inline void Dct2(const float* x, float* out, const float* k)
{
    if constexpr (N == 2) {
        out[0] = x[0] + x[1];
        out[1] = (x[0] - x[1]) * k[30];
    } else {
        constexpr int H = N / 2;
        float a[H], b[H], ea[H], eb[H];
        const float* c = k + (32 - N);
        for (int n = 0; n < H; ++n) {
            a[n] = x[n] + x[N - 1 - n];
            b[n] = (x[n] - x[N - 1 - n]) * c[n];
        }
        Dct2<H>(a, ea, k);
        Dct2<H>(b, eb, k);
        for (int i = 0; i < H - 1; ++i) {
            out[2 * i] = ea[i];
            out[2 * i + 1] = eb[i] + eb[i + 1];
        }
        out[N - 2] = ea[H - 1];
        out[N - 1] = eb[H - 1];
    }
}

template <int P, int Age>
inline void Accumulate(float* sum, const float (*first)[32], const float (*second)[32], const float (*w)[32])
{
    const float* h = ((Age & 1) ? second : first)[(P + Age) & 15];
    const float* d = w[Age];
    for (int j = 0; j < 32; ++j)
        sum[j] += h[j] * d[j];
}

template <int P, std::size_t... Age>
inline void AccumulateAll(float* sum, const float (*first)[32], const float (*second)[32], const float (*w)[32],
                          std::index_sequence<Age...>)
{
    (Accumulate<P, static_cast<int>(Age)>(sum, first, second, w), ...);
}

using WindowFunction = void (*)(const float (*)[32], const float (*)[32], const float (*)[32], std::int16_t*, int);

template <int P>
void Window(const float (*first)[32], const float (*second)[32], const float (*w)[32], std::int16_t* out, int stride)
{
    alignas(16) float sum[32] = {};
    AccumulateAll<P>(sum, first, second, w, std::make_index_sequence<16>());
    for (int j = 0; j < 32; ++j) {
        float v = sum[j];
        v = v < 32767.0f ? v : 32767.0f;  // also catches a NaN
        v = v > -32768.0f ? v : -32768.0f;
        out[j * stride] = static_cast<std::int16_t>(static_cast<int>(v));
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
    constants();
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
    const Constants& k = constants();
    for (int t = 0; t < slots; ++t) {
        float x[32];
        Dct2<32>(in[t], x, k.dct);
        // The 64 matrixed values V[i] = sum of S[k] cos((16 + i)(2k + 1) pi / 64)
        // are +-X: V[i] = X[16 + i] (i < 16), 0 (i = 16), -X[48 - i] (i < 48)
        // and -X[i - 48] after that.
        float* first = m_first[m_position];
        float* second = m_second[m_position];
        for (int j = 0; j < 16; ++j)
            first[j] = x[16 + j];
        first[16] = 0.0f;
        for (int j = 17; j < 32; ++j)
            first[j] = -x[48 - j];
        for (int j = 0; j <= 16; ++j)
            second[j] = -x[16 - j];
        for (int j = 17; j < 32; ++j)
            second[j] = -x[j - 16];
        kWindows[m_position](m_first, m_second, k.window, out + t * 32 * stride, stride);
        m_position = (m_position - 1) & 15;
    }
}

} // namespace vexo::noise::mp3
