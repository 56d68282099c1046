#pragma once
// Symbol-atlas text: the text laid out over the glyph placements of a symbol
// atlas (symbol_atlas.h) and drawn as one sprite quad per glyph through the
// render list's sprite batch renderer: the outline quads first, 0.5 deeper,
// from the outline atlas, then the letter quads from the letter atlas, so
// many texts of one atlas batch together. It makes no texture of its own; a
// change of text rebuilds only its quads.
//
// The maximum width and the layout rules do not apply: the text keeps the
// lines its line feeds give. The alignments move the quads themselves, so
// get_vertical_offset is 0 whatever the vertical alignment. A glyph quad's
// corners run bottom-left, bottom-right, top-right, top-left (the opposite
// winding to the sprite node's quads; drawing does not cull either).
#include <memory>
#include <vector>

#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/sprite_model.h"
#include "vexo/lib3d/node/text/text_impl.h"

namespace Quillet {
class AtlasText;
struct GlyphQuad;
} // namespace Quillet
namespace vexo::lib3d::material {
class DiffuseMaterial;
}
namespace vexo::lib3d::hard {
using Manager = HardwareManager<Hardware>;
}

namespace vexo::lib3d::node::text {

class SymbolAtlas;
struct SymbolAtlasSize;

// No data per device: the implementation only hears devices come.
struct Dummy {};

class SymbolAtlasTextImpl : public TextImpl, public HardwareDependentObject<hard::Manager, Dummy> {
public:
    explicit SymbolAtlasTextImpl(SymbolAtlas& atlas);
    ~SymbolAtlasTextImpl() override;

    void render(hard::Hardware* hardware, const RenderContext& context, hard::RenderList& list) override;
    float get_width() override;
    float get_height() override;
    float get_vertical_offset() override;
    void invalidate_all() override;
    void set_valignment(VAlignment) override {}
    TextImpl* clone(TextParams* params) override;

    // A new device: the quads fetch the atlas's textures again.
    void on_add_hardware(hard::Hardware* hardware) override;
    void on_remove_hardware(hard::Hardware*) override {}

    // The quads of the last build: outline quads first.
    const std::vector<hard::SpriteModel>& get_quads() const { return m_quads; }
    int get_outline_quad_count() const { return m_outline_count; }
    // Quad builds so far (for tests and benchmarks).
    int get_build_count() const { return m_build_count; }

private:
    void prepare();
    void build_quads();
    void set_quad(hard::SpriteModel& model, const Quillet::GlyphQuad& quad, int x, int y, const SymbolAtlasSize& atlas);

    SymbolAtlas& m_atlas;
    std::unique_ptr<Quillet::AtlasText> m_atlas_text;
    bool m_prepared = false;
    bool m_built = false;
    std::shared_ptr<material::DiffuseMaterial> m_outline_material;
    std::shared_ptr<material::DiffuseMaterial> m_letter_material;
    std::vector<hard::SpriteModel> m_quads;
    int m_outline_count = 0;
    int m_build_count = 0;
};

} // namespace vexo::lib3d::node::text
