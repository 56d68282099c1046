#pragma once
// Value elements: an element whose only attribute "Value" holds one value
// in the engine's text form, such as <MinSize Value="60 60"/>.
//
// ValueParser<T> accepts the attribute "Value" alone and converts it with the
// text converters of vexo/converter.h; a text that does not convert, any
// other attribute, a child element or text refuses. Without "Value" the value
// stays what the parser was made with.
#include <cstdint>
#include <string>
#include <type_traits>

#include "vexo/atom.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/xml/object.h"

namespace vexo::xml {

template <class T>
class ValueParser : public ObjectANSI {
public:
    ValueParser() = default;
    explicit ValueParser(const T& initial) : m_value(initial) {}

    bool OnAttribute(Provider&, const std::string& name, const std::string& value) override
    {
        return name == "Value" && Parse(value, m_value);
    }

    const T& GetValue() const { return m_value; }

    // The conversion of one value text; out is written only on success.
    static bool Parse(const std::string& text, T& out)
    {
        if constexpr (std::is_same_v<T, bool>)
            return converter::ParseBool(text, out);
        else if constexpr (std::is_same_v<T, int>)
            return converter::ParseInt(text, out);
        else if constexpr (std::is_same_v<T, std::int16_t>)
            return converter::ParseShort(text, out);
        else if constexpr (std::is_same_v<T, unsigned>)
            return converter::ParseUnsigned(text, out);
        else if constexpr (std::is_same_v<T, float>)
            return converter::ParseFloat(text, out);
        else if constexpr (std::is_same_v<T, double>)
            return converter::ParseDouble(text, out);
        else if constexpr (std::is_same_v<T, math::Vector2<float>>)
            return ParseWhole(text, out, &converter::ParseVector2);
        else if constexpr (std::is_same_v<T, math::Vector3<float>>)
            return ParseWhole(text, out, &converter::ParseVector3);
        else if constexpr (std::is_same_v<T, Color>)
            return ParseWhole(text, out, &converter::ParseColor);
        else if constexpr (std::is_same_v<T, std::string>)
            return converter::Convert(text, out);
        else if constexpr (std::is_same_v<T, Atom>)
            return converter::Convert(text, out);
        else if constexpr (std::is_same_v<T, filesystem::String>)
            return !text.empty() && converter::ParsePathString(text, out);
        else
            static_assert(sizeof(T) == 0, "no text form for this value type");
    }

private:
    // The value-type parsers may change leading components before failing.
    template <class Parser>
    static bool ParseWhole(const std::string& text, T& out, Parser parser)
    {
        T parsed = out;
        if (!parser(text, parsed))
            return false;
        out = parsed;
        return true;
    }

    T m_value{};
};

} // namespace vexo::xml
