#pragma once
// The registry of action kinds by type name: "Type" of an "Action" element
// names one. The engine registers "DeleteNode", "SetValue", "SwitchTexture"
// and "Broadcast", in that order, when the registry is first used; other
// services add kinds while they start (the sound service adds "PlaySound").
// A name registered again keeps its first creator. Names are compared
// exactly. Created on first use and kept until the process ends; main thread
// only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "vexo/animation/xml/action/abstract_loader.h"
#include "vexo/singleton.h"

namespace vexo::animation::xml::action {

class LoaderFactory : public Singleton<LoaderFactory> {
public:
    using CreatorFunction = std::function<std::unique_ptr<AbstractLoader>()>;

    LoaderFactory();
    ~LoaderFactory() override;

    // Adds the kind unless the name is registered; answers whether it was
    // added. An empty creator is not registered.
    bool Register(const std::string& name, CreatorFunction creator);
    template <class T>
    bool Register(const std::string& name)
    {
        return Register(name, [] { return std::unique_ptr<AbstractLoader>(new T); });
    }

    bool IsRegistered(const std::string& name) const { return m_creators.count(name) != 0; }

    // A new loader of the kind, or none when the name is not registered.
    std::unique_ptr<AbstractLoader> Create(const std::string& name) const;

private:
    std::map<std::string, CreatorFunction> m_creators;
};

} // namespace vexo::animation::xml::action
