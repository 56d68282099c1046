#pragma once
// TrueType text: the whole text laid out and drawn by the text library into
// one texture per rendering device (power-of-two sides, cleared, the text at
// (0, g) with g = trunc(font size - baseline), which may be negative and
// clips the top) and drawn as one quad of 6 vertices ("PosTexDec").
//
// The text is laid out again only when dirty (made, invalidated, a new
// vertical alignment, a new device); a device's texture and quad are made
// again only when that device's data is dirty (invalidate_all, a new
// device) or its vertex buffer lost its content. The quad's corners lie on
// whole pixels offset by half a pixel, and the drawn translation is floored,
// so texels map onto screen pixels. A font without a text-library font, or a
// text whose bitmap has no width or height, makes no texture and draws
// nothing.
#include <memory>

#include "vexo/hardware_manager.h"
#include "vexo/lib3d/node/text/text_impl.h"

namespace Quillet {
class Text;
}
namespace vexo::font {
class TrueType;
}
namespace vexo::lib3d::hard {
class Texture;
class VertexBuffer;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node::text {

struct TrueTypeTextData {
    std::shared_ptr<hard::VertexBuffer> vertexBuffer;
    std::shared_ptr<hard::Texture> texture;
    bool dirty = true;
};

// The texture side for a bitmap side: the smallest power of two at or above
// it (a power of two gives itself; 0 or less gives 0).
int TextureSide(int n);

class TrueTypeTextImpl : public TextImpl, public HardwareDependentObject<hard::Manager, TrueTypeTextData> {
public:
    explicit TrueTypeTextImpl(font::TrueType& font);
    ~TrueTypeTextImpl() override;

    void render(hard::Hardware* hardware, const RenderContext& context, hard::RenderList& list) override;
    float get_width() override;
    float get_height() override;
    float get_vertical_offset() override;
    void invalidate() override { m_dirty = true; }
    void invalidate_all() override;
    void set_valignment(VAlignment valignment) override;
    void update_devices() override;
    TextImpl* clone(TextParams* params) override;

    void on_add_hardware(hard::Hardware* hardware) override;

    bool is_dirty() const { return m_dirty; }
    font::TrueType& get_font() const { return m_font; }
    // Textures rendered so far (for tests and benchmarks).
    int get_render_count() const { return m_render_count; }

private:
    void rebuild_text();
    void render_to_device(hard::Hardware* hardware);
    // The vertical offset for the alignment with the bitmap height t.
    float offset_for(VAlignment valignment, float t) const;

    font::TrueType& m_font;
    VAlignment m_valignment = BOTTOM_BASELINE;
    bool m_dirty = true;
    std::unique_ptr<Quillet::Text> m_text;
    int m_render_count = 0;
};

} // namespace vexo::lib3d::node::text
