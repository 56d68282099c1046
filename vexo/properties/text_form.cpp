/*
 * Binds each value type's text form to its converter, so properties and XML loading share one set
 * of parsing rules. BaseDependencyProperty parses into a fresh local and calls Set only when Parse
 * returns true, so whatever a failed Parse leaves in its output never reaches the property.
 */
#include "vexo/properties/text_form.h"

#include "vexo/converter.h"
#include "vexo/filesystem/string.h"

namespace vexo::properties {

namespace {

// Runs a formatter that writes into a caller's buffer and returns the length written.
template <class F>
std::string FormatWith(F format, auto value)
{
    char buffer[converter::kFormatBufferSize];
    const int n = format(buffer, value);
    // The length comes from the formatter, not from a terminator; zero or a negative result gives
    // the empty text.
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

} // namespace

bool TextForm<float>::Parse(const std::string& text, float& out)
{
    return converter::ParseFloat(text, out);
}
std::string TextForm<float>::Format(const float& value)
{
    return converter::ToString(value);
}

bool TextForm<double>::Parse(const std::string& text, double& out)
{
    return converter::ParseDouble(text, out);
}
std::string TextForm<double>::Format(const double& value)
{
    return converter::ToString(value);
}

// GetType reports int as kTypeOther, the same as unsigned, Atom and Vector2<int>, so the type code
// alone cannot tell these apart.
bool TextForm<int>::Parse(const std::string& text, int& out)
{
    return converter::ParseInt(text, out);
}
std::string TextForm<int>::Format(const int& value)
{
    return converter::ToString(value);
}

bool TextForm<unsigned>::Parse(const std::string& text, unsigned& out)
{
    return converter::ParseUnsigned(text, out);
}
std::string TextForm<unsigned>::Format(const unsigned& value)
{
    return FormatWith([](char* b, unsigned v) { return converter::FormatUnsigned(b, v); }, value);
}

// PropertyLoader words its refusal with converter::BoolWordsText, so the words accepted here and
// that list must agree.
bool TextForm<bool>::Parse(const std::string& text, bool& out)
{
    return converter::ParseBool(text, out);
}
std::string TextForm<bool>::Format(const bool& value)
{
    return converter::ToString(value);
}

bool TextForm<std::string>::Parse(const std::string& text, std::string& out)
{
    // Each text converts, the empty one included. In a vector property the split at ";" comes
    // first, so an element holding "a;b" is written as "a;b" but read back as two elements, "a"
    // and "b".
    out = text;
    return true;
}
std::string TextForm<std::string>::Format(const std::string& value)
{
    return value;
}

bool TextForm<std::wstring>::Parse(const std::string& text, std::wstring& out)
{
    return converter::Convert(text, out);
}
std::string TextForm<std::wstring>::Format(const std::wstring& value)
{
    std::string text;
    converter::Convert(value, text);
    return text;
}

bool TextForm<Atom>::Parse(const std::string& text, Atom& out)
{
    return converter::Convert(text, out);
}
std::string TextForm<Atom>::Format(const Atom& value)
{
    return value.GetName();
}

bool TextForm<math::Vector2<float>>::Parse(const std::string& text, math::Vector2<float>& out)
{
    return converter::ParseVector2(text, out);
}
std::string TextForm<math::Vector2<float>>::Format(const math::Vector2<float>& value)
{
    return converter::ToString(value);
}

bool TextForm<math::Vector2<int>>::Parse(const std::string& text, math::Vector2<int>& out)
{
    return converter::ParseVector2i(text, out);
}
std::string TextForm<math::Vector2<int>>::Format(const math::Vector2<int>& value)
{
    return converter::ToString(value);
}

bool TextForm<math::Vector3<float>>::Parse(const std::string& text, math::Vector3<float>& out)
{
    return converter::ParseVector3(text, out);
}
std::string TextForm<math::Vector3<float>>::Format(const math::Vector3<float>& value)
{
    return converter::ToString(value);
}

// AllowedValues in properties_loader.h describes this form, and that of Color, as three or four
// numbers; a change to what is accepted needs that wording changed too.
bool TextForm<math::Rect<float>>::Parse(const std::string& text, math::Rect<float>& out)
{
    return converter::ParseRect(text, out);
}
std::string TextForm<math::Rect<float>>::Format(const math::Rect<float>& value)
{
    return converter::ToString(value);
}

bool TextForm<Color>::Parse(const std::string& text, Color& out)
{
    return converter::ParseColor(text, out);
}
std::string TextForm<Color>::Format(const Color& value)
{
    return converter::ToString(value);
}

// The header only forward-declares filesystem::String, so code that creates such a property must
// include its full definition itself.
bool TextForm<filesystem::String>::Parse(const std::string& text, filesystem::String& out)
{
    return converter::ParsePathString(text, out);
}
std::string TextForm<filesystem::String>::Format(const filesystem::String& value)
{
    return value.str();
}

} // namespace vexo::properties
