#pragma once
// The text service: the game's localised phrases by chapter, section and
// phrase name.
#include <string>

#include "game/src/service.h"

namespace vexo {
class Atom;
}

namespace game::services {

class Text : public Service<Text> {
public:
    ~Text() override;
    // The phrase's text, or "--- Not Found ---".
    virtual const std::wstring& Lookup(const vexo::Atom& chapter, const vexo::Atom& section,
                                       const vexo::Atom& phrase) = 0;
    // The phrase's text, or an empty text.
    virtual const std::wstring& LookupOrEmpty(const vexo::Atom& chapter, const vexo::Atom& section,
                                              const vexo::Atom& phrase) = 0;
};

} // namespace game::services
