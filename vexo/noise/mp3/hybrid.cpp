// The hybrid filter bank. The 36-point inverse MDCT runs as an 18-point
// DCT-IV folded into two 9-point DCT-IIIs (about 120 multiplications in
// place of 648); the constants are computed once.
#include "vexo/noise/mp3/hybrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vexo/noise/mp3/tables.h"

namespace vexo::noise::mp3 {

namespace {

struct Constants {
    float cos9[5][9];      // cos(pi (2n+1) p / 18) for n 0..4
    float twiddle36[9];    // 1 / (2 cos(pi (2n+1) / 36))
    float long_window[4][36];   // window times 1 / (2 cos(pi (2n+1) / 72)) times the output sign
    float short_cos[6][6];      // cos(pi (2n+1) (2k+1) / 24)
    float short_window[12];     // window times the output sign
    int short_index[12];
    float cs[8], ca[8];         // alias butterflies

    Constants()
    {
        const double pi = 3.14159265358979323846;
        for (int n = 0; n < 5; ++n)
            for (int p = 0; p < 9; ++p)
                cos9[n][p] = static_cast<float>(std::cos(pi * (2 * n + 1) * p / 18.0));
        for (int n = 0; n < 9; ++n)
            twiddle36[n] = static_cast<float>(1.0 / (2.0 * std::cos(pi * (2 * n + 1) / 36.0)));

        // Sample i of the 36-point transform is +-c[index]: c[i + 9] for
        // i < 9, -c[26 - i] for i < 27, -c[i - 27] after that.
        double window[4][36];
        for (int i = 0; i < 36; ++i) {
            const double normal = std::sin(pi / 36.0 * (i + 0.5));
            window[0][i] = normal;
            window[1][i] = i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12.0 * (i - 18 + 0.5)) : 0.0;
            window[3][i] = i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12.0 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal;
            window[2][i] = 0.0;
        }
        for (int i = 0; i < 36; ++i) {
            const int index = i < 9 ? i + 9 : i < 27 ? 26 - i : i - 27;
            const double sign = i < 9 ? 1.0 : -1.0;
            const double scale = sign / (2.0 * std::cos(pi * (2 * index + 1) / 72.0));
            for (int t = 0; t < 4; ++t)
                long_window[t][i] = static_cast<float>(window[t][i] * scale);
        }
        for (int n = 0; n < 6; ++n)
            for (int k = 0; k < 6; ++k)
                short_cos[n][k] = static_cast<float>(std::cos(pi / 24.0 * (2 * n + 1) * (2 * k + 1)));
        for (int i = 0; i < 12; ++i) {
            short_index[i] = i < 3 ? i + 3 : i < 9 ? 8 - i : i - 9;
            const double sign = i < 3 ? 1.0 : -1.0;
            short_window[i] = static_cast<float>(sign * std::sin(pi / 12.0 * (i + 0.5)));
        }
        for (int i = 0; i < 8; ++i) {
            const double c = kAliasCoefficients[i];
            cs[i] = static_cast<float>(1.0 / std::sqrt(1.0 + c * c));
            ca[i] = static_cast<float>(c / std::sqrt(1.0 + c * c));
        }
    }
};

const Constants& constants()
{
    static const Constants instance;
    return instance;
}

// out[n] = sum over p of in[p] cos(pi (2n+1) p / 18), n 0..8, using
// out[8-n] = the same sum with the odd terms negated.
inline void Dct3Of9(const float* in, float* out, const float (*c)[9])
{
    for (int n = 0; n < 4; ++n) {
        const float even = in[0] + in[2] * c[n][2] + in[4] * c[n][4] + in[6] * c[n][6] + in[8] * c[n][8];
        const float odd = in[1] * c[n][1] + in[3] * c[n][3] + in[5] * c[n][5] + in[7] * c[n][7];
        out[n] = even + odd;
        out[8 - n] = even - odd;
    }
    out[4] = in[0] - in[2] + in[4] - in[6] + in[8];
}

// The 18-point DCT-IV d[n] = sum over k of x[k] cos(pi (2n+1)(2k+1) / 72),
// without its final factors 1 / (2 cos(pi (2n+1) / 72)), which the windows
// carry: x[k] + x[k-1] turns it into a DCT-III, whose even and odd halves are
// a 9-point DCT-III and a 9-point DCT-IV (the same trick once more).
inline void Dct4Of18(const float* x, float* d, const Constants& k)
{
    float even[9], odd[9];
    even[0] = x[0];
    odd[0] = x[1] + x[0];
    for (int p = 1; p < 9; ++p) {
        even[p] = x[2 * p] + x[2 * p - 1];
        odd[p] = x[2 * p + 1] + x[2 * p];
    }
    for (int p = 8; p > 0; --p)
        odd[p] += odd[p - 1];
    float e[9], o[9];
    Dct3Of9(even, e, k.cos9);
    Dct3Of9(odd, o, k.cos9);
    for (int n = 0; n < 9; ++n) {
        const float t = o[n] * k.twiddle36[n];
        d[n] = e[n] + t;
        d[17 - n] = e[n] - t;
    }
}

} // namespace

namespace {

// The long transform overlapped: the first 18 samples plus the overlap go
// to `samples`, the last 18 become the overlap. Sample i is d[9 + i]
// (i < 9), d[26 - i] (i < 27) or d[i - 27], the window carrying the sign.
inline void LongBlock(const float* in, const float* w, float* overlap, float* samples, const Constants& k)
{
    float d[18];
    Dct4Of18(in, d, k);
    for (int i = 0; i < 9; ++i)
        samples[i] = d[9 + i] * w[i] + overlap[i];
    for (int i = 9; i < 18; ++i)
        samples[i] = d[26 - i] * w[i] + overlap[i];
    for (int i = 18; i < 27; ++i)
        overlap[i - 18] = d[26 - i] * w[i];
    for (int i = 27; i < 36; ++i)
        overlap[i - 18] = d[i - 27] * w[i];
}

// The three 12-point transforms of a short-block subband (its 18 lines
// interleaved by window), windowed and overlapped into 36 samples.
void ShortBlocks(const float* in, float* out, const Constants& k)
{
    std::memset(out, 0, 36 * sizeof(float));
    for (int w = 0; w < 3; ++w) {
        float c[6];
        for (int n = 0; n < 6; ++n) {
            float sum = 0.0f;
            for (int i = 0; i < 6; ++i)
                sum += in[3 * i + w] * k.short_cos[n][i];
            c[n] = sum;
        }
        float* dst = out + 6 + 6 * w;
        for (int i = 0; i < 12; ++i)
            dst[i] += c[k.short_index[i]] * k.short_window[i];
    }
}

} // namespace

void HybridFilter::reset()
{
    std::memset(m_overlap, 0, sizeof(m_overlap));
}

void HybridFilter::run(float* spectrum, int lines, int block_type, bool mixed, const BandTable& bands,
                       float (*out)[32])
{
    const Constants& k = constants();
    lines = std::clamp(lines, 0, 576);
    const bool shortBlocks = block_type == 2;
    if (shortBlocks) {
        // Reorder from (band, window, line) to (line, window), and count the
        // reordered lines that may be non-zero: up to the end of the band
        // holding the last one.
        alignas(16) float reordered[576];
        const int first = mixed ? 3 : 0;
        int reach = mixed ? std::min(lines, 36) : 0;
        for (int sfb = first; sfb < 13; ++sfb) {
            const int start = bands.s[sfb] * 3;
            if (start >= lines)
                break;
            const int width = bands.s[sfb + 1] - bands.s[sfb];
            for (int w = 0; w < 3; ++w)
                for (int j = 0; j < width; ++j)
                    reordered[start + 3 * j + w] = spectrum[start + w * width + j];
            reach = bands.s[sfb + 1] * 3;
        }
        const int from = mixed ? 36 : 0;
        if (reach > from)
            std::memcpy(spectrum + from, reordered + from, static_cast<std::size_t>(reach - from) * sizeof(float));
        lines = reach;
    }

    // Subbands that may be non-zero; alias reduction spreads a subband's
    // last lines into the next one.
    int subbands = (lines + 17) / 18;
    const int aliasLimit = shortBlocks ? (mixed ? 1 : 0) : 31;
    const int boundaries = std::min(aliasLimit, subbands);
    for (int sb = 1; sb <= boundaries; ++sb) {
        float* lo = spectrum + 18 * sb - 1;
        float* hi = spectrum + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const float bu = lo[-i];
            const float bd = hi[i];
            lo[-i] = bu * k.cs[i] - bd * k.ca[i];
            hi[i] = bd * k.cs[i] + bu * k.ca[i];
        }
    }
    if (boundaries > 0 && boundaries == subbands && subbands < 32)
        ++subbands;

    alignas(16) float samples[36];
    for (int sb = 0; sb < 32; ++sb) {
        float* overlap = m_overlap[sb];
        if (sb >= subbands) {
            std::memcpy(samples, overlap, 18 * sizeof(float));
            std::memset(overlap, 0, 18 * sizeof(float));
        } else if (shortBlocks && !(mixed && sb < 2)) {
            ShortBlocks(spectrum + 18 * sb, samples, k);
            for (int t = 0; t < 18; ++t) {
                samples[t] += overlap[t];
                overlap[t] = samples[18 + t];
            }
        } else {
            LongBlock(spectrum + 18 * sb, k.long_window[mixed && sb < 2 ? 0 : block_type & 3], overlap, samples, k);
        }
        // Frequency inversion: the odd time samples of the odd subbands
        // change sign.
        if (sb & 1) {
            for (int t = 0; t < 18; t += 2) {
                out[t][sb] = samples[t];
                out[t + 1][sb] = -samples[t + 1];
            }
        } else {
            for (int t = 0; t < 18; ++t)
                out[t][sb] = samples[t];
        }
    }
}

} // namespace vexo::noise::mp3
