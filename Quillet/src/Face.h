#pragma once
// Faces and the streams through which font data reaches FreeType.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct FT_StreamRec_;

namespace Quillet {

// The FreeType side of a stream: record() resets and returns the stream
// record FreeType reads the font from.
class StreamImpl {
public:
    virtual ~StreamImpl() = default;
    virtual FT_StreamRec_* record() = 0;
};

// Font data for FreeType.
class Stream {
public:
    virtual StreamImpl& impl() = 0;
    virtual ~Stream() = default;
};

class CachingMemoryStreamImpl;

// A stream over a private copy of the given bytes, taken at once: the
// caller's buffer may go away afterwards. FreeType reads it from memory.
class CachingMemoryStream : public Stream {
public:
    CachingMemoryStream(const void* bytes, std::size_t count);
    ~CachingMemoryStream() override;

    StreamImpl& impl() override;

private:
    std::unique_ptr<CachingMemoryStreamImpl> m_impl;
};

// Makes a fresh stream of one face's data each time FreeType (re)opens it.
using StreamFactory = std::function<std::shared_ptr<Stream>()>;

struct FaceImpl;

// A face registered by name. The first Face made for a name fixes the
// factory used for that name until shutdown; later ones share its entry and
// their factories are never called. The face is opened at once (a data
// failure raises here) and afterwards opened and closed by the glyph caches
// on demand, within their budget. Copies share one implementation; the
// registry entry outlives the last handle.
class Face {
public:
    Face(const std::string& name, StreamFactory factory);

    const std::shared_ptr<FaceImpl>& impl() const { return m_impl; }

private:
    std::shared_ptr<FaceImpl> m_impl;
};

} // namespace Quillet
