#pragma once
// Fonts shared by name. A font reference is the resource name of a font file
// (".font"), of a symbol dictionary (".symdict"), or an inline description
// ("!" then the face file's resource name, then ";"-separated items
// key=value: "Size", "Color", "Outline", "OutlineWidth", "OutlineColor").
//
// All GenericFont handles of equal names share one loaded GenericFontRep in a
// process-wide registry (vexo/shared.h): a file is read once while any
// handle holds it and read again after every holder let go. Names order by
// their path bytes, then by the identity of their inline description, so two
// descriptions parsed apart are two fonts even when their texts are equal.
//
// Loading a name with a path: the resource is probed as a "TrueTypeFont"
// document (a TrueType font) and, rewound, as a "SymbolAtlas" document (a
// symbol atlas, read again by its own name). Errors (vexo::GluckBadResource,
// place "vexo::font::GenericFontRep::GenericFontRep"): "Resource not found",
// "load() failed" for any other document; a font file's own failures pass.
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/font/abstract_font.h"
#include "vexo/shared.h"

namespace vexo::font {

class TrueType;

struct GenericFontName {
    filesystem::String path;               // empty for an inline description
    std::shared_ptr<TrueType> description; // set only for an inline description

    GenericFontName() = default;
    explicit GenericFontName(const filesystem::String& p) : path(p) {}
    GenericFontName(const filesystem::String& p, std::shared_ptr<TrueType> d) : path(p), description(std::move(d)) {}

    // Path bytes first; then description identity (none first).
    bool operator<(const GenericFontName& other) const;
};

class GenericFontRep {
public:
    // Loads the font of the name (see above).
    explicit GenericFontRep(const GenericFontName& name);
    ~GenericFontRep();

    const std::shared_ptr<AbstractFont>& getFont() const { return m_font; }

private:
    std::shared_ptr<AbstractFont> m_font;
};

class GenericFont : public Shared<GenericFontName, GenericFontRep> {
public:
    // Acquires (and loads, when the name is new) the font of the name.
    explicit GenericFont(const GenericFontName& name);
    // One more use of the same font.
    GenericFont(const GenericFont& other) = default;
    ~GenericFont() override = default;

    // The shared font; null for an unbound handle.
    AbstractFont* getFont() const { return IsBound() ? GetRep().getFont().get() : nullptr; }
};

// True when the reference begins with "!" (an empty text is none).
bool isInlineDescription(const std::string& text);
// The name of an inline description: an empty path and a new TrueType made
// from the description's params (its text-library font made now).
GenericFontName parseInlineDescription(const std::string& text);
// The name for any font reference: inline description or path.
GenericFontName makeFontName(const std::string& reference);

} // namespace vexo::font
