// The node and joint factories and the kinds they register.
#include "vexo/physics/factory.h"

#include "vexo/physics/joint.h"
#include "vexo/physics/node.h"

namespace physics {

// Forwards creation to the shared Creator map, which the factory constructors fill; since Create
// needs a factory object, the built-in kinds are registered before any lookup through it.
template <class T>
T* Factory<T>::Create(const std::string& name, World& world) const
{
    return Creator<T>::Instance().Create(name, world);
}

template class Factory<Node>;
template class Factory<Joint>;

NodeFactory& NodeFactory::Instance()
{
    static NodeFactory* factory = new NodeFactory;
    return *factory;
}

NodeFactory::NodeFactory()
{
    // The locals matter only for their constructors, which enter the class in Creator<Node>; the
    // entries outlive them.
    Registrator<Node, Node> node;
    Registrator<Node, Box> box;
    Registrator<Node, Circle> circle;
}

JointFactory& JointFactory::Instance()
{
    static JointFactory* factory = new JointFactory;
    return *factory;
}

JointFactory::JointFactory()
{
    Registrator<Joint, DistanceJoint> distance;
    Registrator<Joint, RevoluteJoint> revolute;
    Registrator<Joint, MouseJoint> mouse;
}

} // namespace physics
