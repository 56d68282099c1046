#pragma once
// The node and joint factories: world-file element names to the classes
// they make.
//
// Creator<T> is the process-wide map (made on first use) from element name
// to a function that makes a new T in a world; Registrator<T, D> enters D
// under D::ElementName(). NodeFactory registers "Node", "Box" and "Circle";
// JointFactory "DistanceJoint", "RevoluteJoint" and "MouseJoint". Both are
// made on first use. Main thread only.
#include <map>
#include <string>

#include "vexo/atom.h"

namespace physics {

class World;
class Node;
class Joint;

template <class T>
class Creator {
public:
    using Function = T* (*)(World& world);

    static Creator& Instance()
    {
        static Creator* creator = new Creator;
        return *creator;
    }

    void Register(const vexo::Atom& name, Function function) { m_functions[name] = function; }
    // A new object, already in the world's list, or null when the name is
    // not registered. Compares texts, so names of outside files that are
    // not registered are never interned.
    T* Create(const std::string& name, World& world) const
    {
        for (const auto& [registered, function] : m_functions)
            if (registered.GetName() == name)
                return function(world);
        return nullptr;
    }

private:
    std::map<vexo::Atom, Function> m_functions;
};

template <class T, class D>
class Registrator {
public:
    Registrator() { Creator<T>::Instance().Register(vexo::Atom(D::ElementName()), &Make); }

private:
    static T* Make(World& world) { return new D(world); }
};

template <class T>
class Factory {
public:
    // Makes the object registered under the element name, or null.
    T* Create(const std::string& name, World& world) const;

protected:
    Factory() = default;
    ~Factory() = default;
};

class NodeFactory : public Factory<Node> {
public:
    static NodeFactory& Instance();

private:
    NodeFactory();
};

class JointFactory : public Factory<Joint> {
public:
    static JointFactory& Instance();

private:
    JointFactory();
};

extern template class Factory<Node>;
extern template class Factory<Joint>;

} // namespace physics
