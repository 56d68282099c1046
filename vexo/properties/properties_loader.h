#pragma once
// Reading user properties from XML.
//
// PropertiesLoader (a narrow loader) accepts the child elements "Int",
// "Float", "Vector2", "Vector3", "String", "Color", "Rect" and "Bool", each
// with the attributes "Name" and "Value", and adds one user property of that
// type to its container per element. Any other element, an unknown attribute
// or a value that does not convert fails the parse.
#include <string>

#include "vexo/atom.h"
#include "vexo/properties/property_container.h"
#include "vexo/xml/object.h"

namespace vexo::properties {

// One user-property element: "Name" (interned) and "Value" (T's text form).
// Without "Value" the value is T's zero value.
template <class T>
class PropertyLoader : public xml::ObjectANSI {
public:
    bool OnAttribute(xml::Provider&, const std::string& name, const std::string& value) override
    {
        if (name == "Name") {
            m_name = Atom(value);
            return true;
        }
        if (name == "Value") {
            T parsed{};
            if (!TextForm<T>::Parse(value, parsed))
                return false;
            m_value = parsed;
            return true;
        }
        return false;
    }

    const Atom& GetName() const { return m_name; }
    const T& GetValue() const { return m_value; }

private:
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
