#pragma once
// The XM module player: steps through the order table row by row and tick
// by tick, interprets each cell's note, instrument, volume column and
// effect, runs the envelopes, and mixes every channel's sample with linear
// interpolation into 16-bit stereo frames at 22050 Hz. All arithmetic is
// integer; steps and volumes change once per tick.
#include <bitset>
#include <cstdint>
#include <vector>

namespace vexo::noise::xm {

struct Cell;
struct Envelope;
struct Instrument;
struct Module;
struct Sample;

constexpr int kOutputRate = 22050;
// Positions and steps are fixed point with 10 fraction bits.
constexpr int kFractionBits = 10;
// Periods stay in 1..kMaxPeriod: the linear frequency shifts by period / 768.
constexpr int kMaxPeriod = 32 * 768 - 1;

struct EnvelopeState {
    const Envelope* envelope = nullptr; // none: not used
    int tick = -1;
    int next = 1;
    int previous = 0;
    bool released = false;
    bool free = false; // sustain and loop no longer apply
};

// One module channel, as the player keeps it between ticks.
struct ChannelState {
    // The sample being played.
    const std::int16_t* data = nullptr;
    std::int64_t position = 0;   // fixed point, in samples
    std::int32_t step = 0;       // fixed point, samples per output frame; negative backwards
    std::int64_t end = 0;        // fixed point; 0: nothing (more) to play
    std::int64_t loop_start = 0; // fixed point
    int sample_flags = 0;        // loop kind and 16-bit bit of the sample's type
    std::int64_t saved_position = 0;

    int panning = 128;
    int tick_panning = 128;
    int tick_panning_complement = 127;
    int mix_right = 0, mix_left = 0, mix_mono = 0;

    int volume = 0;
    int tick_volume = 0;
    int fadeout_level = 65536;
    int fadeout_speed = 0;
    bool released = false;

    EnvelopeState volume_envelope;
    EnvelopeState panning_envelope;

    int period = 0;
    int last_period = 0;
    int portamento_target = 0;
    int portamento_speed = 0; // 4 x the parameter
    int portamento_slide = 0, portamento_memory = 0;
    int volume_slide = 0, volume_memory = 0;
    int global_slide = 0, global_memory = 0;
    int panning_slide = 0, panning_memory = 0;

    int vibrato_position = 0, vibrato_parameter = 0, vibrato_waveform = 0;
    int tremolo_position = 0, tremolo_parameter = 0, tremolo_waveform = 0;
    bool tone_portamento = false;
    bool vibrato = false;
    bool tremolo = false;
    bool volume_first_tick = false; // shared by the volume and global volume slides
    bool panning_first_tick = false;
    bool portamento_first_tick = false;

    int note_delay = 0;
    int retrigger = 0, retrigger_interval = 0;
    int counter_a = 0, counter_a_period = 0; // restores a period and restarts the note
    int counter_b = 0, counter_b_period = 0; // sets a period and restarts the note, or silences

    int instrument = 0; // current instrument number, 0 for none
    int number = 0;     // channel number
};

class Player {
public:
    // Ready to play from order entry 0. The module must outlive the player.
    explicit Player(const Module& module);

    // Mixes n frames of interleaved 16-bit stereo into the buffer, adding
    // to what it holds (saturating), and answers the frames rendered; fewer
    // than n means the song ended, after which nothing more is rendered until
    // restart. Nothing for a null buffer or n <= 0.
    int render(std::int16_t* buffer, int n);
    // Back to the restart position; channels and the current tick carry on.
    void restart();

    int speed() const { return m_speed; }
    int tempo() const { return m_tempo; }
    int global_volume() const { return m_global_volume; }
    int order_position() const { return m_order_position; }
    int current_pattern() const { return m_current_pattern; }
    int current_row() const { return m_current_row; }
    int ticks_left() const { return m_ticks_left; }
    bool has_ended() const { return m_ended; }
    // Times the song has been played through since the player was made: it
    // ended, or it came to an order entry it had already played since its
    // start or its last restart (a jump back, the way a song loops).
    int passes() const { return m_passes; }
    // The order entry at which the song last ended because the entry names a
    // pattern the module lacks, or -1 when it never did.
    int missing_pattern_entry() const { return m_missing_pattern_entry; }
    int samples_left() const { return m_samples_left; }
    const ChannelState& channel(int index) const { return m_channels[static_cast<std::size_t>(index)]; }

    // Output frames of one tick at the tempo: 22050 x 5 / (tempo x 2).
    static int frames_per_tick(int tempo);
    // The period of note g (1-based, relative note added) with the finetune.
    static int linear_period(int g, int finetune);
    static int amiga_period(int g, int finetune);
    // Frequency in Hz of a period (1..kMaxPeriod).
    static int linear_frequency(int period);
    static int amiga_frequency(int period);

private:
    enum class Jump { none, new_entry, to_row };

    bool next_row();
    // The song moves on to the order entry at position.
    void enter_entry(int position);
    void process_cell(ChannelState& channel, const Cell& cell);
    void process_effect(ChannelState& channel, int effect, int c, bool period_found);
    void trigger(ChannelState& channel, int instrument, const Sample& sample, bool keep_volume);
    void process_tick(ChannelState& channel);
    void update_mix_volumes(ChannelState& channel) const;
    const Instrument* instrument(int number) const;
    int rows_of(int pattern) const;

    const Module& m_module;
    std::vector<ChannelState> m_channels;
    std::vector<std::int32_t> m_mix; // one tick's worth of stereo sums

    int m_speed = 6;
    int m_tempo = 125;
    int m_global_volume = 128;
    int m_current_pattern = 0;
    int m_order_position = 0;
    int m_next_order_position = 0;
    int m_pattern_delay = 0;
    int m_ticks_left = 0;
    int m_samples_left = 0;
    int m_current_row = -1;
    Jump m_jump = Jump::none;
    int m_jump_row = 0;
    bool m_ended = false;
    std::bitset<256> m_played; // the order entries (the table holds 256) of the current pass
    int m_passes = 0;
    int m_missing_pattern_entry = -1;
};

// A period limited to 1..kMaxPeriod (linear) or to the Amiga table's
// largest period.
int clamp_period(int period, bool linear_frequencies);

// Envelope states (envelope.cpp). Reset: tick -1, next point 1, previous 0,
// flags clear (the envelope itself stays).
void reset_envelope(EnvelopeState& state);
// Released; the first release frees an envelope with sustain on.
void release_envelope(EnvelopeState& state);
// One tick forward, holding at the sustain point and looping unless free.
void advance_envelope(EnvelopeState& state);
// The value at the state's tick, interpolated between its two points and
// limited to 0..64.
int envelope_value(const EnvelopeState& state);
// Effect L: when tick lies within the envelope's first and last x, the next
// advance lands on it as if the envelope had run there.
void set_envelope_tick(EnvelopeState& state, int tick);

// Mixes k frames of the channel into interleaved stereo sums (mixer.cpp).
void mix_channel(ChannelState& channel, std::int32_t* sums, int k);

} // namespace vexo::noise::xm
