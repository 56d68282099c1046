// Memory streams and faces.
#include <cstring>

#include "Quillet/src/Face.h"
#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/private/ftcache.h"
#include "Quillet/src/private/ftutils.h"
#include FT_ERRORS_H

namespace Quillet {

// The FreeType stream record, then the private copy of the bytes and its size.
class CachingMemoryStreamImpl : public StreamImpl {
public:
    CachingMemoryStreamImpl(const void* bytes, std::size_t count)
        : m_bytes(new unsigned char[count > 0 ? count : 1]), m_count(count)
    {
        if (count > 0)
            std::memcpy(m_bytes.get(), bytes, count);
    }

    // A memory-based stream: no read function, position 0.
    FT_StreamRec_* record() override
    {
        std::memset(&m_record, 0, sizeof m_record);
        m_record.base = m_bytes.get();
        m_record.size = static_cast<unsigned long>(m_count);
        return &m_record;
    }

private:
    FT_StreamRec m_record{};
    std::unique_ptr<unsigned char[]> m_bytes;
    std::size_t m_count;
};

CachingMemoryStream::CachingMemoryStream(const void* bytes, std::size_t count)
    : m_impl(std::make_unique<CachingMemoryStreamImpl>(bytes, count))
{
}

CachingMemoryStream::~CachingMemoryStream() = default;

StreamImpl& CachingMemoryStream::impl()
{
    return *m_impl;
}

Face::Face(const std::string& name, StreamFactory factory) : m_impl(std::make_shared<FaceImpl>())
{
    if (!faceRegistry())
        throwFreeTypeError(FT_Err_Invalid_Cache_Handle, kFaceImpl, 72);
    std::function<FT_Face()> opener = [factory = std::move(factory)] { return openFace(factory); };
    m_impl->faceId = &faceRegistry()->entry(name, std::move(opener));
    // Opens the face now through the requester, or finds it open; the face
    // itself is not kept, later look-ups go through the caches.
    FT_Face face = nullptr;
    const FT_Error error = lookupFace(m_impl->faceId, &face);
    if (error)
        throwFreeTypeError(error, kFaceImpl, 72);
}

} // namespace Quillet
