#include "vexo/pictureformat/resource_loader.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "vexo/pictureformat/decompressor_bmp.h"
#include "vexo/pictureformat/decompressor_gif.h"
#include "vexo/pictureformat/decompressor_jpeg.h"
#include "vexo/pictureformat/decompressor_png.h"
#include "vexo/pictureformat/decompressor_ppm.h"
#include "vexo/pictureformat/decompressor_pvr.h"
#include "vexo/resource/active.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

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

namespace {

const char* KindName(Kind kind)
{
    switch (kind) {
    case Bmp: return "BMP";
    case Ppm: return "PPM";
    case Jpeg: return "JPEG";
    case Gif: return "GIF";
    case Png: return "PNG";
    case Pvr: return "PVR";
    }
    return "picture";
}

// The format the bytes begin as, or null when they begin as none of them.
const char* SignatureName(const std::vector<std::uint8_t>& bytes)
{
    const auto begins = [&bytes](const char* text, std::size_t length) {
        return bytes.size() >= length && std::equal(text, text + length, bytes.begin(), [](char a, std::uint8_t b) {
                   return static_cast<std::uint8_t>(a) == b;
               });
    };
    if (begins("\x89PNG\r\n\x1a\n", 8))
        return "PNG";
    if (begins("\xFF\xD8\xFF", 3))
        return "JPEG";
    if (begins("GIF8", 4))
        return "GIF";
    if (begins("BM", 2))
        return "BMP";
    if (begins("P6", 2) || begins("P5", 2) || begins("P3", 2))
        return "PPM";
    return nullptr;
}

} // namespace

std::string WhyNoPicture(const filesystem::String& name)
{
    for (const int index : kColourOrder) {
        const Candidate& candidate = kCandidates[index];
        const filesystem::String file = name / candidate.suffix;
        std::unique_ptr<resource::Resource> resource = resource::Manager::CreateResource(file);
        if (!resource)
            continue;
        const std::string at = file.str() + ": ";
        const std::int32_t size = resource->GetSize();
        if (size <= 0)
            return at + "an empty file";
        if (size > ResourceLoader::kMaxCandidateSize)
            return at + "larger than any picture needs (" + std::to_string(size) + " bytes)";
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        if (resource->Read(bytes.data(), size) != size)
            return at + "does not read whole";
        const std::unique_ptr<Decompressor> decoder = MakeDecompressor(candidate.kind, bytes.data(), bytes.size());
        if (decoder && decoder->frame_count() > 0)
            return std::string(); // the first file there is the picture, and it decodes
        const char* kind = KindName(candidate.kind);
        const char* actual = SignatureName(bytes);
        if (actual && std::string(actual) != kind)
            return at + "a " + actual + " picture, not " + kind + " as its name says";
        if (candidate.kind == Png) {
            const auto* png = static_cast<const DecompressorPng*>(decoder.get());
            return at + "no PNG picture the game decodes: " + (png->error().empty() ? "empty" : png->error());
        }
        if (!actual && candidate.kind != Pvr)
            return at + "no " + kind + " picture (it does not begin as one)";
        return at + "no " + kind + " picture the game decodes (damaged, cut short, or larger than " +
               std::to_string(kMaxDecodedPixels) + " pixels)";
    }
    return "no picture " + name.str() + " (.bmp, .ppm, .jpg, .gif, .png or .pvr)";
}

} // namespace vexo::pictureformat
