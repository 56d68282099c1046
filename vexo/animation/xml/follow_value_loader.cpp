// The "FollowValue" element of animation files.
#include "vexo/animation/xml/follow_value_loader.h"

#include "vexo/animation/follow_value.h"
#include "vexo/converter.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/properties/dependency_property.h"

namespace vexo::animation::xml {

namespace {

using lib3d::node::Node;
using Parameters = FollowValueLoader::Parameters;

// Builds the animation for one value type. MakeFollowValue picks T from the animated node's
// property, so the followed node's property still has to be matched against it here.
template <class T>
std::unique_ptr<AbstractAnimation> BuildFollow(Node* animated, Node* followed, const Parameters& parameters)
{
    using Property = properties::BaseDependencyProperty<T, 1>;
    // A missing property and one of another type both cast to null: a float on the animated node
    // and a double on the followed one make no animation.
    if (!dynamic_cast<Property*>(animated->FindProperty(parameters.property)) ||
        !dynamic_cast<Property*>(followed->FindProperty(parameters.property)))
        return nullptr;
    auto follow = std::make_unique<FollowProperty<T>>(animated, followed, parameters.property);
    follow->duration = parameters.duration;
    // A speed of 0, which also stands for "not given", or below leaves the value FollowProperty
    // starts with.
    if (parameters.speed > 0.0f)
        follow->speed = parameters.speed;
    return follow;
}

} // namespace

FollowValueLoader::FollowValueLoader() = default;

FollowValueLoader::~FollowValueLoader() = default;

bool FollowValueLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Property") {
        m_parameters.property = Atom(value);
        return true;
    }
    // Taken before the base class can see it, so here "Target" never sets the common target name;
    // the link name and "TargetNode" can be used together.
    if (name == "Target") {
        m_parameters.target = value;
        return true;
    }
    // A duration of 0 is accepted and equals leaving the attribute out.
    if (name == "Duration")
        return ReadDuration(provider, value, m_parameters.duration);
    if (name == "Speed")
        return converter::ParseFloat(value, m_parameters.speed);
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

AnimationFactory FollowValueLoader::MakeCreator()
{
    return [parameters = m_parameters](Node* animated) { return MakeFollowValue(animated, parameters); };
}

std::unique_ptr<AbstractAnimation> FollowValueLoader::MakeFollowValue(Node* animated, const Parameters& parameters)
{
    if (!animated)
        return nullptr;
    properties::AbstractDependencyProperty* property = animated->FindProperty(parameters.property);
    if (!property)
        return nullptr;
    // The link is looked up at each start of the animation, so a link set to another node between
    // two starts is followed from the next start on.
    Node* followed = animated->get_link(parameters.target);
    if (!followed)
        return nullptr;
    // The type tag selects the template instance, since T must be known when compiling. A property
    // of a type without a case, such as bool, gets no animation.
    switch (property->GetType()) {
    case properties::kTypeFloat:
        return BuildFollow<float>(animated, followed, parameters);
    case properties::kTypeDouble:
        return BuildFollow<double>(animated, followed, parameters);
    case properties::kTypeVector2:
        return BuildFollow<math::Vector2<float>>(animated, followed, parameters);
    case properties::kTypeVector3:
        return BuildFollow<math::Vector3<float>>(animated, followed, parameters);
    default:
        return nullptr;
    }
}

} // namespace vexo::animation::xml
