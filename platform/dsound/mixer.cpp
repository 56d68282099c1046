// The mixer of the DirectSound layer: formats it plays, the device-wide mix,
// and the per-buffer resampling, gain and 3D placement.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/private/impl.h"

namespace platform::dsound {

namespace {

// Amplitude of a level in hundredths of a decibel; the minimum is silence.
float Amplitude(LONG millibels)
{
    if (millibels <= DSBVOLUME_MIN)
        return 0.0f;
    if (millibels >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(millibels) / 2000.0));
}

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// 1/sqrt(2): how much of the centre and of each back channel goes to a
// side when six channels are mixed down to two.
constexpr float kDownmix = 0.70710678f;

// One sample as a float in the 16-bit range.
template <int Bits>
inline float Sample(const std::uint8_t* p)
{
    if constexpr (Bits == 8)
        return static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
    else
        return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))));
}

// The left and right values of the frame at p.
template <int Channels, int Bits>
inline void Frame(const std::uint8_t* p, float& left, float& right)
{
    constexpr int b = Bits / 8;
    if constexpr (Channels == 1) {
        left = right = Sample<Bits>(p);
    } else if constexpr (Channels == 2) {
        left = Sample<Bits>(p);
        right = Sample<Bits>(p + b);
    } else {
        // Front left, front right, centre, low frequency, back left, back right.
        const float centre = Sample<Bits>(p + 2 * b) * kDownmix;
        left = Sample<Bits>(p) + centre + Sample<Bits>(p + 4 * b) * kDownmix;
        right = Sample<Bits>(p + b) + centre + Sample<Bits>(p + 5 * b) * kDownmix;
    }
}

constexpr double kFraction = 1.0 / 4294967296.0; // 2^-32: the fixed-point cursor's fraction

} // namespace

bool ReadFormat(const WAVEFORMATEX* format, Format& out)
{
    if (!format)
        return false;
    Format f;
    if (format->wFormatTag == WAVE_FORMAT_PCM) {
        std::memcpy(&f.stored, format, sizeof(WAVEFORMATEX));
        f.stored.Format.cbSize = 0;
        f.storedSize = sizeof(WAVEFORMATEX);
    } else if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        std::memcpy(&f.stored, format, sizeof(WAVEFORMATEXTENSIBLE));
        f.storedSize = sizeof(WAVEFORMATEXTENSIBLE);
        if (!(f.stored.SubFormat == KSDATAFORMAT_SUBTYPE_PCM) ||
            f.stored.Samples.wValidBitsPerSample != format->wBitsPerSample)
            return false;
    } else {
        return false;
    }
    f.channels = format->nChannels;
    f.bits = format->wBitsPerSample;
    f.blockAlign = format->nBlockAlign;
    f.rate = format->nSamplesPerSec;
    if (f.channels != 1 && f.channels != 2 && f.channels != 6)
        return false;
    if (f.bits != 8 && f.bits != 16)
        return false;
    if (f.blockAlign != f.channels * f.bits / 8)
        return false;
    if (f.rate < DSBFREQUENCY_MIN || f.rate > DSBFREQUENCY_MAX)
        return false;
    out = f;
    return true;
}

// ---------------------------------------------------------------------------
// Mixer

void Mixer::SetOutput(std::unique_ptr<Output> output)
{
    m_periodFrames = output ? output->PeriodFrames() : 1024;
    m_output = std::move(output);
    if (m_output)
        m_output->Start();
}

void Mixer::Shutdown()
{
    // Closing waits for a running mix, which takes the lock: not under it.
    if (m_output)
        m_output->Close();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_shutDown = true;
    for (Buffer* buffer : m_buffers)
        buffer->Silence();
}

void Mixer::AddBuffer(Buffer* buffer)
{
    m_buffers.push_back(buffer);
}

void Mixer::RemoveBuffer(Buffer* buffer)
{
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void Mixer::CommitDeferred()
{
    listener = listenerPending;
    for (Buffer* buffer : m_buffers)
        buffer->CommitDeferred();
}

void Mixer::Mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_accumulator.assign(frames * 2, 0.0f);
    if (!m_shutDown)
        for (Buffer* buffer : m_buffers)
            if (buffer->IsPlaying())
                buffer->MixInto(m_accumulator.data(), frames, listener);
    const float master = Amplitude(primaryVolume);
    for (std::size_t i = 0; i < frames * 2; ++i)
        m_accumulator[i] *= master;
    Limit(m_accumulator.data(), frames);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const float v = std::nearbyint(m_accumulator[i]);
        out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

void Mixer::Limit(float* samples, std::size_t frames)
{
    if (frames == 0)
        return;
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames * 2; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    // The gain this period may have at most (a mix that fits the 16-bit
    // range passes as it is), and where the gain of the last one would have
    // risen to by its end.
    const float needed = peak > kFullScale ? kLimiterCeiling / peak : 1.0f;
    const float released = std::min(
        1.0f, m_limiterGain * static_cast<float>(std::pow(10.0, kLimiterReleaseDecibelsPerSecond / 20.0 *
                                                                    static_cast<double>(frames) / kOutputRate)));
    const float target = std::min(needed, released);
    const float start = m_limiterGain;
    if (start == 1.0f && target == 1.0f)
        return;
    // Down within a few milliseconds, up across the whole period; a sample
    // that would still pass full scale on the way down is held at the
    // ceiling.
    const std::size_t ramp = target < start ? std::min<std::size_t>(frames, kLimiterAttackFrames) : frames;
    for (std::size_t f = 0; f < frames; ++f) {
        const float gain = f < ramp ? start + (target - start) * static_cast<float>(f + 1) / static_cast<float>(ramp)
                                    : target;
        for (int c = 0; c < 2; ++c) {
            float& v = samples[2 * f + c];
            v *= gain;
            if (std::fabs(v) > kFullScale)
                v = std::copysign(kLimiterCeiling, v);
        }
    }
    m_limiterGain = target;
}

// ---------------------------------------------------------------------------
// Buffer mixing

void Buffer::Gains(const ListenerParams& listener, float& left, float& right) const
{
    const float volume = (m_flags & DSBCAPS_CTRLVOLUME) ? Amplitude(m_volume) : 1.0f;
    left = right = volume;
    if ((m_flags & DSBCAPS_CTRLPAN) && m_pan != 0) {
        if (m_pan < 0)
            right *= Amplitude(m_pan);
        else
            left *= Amplitude(-m_pan);
    }
    if (!(m_flags & DSBCAPS_CTRL3D) || m_params.mode == DS3DMODE_DISABLE)
        return;
    const D3DVECTOR v =
        m_params.mode == DS3DMODE_HEADRELATIVE ? m_params.position : Sub(m_params.position, listener.position);
    const float d = std::sqrt(Dot(v, v));
    const float minimum = m_params.minDistance;
    const float limited = std::clamp(d, minimum, std::max(minimum, m_params.maxDistance));
    const float fade = std::min(1.0f, minimum / limited);
    left *= fade;
    right *= fade;
    if (!(d > 0.0f))
        return;
    // Azimuth: the sine of the angle between the direction of the sound and
    // the listener's front, towards the right (up x front in DirectSound's
    // left-handed space). A degenerate orientation counts as the default one.
    D3DVECTOR side = Cross(listener.top, listener.front);
    float length = std::sqrt(Dot(side, side));
    if (!(length > 0.0f)) {
        side = {1, 0, 0};
        length = 1;
    }
    const float p = std::clamp(Dot(v, side) / (length * d), -1.0f, 1.0f);
    left *= std::min(1.0f, 1.0f - p);
    right *= std::min(1.0f, 1.0f + p);
}

template <int Channels, int Bits>
void Buffer::MixFrames(float* acc, std::size_t frames, float gl, float gr)
{
    const std::uint8_t* data = m_samples->bytes.data();
    const std::uint64_t count = m_samples->bytes.size() / static_cast<std::size_t>(m_format.blockAlign);
    const std::size_t align = static_cast<std::size_t>(m_format.blockAlign);
    const std::uint64_t step = (static_cast<std::uint64_t>(m_frequency) << 32) / kOutputRate;
    const std::uint64_t end = count << 32;
    std::uint64_t pos = m_position;
    std::size_t o = 0;
    while (o < frames) {
        if (pos >= end) {
            if (!m_looping) {
                m_playing = false;
                pos = 0;
                break;
            }
            pos %= end;
        }
        const std::uint64_t i = pos >> 32;
        if (i + 1 < count) {
            // Frames whose next frame is inside the buffer: no wrap checks.
            const std::uint64_t room = ((count - 1) << 32) - pos; // > 0
            std::size_t n = static_cast<std::size_t>((room - 1) / step + 1);
            n = std::min(n, frames - o);
            for (std::size_t k = 0; k < n; ++k, ++o, pos += step) {
                const std::uint8_t* p = data + (pos >> 32) * align;
                float l0, r0, l1, r1;
                Frame<Channels, Bits>(p, l0, r0);
                Frame<Channels, Bits>(p + align, l1, r1);
                const float f = static_cast<float>(static_cast<double>(pos & 0xFFFFFFFFu) * kFraction);
                acc[2 * o] += (l0 + (l1 - l0) * f) * gl;
                acc[2 * o + 1] += (r0 + (r1 - r0) * f) * gr;
            }
            continue;
        }
        // The last frame: it leads into the first one when looping, else it is held.
        float l0, r0, l1, r1;
        Frame<Channels, Bits>(data + i * align, l0, r0);
        if (m_looping)
            Frame<Channels, Bits>(data, l1, r1);
        else
            l1 = l0, r1 = r0;
        const float f = static_cast<float>(static_cast<double>(pos & 0xFFFFFFFFu) * kFraction);
        acc[2 * o] += (l0 + (l1 - l0) * f) * gl;
        acc[2 * o + 1] += (r0 + (r1 - r0) * f) * gr;
        ++o;
        pos += step;
    }
    if (m_playing && pos >= end) {
        if (m_looping) {
            pos %= end;
        } else {
            m_playing = false;
            pos = 0;
        }
    }
    m_position = pos;
}

void Buffer::MixInto(float* accumulator, std::size_t frames, const ListenerParams& listener)
{
    if (IsPrimary() || m_samples->bytes.size() < static_cast<std::size_t>(m_format.blockAlign))
        return;
    float left = 0, right = 0;
    Gains(listener, left, right);
    const int key = m_format.channels * 100 + m_format.bits;
    switch (key) {
    case 108: MixFrames<1, 8>(accumulator, frames, left, right); break;
    case 116: MixFrames<1, 16>(accumulator, frames, left, right); break;
    case 208: MixFrames<2, 8>(accumulator, frames, left, right); break;
    case 216: MixFrames<2, 16>(accumulator, frames, left, right); break;
    case 608: MixFrames<6, 8>(accumulator, frames, left, right); break;
    case 616: MixFrames<6, 16>(accumulator, frames, left, right); break;
    default: m_playing = false; break;
    }
}

} // namespace platform::dsound
