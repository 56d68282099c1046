// Channel-kind formats and the volume and pan rules of the DirectSound back end.
#include "vexo/noise/hard/directx8/format.h"

#include <cmath>

#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/hardware.h"

namespace vexo::noise::hard::directx8 {

// Translates channel kinds, volumes and pans into DirectSound's terms. The layout chosen here
// feeds kind_format and also tells the streaming channel where each output of a source goes in a
// frame, so channels, offsets and block size must agree. The converters return nothing for
// unusable input, and the apply functions then leave the buffer as it was.
std::optional<KindLayout> kind_layout(const Atom& kind)
{
    // GLOBALFOCUS keeps the sound audible when the window loses focus; GETCURRENTPOSITION2 gives
    // the accurate play cursor that streaming refills rely on.
    constexpr DWORD common = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    KindLayout layout;
    if (kind == kind_2d()) {
        layout.channels = 2;
        layout.flags = common | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY; // 0x180E0
        layout.output_count = 2;
        const int outputs[] = {OUTPUT_LEFT, OUTPUT_RIGHT};
        for (int i = 0; i < 2; ++i)
            layout.outputs[i] = outputs[i], layout.offsets[i] = 2 * i;
    } else if (kind == kind_3d()) {
        layout.channels = 1;
        // DirectSound does not allow pan control together with 3D control on one buffer.
        layout.flags = common | DSBCAPS_CTRL3D; // 0x18090
        layout.output_count = 1;
        layout.outputs[0] = OUTPUT_MONO;
    } else if (kind == kind_surround()) {
        layout.channels = 6;
        layout.flags = common; // 0x18080
        layout.output_count = 6;
        // This order must match the speaker bits of the channel mask in kind_format, lowest bit
        // first.
        const int outputs[] = {OUTPUT_FRONT_LEFT, OUTPUT_FRONT_RIGHT, OUTPUT_CENTER,
                               OUTPUT_LFE,        OUTPUT_BACK_LEFT,   OUTPUT_BACK_RIGHT};
        for (int i = 0; i < 6; ++i)
            layout.outputs[i] = outputs[i], layout.offsets[i] = 2 * i;
    } else {
        return std::nullopt;
    }
    layout.block_align = layout.channels * 2;
    return layout;
}

WAVEFORMATEXTENSIBLE kind_format(const KindLayout& layout, DWORD rate)
{
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = WAVE_FORMAT_PCM;
    f.Format.nChannels = static_cast<WORD>(layout.channels);
    f.Format.nSamplesPerSec = rate;
    f.Format.nAvgBytesPerSec = rate * static_cast<DWORD>(layout.block_align);
    f.Format.nBlockAlign = static_cast<WORD>(layout.block_align);
    f.Format.wBitsPerSample = 16;
    if (layout.channels == 6) {
        f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        // The extensible form has 22 bytes after the basic WAVEFORMATEX.
        f.Format.cbSize = 22;
        f.Samples.wValidBitsPerSample = 16;
        f.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY |
                          SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT; // 0x3F
        f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    }
    return f;
}

std::optional<LONG> volume_to_directsound(double volume)
{
    // Written as a negation so that NaN is refused too.
    if (!(volume >= 0.0))
        return std::nullopt;
    double level = volume > 0.0 ? std::log10(volume) : -10.0;
    if (level < -10.0)
        level = -10.0;
    if (level > 0.0)
        level = 0.0;
    // A volume of 0.5 has level -0.30103, which gives 9698.97 - 10000 = -301.03 and truncates to
    // -301.
    return static_cast<LONG>(std::trunc((level + 10.0) / 10.0 * 10000.0 - 10000.0));
}

std::optional<LONG> pan_to_directsound(double pan)
{
    if (!(pan >= -1.0 && pan <= 1.0))
        return std::nullopt;
    // A pan of 0.25 gives 12500 - 10000 = 2500.
    return static_cast<LONG>(std::trunc((pan + 1.0) * 20000.0 * 0.5 - 10000.0));
}

void apply_volume(IDirectSoundBuffer* buffer, double volume)
{
    if (const auto value = volume_to_directsound(volume))
        buffer->SetVolume(*value);
}

void apply_pan(IDirectSoundBuffer* buffer, double pan)
{
    if (const auto value = pan_to_directsound(pan))
        buffer->SetPan(*value);
}

} // namespace vexo::noise::hard::directx8
