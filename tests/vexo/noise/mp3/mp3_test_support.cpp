// Helpers of the MPEG audio tests.
#include "mp3_test_support.h"

#include <mpg123.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "tests/support/tree_paths.h"
#include "vexo/noise/mp3/decoder.h"
#include "vexo/resource/resource.h"

namespace mp3test {

std::vector<std::uint8_t> Fixture(const std::string& name)
{
    // Binary mode keeps line-end translation from changing the bytes on platforms that do it.
    std::ifstream in(std::string(test_support::TestDataFolder()) + "/mp3/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A stream that does not open is no exception here: the result has no samples and default
// statistics, so tests have to check the sample or frame count.
Pcm DecodeOurs(const std::vector<std::uint8_t>& bytes, int block)
{
    vexo::noise::mp3::Decoder decoder(std::make_unique<vexo::resource::Memory>(bytes));
    Pcm pcm;
    pcm.rate = decoder.frequency();
    pcm.channels = decoder.channels();
    if (!decoder.is_opened())
        return pcm;
    for (;;) {
        const int frames = decoder.read(block);
        if (frames <= 0)
            break;
        const auto* p = reinterpret_cast<const std::int16_t*>(decoder.data());
        // Copied at once, before the next read can replace the decoder's block; `frames` counts
        // sample frames, hence the factor of channels.
        pcm.samples.insert(pcm.samples.end(), p, p + frames * pcm.channels);
    }
    // Taken after the loop so the counts cover the whole stream.
    pcm.statistics = decoder.statistics();
    return pcm;
}

namespace {

// The handle mpg123 passes back to the two callbacks. It only borrows the bytes, which must
// outlive the decoding.
struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t count)
{
    auto* m = static_cast<Memory*>(handle);
    // `position` never exceeds the size, as SeekMemory refuses such targets, so the subtraction
    // cannot wrap. At the end n is 0, which mpg123 takes as end of file.
    const std::size_t n = std::min(count, m->bytes->size() - m->position);
    std::memcpy(buffer, m->bytes->data() + m->position, n);
    m->position += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence)
{
    auto* m = static_cast<Memory*>(handle);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(m->position)
                                                                   : static_cast<off_t>(m->bytes->size());
    const off_t target = base + offset;
    // The end itself is a valid target; a refused seek leaves the position as it was.
    if (target < 0 || target > static_cast<off_t>(m->bytes->size()))
        return -1;
    m->position = static_cast<std::size_t>(target);
    return target;
}

} // namespace

Pcm DecodeReference(const std::vector<std::uint8_t>& bytes)
{
    Pcm pcm;
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        throw std::runtime_error("mpg123_new failed");
    // Frees the handle on the throw below as well as on return.
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> guard(handle, mpg123_delete);
    // Gapless mode would cut encoder delay and padding from the output and so break the fixed
    // offset between the two decoders.
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted formats, then allows only 16-bit output at the MPEG rates, so the buffer
    // can be read as int16 and each stream keeps its own rate and channel count.
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Memory memory{&bytes};
    // The reader has to be set before mpg123_open_handle. No cleanup callback is given, since
    // `memory` is a local.
    mpg123_replace_reader_handle(handle, ReadMemory, SeekMemory, nullptr);
    if (mpg123_open_handle(handle, &memory) != MPG123_OK)
        throw std::runtime_error("mpg123_open_handle failed");
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            // Only the first format is kept; a later change would not show in rate or channels.
            if (!pcm.rate) {
                pcm.rate = static_cast<int>(rate);
                pcm.channels = channels;
            }
        }
        const auto* p = reinterpret_cast<const std::int16_t*>(buffer.data());
        // `done` counts bytes, two per sample. The samples are added before the result is checked,
        // because the call that reports the end may still deliver some.
        pcm.samples.insert(pcm.samples.end(), p, p + done / 2);
        // Errors end the loop just like the end of the stream, so a broken stream shows up as
        // fewer frames.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(handle);
    return pcm;
}

Comparison Compare(const Pcm& ours, const Pcm& reference, std::size_t offset)
{
    Comparison c;
    const int channels = ours.channels;
    // Returning `frames` as 0 tells the caller nothing was compared. The offset check also keeps
    // the unsigned subtraction below from wrapping.
    if (channels < 1 || channels != reference.channels || reference.frames() <= offset)
        return c;
    c.frames = std::min(ours.frames(), reference.frames() - offset);
    for (int ch = 0; ch < channels; ++ch) {
        double error = 0.0, signal = 0.0;
        int worst = 0;
        for (std::size_t i = 0; i < c.frames; ++i) {
            const int a = ours.samples[i * channels + ch];
            const int b = reference.samples[(i + offset) * channels + ch];
            worst = std::max(worst, std::abs(a - b));
            // Worked out in double because a difference can reach 65535, whose square does not fit
            // an int.
            error += double(a - b) * (a - b);
            signal += double(b) * b;
        }
        c.max_difference[ch] = worst;
        c.rms_difference[ch] = c.frames ? std::sqrt(error / c.frames) : 0.0;
        // Equal outputs would divide by zero, so they get 999. Otherwise a signal energy a million
        // times the error's gives 60 dB.
        c.snr_db[ch] = error > 0 ? 10.0 * std::log10(signal / error) : 999.0;
    }
    return c;
}

} // namespace mp3test
