#pragma once
// Reading user properties from XML.
//
// PropertiesLoader (a narrow loader) accepts the child elements "Int",
// "Float", "Vector2", "Vector3", "String", "Color", "Rect" and "Bool", each
// with the attributes "Name" and "Value", and adds one user property of that
// type to its container per element. Any other element, an unknown attribute
// or a value that does not convert fails the parse.
#include <string>
#include <type_traits>
#include <utility>

#include "vexo/atom.h"
#include "vexo/converter.h"
#include "vexo/properties/property_container.h"
#include "vexo/xml/object.h"
#include "vexo/xml/stream.h"

namespace vexo::properties {

// What the text form of T takes, in a refusal's words.
template <class T>
std::string AllowedValues()
{
    if constexpr (std::is_same_v<T, bool>)
        return "one of " + converter::BoolWordsText();
    else if constexpr (std::is_same_v<T, int>)
        return "an integer";
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        return "a number";
    else if constexpr (std::is_same_v<T, math::Vector2<float>>)
        return "two numbers";
    else if constexpr (std::is_same_v<T, math::Vector3<float>>)
        return "three numbers";
    else if constexpr (std::is_same_v<T, Color>)
        return "three or four numbers";
    else if constexpr (std::is_same_v<T, math::Rect<float>>)
        return "three or four numbers";
    else
        return "a text";
}

// One user-property element: "Name" (interned) and "Value" (T's text form).
// Without "Value" the value is T's zero value. A value that does not
// convert is refused with what the type takes.
template <class T>
class PropertyLoader : public xml::ObjectANSI {
public:
    PropertyLoader() = default;
    // The element's name, for the words of a refusal.
    explicit PropertyLoader(std::string element) : m_element(std::move(element)) {}

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override
    {
        if (name == "Name") {
            m_name = Atom(value);
            return true;
        }
        if (name == "Value") {
            T parsed{};
            if (!TextForm<T>::Parse(value, parsed)) {
                xml::Refuse(provider, (m_element.empty() ? std::string() : "<" + m_element + ">: ") + "Value \"" + value +
                                          "\" is not taken (allowed: " + AllowedValues<T>() + ")");
                return false;
            }
            m_value = parsed;
            return true;
        }
        return false;
    }

    const Atom& GetName() const { return m_name; }
    const T& GetValue() const { return m_value; }

private:
    std::string m_element;
    Atom m_name;
    T m_value{};
};

class PropertiesLoader : public xml::ObjectANSI {
public:
    explicit PropertiesLoader(PropertyContainer& container) : m_container(&container) {}

    bool OnNode(xml::Provider& provider, const std::string& name) override;

private:
    PropertyContainer* m_container;
};

} // namespace vexo::properties
