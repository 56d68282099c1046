#pragma once
// Text forms and type codes of property value types.
//
// TextForm<T> tells whether T has a text form and how to read and write it
// (the converters of vexo/converter.h). A value type of another module gets a
// text form by specialising TextForm before its properties are declared.
#include <string>
#include <type_traits>

#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::filesystem {
class String;
}

namespace vexo::properties {

// Type codes reported by GetType.
enum TypeCode : int {
    kTypeOther = 0,
    kTypeFloat = 1,
    kTypeDouble = 2,
    kTypeVector2 = 3,
    kTypeVector3 = 4,
    kTypeColor = 5,
    kTypeRect = 6,
    kTypeBool = 7,
    kTypeString = 8,
};

template <class T>
constexpr int TypeCodeOf()
{
    if constexpr (std::is_same_v<T, float>)
        return kTypeFloat;
    else if constexpr (std::is_same_v<T, double>)
        return kTypeDouble;
    else if constexpr (std::is_same_v<T, math::Vector2<float>>)
        return kTypeVector2;
    else if constexpr (std::is_same_v<T, math::Vector3<float>>)
        return kTypeVector3;
    else if constexpr (std::is_same_v<T, Color>)
        return kTypeColor;
    else if constexpr (std::is_same_v<T, math::Rect<float>>)
        return kTypeRect;
    else if constexpr (std::is_same_v<T, bool>)
        return kTypeBool;
    else if constexpr (std::is_same_v<T, std::string>)
        return kTypeString;
    else
        return kTypeOther;
}

// Types without a text form.
template <class T>
struct TextForm {
    static constexpr bool kAvailable = false;
};

#define VEXO_PROPERTIES_TEXT_FORM(Type)                                  \
    template <>                                                          \
    struct TextForm<Type> {                                              \
        static constexpr bool kAvailable = true;                         \
        /* Reads the text into out; false when it does not convert. */   \
        static bool Parse(const std::string& text, Type& out);           \
        static std::string Format(const Type& value);                    \
    }

VEXO_PROPERTIES_TEXT_FORM(float);
VEXO_PROPERTIES_TEXT_FORM(double);
VEXO_PROPERTIES_TEXT_FORM(int);
VEXO_PROPERTIES_TEXT_FORM(unsigned);
VEXO_PROPERTIES_TEXT_FORM(bool);
VEXO_PROPERTIES_TEXT_FORM(std::string);
VEXO_PROPERTIES_TEXT_FORM(std::wstring); // through the system code page
VEXO_PROPERTIES_TEXT_FORM(Atom);
VEXO_PROPERTIES_TEXT_FORM(math::Vector2<float>);
VEXO_PROPERTIES_TEXT_FORM(math::Vector2<int>);
VEXO_PROPERTIES_TEXT_FORM(math::Vector3<float>);
VEXO_PROPERTIES_TEXT_FORM(math::Rect<float>);
VEXO_PROPERTIES_TEXT_FORM(Color);
VEXO_PROPERTIES_TEXT_FORM(filesystem::String);

// 1 when T has a text form, else 0: the default of a property's B.
template <class T>
inline constexpr int kTextFormOf = TextForm<T>::kAvailable ? 1 : 0;

} // namespace vexo::properties
