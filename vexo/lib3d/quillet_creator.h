#pragma once
// The text-library service mix-in: starts the text library with its
// glyph-cache limits and stops it again, so every font and text lives inside
// its lifetime.
#include "Quillet/src/Quillet.h"
#include "vexo/creator.h"

namespace vexo::lib3d {

class QuilletCreator : public virtual vexo::Creator {
public:
    // Limits left at 0 keep the font cache's own defaults. Refuses (vexo::Gluck)
    // while the text library is already running.
    explicit QuilletCreator(const Quillet::CacheLimits& limits = Quillet::CacheLimits());
    ~QuilletCreator() override;
};

} // namespace vexo::lib3d
