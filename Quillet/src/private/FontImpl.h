#pragma once
// Library-internal: the implementations behind Face and Font handles.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <memory>

#include "Quillet/src/Font.h"

namespace Quillet {

struct FaceEntry;

struct FaceImpl {
    FaceEntry* faceId = nullptr;
};

struct FontImpl {
    float size = 10.0f; // points; at 72 dpi also the pixel size of the em square
    Color color{255, 255, 255, 255};
    std::shared_ptr<FaceImpl> face;
    OutlineStyle outline;
    ShadowStyle shadow;

    float pixelSize() const { return size * 72.0f / 72.0f; }

    // Face id, height trunc(size x 64) (26.6 points), 72 x 72 dpi.
    FTC_ScalerRec scaler() const;

    // Looks the size up in the cache manager, which also makes it the face's
    // active size; raises the FreeType error at FontImpl:92. Looked up
    // whenever needed and never kept, since the cache may free it.
    FT_Size lookupSize() const;
};

} // namespace Quillet
