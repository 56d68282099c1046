#pragma once
// The two kinds of font a text can be drawn in (a TrueType font drawn by the
// text library, or a symbol atlas of pre-rendered glyphs) and the visitor by
// which the text implementations tell them apart.

namespace vexo::lib3d::node::text {
class SymbolAtlas;
}

namespace vexo::font {

class TrueType;

class FontVisitor {
public:
    virtual ~FontVisitor() = default;
    virtual void visit(lib3d::node::text::SymbolAtlas& atlas) = 0;
    virtual void visit(TrueType& font) = 0;
};

class AbstractFont {
public:
    // Calls the visitor's operation for this font's kind with itself.
    virtual void accept(FontVisitor& visitor) = 0;
    virtual ~AbstractFont() = default;
    // A new font of the same kind with the same settings, owned by the caller.
    virtual AbstractFont* clone() const = 0;

protected:
    AbstractFont() = default;
    AbstractFont(const AbstractFont&) = default;
    AbstractFont& operator=(const AbstractFont&) = default;
};

} // namespace vexo::font
