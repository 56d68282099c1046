#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "vexo/singleton.h"

namespace vexo {

// Registry of creators by name; each creator makes a new product owned by the caller.
template <class Product, class Derived>
class Factory : public Singleton<Derived> {
public:
    using CreatorFunction = std::function<std::unique_ptr<Product>()>;

    void Register(const std::string& name, CreatorFunction creator)
    {
        m_creators[name] = std::move(creator);
    }

    template <class T>
    void Register(const std::string& name)
    {
        m_creators[name] = [] { return std::unique_ptr<Product>(new T); };
    }

    void Unregister(const std::string& name) { m_creators.erase(name); }

    bool IsRegistered(const std::string& name) const { return m_creators.count(name) != 0; }

    // A new product, or none when the name is not registered.
    std::unique_ptr<Product> Create(const std::string& name) const
    {
        auto it = m_creators.find(name);
        if (it == m_creators.end() || !it->second)
            return nullptr;
        return it->second();
    }

private:
    std::map<std::string, CreatorFunction> m_creators;
};

} // namespace vexo
