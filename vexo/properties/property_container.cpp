/*
 * Joins two stores: a vector that owns the user properties, and a map from names to raw pointers.
 * A user property enters the vector first and the map second. Growth of the vector moves only the
 * owning pointers, so the addresses in the map stay good.
 */
#include "vexo/properties/property_container.h"

#include <stdexcept>

namespace vexo::properties {

PropertyContainer::~PropertyContainer()
{
    // Between these two lines the map holds dangling pointers; clearing it reads none of them.
    m_userProperties.clear();
    m_properties.clear();
}

AbstractDependencyProperty* PropertyContainer::FindProperty(const Atom& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second;
}

void PropertyContainer::AddProperty(const Atom& name, AbstractDependencyProperty* property)
{
    m_properties.emplace(name, property);
}

bool PropertyContainer::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return SetPropertyFromString(Atom(name), value);
}

bool PropertyContainer::SetPropertyFromString(const Atom& name, const std::string& value)
{
    AbstractDependencyProperty* property = FindProperty(name);
    return property && property->SetFromString(value);
}

void PropertyContainer::AppendUserProperty(std::unique_ptr<BaseUserProperty> property)
{
    if (!property)
        throw std::invalid_argument("Null pointer in 'push_back()'");
    m_userProperties.push_back(std::move(property));
}

void PropertyContainer::AddUserProperty(const Atom& name, std::unique_ptr<BaseUserProperty> property)
{
    // The address is taken before the move empties the pointer. A null property makes
    // AppendUserProperty throw, so nothing is registered.
    AbstractDependencyProperty* registered = property ? &property->GetProperty() : nullptr;
    AppendUserProperty(std::move(property));
    AddProperty(name, registered);
}

void PropertyContainer::CopyUserProperties(const PropertyContainer& other)
{
    const std::size_t count = other.m_userProperties.size(); // fixed, so copying from itself ends
    for (std::size_t i = 0; i < count; ++i) {
        // This raw pointer survives a reallocation of the vector when a container copies from
        // itself.
        BaseUserProperty* source = other.m_userProperties[i].get();
        std::unique_ptr<BaseUserProperty> clone = source->Clone();
        BaseUserProperty* added = clone.get();
        AppendUserProperty(std::move(clone));
        const AbstractDependencyProperty* original = &source->GetProperty();
        // The map is keyed by name, so finding a property's name takes a linear search.
        for (const auto& [name, property] : other.m_properties) {
            if (property == original) {
                AddProperty(name, &added->GetProperty());
                break;
            }
        }
    }
}

} // namespace vexo::properties
