#pragma once
// Symbol atlases: fonts whose glyphs are rendered once per rendering device
// into a letter atlas (and, when the font has an outline, an outline atlas);
// texts in them are drawn as batched glyph quads (symbol_atlas_text.h).
//
// A symbol dictionary (".symdict") is XML with the root "SymbolAtlas" (no
// attributes, no text) and the children "Font" ("Name": the resource name of
// a ".font" file) and "Dictionary" ("Value": the characters to pre-render),
// in any order, a repeated one replacing the earlier. Anything else fails.
//
// Handles of equal names share one SymbolAtlasRep (vexo/shared.h). The rep
// holds its font through the font registry and renders, on every operational
// device (at once, and whenever a device is added, so again after a reset),
// atlases of power-of-two sides: starting from the smallest power of two at
// or above twice the font's maximum advance (at least 1), doubled width
// first, then height, in turn, while the glyphs placed in rows of the atlas
// width need more height than it has.
//
// Errors: vexo::GluckBadResource ("vexo::lib3d::node::text::SymbolAtlasRep::
// loadFromFilename", "Failed to load symbol atlas definition resource") for a
// missing or unreadable dictionary; vexo::Gluck "Symbol atlases cannot be
// generated over another symbol atlas" and "Given font isn't a true type one".
#include <memory>
#include <string>

#include "vexo/font/abstract_font.h"
#include "vexo/font/generic_font.h"
#include "vexo/hardware_manager.h"
#include "vexo/shared.h"

namespace Quillet {
class AtlasGenerator;
struct AtlasMetrics;
} // namespace Quillet

namespace vexo::font {
class TrueType;
}

namespace vexo::lib3d::hard {
class Hardware;
class Texture;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node::text {

// The registry key: the dictionary's path (no description).
using SymbolAtlasName = font::GenericFontName;

struct SymbolAtlasSize {
    int width = 0;
    int height = 0;
};

struct SymbolAtlasData {
    std::shared_ptr<const Quillet::AtlasMetrics> letterMetrics;  // none before the first device
    std::shared_ptr<const Quillet::AtlasMetrics> outlineMetrics; // none without an outline
    std::unique_ptr<font::GenericFont> fontHandle;
    font::TrueType* font = nullptr; // inside fontHandle's font
    std::wstring dictionary;
    float sizeEstimate = 0.0f; // twice the maximum advance in whole pixels
    SymbolAtlasSize letterAtlasSize;
    SymbolAtlasSize outlineAtlasSize;
};

struct SymbolAtlasTextures {
    std::unique_ptr<hard::Texture> letters;
    std::unique_ptr<hard::Texture> outlines; // none without an outline
};

class SymbolAtlasRep : public HardwareDependentObject<hard::Manager, SymbolAtlasTextures> {
public:
    // Loads the dictionary of the name's path, then renders on every
    // operational device.
    explicit SymbolAtlasRep(const SymbolAtlasName& name);
    ~SymbolAtlasRep();

    void on_add_hardware(hard::Hardware* hardware) override;

    const SymbolAtlasData& data() const { return m_data; }
    const std::shared_ptr<const Quillet::AtlasMetrics>& letterMetrics() const { return m_data.letterMetrics; }
    const std::shared_ptr<const Quillet::AtlasMetrics>& outlineMetrics() const { return m_data.outlineMetrics; }
    SymbolAtlasSize letterAtlasSize() const { return m_data.letterAtlasSize; }
    SymbolAtlasSize outlineAtlasSize() const { return m_data.outlineAtlasSize; }
    // The textures of the first device in the per-device list; null when none.
    hard::Texture* letterTexture() const;
    hard::Texture* outlineTexture() const;

    // The largest side an atlas may grow to; a larger one raises vexo::Gluck.
    static constexpr int kMaxSide = 8192;

private:
    void loadFromFilename(const filesystem::String& path);
    void createTextures(hard::Hardware* hardware);
    std::unique_ptr<hard::Texture> renderAtlas(hard::Hardware* hardware, Quillet::AtlasGenerator& generator,
                                               SymbolAtlasSize& size);

    SymbolAtlasData m_data;
};

class SymbolAtlas : public Shared<SymbolAtlasName, SymbolAtlasRep>, public font::AbstractFont {
public:
    explicit SymbolAtlas(const SymbolAtlasName& name);
    SymbolAtlas(const SymbolAtlas& other);
    ~SymbolAtlas() override;

    void accept(font::FontVisitor& visitor) override;
    // A new handle on the same atlas.
    SymbolAtlas* clone() const override;

    SymbolAtlasRep& rep() const { return GetRep(); }
};

} // namespace vexo::lib3d::node::text
