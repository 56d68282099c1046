// The module player's work once per tick: slides, counters, tremolo,
// portamento, vibrato, envelopes and the sample step, then mix volumes.
#include <algorithm>

#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"
#include "vexo/noise/xm/tables.h"

namespace vexo::noise::xm {

namespace {

// The note starts again: from the sample's start, envelopes from their start.
void restart_note(ChannelState& channel)
{
    channel.position = 0;
    reset_envelope(channel.volume_envelope);
    reset_envelope(channel.panning_envelope);
}

// A slide that acts from the second tick of its row: the first call only
// marks the first tick as passed.
bool slide_due(bool& first_tick_passed)
{
    if (first_tick_passed)
        return true;
    first_tick_passed = true;
    return false;
}

} // namespace

void Player::process_tick(ChannelState& channel)
{
    const bool linear = m_module.linear_frequencies;
    const auto& waves = waveforms();

    // 1-3. Volume and global volume slides (one first-tick flag), limits.
    if (channel.volume_slide != 0 && slide_due(channel.volume_first_tick))
        channel.volume += channel.volume_slide;
    if (channel.global_slide != 0 && slide_due(channel.volume_first_tick))
        m_global_volume = std::clamp(m_global_volume + 2 * channel.global_slide, 0, 128);
    channel.volume = std::clamp(channel.volume, 0, 64);

    // 4. Panning slide.
    if (channel.panning_slide != 0 && slide_due(channel.panning_first_tick))
        channel.panning += channel.panning_slide;
    channel.panning = std::clamp(channel.panning, 0, 255);
    channel.tick_volume = channel.volume;
    channel.tick_panning = channel.panning;

    // 5. Counters.
    if (channel.counter_b > 0 && --channel.counter_b == 0) {
        if (channel.counter_b_period == 0) {
            channel.volume = 0;
            channel.tick_volume = 0;
        } else {
            channel.period = channel.counter_b_period;
            restart_note(channel);
        }
    }
    if (channel.counter_a > 0 && --channel.counter_a == 0) {
        channel.period = channel.counter_a_period;
        restart_note(channel);
    }
    if (channel.retrigger > 0 && --channel.retrigger == 0) {
        restart_note(channel);
        channel.retrigger = channel.retrigger_interval;
    }
    if (channel.note_delay > 0) {
        if (--channel.note_delay > 0)
            return;
        restart_note(channel);
    }

    // 6. Nothing more without a period.
    if (channel.period == 0)
        return;

    // 7. Tremolo: the change stays in the volume.
    if (channel.tremolo) {
        const int wave = waves[static_cast<std::size_t>(channel.tremolo_waveform)]
                              [static_cast<std::size_t>(channel.tremolo_position)];
        channel.tick_volume = std::clamp(channel.tick_volume + (channel.tremolo_parameter & 15) * wave / 127, 0, 64);
        channel.volume = channel.tick_volume;
        channel.tremolo_position = (channel.tremolo_position + (channel.tremolo_parameter >> 4)) & 63;
    }

    // 8. Tone portamento, never past the target.
    if (channel.tone_portamento && channel.portamento_target != 0) {
        if (channel.period < channel.portamento_target)
            channel.period = std::min(channel.period + channel.portamento_speed, channel.portamento_target);
        else if (channel.period > channel.portamento_target)
            channel.period = std::max(channel.period - channel.portamento_speed, channel.portamento_target);
    }

    // 9. Portamento slide from the second tick.
    if (channel.portamento_slide != 0 && slide_due(channel.portamento_first_tick))
        channel.period += channel.portamento_slide;
    channel.period = clamp_period(channel.period, linear);

    // 10. Vibrato: the change stays in the period.
    if (channel.vibrato) {
        const int wave = waves[static_cast<std::size_t>(channel.vibrato_waveform)]
                              [static_cast<std::size_t>(channel.vibrato_position)];
        channel.period += (channel.vibrato_parameter & 15) * wave / 127;
        channel.vibrato_position = (channel.vibrato_position + (channel.vibrato_parameter >> 4)) & 63;
    }
    channel.period = clamp_period(channel.period, linear);

    // 11. Envelopes and fadeout; a released note without a volume envelope stops.
    EnvelopeState& volume_envelope = channel.volume_envelope;
    EnvelopeState& panning_envelope = channel.panning_envelope;
    const bool volume_on = volume_envelope.envelope && volume_envelope.envelope->on;
    if (!channel.released || volume_on) {
        if (volume_on) {
            advance_envelope(volume_envelope);
            if (channel.released)
                channel.fadeout_level = std::max(0, channel.fadeout_level - channel.fadeout_speed);
            channel.tick_volume =
                ((envelope_value(volume_envelope) * channel.tick_volume) >> 6) * channel.fadeout_level >> 16;
        }
        if (panning_envelope.envelope && panning_envelope.envelope->on && !channel.panning_first_tick) {
            advance_envelope(panning_envelope);
            channel.tick_panning =
                std::clamp(envelope_value(panning_envelope) * 4 + channel.tick_panning - 128, 0, 255);
        }
    } else {
        channel.end = 0;
        channel.loop_start = 0;
        channel.position = 0;
        channel.step = 0;
    }

    // 12. The step, keeping its direction.
    const std::int64_t frequency = linear ? linear_frequency(channel.period) : amiga_frequency(channel.period);
    const auto step = static_cast<std::int32_t>((frequency << kFractionBits) / kOutputRate);
    channel.step = channel.step < 0 ? -step : step;
}

void Player::update_mix_volumes(ChannelState& channel) const
{
    const int a = m_global_volume * channel.tick_volume;
    channel.tick_panning_complement = 255 - channel.tick_panning;
    channel.mix_right = a * channel.tick_panning >> 12;
    channel.mix_left = a * channel.tick_panning_complement >> 12;
    channel.mix_mono = a * 128 >> 12;
}

} // namespace vexo::noise::xm
