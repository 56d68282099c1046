#pragma once
// Property tables: the "Properties" element of screen files and control
// elements, whose "Property" children hold wide-text values by name.
//
//   <Properties>
//     <Property Name="Speed" Value="2.5"/>
//     <Property Value="Level 1" Name="Title"/>
//   </Properties>
//
// Attributes may come in either order; a later element with the same name
// replaces the value. Numeric reads are cached: GetDouble converts a text
// once and keeps the number; when the next "Property" element is read every
// cached number goes back into the table as "%g" text and the cache empties.
#include <map>
#include <string>

#include "vexo/atom.h"
#include "vexo/xml/object.h"

namespace game {

template <class Value, class Key>
class XMLProperties : public vexo::xml::ObjectANSI {
public:
    // One "Property" element: "Name" and "Value", in either order.
    class ValueLoader : public vexo::xml::ObjectANSI {
    public:
        bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

        Key key{};
        Value value{};
    };

    XMLProperties() = default;
    // Copies replace the whole content of the target, cache included.
    XMLProperties(const XMLProperties& other);
    XMLProperties& operator=(const XMLProperties& other);
    ~XMLProperties() override;

    // Accepts "Property" children only.
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // The stored text; an absent name is inserted with an empty value.
    Value& GetValue(const Key& key);
    // A cached number as it is; else the stored text as a number (the
    // default when the name is absent or the text is no number), which is
    // then cached.
    double GetDouble(const Key& key, double defaultValue);
    // GetDouble truncated toward zero; numbers beyond the int range give
    // its nearest end.
    int GetInt(const Key& key, int defaultValue);
    // The whole text as one of the engine's ten boolean words, compared
    // case-sensitively; anything else, or an absent name (not inserted),
    // gives the default. The number cache is not used.
    bool GetBool(const Key& key, bool defaultValue) const;

    bool Has(const Key& key) const { return m_values.count(key) != 0; }
    const std::map<Key, Value>& GetValues() const { return m_values; }

private:
    // Writes every cached number back into the table as text.
    void FlushCache();

    std::map<Key, Value> m_values;
    std::map<Key, double> m_cache;
};

class Properties : public XMLProperties<std::wstring, vexo::Atom> {
public:
    Properties() = default;
    Properties(const Properties&) = default;
    Properties& operator=(const Properties&) = default;
    ~Properties() override;
};

} // namespace game
