// The library-wide FreeType handle and the library's start-up and shutdown.
#include "Quillet/src/private/ftutils.h"

#include "Quillet/src/Quillet.h"
#include "Quillet/src/private/ftcache.h"

namespace Quillet {

namespace {
// The handle behind library(), null until initFreeType succeeds. The caches are built on it, so
// initialize creates it first and shutdown releases it last.
FT_Library g_library = nullptr;
} // namespace

FT_Library library()
{
    return g_library;
}

void initFreeType()
{
    const FT_Error error = FT_Init_FreeType(&g_library);
    if (error) {
        // Stays null on failure, so isInitialized reports false and doneFreeType skips the
        // release.
        g_library = nullptr;
        throwFreeTypeError(error, kFtUtils, 80);
    }
}

void doneFreeType()
{
    if (g_library)
        FT_Done_FreeType(g_library);
    g_library = nullptr;
}

CacheLimits CacheLimits::maxFaces(std::uint32_t count) const
{
    // Changes a copy, so calls chain: limits.maxFaces(4).maxSizes(8) carries both values while
    // limits keeps its own.
    CacheLimits copy = *this;
    copy.faces = count;
    return copy;
}

CacheLimits CacheLimits::maxSizes(std::uint32_t count) const
{
    CacheLimits copy = *this;
    copy.sizes = count;
    return copy;
}

CacheLimits CacheLimits::maxBytes(std::uint32_t count) const
{
    CacheLimits copy = *this;
    copy.bytes = count;
    return copy;
}

void initialize(const CacheLimits& limits)
{
    initFreeType();
    initCache(limits.faces, limits.sizes, limits.bytes);
}

void shutdown()
{
    // Closing the cached faces needs a live library, hence before doneFreeType.
    doneCache();
    doneFreeType();
}

bool isInitialized()
{
    return g_library != nullptr;
}

} // namespace Quillet
