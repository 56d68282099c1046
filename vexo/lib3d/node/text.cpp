// The text node: properties, font and implementation choice, bounds,
// drawing and layout. Its scene-file side is in text_xml.cpp.
#include "vexo/lib3d/node/text.h"

#include <cmath>

#include "vexo/converter.h"
#include "vexo/font/generic_font.h"
#include "vexo/font/true_type.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/node/layout/fill.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"
#include "vexo/lib3d/node/text/symbol_atlas_text.h"
#include "vexo/lib3d/node/text/true_type_text.h"
#include "vexo/text/dictionary.h"

namespace vexo::lib3d::node {

namespace {

struct TextNames {
    Atom text{"Text"};
    Atom font{"Font"};
    Atom text_id{"TextId"};
    Atom max_width{"MaxWidth"};
    Atom alignment{"Alignment"};
    Atom valignment{"VAlignment"};
};

// Built on the first call and then shared, so that a property lookup compares ready atoms instead
// of making new ones.
const TextNames& TextN()
{
    static const TextNames names;
    return names;
}

// Makes the implementation for the font's kind.
class ImplCreatingVisitor : public font::FontVisitor {
public:
    // The font's accept calls the overload for its kind. If neither is called, impl stays null and
    // the node ends up without an implementation.
    void visit(text::SymbolAtlas& atlas) override { impl = std::make_unique<text::SymbolAtlasTextImpl>(atlas); }
    void visit(font::TrueType& font) override { impl = std::make_unique<text::TrueTypeTextImpl>(font); }

    std::unique_ptr<text::TextImpl> impl;
};

// Every occurrence of backslash + letter replaced by the character.
void ReplaceEscape(std::wstring& text, wchar_t letter, wchar_t with)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs a character after the backslash, so one at the very end of the text is kept. A
        // doubled backslash is no escape of its own: of two backslashes and an n, the first stays
        // and the rest becomes the replacement.
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == letter) {
            out.push_back(with);
            // Steps over the letter, which the replacement has already covered.
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    text.swap(out);
}

} // namespace

filesystem::String to_path(const std::wstring& text)
{
    std::string narrow;
    converter::Convert(text, narrow);
    return filesystem::String(narrow);
}

Text::Text(const Atom& name, Node* parent) : Renderable(name, parent)
{
    construct();
}

// TextId is copied before construct connects its handler, so copying does not read the dictionary
// again: the copy keeps the source's current text, even one set after the id.
Text::Text(const Text& source)
    : WowPointable(),
      xml::Object(),
      xml::ObjectUnicode(),
      Renderable(source),
      Layoutable(source),
      TextId(source.TextId),
      m_params(source.m_params),
      m_font_reference(source.m_font_reference)
{
    if (source.m_font)
        m_font = std::make_unique<font::GenericFont>(*source.m_font);
    // The clone is given this node's parameters. With the source's pointer it would follow the
    // other node's text and dangle once that node is gone.
    if (source.m_impl)
        m_impl.reset(source.m_impl->clone(&m_params));
    construct();
}

Text::~Text()
{
    // The implementation was made from the font, so it has to go first.
    m_impl.reset();
    m_font.reset();
}

// Shared by both constructors. The bound functions capture this, so a copied node has to bind its
// own and cannot take over those of its source.
void Text::construct()
{
    m_type_name = class_type_name();
    // These properties hold no value themselves: they read m_params and write through the setters,
    // so a change by property invalidates just as a direct call does.
    TextProperty.Bind([this]() -> const std::wstring& { return m_params.text; },
                      [this](const std::wstring& value) { set_text(value, false); });
    MaxWidth.Bind([this] { return m_params.maxWidth; }, [this](const int& value) { set_max_width(value); });
    AlignmentProperty.Bind([this] { return m_params.alignment; },
                           [this](const text::Alignment& value) { set_alignment(value); });
    VAlignmentProperty.Bind([this] { return m_params.valignment; },
                            [this](const text::VAlignment& value) { set_valignment(value); });
    Font.ConnectPlain(this, &Text::on_font_changed);
    TextId.ConnectPlain(this, &Text::on_text_id_changed);
}

const Atom& Text::class_type_name()
{
    static const Atom name("Text");
    return name;
}

properties::AbstractDependencyProperty* Text::find_class_property(const Atom& name) const
{
    // The base class is asked first, so a name known to both yields the base's property.
    if (properties::AbstractDependencyProperty* base = Renderable::find_class_property(name))
        return base;
    // The lookup is const, yet callers get a property they can write to.
    auto* self = const_cast<Text*>(this);
    if (name == TextN().text)
        return &self->TextProperty;
    if (name == TextN().font)
        return &self->Font;
    if (name == TextN().text_id)
        return &self->TextId;
    if (name == TextN().max_width)
        return &self->MaxWidth;
    if (name == TextN().alignment)
        return &self->AlignmentProperty;
    if (name == TextN().valignment)
        return &self->VAlignmentProperty;
    return nullptr;
}

Node* Text::clone() const
{
    return new Text(*this);
}

void Text::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

// ---- Text and parameters ----

void Text::set_text(const std::wstring& value, bool unescape)
{
    // Works on a copy: value may refer to m_params.text itself, which get_text and the property
    // hand out by reference, and unescaping must not alter the caller's string.
    std::wstring text = value;
    if (unescape) {
        ReplaceEscape(text, L'n', L'\n');
        ReplaceEscape(text, L't', L'\t');
    }
    m_params.setText(text);
    invalidate_geometry();
    // Done even for an unchanged text, unlike in the parameter setters below.
    if (m_impl)
        m_impl->invalidate_all();
}

void Text::set_text_narrow(const std::string& value, bool unescape)
{
    std::wstring wide;
    converter::Convert(value, wide);
    set_text(wide, unescape);
}

// The parameter setters also tell the implementation when the value changes,
// so that a built text is laid out and drawn anew.
void Text::set_max_width(int width)
{
    // Compared before the new value is stored. Layout may pass the same slot width again and
    // again, and an unchanged width should not cost a new layout of the text.
    const bool changed = m_params.maxWidth != width;
    m_params.setMaxWidth(width);
    invalidate_geometry();
    if (changed && m_impl)
        m_impl->invalidate_all();
}

void Text::set_alignment(text::Alignment alignment)
{
    const bool changed = m_params.alignment != alignment;
    m_params.alignment = alignment;
    invalidate_geometry();
    if (changed && m_impl)
        m_impl->invalidate_all();
}

void Text::set_valignment(text::VAlignment valignment)
{
    const bool changed = m_params.valignment != valignment;
    m_params.valignment = valignment;
    invalidate_geometry();
    if (changed && m_impl)
        m_impl->invalidate_all();
}

void Text::set_layout_rules(int rules)
{
    const bool changed = m_params.layoutRules != rules;
    m_params.setLayoutRules(rules);
    invalidate_geometry();
    if (changed && m_impl)
        m_impl->invalidate_all();
}

void Text::set_normalize(bool normalize)
{
    m_params.setNormalize(normalize);
}

// ---- Fonts and the implementation ----

void Text::set_font(const filesystem::String& path)
{
    // Made before anything is replaced: if this throws, the node keeps its present font and
    // implementation.
    auto font = std::make_unique<font::GenericFont>(font::GenericFontName(path));
    m_font_path = path;
    m_font_reference = path.str();
    // The old implementation goes before the font it was made from is replaced; the new one is
    // then chosen by the new font's kind.
    m_impl.reset();
    m_font = std::move(font);
    create_impl();
}

// Same order of steps as in set_font, with the inline form as an extra case. The reference is
// stored as given in both cases, while the path is empty for an inline description.
void Text::on_font_changed()
{
    const std::wstring& reference = Font.Get();
    std::string narrow;
    converter::Convert(reference, narrow);
    std::unique_ptr<font::GenericFont> font;
    if (font::isInlineDescription(narrow)) {
        // An inline description is no path: it is parsed as the attribute is.
        font = std::make_unique<font::GenericFont>(font::parseInlineDescription(narrow));
        m_font_path = filesystem::String();
    } else {
        const filesystem::String path = to_path(reference);
        font = std::make_unique<font::GenericFont>(font::GenericFontName(path));
        m_font_path = path;
    }
    m_font_reference = narrow;
    m_impl.reset();
    m_font = std::move(font);
    create_impl();
}

void Text::on_text_id_changed()
{
    // Replaces whatever text the node had. Dictionary texts may hold escapes, hence true, where
    // the "Text" property passes false.
    set_text(vexo::text::GetText(TextId.Get()), true);
}

// Chooses the implementation by the kind of the current font. Without a font, or when getFont
// gives none, the node has no implementation: it then measures 0 and draws nothing.
void Text::create_impl()
{
    ImplCreatingVisitor visitor;
    if (m_font)
        if (font::AbstractFont* font = m_font->getFont())
            font->accept(visitor);
    m_impl = std::move(visitor.impl);
    if (m_impl)
        m_impl->set_params(&m_params);
    invalidate_geometry();
}

// ---- Size, bounds and drawing ----

int Text::get_width()
{
    // The fraction is cut off, so a width of 80.9 reads as 80. Bounds and layout use the float
    // values instead.
    return m_impl ? static_cast<int>(m_impl->get_width()) : 0;
}

int Text::get_height()
{
    return m_impl ? static_cast<int>(m_impl->get_height()) : 0;
}

math::Rect<float> Text::GetBounds()
{
    if (!m_impl)
        return math::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f);
    const float w = m_impl->get_width();
    const float h = m_impl->get_height();
    const float v = m_impl->get_vertical_offset();
    // For a width of 80 this gives -40 with CENTER and -80 with RIGHT; the other alignments start
    // at 0.
    const float x = m_params.alignment == text::CENTER ? -0.5f * w : m_params.alignment == text::RIGHT ? -w : 0.0f;
    return math::Rect<float>(x, v, w, h);
}

void Text::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    if (!m_impl)
        return;
    const std::shared_ptr<hard::RenderModel2D>& model = get_render_model();
    if (model->material != material.Get())
        model->material = material.Get();
    RenderContext context;
    context.colour = Color.Get();
    // The implementation takes the opposite measure: an opacity of 0.75 is passed on as a
    // transparency of 0.25.
    context.transparency = 1.0f - get_global_opacity();
    context.transform = get_world_transform();
    context.depth = get_global_z();
    context.model = model;
    m_impl->render(hardware, context, list);
}

void Text::load_resources()
{
    if (m_impl)
        m_impl->update_devices();
}

// ---- Layout ----

math::Vector2<float> Text::GetDesiredSize()
{
    if (!m_impl)
        return math::Vector2<float>(0.0f, 0.0f);
    // The size under the current maximum width. SetBounds may change that width, and with it the
    // size reported here.
    return math::Vector2<float>(m_impl->get_width(), m_impl->get_height());
}

// Wraps the text to the slot if it wraps at all, picks a scale, and lets the layout helpers place
// the node. Without layout properties the node is left alone.
void Text::SetBounds(const math::Rect<float>& rect)
{
    layout::Properties* properties = get_layout_properties();
    if (!properties)
        return;
    // A maximum width of 0 or less stands for a text that does not wrap, and the slot does not
    // turn wrapping on. The bounds are taken after this step, since a new width changes them.
    if (m_params.maxWidth > 0)
        set_max_width(static_cast<int>(rect.width));
    math::Rect<float> b = GetBounds();
    // A text without area has no ratio and no anchor (its bounds would be
    // divided by zero): it keeps its Scale and Position.
    if (!(b.width > 0.0f) || !(b.height > 0.0f))
        return;
    const int mode = properties->FillMode;
    float m = 1.0f;
    if (mode == layout::ShrinkAspectFit) {
        const math::Vector2<float> r = layout::FitRatios(rect, b);
        m = std::min(r.x, r.y);
        // This mode only shrinks: a text that would fit at more than its own size keeps factor 1.
        if (m > 1.0f) {
            m = 1.0f;
        } else if (m_params.maxWidth > 0) {
            // Scaling down leaves room for longer lines, so each factor is tried with a wider
            // wrap. In a slot of 200 x 50, factor 0.75 wraps at 266; a height of 60 there counts
            // as 45 and fits, so the search stops with 0.75.
            for (int i = 0; i < 5; ++i) {
                const float u = 1.0f - 0.125f * static_cast<float>(i);
                set_max_width(static_cast<int>(rect.width / u));
                // m_impl cannot be null here: without one the bounds are empty and the method has
                // returned above. On the first pass the width equals the one already set, so
                // set_max_width alone would not invalidate anything.
                m_impl->invalidate();
                const float height = m_impl->get_height();
                if (rect.height > height * u) {
                    b = GetBounds();
                    m = u;
                    break;
                }
            }
            // The text's real width has the last word over the factor found above: 250 units in a
            // slot of 200 give 200 / 250 = 0.8.
            const int wrapped = static_cast<int>(m_impl->get_width());
            if (static_cast<float>(wrapped) > rect.width)
                m = rect.width / static_cast<float>(wrapped);
        }
    }
    const layout::Fit fit = layout::ComputeFit(mode, rect, b, properties->Alignment, m);
    // Where the node's origin lies within the bounds, as a fraction: a centred text 80 wide has
    // b.x = -40, which gives 0.5, and a right-aligned one gives 1. The division relies on the area
    // check above.
    const math::Vector2<float> anchor(-(b.x / b.width), -(b.y / b.height));
    layout::ApplyFit(*this, rect, fit, anchor);
}

} // namespace vexo::lib3d::node
