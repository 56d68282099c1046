#pragma once
// Decoded sound as channels receive it: a DataSource delivers sample frames
// in blocks (read makes the next frames the current block) and copies one
// output channel of the current block into a caller's buffer at any sample
// width (get). create_data_source finds a sound file by probing extensions.
#include <cstdint>
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"

namespace vexo::noise {

// The output channel get and supports name. From a stereo source the codes
// 2, 4 and 6 take the second sample of each frame and every other code the
// first; from a mono source every code takes the one sample.
enum OutputType : int {
    OUTPUT_MONO = 0,
    OUTPUT_LEFT = 1,
    OUTPUT_RIGHT = 2,
    OUTPUT_FRONT_LEFT = 3,
    OUTPUT_FRONT_RIGHT = 4,
    OUTPUT_BACK_LEFT = 5,
    OUTPUT_BACK_RIGHT = 6,
    OUTPUT_LFE = 7,
    OUTPUT_CENTER = 8,
};

// True for the codes that take the second sample of a stereo frame.
constexpr bool is_second_of_stereo(int type)
{
    return type == OUTPUT_RIGHT || type == OUTPUT_FRONT_RIGHT || type == OUTPUT_BACK_RIGHT;
}

class DataSource {
public:
    virtual ~DataSource() = default;

    // Whether the source has the output code as a channel of its own.
    virtual bool supports(int type) const = 0;
    // Frames per second.
    virtual int frequency() const = 0;
    // Total frames, or 0 when the source cannot tell.
    virtual int length() const = 0;
    // Makes the next frames (at most n) the current block and answers how
    // many; 0 means the source is at its end.
    virtual int read(int n) = 0;
    // Writes one sample of the output for each frame of the current block,
    // stride bytes apart, bits wide in (bits + 7) / 8 little-endian bytes
    // (bits 1..32). Only after a read that answered a positive count; the
    // answer is not used by callers.
    virtual int get(int type, std::uint8_t* dst, int stride, int bits) = 0;
    // Back to the first frame.
    virtual void rewind() = 0;

protected:
    DataSource() = default;
    DataSource(const DataSource&) = default;
    DataSource& operator=(const DataSource&) = default;
};

// Opens the sound named without extension: tries name + ".wav", then
// ".mp3", then ".xm", through the global resource manager, and answers the
// first source that opens, or none.
std::unique_ptr<DataSource> create_data_source(const filesystem::String& name);

// Why create_data_source gives no source for the name, in words to show a
// content author: the first file of the name that is there and refused,
// with what is wrong with it ("data/sounds/pop.wav: 0 channels",
// "data/music/theme.mp3: no MPEG audio frames"), or that no file of the
// name is there.
std::string why_no_source(const filesystem::String& name);

// One kind of sound file: its extension and the function that opens a sound
// name (without extension) as that kind, answering none when it does not
// open. A kind whose source is not built has no function and is skipped.
struct DataSourceKind {
    const char* extension;
    std::unique_ptr<DataSource> (*open)(const filesystem::String& name);
};

// The kinds create_data_source tries, in probing order.
const DataSourceKind* data_source_kinds(int& count);

} // namespace vexo::noise
