#pragma once
// Text: the scene node that shows wide text in a font. The node keeps the
// text, the font and its layout parameters (text/text_impl.h, TextParams);
// a text implementation chosen by the font's kind lays it out and draws it:
// a TrueType font gives a TrueTypeTextImpl, a symbol atlas a
// SymbolAtlasTextImpl. Scene files make it as "Text".
//
// Properties, in this order: "Text" (wide; reads the parameters' text, sets
// it verbatim), "Font" (wide font reference; a change loads that font and
// makes a new implementation), "TextId" (dictionary key; a change sets the
// dictionary's text with escapes), "MaxWidth" (int), "Alignment" ("LEFT",
// "CENTER", "RIGHT"), "VAlignment" ("TOP", "MIDDLE", "LINE_MIDDLE",
// "BOTTOM_BASELINE", "BOTTOM_BLOCK" and the "VA_" forms).
//
// Escapes: set_text with unescaping turns every backslash-n into a line feed,
// then every backslash-t into a tab. A scene file's "Text" attribute reaches
// the wide handler and is kept verbatim; "TextId" texts are unescaped.
//
// Scene-file attributes, narrow handler: "Font" (inline description or path;
// the implementation is made at the end of the element), "Text" (unescaped),
// "Normalize" (bool), "LayoutRules" ("LR_DEFAULT", "DEFAULT", "LR_JAPANESE",
// "JAPANESE"), "RebuildOnStart" (bool: the device data is made at the end of
// the element), then the node's attributes and properties by name. The wide
// handler takes "Text" itself and hands every other attribute on as UTF-8.
// Saving writes "TextId" when set, else "Text", then the Renderable's.
//
// Bounds: x = 0, -W / 2 or -W for LEFT, CENTER, RIGHT; y = the
// implementation's vertical offset; W x H its size (all 0 without one).
//
// Layout: fill modes through layout/fill.h with the node's current bounds;
// ShrinkAspectFit with a maximum width re-wraps the text at the slot width
// over 1, 0.875, 0.75, 0.625 and 0.5 and takes the first factor whose
// wrapped height times the factor fits below the slot height. Bounds of no
// width or height leave Scale and Position as they are.
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/renderable.h"
#include "vexo/lib3d/node/text/text_impl.h"
#include "vexo/xml/object.h"

namespace vexo::font {
class GenericFont;
}

namespace vexo::lib3d::node {

class Text : public Renderable, public virtual xml::ObjectUnicode, public layout::Layoutable {
public:
    Text(const Atom& name, Node* parent);
    // Shares the source's font and clones its implementation; "Font", the
    // font path and RebuildOnStart start empty.
    Text(const Text& source);
    ~Text() override;

    static const Atom& class_type_name();

    properties::VirtualDependencyProperty<std::wstring> TextProperty;
    properties::DependencyProperty<std::wstring> Font;
    properties::DependencyProperty<std::string> TextId;
    properties::VirtualDependencyPropertyByValue<int> MaxWidth;
    properties::VirtualDependencyPropertyByValue<text::Alignment> AlignmentProperty;
    properties::VirtualDependencyPropertyByValue<text::VAlignment> VAlignmentProperty;

    void set_text(const std::wstring& value, bool unescape);
    void set_text_narrow(const std::string& value, bool unescape);
    const std::wstring& get_text() const { return m_params.text; }
    // Loads the font of the path (shared by name) and makes a new implementation.
    void set_font(const filesystem::String& path);
    void set_max_width(int width);
    void set_alignment(text::Alignment alignment);
    void set_valignment(text::VAlignment valignment);
    void set_layout_rules(int rules);
    void set_normalize(bool normalize);
    bool get_rebuild_on_start() const { return m_rebuild_on_start; }

    const text::TextParams& get_params() const { return m_params; }
    text::TextImpl* get_impl() const { return m_impl.get(); }
    font::GenericFont* get_font() const { return m_font.get(); }
    const filesystem::String& get_font_path() const { return m_font_path; }

    // Renderable
    int get_width() override;
    int get_height() override;
    math::Rect<float> GetBounds() override;
    void accept(NodeVisitor& visitor) override;
    Node* clone() const override;
    void rebuild_geometry(hard::Hardware*) override {}
    bool has_content() override { return m_impl != nullptr; }
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;
    // Makes the implementation's device data now (nothing without one).
    void load_resources() override;

    // Layoutable
    void SetBounds(const math::Rect<float>& rect) override;
    math::Vector2<float> GetDesiredSize() override;

    // Scene files
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnAttribute(xml::Provider& provider, const std::wstring& name, const std::wstring& value) override;
    bool OnEndNode(xml::Provider& provider) override;
    void save_attributes(xml::Writer& writer) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void construct();
    void on_font_changed();
    void on_text_id_changed();
    // A new implementation from the font (none without a font).
    void create_impl();

    // Declared before the implementation, so that it outlives it.
    std::unique_ptr<font::GenericFont> m_font;
    text::TextParams m_params;
    std::unique_ptr<text::TextImpl> m_impl;
    filesystem::String m_font_path;
    // The font reference as given (path or inline description), for saving.
    std::string m_font_reference;
    bool m_rebuild_on_start = false;
};

// The text through the system code page (UTF-8), interned as a path.
filesystem::String to_path(const std::wstring& text);

} // namespace vexo::lib3d::node
