#pragma once
// The text implementations behind a text node: the node keeps its settings
// in TextParams, hands the implementation their address, and asks it for the
// size and vertical placement of the text box and, once a frame, to draw.
// TrueType fonts are drawn by TrueTypeTextImpl (true_type_text.h), symbol
// atlases by SymbolAtlasTextImpl (symbol_atlas_text.h).
#include <memory>
#include <string>

#include "vexo/color.h"
#include "vexo/lib3d/node/text/enums.h"
#include "vexo/math/matrix.h"

namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
class RenderModel2D;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node::text {

struct TextParams {
    Alignment alignment = LEFT;
    VAlignment valignment = BOTTOM_BASELINE;
    std::wstring text;
    bool normalize = true; // kept for the node; the implementations do not read it
    int maxWidth = -1;     // pixels; 0 or less: no limit
    int layoutRules = LR_DEFAULT;

    void setText(const std::wstring& value) { text = value; }
    void setNormalize(bool value) { normalize = value; }
    void setMaxWidth(int value) { maxWidth = value; }
    void setLayoutRules(int value) { layoutRules = value; }
};

} // namespace vexo::lib3d::node::text

namespace vexo::lib3d::node {

// What the node hands its implementation for one draw.
struct RenderContext {
    Color colour;                               // the node's Color
    float transparency = 0.0f;                  // 1 - the node's effective opacity
    math::Affine2D transform;                   // the node's world transform
    float depth = 0.0f;                         // the node's global Z
    std::shared_ptr<hard::RenderModel2D> model; // the node's render model
};

} // namespace vexo::lib3d::node

namespace vexo::lib3d::node::text {

class TextImpl {
public:
    virtual ~TextImpl() = default;
    // Adds the laid-out text to the render list.
    virtual void render(hard::Hardware* hardware, const RenderContext& context, hard::RenderList& list) = 0;
    // The text box in pixels.
    virtual float get_width() = 0;
    virtual float get_height() = 0;
    // y of the box's lower edge relative to the node's origin (y up).
    virtual float get_vertical_offset() = 0;
    // The text is laid out again on next use.
    virtual void invalidate() {}
    // The text and everything made from it on the devices are rebuilt.
    virtual void invalidate_all() = 0;
    virtual void set_valignment(VAlignment valignment) = 0;
    // Brings the device data up to date now.
    virtual void update_devices() {}
    // A new implementation of the same kind for a copied node, owned by the caller.
    virtual TextImpl* clone(TextParams* params) = 0;

    void set_params(TextParams* params) { m_params = params; }
    TextParams* get_params() const { return m_params; }

protected:
    TextParams* m_params = nullptr;
};

} // namespace vexo::lib3d::node::text
