#pragma once
// Dependency properties: named, typed value slots that can be set from text.
//
//   AbstractDependencyProperty            text form and type code
//   BaseDependencyProperty<T, B>          typed Get / Set
//   DependencyProperty<T, B>              stored value with change listeners
//   VirtualDependencyProperty<T, B>       getter returning const T&, setter
//   VirtualDependencyPropertyByValue<T,B> getter returning T (cached), setter
//
// B is 1 when T has a text form (TextForm<T>), which is the default. With B 0
// SetFromString refuses every text and GetAsString gives the empty text.
// Only the stored form has listeners; it calls them on every Set, also when
// the value does not change. The virtual forms forward Set to their setter
// and notify nothing themselves.
#include <functional>
#include <string>
#include <utility>

#include "vexo/nocopy.h"
#include "vexo/properties/text_form.h"
#include "vexo/yacsi/signal.h"

namespace vexo::properties {

class AbstractDependencyProperty {
public:
    virtual ~AbstractDependencyProperty() = default;

    // Converts the text and sets the value; false (value unchanged) when the
    // text does not convert or the type has no text form.
    virtual bool SetFromString(const std::string& text) = 0;
    virtual std::string GetAsString() const = 0;
    virtual int GetType() const = 0;

protected:
    AbstractDependencyProperty() = default;
    AbstractDependencyProperty(const AbstractDependencyProperty&) = default;
    AbstractDependencyProperty& operator=(const AbstractDependencyProperty&) = default;
};

template <class T, int B = kTextFormOf<T>>
class BaseDependencyProperty : public AbstractDependencyProperty {
public:
    static_assert(B == 0 || TextForm<T>::kAvailable, "a property with a text form needs TextForm<T>");
    using ValueType = T;
    static constexpr int kHasTextForm = B;

    virtual const T& Get() const = 0;
    virtual void Set(const T& value) = 0;

    bool SetFromString(const std::string& text) override
    {
        if constexpr (B != 0) {
            T value{};
            if (!TextForm<T>::Parse(text, value))
                return false;
            Set(value);
            return true;
        } else {
            (void)text;
            return false;
        }
    }

    std::string GetAsString() const override
    {
        if constexpr (B != 0)
            return TextForm<T>::Format(Get());
        else
            return std::string();
    }

    int GetType() const override { return TypeCodeOf<T>(); }
};

template <class T, int B = kTextFormOf<T>>
class DependencyProperty : public BaseDependencyProperty<T, B> {
public:
    DependencyProperty() : m_value() {}
    explicit DependencyProperty(const T& value) : m_value(value) {}
    // A copy takes the value, not the listeners.
    DependencyProperty(const DependencyProperty& other) : BaseDependencyProperty<T, B>(), m_value(other.m_value) {}
    // Assigning is setting: the listeners hear it.
    DependencyProperty& operator=(const DependencyProperty& other)
    {
        Set(other.m_value);
        return *this;
    }
    DependencyProperty& operator=(const T& value)
    {
        Set(value);
        return *this;
    }

    const T& Get() const override { return m_value; }

    // Stores the value, then calls every listener in connection order.
    void Set(const T& value) override
    {
        m_value = value;
        m_listeners.Call();
    }

    // Adds a listener (object, member function without arguments): into the
    // first of two inline pairs that is empty, else at the end of the
    // overflow list.
    template <class C>
    yacsi::SlotId ConnectPlain(C* object, void (C::*function)())
    {
        return m_listeners.Add(object, function);
    }
    bool Disconnect(yacsi::SlotId id) { return m_listeners.Remove(id); }
    void DisconnectObject(const void* object) { m_listeners.RemoveObject(object); }
    std::size_t GetListenerCount() const { return m_listeners.size(); }

private:
    yacsi::PlainSlots<> m_listeners;
    T m_value;
};

template <class T, int B = kTextFormOf<T>>
class VirtualDependencyProperty : public BaseDependencyProperty<T, B>, private Nocopy {
public:
    using Getter = std::function<const T&()>;
    using Setter = std::function<void(const T&)>;

    // An empty getter or setter throws std::bad_function_call when used.
    VirtualDependencyProperty() = default;
    VirtualDependencyProperty(Getter getter, Setter setter) : m_getter(std::move(getter)), m_setter(std::move(setter)) {}

    void Bind(Getter getter, Setter setter)
    {
        m_getter = std::move(getter);
        m_setter = std::move(setter);
    }

    const T& Get() const override { return m_getter(); }
    void Set(const T& value) override { m_setter(value); }

private:
    Getter m_getter;
    Setter m_setter;
};

template <class T, int B = kTextFormOf<T>>
class VirtualDependencyPropertyByValue : public BaseDependencyProperty<T, B>, private Nocopy {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    VirtualDependencyPropertyByValue() = default;
    VirtualDependencyPropertyByValue(Getter getter, Setter setter)
        : m_getter(std::move(getter)), m_setter(std::move(setter))
    {
    }

    void Bind(Getter getter, Setter setter)
    {
        m_getter = std::move(getter);
        m_setter = std::move(setter);
    }

    // Reads the getter into the cache; the reference is valid until the next Get.
    const T& Get() const override
    {
        m_cache = m_getter();
        return m_cache;
    }
    void Set(const T& value) override { m_setter(value); }

private:
    Getter m_getter;
    Setter m_setter;
    mutable T m_cache{};
};

} // namespace vexo::properties
