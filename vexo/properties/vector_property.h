#pragma once
// Indexed dependency properties (one value per element, such as a sprite's
// texture layers).
//
// The plain Get and Set of these properties address element 0. With B 1 the
// text form is the elements' text forms joined by ";"; SetFromString splits
// the text at every ";" and sets element i from part i, in order, stopping
// with false at the first part that does not convert (the elements before it
// stay set). Their type code is "other", except for Vector2<float> elements.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "vexo/properties/dependency_property.h"
#include "vexo/yacsi/signal.h"

namespace vexo::properties {

template <class T, int B = kTextFormOf<T>>
class BaseVectorDependencyProperty : public VirtualDependencyProperty<T, 0> {
public:
    static_assert(B == 0 || TextForm<T>::kAvailable, "a property with a text form needs TextForm<T>");

    BaseVectorDependencyProperty()
        : VirtualDependencyProperty<T, 0>([this]() -> const T& { return GetElement(0); },
                                          [this](const T& value) { SetElement(0, value); })
    {
    }

    virtual const T& GetElement(std::size_t index) const = 0;
    virtual void SetElement(std::size_t index, const T& value) = 0;
    virtual std::size_t GetCount() const = 0;

    bool SetFromString(const std::string& text) override
    {
        if constexpr (B != 0) {
            std::size_t index = 0;
            std::size_t start = 0;
            for (;;) {
                const std::size_t stop = text.find(';', start);
                const std::string part =
                    text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
                T value{};
                if (!TextForm<T>::Parse(part, value))
                    return false;
                SetElement(index++, value);
                if (stop == std::string::npos)
                    return true;
                start = stop + 1;
            }
        } else {
            (void)text;
            return false;
        }
    }

    std::string GetAsString() const override
    {
        std::string text;
        if constexpr (B != 0) {
            const std::size_t count = GetCount();
            for (std::size_t i = 0; i < count; ++i) {
                if (i)
                    text += ';';
                text += TextForm<T>::Format(GetElement(i));
            }
        }
        return text;
    }

    int GetType() const override
    {
        return std::is_same_v<T, math::Vector2<float>> ? kTypeVector2 : kTypeOther;
    }
};

// Stores its elements (created with one default element). Reading or writing
// an index at or beyond the count first grows the sequence to index + 1
// elements; elements never move while the property lives. Every
// SetElement emits the change signal with the index.
template <class T, int B = kTextFormOf<T>>
class VectorDependencyProperty : public BaseVectorDependencyProperty<T, B> {
public:
    VectorDependencyProperty() : m_elements(1) {}

    const T& GetElement(std::size_t index) const override
    {
        Grow(index);
        return m_elements[index];
    }

    // Assigns the value to the stored element, then emits the change signal.
    void SetElement(std::size_t index, const T& value) override
    {
        Grow(index);
        m_elements[index] = value;
        m_changed.Emit(index);
    }

    std::size_t GetCount() const override { return m_elements.size(); }

    // Element access without the signal (the caller notifies when it changes one).
    T& GetMutableElement(std::size_t index)
    {
        Grow(index);
        return m_elements[index];
    }
    // Drops the elements from the count on (at least one element stays).
    void Resize(std::size_t count)
    {
        if (count == 0)
            count = 1;
        while (m_elements.size() > count)
            m_elements.pop_back();
        Grow(count - 1);
    }

    yacsi::Signal<std::size_t>& GetChangedSignal() { return m_changed; }

private:
    void Grow(std::size_t index) const
    {
        while (m_elements.size() <= index)
            m_elements.emplace_back();
    }

    mutable std::deque<T> m_elements;
    yacsi::Signal<std::size_t> m_changed;
};

// Count, element read and element write go to three bound functions; an
// empty one throws std::bad_function_call.
template <class T, int B = kTextFormOf<T>>
class VirtualVectorDependencyProperty : public BaseVectorDependencyProperty<T, B> {
public:
    using CountFunction = std::function<std::size_t()>;
    using GetFunction = std::function<T(std::size_t)>;
    using SetFunction = std::function<void(std::size_t, const T&)>;

    VirtualVectorDependencyProperty() = default;
    VirtualVectorDependencyProperty(CountFunction count, GetFunction get, SetFunction set)
        : m_count(std::move(count)), m_get(std::move(get)), m_set(std::move(set))
    {
    }

    void BindElements(CountFunction count, GetFunction get, SetFunction set)
    {
        m_count = std::move(count);
        m_get = std::move(get);
        m_set = std::move(set);
    }

    // The reference is valid until the next element read.
    const T& GetElement(std::size_t index) const override
    {
        m_cache = m_get(index);
        return m_cache;
    }
    void SetElement(std::size_t index, const T& value) override { m_set(index, value); }
    std::size_t GetCount() const override { return m_count(); }

private:
    CountFunction m_count;
    GetFunction m_get;
    SetFunction m_set;
    mutable T m_cache{};
};

} // namespace vexo::properties
