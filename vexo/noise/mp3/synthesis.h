#pragma once
// The polyphase synthesis filter bank: 32 subband samples in, 32 output
// samples out per time slot, scaled to 16 bits.
#include <cstdint>

namespace vexo::noise::mp3 {

class Synthesis {
public:
    Synthesis();
    void reset();

    // Filters `slots` time slots of 32 subband samples. Each output value is
    // multiplied by 32768, clipped to -32768..32767 and truncated towards
    // zero; the samples are written `stride` apart.
    void run(const float (*in)[32], int slots, std::int16_t* out, int stride);

private:
    // The matrixed vector of each of the last 16 slots, in two halves:
    // its first 32 values and its last 32 (the window reads the first half
    // of the slots of even age and the second half of the odd ones).
    alignas(16) float m_first[16][32];
    alignas(16) float m_second[16][32];
    int m_position = 15;  // the slot written next; it counts down
};

} // namespace vexo::noise::mp3
