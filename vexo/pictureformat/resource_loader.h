#pragma once
// The picture loader over a picture name: its candidate files are read in the
// background and the decoders chosen by file name.
#include <cstdint>
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/pictureformat/loader.h"

namespace vexo::resource {
class ActiveMultithreaded;
}

namespace vexo::pictureformat {

// Queues ten candidate files on the background loader when made: name +
// ".bmp", "_a.bmp", ".ppm", "_a.ppm", ".jpg", ".gif", "_a.gif", ".png",
// "_a.png", ".pvr" (the suffix appended to the name's text). Once all are read
// the colour picture is the first present of .bmp, .ppm, .jpg, .gif, .png,
// .pvr (none: an empty picture, `is_valid` false), and the alpha companion the
// first present of _a.bmp, _a.ppm, _a.png, _a.gif, kept only when its frames
// and their sizes match the colour picture's. Candidates that a package holds
// come before those read as plain files on disk: a picture the package has
// as .png is not replaced by a .bmp of that name on disk, and the companion
// is taken only from where the colour picture came from (a package's
// picture never gets one from a file on disk). The decoders read the files'
// bytes in place, so they live as long as the loader.
//
// A candidate file larger than kMaxCandidateSize is refused before it is read
// and counts as present but undecodable, like a damaged file: as the colour
// picture it makes the picture empty, as the companion it is dropped.
class ResourceLoader : public Loader {
public:
    static constexpr int kCandidateCount = 10;
    // More than any picture within the decoders' pixel cap needs (4096 x 4096,
    // kMaxDecodedPixels): the largest, a 16-bit RGBA PNG stored without
    // compression, takes 8 bytes a pixel plus a filter byte a row (at most
    // 144 MiB for 2^24 pixels); BMP, PPM and PVR mip chains of 32-bit pixels
    // take 4/3 x 64 MiB; JPEG at the highest quality stays well below 16
    // bytes a pixel. So 256 MiB (16 bytes a pixel) refuses only files no
    // picture needs, before they cost their size in memory.
    static constexpr std::int32_t kMaxCandidateSize = std::int32_t(256) << 20;

    explicit ResourceLoader(const filesystem::String& name);
    ~ResourceLoader() override;

    // Non-blocking: false while a candidate is still being read.
    bool is_ready() override;
    // Reads whatever the background loader has not read yet on this thread.
    void wait() override;

    const filesystem::String& name() const { return m_name; }

private:
    filesystem::String m_name;
    std::unique_ptr<resource::ActiveMultithreaded> m_candidates[kCandidateCount];
};

// Why a ResourceLoader of the name gives no picture, in words for a content
// author: the colour picture's file and what is wrong with it ("a JPEG
// picture, not PNG as its name says", libpng's reason), or that there is no
// file of the name. Reads the files through the resource manager now, on
// the caller's thread; "" when the picture decodes.
std::string WhyNoPicture(const filesystem::String& name);

} // namespace vexo::pictureformat
