// The probing order of sound files and create_data_source.
#include "vexo/noise/data_source.h"

#include <cstdint>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

#include "vexo/noise/data_source_xm.h"
#include "vexo/noise/xm/module.h"
#include "vexo/noise/mp3_file.h"
#include "vexo/noise/wave_file.h"

namespace vexo::noise {

namespace {

// Every kind of sound file, in the order names are probed.
const DataSourceKind kKinds[] = {
    {".wav", &DataSourceWaveFile::open},
    {".mp3", &MP3File::open},
    {".xm", &DataSourceXM::open},
};

} // namespace

// Hands out the same table that create_data_source and why_no_source walk, so all three agree on
// kinds and order. The array is static: callers must not free it.
const DataSourceKind* data_source_kinds(int& count)
{
    count = static_cast<int>(std::size(kKinds));
    return kKinds;
}

// The order of kKinds decides: with both a .wav and an .mp3 of one name, the .mp3 is opened only
// if the .wav is refused. An exception from an opener is not caught here and ends the probing.
std::unique_ptr<DataSource> create_data_source(const filesystem::String& name)
{
    for (const DataSourceKind& kind : kKinds)
        if (kind.open)
            if (std::unique_ptr<DataSource> source = kind.open(name))
                return source;
    return nullptr;
}

namespace {

// MPEG-2.5 Layer III frames (8000, 11025 or 12000 Hz), which the game's
// decoder does not take: three frames one after another, each where the one
// before ends, tell such a stream from noise. "" when there are none. An
// ID3v2 tag at the start is passed over.
std::string UntakenMpegFrames(resource::Resource& resource)
{
    static const int kRates[] = {11025, 12000, 8000};
    static const int kBitrates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}; // kbit/s
    // Only the first 64 KiB are examined. A tag reaching past them puts the start of the search
    // beyond the data, and the answer is "".
    std::vector<unsigned char> bytes(64 * 1024);
    const std::int32_t got = resource.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    // The length of the MPEG-2.5 Layer III frame at `at`, 0 for none.
    const auto frame = [&bytes](std::size_t at) -> std::size_t {
        // The mask drops the lowest bit, which only tells whether a checksum follows; the rest
        // must be the sync bits, version 2.5 and Layer III. Three header bytes must lie inside the
        // data, so a frame cut off before them counts as none.
        if (at + 2 >= bytes.size() || bytes[at] != 0xFF || (bytes[at + 1] & 0xFE) != 0xE2)
            return 0;
        const int bitrate = bytes[at + 2] >> 4;
        const int sampling = (bytes[at + 2] >> 2) & 3;
        // Free-format (0) and invalid (15) bitrates and the reserved rate (3) give no length. This
        // also keeps both table lookups in range.
        if (bitrate == 0 || bitrate == 15 || sampling == 3)
            return 0;
        // Bytes per frame, plus one when the padding bit is set: 64 kbit/s at 8000 Hz gives 72000
        // x 64 / 8000 = 576.
        return static_cast<std::size_t>(72000 * kBitrates[bitrate] / kRates[sampling] + ((bytes[at + 2] >> 1) & 1));
    };
    std::size_t at = 0;
    // The tag size holds seven bits per byte and leaves out the ten header bytes: 0, 0, 2, 1 means
    // 2 x 128 + 1 = 257, so the search starts at 267.
    if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3')
        at = 10 + ((std::size_t(bytes[6] & 0x7F) << 21) | (std::size_t(bytes[7] & 0x7F) << 14) |
                   (std::size_t(bytes[8] & 0x7F) << 7) | std::size_t(bytes[9] & 0x7F));
    for (; at < bytes.size(); ++at) {
        const std::size_t first = frame(at);
        const std::size_t second = first ? frame(at + first) : 0;
        if (!second || !frame(at + first + second))
            continue;
        return "MPEG-2.5 audio frames (" + std::to_string(kRates[(bytes[at + 2] >> 2) & 3]) +
               " Hz): the game's decoder takes MPEG-1 and MPEG-2 Layer III only (16000 Hz and above)";
    }
    return std::string();
}

} // namespace

// Meant for a name that create_data_source refused: a file that does open is passed over here, not
// reported.
std::string why_no_source(const filesystem::String& name)
{
    for (const DataSourceKind& kind : kKinds) {
        if (!kind.open)
            continue;
        const filesystem::String file = name / kind.extension;
        std::unique_ptr<resource::Resource> resource = resource::Manager::CreateResource(file);
        if (!resource)
            continue;
        const std::string at = file.str() + ": ";
        if (resource->GetSize() <= 0)
            return at + "an empty file";
        // The opener identifies the kind, and each kind has its own way to a reason. A new entry
        // in kKinds needs a branch here, or it falls into the last one and gets the XM wording.
        if (kind.open == &DataSourceWaveFile::open) {
            WaveFileRep rep;
            if (!load_wave(*resource, rep))
                return at + rep.refusal;
        } else if (kind.open == &MP3File::open) {
            if (!MP3File::open(name)) {
                // The opener was given the name, not this resource, so the resource is still
                // unread and the search sees the file from its start.
                const std::string untaken = UntakenMpegFrames(*resource);
                return at + (untaken.empty() ? "no MPEG audio frames (Layer III frames one after another)" : untaken);
            }
        } else if (!kind.open(name)) {
            if (kind.open == &DataSourceXM::open) {
                // open drops a source that did not load, and the refusal text with it, so the
                // module is read once more from the resource already at hand. Both paths below
                // return, so the moved-from resource is not used again.
                const DataSourceXM module(std::move(resource));
                if (!module.module().refusal.empty())
                    return at + module.module().refusal;
            }
            return at + "no XM module (its header, patterns or instruments do not read)";
        }
    }
    std::string endings;
    for (const DataSourceKind& kind : kKinds)
        if (kind.open)
            endings += std::string(endings.empty() ? "" : ", ") + kind.extension;
    return "no file " + name.str() + " with the ending " + endings;
}

} // namespace vexo::noise
