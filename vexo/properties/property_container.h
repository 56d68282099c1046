#pragma once
// Named dependency properties of an object, plus owned user properties.
//
// The name map holds non-owning pointers: the properties of an object are
// usually its members and must outlive their registration. User properties
// (created from data, e.g. "UserProperties" elements) are owned by the
// container, in creation order. A copy of a container starts empty: the new
// object registers its own members, and copies user properties explicitly
// with CopyUserProperties.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/properties/dependency_property.h"
#include "vexo/wow_ptr.h"

namespace vexo::properties {

class PropertyContainer : public virtual WowPointable {
public:
    // A property created from data: a value box and a by-value property whose
    // getter reads the box and whose setter replaces the boxed value.
    class BaseUserProperty {
    public:
        virtual ~BaseUserProperty() = default;
        // A new user property of the same type holding a copy of the value.
        virtual std::unique_ptr<BaseUserProperty> Clone() const = 0;
        virtual AbstractDependencyProperty& GetProperty() = 0;
    };

    template <class T>
    class UserProperty;

    PropertyContainer() = default;
    PropertyContainer(const PropertyContainer&) : WowPointable() {}
    PropertyContainer& operator=(const PropertyContainer&) { return *this; }
    ~PropertyContainer() override;

    // The property registered under the name, or null.
    virtual AbstractDependencyProperty* FindProperty(const Atom& name) const;
    // Registers the property under the name; when the name is taken the
    // earlier registration stays and this one is ignored.
    virtual void AddProperty(const Atom& name, AbstractDependencyProperty* property);

    // The registered property of that value type (default text form), or null.
    template <class T>
    BaseDependencyProperty<T>* FindPropertyAs(const Atom& name) const
    {
        return dynamic_cast<BaseDependencyProperty<T>*>(FindProperty(name));
    }

    // Interns the name and sets that property from the text; false when no
    // property has the name or the text does not convert.
    bool SetPropertyFromString(const std::string& name, const std::string& value);
    bool SetPropertyFromString(const Atom& name, const std::string& value);

    // Appends a user property holding the value, then registers its property
    // under the name (a taken name leaves it owned but unreachable by name).
    template <class T>
        requires(TextForm<T>::kAvailable)
    void AddUserProperty(const Atom& name, const T& value);
    // The same for a ready user property; a null one throws
    // std::invalid_argument ("Null pointer in 'push_back()'").
    void AddUserProperty(const Atom& name, std::unique_ptr<BaseUserProperty> property);

    // Clones every user property of the other container, in order, and
    // registers each clone under the first name (in id order) under which the
    // other container registered the original, if any.
    void CopyUserProperties(const PropertyContainer& other);

    const std::map<Atom, AbstractDependencyProperty*>& GetProperties() const { return m_properties; }
    const std::vector<std::unique_ptr<BaseUserProperty>>& GetUserProperties() const { return m_userProperties; }

private:
    void AppendUserProperty(std::unique_ptr<BaseUserProperty> property);

    std::map<Atom, AbstractDependencyProperty*> m_properties;
    std::vector<std::unique_ptr<BaseUserProperty>> m_userProperties;
};

template <class T>
class PropertyContainer::UserProperty final : public BaseUserProperty {
public:
    explicit UserProperty(const T& value)
        : m_box(value),
          m_property([this] { return std::any_cast<const T&>(m_box); }, [this](const T& v) { m_box = v; })
    {
    }

    std::unique_ptr<BaseUserProperty> Clone() const override
    {
        return std::make_unique<UserProperty>(std::any_cast<const T&>(m_box));
    }
    AbstractDependencyProperty& GetProperty() override { return m_property; }
    VirtualDependencyPropertyByValue<T, 1>& GetTypedProperty() { return m_property; }

private:
    std::any m_box;
    VirtualDependencyPropertyByValue<T, 1> m_property;
};

template <class T>
    requires(TextForm<T>::kAvailable)
void PropertyContainer::AddUserProperty(const Atom& name, const T& value)
{
    auto property = std::make_unique<UserProperty<T>>(value);
    AbstractDependencyProperty* registered = &property->GetProperty();
    AppendUserProperty(std::move(property));
    AddProperty(name, registered);
}

} // namespace vexo::properties
