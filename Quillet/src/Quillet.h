#pragma once
// Start-up and shutdown of the text library: the FreeType library, one cache
// manager with its charmap and image caches, and the registry of faces. Every
// other operation of the library runs between initialize and shutdown, on the
// main thread only.
#include <cstdint>

namespace Quillet {

// Budgets of the glyph cache manager. A field left at 0 keeps FreeType's own
// default for that limit (2 faces, 4 sizes, 200000 bytes).
struct CacheLimits {
    std::uint32_t faces = 0; // most faces kept open at once
    std::uint32_t sizes = 0; // most size objects kept
    std::uint32_t bytes = 0; // most bytes of cached glyph data

    // Copies with one field replaced, so that they chain.
    CacheLimits maxFaces(std::uint32_t count) const;
    CacheLimits maxSizes(std::uint32_t count) const;
    CacheLimits maxBytes(std::uint32_t count) const;
};

// Sets the library up: FreeType first, then the face registry, the cache
// manager and its two caches. Raises Quillet::Error on a FreeType failure.
void initialize(const CacheLimits& limits);

// Tears everything down in reverse order (the cache manager closes every open
// face, then the registry goes, then FreeType). Safe on a library that was
// never started or only partly started.
void shutdown();

// Whether initialize has run and shutdown has not.
bool isInitialized();

} // namespace Quillet
