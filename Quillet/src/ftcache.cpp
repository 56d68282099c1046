// The glyph caches, the face registry and the cache manager's face requester.
#include "Quillet/src/private/ftcache.h"

#include <exception>
#include <utility>

#include "Quillet/src/private/ftutils.h"
#include FT_ERRORS_H

namespace Quillet {

namespace {

FTC_Manager g_manager = nullptr;
FTC_CMapCache g_cmapCache = nullptr;
FTC_ImageCache g_imageCache = nullptr;
FaceRegistry* g_registry = nullptr;

// What a face opener threw inside the requester, waiting for the caller of
// the cache look-up that asked for the face.
std::exception_ptr g_pending;

void rethrowPendingInCache()
{
    if (g_pending)
        std::rethrow_exception(std::exchange(g_pending, nullptr));
}

// A look-up needs the library started; without it the caches' own handle
// check answers, as FreeType does for a null cache manager.
bool started()
{
    return g_manager != nullptr;
}

// Looks the face up before a size is: a face that fails to reopen inside a
// size look-up (which FreeType does while recycling a size node under a tight
// budget) makes FreeType's cache manager free that node's old size twice. A
// face already open at the front of the manager's list is a cheap hit.
FT_Error openFirst(FTC_FaceID faceId)
{
    FT_Face face = nullptr;
    const FT_Error error = FTC_Manager_LookupFace(g_manager, faceId, &face);
    rethrowPendingInCache();
    return error;
}

} // namespace

FaceEntry& FaceRegistry::entry(const std::string& name, std::function<FT_Face()> opener)
{
    auto found = m_faces.find(name);
    if (found != m_faces.end())
        return *found->second;
    auto made = std::make_unique<FaceEntry>();
    made->name = name;
    made->opener = std::move(opener);
    FaceEntry& result = *made;
    m_faces.emplace(name, std::move(made));
    return result;
}

void FaceRegistry::addStream(FT_Stream record, std::shared_ptr<Stream> stream)
{
    m_streams[record] = std::move(stream);
}

void FaceRegistry::removeStream(FT_Stream record)
{
    auto found = m_streams.find(record);
    if (found == m_streams.end())
        return;
    // The stream (and the record FreeType is closing) dies after the map no
    // longer refers to it.
    std::shared_ptr<Stream> stream = std::move(found->second);
    m_streams.erase(found);
}

FTC_Manager cacheManager()
{
    return g_manager;
}

FTC_CMapCache cmapCache()
{
    return g_cmapCache;
}

FTC_ImageCache imageCache()
{
    return g_imageCache;
}

FaceRegistry* faceRegistry()
{
    return g_registry;
}

void initCache(FT_UInt maxFaces, FT_UInt maxSizes, FT_ULong maxBytes)
{
    g_registry = new FaceRegistry;
    FT_Error error = FTC_Manager_New(library(), maxFaces, maxSizes, maxBytes, &requestFace, nullptr, &g_manager);
    if (error) {
        g_manager = nullptr;
        throwFreeTypeError(error, kFtCache, 79);
    }
    error = FTC_CMapCache_New(g_manager, &g_cmapCache);
    if (error) {
        g_cmapCache = nullptr;
        throwFreeTypeError(error, kFtCache, 80);
    }
    error = FTC_ImageCache_New(g_manager, &g_imageCache);
    if (error) {
        g_imageCache = nullptr;
        throwFreeTypeError(error, kFtCache, 81);
    }
}

void doneCache()
{
    // Closing the faces calls closeStream for each open stream, so the
    // registry must still exist.
    if (g_manager)
        FTC_Manager_Done(g_manager);
    g_manager = nullptr;
    g_cmapCache = nullptr;
    g_imageCache = nullptr;
    delete g_registry;
    g_registry = nullptr;
    g_pending = nullptr;
}

FT_Error requestFace(FTC_FaceID faceId, FT_Library, FT_Pointer, FT_Face* face)
{
    *face = nullptr;
    try {
        *face = static_cast<FaceEntry*>(faceId)->opener();
        return FT_Err_Ok;
    } catch (...) {
        g_pending = std::current_exception();
        return FT_Err_Cannot_Open_Resource;
    }
}

FT_Face openFace(const StreamFactory& factory)
{
    std::shared_ptr<Stream> stream = factory();
    if (!stream)
        throwFreeTypeError(FT_Err_Cannot_Open_Resource, kFaceImpl, 58);
    FT_Stream record = stream->impl().record();
    record->close = &closeStream;
    faceRegistry()->addStream(record, std::move(stream));

    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = record;
    FT_Face face = nullptr;
    const FT_Error error = FT_Open_Face(library(), &args, 0, &face);
    if (error) {
        // FreeType has closed the stream, which dropped the registry's
        // reference; drop it here too in case it failed before that.
        faceRegistry()->removeStream(record);
        throwFreeTypeError(error, kFaceImpl, 58);
    }
    return face;
}

void closeStream(FT_Stream record)
{
    if (g_registry)
        g_registry->removeStream(record);
}

void rethrowPending()
{
    rethrowPendingInCache();
}

FT_Error lookupFace(FTC_FaceID faceId, FT_Face* face)
{
    *face = nullptr;
    if (!started())
        return FT_Err_Invalid_Cache_Handle;
    const FT_Error error = FTC_Manager_LookupFace(g_manager, faceId, face);
    rethrowPending();
    return error;
}

FT_Error lookupSize(const FTC_ScalerRec& scaler, FT_Size* size)
{
    *size = nullptr;
    if (!started())
        return FT_Err_Invalid_Cache_Handle;
    if (const FT_Error error = openFirst(scaler.face_id))
        return error;
    FTC_ScalerRec copy = scaler;
    const FT_Error error = FTC_Manager_LookupSize(g_manager, &copy, size);
    rethrowPending();
    return error;
}

FT_UInt glyphIndex(FTC_FaceID faceId, wchar_t c)
{
    if (!started())
        return 0;
    const FT_UInt index = FTC_CMapCache_Lookup(g_cmapCache, faceId, -1, static_cast<FT_UInt32>(c));
    rethrowPending();
    return index;
}

FT_Error lookupGlyph(const FTC_ScalerRec& scaler, FT_UInt index, FT_Glyph* glyph)
{
    *glyph = nullptr;
    if (!started())
        return FT_Err_Invalid_Cache_Handle;
    if (const FT_Error error = openFirst(scaler.face_id))
        return error;
    FTC_ScalerRec copy = scaler;
    const FT_Error error = FTC_ImageCache_LookupScaler(g_imageCache, &copy, FT_LOAD_NO_BITMAP, index, glyph, nullptr);
    rethrowPending();
    if (!error && !*glyph)
        return FT_Err_Invalid_Glyph_Index;
    return error;
}

} // namespace Quillet
