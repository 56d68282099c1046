// The module player: rendering loop, song position, cells and row effects.
#include "vexo/noise/xm/player.h"

#include <algorithm>
#include <cstring>

#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/tables.h"

namespace vexo::noise::xm {

namespace {

// The largest Amiga period: the table's lowest note (963) at octave 0.
constexpr int kMaxAmigaPeriod = 963 * 32;

// std::bitset throws on an index past its size, so a longer order table would make enter_entry
// fail unless m_played grew with it.
static_assert(kOrderEntries == 256, "one bit of Player::m_played per order entry");

} // namespace

// The lower bound matters as much as the upper one. The effects read period 0 as no note, so a
// slide that runs down must stop at 1 and may not reach 0.
int clamp_period(int period, bool linear_frequencies)
{
    return std::clamp(period, 1, linear_frequencies ? kMaxPeriod : kMaxAmigaPeriod);
}

Player::Player(const Module& module) : m_module(module)
{
    // A negative count cast straight to size_t would ask for an enormous vector, so it becomes no
    // channels.
    m_channels.resize(static_cast<std::size_t>(std::max(0, module.channels)));
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        m_channels[i].number = static_cast<int>(i);
    m_speed = module.default_speed;
    m_tempo = module.default_tempo;
    m_current_pattern = module.orders[0];
}

int Player::frames_per_tick(int tempo)
{
    // Integer division drops the fraction: tempo 125 gives 110250 / 250 = 441 frames, tempo 255
    // gives 216. The tempo must not be 0; effect F only stores values from 32 up.
    return kOutputRate * 5 / (tempo * 2);
}

int Player::linear_period(int g, int finetune)
{
    // A semitone is 64 units and an octave 768, and higher notes have smaller periods. Note 49
    // with finetune 0 gives 7744 - 3136 = 4608. Finetune 127 takes off 63 more, just short of the
    // next semitone.
    return clamp_period(7744 - 64 * g - finetune / 2, true);
}

int Player::amiga_period(int g, int finetune)
{
    // A low note with a negative relative note can fall below 0, and the remainder and the table
    // index would then go negative.
    g = std::max(g, 0);
    const int octave = g / 12;
    const int note = g % 12;
    const auto& table = amiga_table();
    // The shift rounds down, so finetune -128 gives -8 and the index stays at 0 even for note 0.
    // At the other end, note 11 with finetune 127 gives 88 + 7 + 8 = 103, and the interpolation
    // also reads entry 104.
    const int i = note * 8 + (finetune >> 4) + 8; // the table starts 8 entries before C
    // The table covers one octave, and each octave above it halves the period. Very high notes can
    // shift down to 0, which the clamp below raises to 1.
    const int period = (table[i] + (table[i + 1] - table[i]) * (finetune / 16) / 15) >> octave;
    return clamp_period(period, false);
}

int Player::linear_frequency(int period)
{
    period = std::clamp(period, 1, kMaxPeriod);
    // The table holds the frequencies of the highest octave, and every 768 units of period halve
    // them: period 4608 is entry 0 shifted by 6. The clamp above keeps the shift at 31 or less,
    // since a 32-bit value may not be shifted by 32.
    return linear_frequencies()[static_cast<std::size_t>(period % 768)] >> (period / 768);
}

int Player::amiga_frequency(int period)
{
    return 14317456 / std::max(period, 1);
}

const Instrument* Player::instrument(int number) const
{
    // Numbers count from 1, and 0 in a cell means none was named.
    if (number < 1 || number > static_cast<int>(m_module.instruments.size()))
        return nullptr;
    const Instrument& found = m_module.instruments[static_cast<std::size_t>(number) - 1];
    // An instrument without samples counts as absent, so a cell naming one falls back to the
    // channel's current instrument.
    return found.samples.empty() ? nullptr : &found;
}

// A missing pattern has 0 rows, so a pattern break into one always settles on row 0 and next_row
// can then report it.
int Player::rows_of(int pattern) const
{
    return pattern >= 0 && pattern < static_cast<int>(m_module.patterns.size())
               ? m_module.patterns[static_cast<std::size_t>(pattern)].rows
               : 0;
}

// Two counters drive the loop: when the frames of a tick run out a new tick starts, and when the
// ticks of a row run out next_row moves the song on. Both survive the call, so a buffer may end in
// the middle of a tick. After 100 frames of a 441-frame tick, the next call goes on with the
// remaining 341.
int Player::render(std::int16_t* buffer, int n)
{
    if (!buffer || n <= 0)
        return 0;
    int done = 0;
    while (done < n) {
        if (m_samples_left <= 0) {
            if (m_ticks_left <= 0) {
                // Once the song has ended nothing more is rendered until restart.
                if (m_ended || !next_row()) {
                    // Only the call that finds the end counts a pass. Later calls arrive with
                    // m_ended already set and must not count it again.
                    if (!m_ended)
                        ++m_passes;
                    m_ended = true;
                    return done;
                }
                // The row's cells come from the pattern the row belongs to,
                // even when a pattern break moves to another entry midway.
                const Pattern& pattern = m_module.patterns[static_cast<std::size_t>(m_current_pattern)];
                const int row = m_current_row;
                for (ChannelState& channel : m_channels)
                    process_cell(channel, pattern.cell(row, channel.number, m_module.channels));
                // Read after all cells are processed, so a speed or pattern delay set anywhere in
                // this row already applies to it. Speed 6 with a delay of 2 makes 6 * 3 = 18
                // ticks. The delay is then cleared so that it stretches this row alone.
                m_ticks_left = m_speed * (m_pattern_delay + 1);
                m_pattern_delay = 0;
            }
            for (ChannelState& channel : m_channels)
                process_tick(channel);
            for (ChannelState& channel : m_channels)
                update_mix_volumes(channel);
            --m_ticks_left;
            m_samples_left = frames_per_tick(m_tempo);
        }
        // A chunk stops at the end of the tick or of the buffer, whichever is nearer, so steps and
        // volumes stay constant within it.
        const int k = std::min(n - done, m_samples_left);
        // Channels add into 32-bit sums; the output takes them with
        // saturation, so it equals 16-bit wrapping sums wherever those did
        // not overflow.
        m_mix.assign(static_cast<std::size_t>(k) * 2, 0);
        for (ChannelState& channel : m_channels)
            mix_channel(channel, m_mix.data(), k);
        std::int16_t* out = buffer + static_cast<std::size_t>(done) * 2;
        const std::int32_t* sums = m_mix.data();
        // Limiting happens once, after all channels are summed. Channels of 30000, 10000 and
        // -15000 on a silent buffer give 25000; limiting after each channel would have given 32767
        // - 15000 = 17767.
        const auto saturated = [](std::int32_t value) {
            return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
        };
        // Eight values at a time (the compiler takes them together), then
        // the rest one by one.
        int i = 0;
        // With k = 441 there are 882 values: 110 blocks of eight, then two for the loop below.
        for (; i + 8 <= 2 * k; i += 8)
            for (int j = 0; j < 8; ++j)
                out[i + j] = saturated(out[i + j] + sums[i + j]);
        for (; i < 2 * k; ++i)
            out[i] = saturated(out[i] + sums[i]);
        m_samples_left -= k;
        done += k;
    }
    return done;
}

// The pass count, the global volume and the missing pattern entry are kept as well. Ticks left
// from the current row play out before the restart position is entered.
void Player::restart()
{
    m_speed = m_module.default_speed;
    m_tempo = m_module.default_tempo;
    m_order_position = m_module.restart_position;
    m_next_order_position = m_module.restart_position;
    m_current_pattern = m_module.orders[static_cast<std::size_t>(m_module.restart_position)];
    // A row of -1 with no jump pending makes next_row skip the step within a pattern and look for
    // an entry from m_next_order_position.
    m_current_row = -1;
    m_jump = Jump::none;
    m_ended = false;
    m_played.reset();
}

// Chooses the next row in one of three ways: the row a pattern break asked for, the following row
// of the same pattern, or row 0 of the next playable order entry. False means the song cannot go
// on, and render then marks it ended.
bool Player::next_row()
{
    const int pattern_count = static_cast<int>(m_module.patterns.size());
    // This also ends a song whose pattern break stepped past the last entry, because effect D has
    // already advanced the position.
    if (m_order_position >= m_module.song_length)
        return false;
    // The request is taken and cleared at once, so that it moves the song a single time.
    const Jump jump = m_jump;
    m_jump = Jump::none;
    if (jump == Jump::to_row) {
        // A pattern break: the row of the entry it moved to.
        if (m_current_pattern >= pattern_count) {
            m_missing_pattern_entry = m_order_position;
            return false;
        }
        enter_entry(m_order_position);
        m_current_row = m_jump_row;
        return true;
    }
    if (jump == Jump::none && m_current_row >= 0) {
        if (m_current_pattern >= pattern_count)
            return false;
        if (++m_current_row < rows_of(m_current_pattern))
            return true;
    }
    // Row 0 of a new order entry: 254 is passed over.
    m_current_row = 0;
    // The search starts wherever effect B pointed, or after the entry last played. A target at or
    // past the song length skips the loop and ends the song, as does a tail made only of skipped
    // entries.
    for (int position = m_next_order_position; position < m_module.song_length; ++position) {
        const int value = m_module.orders[static_cast<std::size_t>(position)];
        if (value == kSkipEntry)
            continue;
        if (value >= pattern_count) {
            m_missing_pattern_entry = position;
            return false;
        }
        enter_entry(position);
        m_order_position = position;
        m_next_order_position = position + 1;
        m_current_pattern = value;
        return true;
    }
    return false;
}

void Player::enter_entry(int position)
{
    const auto bit = static_cast<std::size_t>(position);
    if (m_played.test(bit)) {
        // Back at an entry of this pass: the song has been played through
        // and starts over from here.
        ++m_passes;
        // The new pass starts with this entry alone marked. If a song of entries 0 to 4 jumps back
        // from 4 to 2, that counts a pass; entries 3 and 4 are then new again, and the next return
        // to 2 counts another.
        m_played.reset();
    }
    m_played.set(bit);
}

// The order of the steps matters: the trigger needs the old state saved first, and the effect
// comes last because it sets the very fields the row reset clears and may undo part of the
// trigger.
void Player::process_cell(ChannelState& channel, const Cell& cell)
{
    // 1. The instrument named, else the current one (the volume stays).
    const bool instrument_given = instrument(cell.instrument) != nullptr;
    const int number = instrument_given ? cell.instrument : channel.instrument;
    const Instrument* current = instrument(number);

    // 2. Whether vibrato and tremolo ran during the previous row.
    const bool had_vibrato = channel.vibrato;
    const bool had_tremolo = channel.tremolo;

    // 3. The note.
    bool period_found = false;
    int new_period = 0;
    const Sample* sample = nullptr;
    if (cell.note == kKeyOff) {
        channel.released = true;
        release_envelope(channel.volume_envelope);
        release_envelope(channel.panning_envelope);
    } else if (cell.note >= 1 && cell.note <= 96 && current) {
        // Map entries naming no sample of the instrument are ignored.
        const int index = current->note_to_sample[static_cast<std::size_t>(cell.note) - 1];
        if (index < static_cast<int>(current->samples.size())) {
            sample = &current->samples[static_cast<std::size_t>(index)];
            const int g = cell.note + sample->relative_note;
            new_period =
                m_module.linear_frequencies ? linear_period(g, sample->finetune) : amiga_period(g, sample->finetune);
            period_found = true;
        }
    }

    // 4. Row reset.
    channel.saved_position = channel.position;
    // Like the position above, this is taken before the trigger overwrites it, so that effects 3
    // and 5 can return to the old period.
    channel.last_period = channel.period;
    // Slides and flags last for one row and must be asked for again. The memories and the
    // portamento speed are left alone, which lets a parameter of 0 repeat the earlier value.
    channel.portamento_slide = 0;
    channel.volume_slide = 0;
    channel.global_slide = 0;
    channel.panning_slide = 0;
    channel.tone_portamento = false;
    channel.vibrato = false;
    channel.tremolo = false;
    channel.volume_first_tick = false;
    channel.panning_first_tick = false;
    channel.portamento_first_tick = false;
    channel.note_delay = 0;
    channel.retrigger = 0;
    channel.retrigger_interval = 0;
    channel.counter_a = 0;
    channel.counter_b = 0;

    // 5. Trigger, or keep the last period.
    if (period_found) {
        trigger(channel, number, *sample, !instrument_given);
        channel.period = new_period;
        // Effect 3 later puts the old period back but leaves this target, which gives the slide
        // its destination.
        channel.portamento_target = new_period;
    } else if (current) {
        channel.period = channel.last_period;
        if (instrument_given) {
            channel.volume = 64;
            channel.portamento_target = channel.last_period;
        }
    }

    // 6. Volume column: only "set volume".
    if (cell.volume >= 0x10 && cell.volume <= 0x50)
        channel.volume = cell.volume - 16;

    // 7. The effect. Vibrato and tremolo start their waveform afresh unless
    // they ran during the previous row.
    if ((cell.effect == 4 || cell.effect == 6) && !had_vibrato)
        channel.vibrato_position = 0;
    if (cell.effect == 7 && !had_tremolo)
        channel.tremolo_position = 0;
    process_effect(channel, cell.effect, cell.parameter, period_found);
}

// The number must name an instrument that exists, which process_cell has checked. The channel is
// first made silent and then filled from the sample, so a sample without data leaves it with a
// null pointer and end 0, and mix_channel passes it over.
void Player::trigger(ChannelState& channel, int number, const Sample& sample, bool keep_volume)
{
    const Instrument& owner = m_module.instruments[static_cast<std::size_t>(number) - 1];
    channel.instrument = number;
    channel.position = 0;
    channel.step = 0;
    channel.data = nullptr;
    channel.end = 0;
    channel.loop_start = 0;
    channel.released = false;
    reset_envelope(channel.volume_envelope);
    reset_envelope(channel.panning_envelope);
    channel.fadeout_level = 65536;
    channel.fadeout_speed = owner.fadeout;
    // Interpolation needs two points, so a shorter envelope is left unused. The pointer leads into
    // the module, which is why the module must outlive the player.
    channel.volume_envelope.envelope = owner.volume_envelope.count >= 2 ? &owner.volume_envelope : nullptr;
    channel.panning_envelope.envelope = owner.panning_envelope.count >= 2 ? &owner.panning_envelope : nullptr;
    if (sample.data.empty())
        return;
    // A loop of length 0 is no loop; a sample without a loop plays to its end.
    const bool loops = (sample.type & kLoopMask) != 0 && sample.loop_length > 0;
    // Without the loop bits the mixer finishes the sample at its end; the 16-bit flag has to stay,
    // as it selects the mixing shift.
    channel.sample_flags = loops ? sample.type : (sample.type & ~kLoopMask);
    // A loop starting at sample 100 with length 50 gives loop start 102400 and end 153600. For a
    // looped sample the end is the end of the loop, so data behind it is not played.
    channel.loop_start = static_cast<std::int64_t>(loops ? sample.loop_start : 0) << kFractionBits;
    channel.end = static_cast<std::int64_t>(loops ? sample.loop_start + sample.loop_length : sample.length)
                  << kFractionBits;
    channel.data = sample.data.data();
    if (!keep_volume)
        channel.volume = sample.volume;
    channel.panning = sample.panning;
}

// Runs once per row, after the note. Numbers from 16 up stand for the letters after F, so G is 16.
// When several channels change the song's speed, tempo, delay or jump in one row, the later
// channel has the last word.
void Player::process_effect(ChannelState& channel, int effect, int c, bool period_found)
{
    const int x = c >> 4;
    const int y = c & 15;
    const bool linear = m_module.linear_frequencies;
    // The slide parameter rule of A, H and P: up by x, else down by y; 0
    // takes the memory.
    const auto slide = [&](int& value, int& memory) {
        // The memory keeps the sign, so a repeat goes the same way: 0x40 gives 4, 0x03 gives -3,
        // and 0x43 gives 4 because x wins.
        if (c != 0) {
            value = x != 0 ? x : -y;
            memory = value;
        } else {
            value = memory;
        }
    };
    switch (effect) {
    case 0x0: // arpeggio, in 16-unit period steps
        if (c != 0 && channel.period != 0) {
            const int base = channel.period;
            channel.period = clamp_period(base + 16 * x, linear);
            channel.counter_b = 2;
            channel.counter_b_period = clamp_period(base + 16 * y, linear);
            channel.counter_a = 3;
            channel.counter_a_period = base;
        }
        break;
    case 0x1:
    case 0x2:
        if (c == 0)
            c = channel.portamento_memory;
        channel.portamento_memory = c;
        // Up in pitch means down in period, hence the minus. Both directions share one memory:
        // effect 1 with 8 followed by effect 2 with 0 slides by -32 and then by 32.
        channel.portamento_slide = effect == 0x1 ? -4 * c : 4 * c;
        break;
    case 0x3:
        if (c != 0)
            channel.portamento_speed = 4 * c;
        channel.period = channel.last_period;
        channel.tone_portamento = true;
        // The trigger has rewound the position to 0; this lets playback carry on from where it
        // was. The position may lie outside a newly named sample, which mix_channel corrects
        // before it reads.
        channel.position = channel.saved_position;
        break;
    case 0x4:
        if (c != 0)
            channel.vibrato_parameter = c;
        channel.vibrato = true;
        break;
    case 0x5:
        // On a channel that has had no period yet there is nothing to slide from, so the new
        // note's period stands.
        if (period_found && channel.last_period != 0)
            channel.period = channel.last_period;
        channel.tone_portamento = true;
        slide(channel.volume_slide, channel.volume_memory);
        break;
    case 0x6:
        channel.vibrato = true;
        slide(channel.volume_slide, channel.volume_memory);
        break;
    case 0x7:
        if (c != 0)
            channel.tremolo_parameter = c;
        channel.tremolo = true;
        break;
    case 0x8:
        channel.panning = c;
        break;
    case 0x9:
        // The offset counts 256 samples per unit: parameter 2 gives sample 512. An offset at or
        // past the end is ignored and the position stays as it was.
        if (c != 0 && (static_cast<std::int64_t>(c) * 256 << kFractionBits) < channel.end)
            channel.position = static_cast<std::int64_t>(c) * 256 << kFractionBits;
        break;
    case 0xA:
        slide(channel.volume_slide, channel.volume_memory);
        break;
    case 0xB:
        // Nothing moves yet. The other channels still process this row, and next_row follows the
        // jump once the row's ticks are over.
        m_next_order_position = c;
        m_jump = Jump::new_entry;
        break;
    case 0xC:
        channel.volume = std::min(c, 64);
        break;
    case 0xD:
        if (c != 0) {
            // Unlike effect B, this moves the position at once, and next_row later only has to
            // take over the row. Both positions advance together so that the entry after the new
            // one follows it.
            ++m_order_position;
            ++m_next_order_position;
            // Entries of 254 are passed over here too (else the song would end).
            while (m_order_position < m_module.song_length &&
                   m_module.orders[static_cast<std::size_t>(m_order_position)] == kSkipEntry) {
                ++m_order_position;
                ++m_next_order_position;
            }
            // Breaks in several channels can push the position past the table. kMaxPatterns then
            // stands in as a number no order byte can hold, and rows_of answers 0 for it.
            m_current_pattern = m_order_position < kOrderEntries
                                    ? m_module.orders[static_cast<std::size_t>(m_order_position)]
                                    : kMaxPatterns;
            // A break past the pattern goes to its row 0.
            const int row = 10 * x + y;
            m_jump = Jump::to_row;
            // The parameter is read as two decimal digits: 0x12 means row 12, not 18. In a pattern
            // of 64 rows, 0x70 means 70 and becomes row 0.
            m_jump_row = row < rows_of(m_current_pattern) ? row : 0;
        } else {
            m_jump = Jump::new_entry;
        }
        break;
    case 0xE:
        switch (x) {
        case 0x1:
            // A channel without a note has period 0, and the clamp would turn that into a real
            // period.
            if (channel.period != 0)
                channel.period = clamp_period(channel.period - 4 * y, linear);
            break;
        case 0x2:
            if (channel.period != 0)
                channel.period = clamp_period(channel.period + 4 * y, linear);
            break;
        case 0x4:
            channel.vibrato_waveform = y & 3;
            break;
        case 0x7:
            channel.tremolo_waveform = y & 3;
            break;
        case 0x9:
            channel.retrigger = channel.retrigger_interval = y + 1;
            break;
        case 0xA:
            channel.volume += y;
            break;
        case 0xB:
            channel.volume -= y;
            break;
        case 0xC:
            // Stored one higher than asked, because 0 is what the row reset leaves when there is
            // no request.
            channel.counter_b = y + 1;
            channel.counter_b_period = 0;
            break;
        case 0xD:
            channel.note_delay = y + 1;
            channel.position = channel.saved_position;
            break;
        case 0xE:
            m_pattern_delay = y;
            break;
        default:
            break;
        }
        break;
    case 0xF:
        // Values 1 to 31 set the ticks per row, larger ones the tempo, and 0 changes nothing.
        if (c >= 32)
            m_tempo = c;
        else if (c >= 1)
            m_speed = c;
        break;
    case 16: // G: global volume
        // Parameters 0 to 64 become 0 to 128, the scale on which the player starts at full 128.
        m_global_volume = 2 * std::min(c, 64);
        break;
    case 17: // H: global volume slide
        slide(channel.global_slide, channel.global_memory);
        break;
    case 20: // K: key off
        channel.released = true;
        release_envelope(channel.volume_envelope);
        release_envelope(channel.panning_envelope);
        break;
    case 21: // L: envelope position
        set_envelope_tick(channel.volume_envelope, c);
        set_envelope_tick(channel.panning_envelope, c);
        break;
    case 25: // P: panning slide
        slide(channel.panning_slide, channel.panning_memory);
        break;
    case 27: // R: retrigger every 16 ticks with bit 4 set
        channel.retrigger = channel.retrigger_interval = c & 0x10;
        break;
    case 29: // T: tremor
        channel.counter_a = c & 0x10;
        channel.counter_a_period = channel.period;
        channel.counter_b = x + 1;
        channel.counter_b_period = 0;
        break;
    default:
        break;
    }
}

} // namespace vexo::noise::xm
