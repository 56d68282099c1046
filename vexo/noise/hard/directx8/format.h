#pragma once
// What each channel kind is in DirectSound: buffer format, creation flags,
// and where each output of a source goes in a 16-bit frame.
#include <optional>

#include "platform/dsound/dsound.h"
#include "vexo/atom.h"

namespace vexo::noise::hard::directx8 {

struct KindLayout {
    int channels = 0;
    int block_align = 0; // bytes per 16-bit frame
    DWORD flags = 0;     // creation flags of static and streaming buffers (static adds LOCDEFER)
    int output_count = 0;
    int outputs[6] = {}; // output codes of a source ...
    int offsets[6] = {}; // ... and their byte offsets in the frame
};

// The layout of "2D", "3D" or "Surround"; none for any other kind.
std::optional<KindLayout> kind_layout(const Atom& kind);

// The 16-bit PCM format of the layout at the rate ("Surround": the
// extensible form with its six speakers).
WAVEFORMATEXTENSIBLE kind_format(const KindLayout& layout, DWORD rate);

// Linear volume to hundredths of a decibel: log10(volume) limited to -10..0,
// scaled to -10000..0 and truncated (1 -> 0, 0.1 -> -1000, 0 -> -10000). A
// negative volume (or not a number) has none.
std::optional<LONG> volume_to_directsound(double volume);

// Pan -1..1 to -10000..10000, truncated; none outside -1..1.
std::optional<LONG> pan_to_directsound(double pan);

// Sets the volume of a buffer by the volume rule (failures are ignored).
void apply_volume(IDirectSoundBuffer* buffer, double volume);
// Sets the pan of a buffer by the pan rule (failures are ignored).
void apply_pan(IDirectSoundBuffer* buffer, double pan);

} // namespace vexo::noise::hard::directx8
