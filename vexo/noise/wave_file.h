#pragma once
// RIFF WAVE sources. A decoded file is shared by every source of the same
// (name, provider) and lives while one of them does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/noise/data_source.h"
#include "vexo/shared.h"

namespace vexo::resource {
class Resource;
class ResourceProvider;
} // namespace vexo::resource

namespace vexo::noise {

// The key of a decoded file: the sound name without extension (the file is
// name + ".wav") and the provider it is opened with (none: the global
// resource manager). Ordered by name, then provider.
struct WaveFileRepName {
    filesystem::String name;
    resource::ResourceProvider* provider = nullptr;

    friend bool operator<(const WaveFileRepName& a, const WaveFileRepName& b)
    {
        if (a.name < b.name)
            return true;
        if (b.name < a.name)
            return false;
        return a.provider < b.provider;
    }
};

// One decoded file.
struct WaveFileRep {
    WaveFileRep() = default;
    // Opens name + ".wav" and decodes it; loaded tells whether that worked.
    explicit WaveFileRep(const WaveFileRepName& name);

    int bytes_per_sample = 0; // block alignment / channels
    int bits_per_sample = 0;
    int block_align = 0;      // bytes per frame
    int channels = 0;
    int sample_rate = 0;
    std::vector<std::uint8_t> sample_bytes; // the data chunk as stored (floating point: as 32-bit integers)
    // The frames the data chunk's stored size claims: more than frame_count()
    // when the file ends before its data chunk does (16-bit samples play the
    // part that is there).
    int claimed_frames = 0;
    bool loaded = false;
    // Why the file was refused ("0 channels"), when it was.
    std::string refusal;

    int frame_count() const { return block_align > 0 ? static_cast<int>(sample_bytes.size() / block_align) : 0; }
};

// Decodes a WAVE file from its resource into the representation; false (and
// loaded false, with the reason in `refusal`) when the file is refused:
// - not "RIFF", "WAVE", then directly "fmt " (a "LIST" chunk first is refused);
// - a format chunk shorter than 16 bytes, or one that cannot be skipped;
// - a format tag other than integer PCM (1), floating point (3) or the
//   extensible one (0xFFFE), or an extensible one whose subformat is neither
//   of the two: compressed samples (ADPCM) would play as noise;
// - floating-point samples other than 32 bits in 4 bytes or 64 in 8 (they
//   are converted to 32-bit integer samples as they are read: full scale
//   -1 to 1, held at it beyond, a NaN silent; the representation then holds
//   32-bit integer samples, not the data chunk as stored);
// - 0 channels, 0 block alignment, a sample rate of 0, bytes per sample
//   (block alignment / channels) outside 1..4, or 0 or more than 32 bits
//   per sample;
// - no "data" chunk (chunks before it are skipped by their stored size,
//   an odd size is not rounded up);
// - a data chunk larger than the file holds, unless samples are 16 bits:
//   then only the whole frames present are kept.
// No more is ever allocated than the resource holds.
bool load_wave(resource::Resource& resource, WaveFileRep& rep);

class DataSourceWaveFile : public DataSource, public Shared<WaveFileRepName, WaveFileRep> {
public:
    // Binds the shared file of (name, provider), decoding name + ".wav" for
    // its first holder.
    explicit DataSourceWaveFile(const filesystem::String& name, resource::ResourceProvider* provider = nullptr);

    // A source for name + ".wav" through the global resource manager, or
    // none when that file is not loaded (a file that failed is released at
    // once, so a later request tries it again).
    static std::unique_ptr<DataSource> open(const filesystem::String& name);

    bool is_loaded() const { return GetRep().loaded; }

    // A mono file supports 0, a stereo file 1 and 2, any other none.
    bool supports(int type) const override;
    int frequency() const override;
    int length() const override;
    // At the end it answers 0 once and starts again from frame 0.
    int read(int n) override;
    int get(int type, std::uint8_t* dst, int stride, int bits) override;
    void rewind() override;

private:
    int m_block_start = 0;
    int m_position = 0;
};

} // namespace vexo::noise
