#pragma once
// Library-internal: the cache manager, the charmap and image caches, the face
// registry, and the cache look-ups every other part goes through.
//
// No exception may cross FreeType's C code: when a face opener throws inside
// the cache manager's requester, the requester keeps the exception and
// returns an error code; every look-up below rethrows that exception
// unchanged at its caller.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Quillet/src/Face.h"

namespace Quillet {

// One registered face; its address is the face id the caches know it by.
struct FaceEntry {
    std::string name;
    std::function<FT_Face()> opener;
};

class FaceRegistry {
public:
    // The entry of that name; made with the opener when the name is new (an
    // existing entry keeps its own opener).
    FaceEntry& entry(const std::string& name, std::function<FT_Face()> opener);

    // The registry holds the library's reference to a stream from the face's
    // opening until FreeType closes it.
    void addStream(FT_Stream record, std::shared_ptr<Stream> stream);
    void removeStream(FT_Stream record);
    std::size_t streamCount() const { return m_streams.size(); }

private:
    std::map<std::string, std::unique_ptr<FaceEntry>> m_faces;
    std::map<FT_Stream, std::shared_ptr<Stream>> m_streams;
};

FTC_Manager cacheManager();
FTC_CMapCache cmapCache();
FTC_ImageCache imageCache();
FaceRegistry* faceRegistry();

// The registry, the manager with its requester, and the two caches.
void initCache(FT_UInt maxFaces, FT_UInt maxSizes, FT_ULong maxBytes);
// The manager (closing every open face), then the registry.
void doneCache();

FT_Error requestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer data, FT_Face* face);
FT_Face openFace(const StreamFactory& factory);
void closeStream(FT_Stream record);

// Rethrows the exception a face opener left inside the requester, if any.
void rethrowPending();

// Cache look-ups; each rethrows an opener's exception first and returns
// FreeType's error code otherwise.
FT_Error lookupFace(FTC_FaceID faceId, FT_Face* face);
FT_Error lookupSize(const FTC_ScalerRec& scaler, FT_Size* size);

// The glyph index of a character (a code point, also beyond U+FFFF) in the
// face's current charmap; 0 (the missing glyph) when the face lacks it.
FT_UInt glyphIndex(FTC_FaceID faceId, wchar_t c);

// The outline image of a glyph from the image cache. The glyph belongs to the
// cache and stays valid only until the next cache call: read it or copy it
// at once, never free it.
FT_Error lookupGlyph(const FTC_ScalerRec& scaler, FT_UInt index, FT_Glyph* glyph);

} // namespace Quillet
