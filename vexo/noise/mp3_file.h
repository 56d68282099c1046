#pragma once
// The sound source of ".mp3" resources: MPEG-1 and MPEG-2 Layer III audio
// decoded on demand by our own decoder, served at the stream's own rate as
// 16-bit samples, one or two channels.
#include <memory>

#include "vexo/noise/data_source.h"

namespace vexo::noise {

namespace mp3 {
class Decoder;
}

class MP3File : public DataSource {
public:
    // Opens name + ".mp3" through the resource manager and reads its first
    // frame header; is_opened() tells whether one was found.
    explicit MP3File(const filesystem::String& name);
    ~MP3File() override;

    // A source for name + ".mp3", or none when the file has no Layer III frame.
    static std::unique_ptr<DataSource> open(const filesystem::String& name);

    bool is_opened() const;

    // Codes 1 (left) and 2 (right) only, whatever the stream's channel count.
    bool supports(int type) const override;
    int frequency() const override;
    // An estimate from the resource size and the milliseconds per frame.
    int length() const override;
    int read(int n) override;
    // From a two-channel stream the right-side codes take the second sample
    // of each frame; a one-channel stream serves its sample to every code.
    int get(int type, std::uint8_t* dst, int stride, int bits) override;
    // Back to the start of the resource.
    void rewind() override;

private:
    std::unique_ptr<mp3::Decoder> m_decoder;
};

} // namespace vexo::noise
