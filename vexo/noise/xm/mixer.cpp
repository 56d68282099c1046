// Mixing one channel: linear interpolation between 10-bit fixed-point
// positions, forward and ping-pong loops, into 32-bit stereo sums.
#include <algorithm>

#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"

namespace vexo::noise::xm {

namespace {

constexpr std::int64_t kFractionMask = (1 << kFractionBits) - 1;

bool in_range(const ChannelState& channel)
{
    return channel.step > 0 ? channel.position >= 0 && channel.position < channel.end
                            : channel.position > channel.loop_start && channel.position < channel.end;
}

// The sample's boundary was reached: loop, turn, or finish.
void at_boundary(ChannelState& channel)
{
    if (channel.step > 0) {
        const int loop = channel.sample_flags & kLoopMask;
        if (loop == kLoopForward) {
            channel.position = channel.loop_start + (channel.position & kFractionMask);
        } else if (loop != 0) {
            channel.position -= channel.step;
            channel.step = -channel.step;
        } else {
            channel.end = 0;
        }
    } else {
        channel.position -= channel.step;
        channel.step = -channel.step;
    }
}

// The boundary handled; a position still outside (a ping-pong loop shorter
// than one step) is held at the edge, so every pass mixes at least one frame
// inside the sample. False when the sample has finished.
bool settle(ChannelState& channel)
{
    at_boundary(channel);
    if (channel.end == 0)
        return false;
    if (!in_range(channel))
        channel.position = channel.step > 0 ? std::clamp<std::int64_t>(channel.position, 0, channel.end - 1)
                                            : std::clamp(channel.position, channel.loop_start + 1, channel.end - 1);
    return true;
}

template <int Shift>
void mix_frames(const std::int16_t* samples, std::int64_t position, std::int32_t step, int left, int right,
                std::int32_t* out, int n)
{
    for (int i = 0; i < n; ++i, position += step, out += 2) {
        const std::int64_t index = position >> kFractionBits;
        const std::int32_t a = samples[index];
        const std::int32_t b = samples[index + 1];
        const std::int32_t v = a + (((b - a) * static_cast<std::int32_t>(position & kFractionMask)) >> kFractionBits);
        out[0] += (v * left) >> Shift;
        out[1] += (v * right) >> Shift;
    }
}

} // namespace

void mix_channel(ChannelState& channel, std::int32_t* sums, int k)
{
    if ((channel.mix_left == 0 && channel.mix_right == 0) || !channel.data || channel.end == 0 || channel.step == 0)
        return;
    // 8-bit samples shift by 2, 16-bit by 10: both give 16-bit output.
    const bool sixteen = (channel.sample_flags & kSixteenBits) != 0;
    // A position set from elsewhere (a tone portamento or note delay keeps
    // the previous sample's position) is first brought inside the sample.
    if (!in_range(channel) && !settle(channel))
        return;
    while (k > 0) {
        const std::int64_t frames = channel.step > 0 ? (channel.end - channel.position - 1) / channel.step + 1
                                                     : 1 + (channel.position - channel.loop_start - 1) / -channel.step;
        const int n = static_cast<int>(std::min<std::int64_t>(frames, k));
        if (sixteen)
            mix_frames<10>(channel.data, channel.position, channel.step, channel.mix_left, channel.mix_right, sums, n);
        else
            mix_frames<2>(channel.data, channel.position, channel.step, channel.mix_left, channel.mix_right, sums, n);
        channel.position += static_cast<std::int64_t>(n) * channel.step;
        sums += 2 * static_cast<std::ptrdiff_t>(n);
        k -= n;
        if (!in_range(channel) && !settle(channel))
            return;
    }
}

} // namespace vexo::noise::xm
