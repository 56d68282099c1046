// Property tables: reading "Property" elements and the typed reads.
#include "game/src/properties.h"

#include <cmath>
#include <limits>

#include "vexo/converter.h"

namespace game {

// Reads "Property" elements into a map of texts and serves typed values from it. GetDouble and
// GetInt go through a second map of numbers already converted, while GetValue and GetBool use the
// texts alone. Once a key is cached, numeric reads no longer look at its text until OnNode flushes
// the cache.
template <class Value, class Key>
bool XMLProperties<Value, Key>::ValueLoader::OnAttribute(vexo::xml::Provider&, const std::string& name,
                                                         const std::string& text)
{
    if (name == "Name")
        return vexo::converter::Convert(text, key);
    if (name == "Value")
        return vexo::converter::Convert(text, value);
    return false;
}

// The XML bases are default-constructed, not copied; only the two maps carry over.
template <class Value, class Key>
XMLProperties<Value, Key>::XMLProperties(const XMLProperties& other)
    : vexo::xml::Object(), vexo::xml::ObjectANSI(), m_values(other.m_values), m_cache(other.m_cache)
{}

template <class Value, class Key>
XMLProperties<Value, Key>& XMLProperties<Value, Key>::operator=(const XMLProperties& other)
{
    m_values = other.m_values;
    m_cache = other.m_cache;
    return *this;
}

template <class Value, class Key>
XMLProperties<Value, Key>::~XMLProperties() = default;

template <class Value, class Key>
bool XMLProperties<Value, Key>::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Property")
        return false;
    // The flush must come before the new value is stored. With "Speed" cached as 2.5, the text
    // "2.5" goes back first and the new element's text then replaces it; the other way round the
    // old number would overwrite the new text.
    FlushCache();
    ValueLoader loader;
    if (!provider.ParseObject(loader))
        return false;
    m_values[loader.key] = loader.value;
    return true;
}

template <class Value, class Key>
void XMLProperties<Value, Key>::FlushCache()
{
    for (const auto& [key, number] : m_cache) {
        wchar_t buffer[vexo::converter::kWideFormatBufferSize];
        vexo::converter::FormatDouble(buffer, number);
        m_values[key] = buffer;
    }
    m_cache.clear();
}

template <class Value, class Key>
Value& XMLProperties<Value, Key>::GetValue(const Key& key)
{
    return m_values[key];
}

template <class Value, class Key>
double XMLProperties<Value, Key>::GetDouble(const Key& key, double defaultValue)
{
    if (auto cached = m_cache.find(key); cached != m_cache.end())
        return cached->second;
    double result = defaultValue;
    if (auto stored = m_values.find(key); stored != m_values.end()) {
        // The whole text converts, or the default stays: "72O" is no 72.
        double parsed = 0.0;
        if (vexo::converter::ParseWideDouble(stored->second, parsed))
            result = parsed;
    }
    // The default is cached too: after GetDouble("Speed", 1.0) on an absent name,
    // GetDouble("Speed", 5.0) also gives 1.0.
    m_cache[key] = result;
    return result;
}

template <class Value, class Key>
int XMLProperties<Value, Key>::GetInt(const Key& key, int defaultValue)
{
    // The default passes through double unchanged, as a double holds every 32-bit int exactly.
    const double number = GetDouble(key, static_cast<double>(defaultValue));
    // A conversion of a double outside the int range is undefined.
    if (std::isnan(number))
        return defaultValue;
    // Both ends are checked before the cast, infinities included: 3e9 gives 2147483647, while -2.7
    // passes and is cut to -2.
    if (number >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (number <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

template <class Value, class Key>
bool XMLProperties<Value, Key>::GetBool(const Key& key, bool defaultValue) const
{
    auto stored = m_values.find(key);
    if (stored == m_values.end())
        return defaultValue;
    bool value = defaultValue;
    if (!vexo::converter::ParseWideBool(stored->second, value))
        return defaultValue;
    return value;
}

// The member bodies live in this source file, so another pair of value and key types needs its own
// instantiation here to link.
template class XMLProperties<std::wstring, vexo::Atom>;

Properties::~Properties() = default;

} // namespace game
