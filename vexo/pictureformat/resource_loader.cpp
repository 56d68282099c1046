#include "vexo/pictureformat/resource_loader.h"

#include <initializer_list>

#include "vexo/pictureformat/decompressor_bmp.h"
#include "vexo/pictureformat/decompressor_gif.h"
#include "vexo/pictureformat/decompressor_jpeg.h"
#include "vexo/pictureformat/decompressor_png.h"
#include "vexo/pictureformat/decompressor_ppm.h"
#include "vexo/pictureformat/decompressor_pvr.h"
#include "vexo/resource/active.h"

namespace vexo::pictureformat {

namespace {

enum Kind { Bmp, Ppm, Jpeg, Gif, Png, Pvr };

struct Candidate {
    const char* suffix;
    Kind kind;
};

// In queue order.
const Candidate kCandidates[ResourceLoader::kCandidateCount] = {
    {".bmp", Bmp}, {"_a.bmp", Bmp}, {".ppm", Ppm}, {"_a.ppm", Ppm}, {".jpg", Jpeg},
    {".gif", Gif}, {"_a.gif", Gif}, {".png", Png}, {"_a.png", Png}, {".pvr", Pvr},
};
// Indices into kCandidates, in the order they are tried.
const int kColourOrder[] = {0, 2, 4, 5, 7, 9};
const int kAlphaOrder[] = {1, 3, 8, 6};

std::unique_ptr<Decompressor> MakeDecompressor(Kind kind, const std::uint8_t* data, std::size_t size)
{
    switch (kind) {
    case Bmp: return std::make_unique<DecompressorBmp>(data, size);
    case Ppm: return std::make_unique<DecompressorPPM>(data, size);
    case Jpeg: return std::make_unique<DecompressorJpeg>(data, size);
    case Gif: return std::make_unique<DecompressorGif>(data, size);
    case Png: return std::make_unique<DecompressorPng>(data, size);
    case Pvr: return std::make_unique<DecompressorPVR>(data, size);
    }
    return std::make_unique<DecompressorEmpty>();
}

bool SameShape(const Decompressor& a, const Decompressor& b)
{
    if (a.frame_count() != b.frame_count())
        return false;
    for (int i = 0; i < a.frame_count(); ++i)
        if (a.width(i) != b.width(i) || a.height(i) != b.height(i))
            return false;
    return true;
}

} // namespace

ResourceLoader::ResourceLoader(const filesystem::String& name) : m_name(name)
{
    for (int i = 0; i < kCandidateCount; ++i)
        m_candidates[i] =
            std::make_unique<resource::ActiveMultithreaded>(m_name / kCandidates[i].suffix, kMaxCandidateSize);
}

ResourceLoader::~ResourceLoader()
{
    // The last candidate first; the decoders are not used after their bytes go.
    for (int i = kCandidateCount - 1; i >= 0; --i)
        m_candidates[i].reset();
}

bool ResourceLoader::is_ready()
{
    if (m_colour)
        return true;
    for (const auto& candidate : m_candidates)
        if (!candidate->IsDone())
            return false;

    auto make = [this](int index) -> std::unique_ptr<Decompressor> {
        resource::ActiveMultithreaded& file = *m_candidates[index];
        if (file.IsOversized())
            return std::make_unique<DecompressorEmpty>(); // present, but no picture
        const std::int32_t size = file.GetSize();
        if (size <= 0)
            return nullptr;
        return MakeDecompressor(kCandidates[index].kind, file.GetData(), std::size_t(size));
    };
    // The candidates the package holds first, in every format, then the
    // plain files on disk: a loose file never stands in for a picture the
    // package has in another format. Where all come from one place, this is
    // the plain format order. `places` picks where to look (package, files).
    auto first = [&](const auto& order, std::initializer_list<bool> places, bool& loose) -> std::unique_ptr<Decompressor> {
        for (const bool inFiles : places)
            for (int index : order)
                if (m_candidates[index]->IsLooseFile() == inFiles)
                    if (auto decoder = make(index)) {
                        loose = inFiles;
                        return decoder;
                    }
        return nullptr;
    };
    bool colourLoose = false;
    m_colour = first(kColourOrder, {false, true}, colourLoose);
    // The alpha companion comes from where the picture came from: a file on
    // disk never changes how a picture of the package shows (a black
    // companion left beside it would erase it).
    bool alphaLoose = false;
    if (!m_colour)
        m_colour = std::make_unique<DecompressorEmpty>();
    else
        m_alpha = first(kAlphaOrder, {colourLoose}, alphaLoose);
    if (m_alpha && !SameShape(*m_colour, *m_alpha))
        m_alpha.reset();
    return true;
}

void ResourceLoader::wait()
{
    for (auto& candidate : m_candidates)
        candidate->Wait();
    is_ready();
}

} // namespace vexo::pictureformat
