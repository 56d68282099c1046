// The "Shake" element of animation files.
#include "vexo/animation/xml/shake_loader.h"

#include "vexo/animation/shake.h"
#include "vexo/converter.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/properties/dependency_property.h"

namespace vexo::animation::xml {

namespace {

using lib3d::node::Node;
using Parameters = ShakeLoader::Parameters;

// The four overloads differ only in the type of out, which lets BuildShake parse the amplitude
// under one name for whichever type it is built with.
bool ParseAmplitude(const std::string& text, float& out)
{
    return converter::ParseFloat(text, out);
}
bool ParseAmplitude(const std::string& text, double& out)
{
    return converter::ParseDouble(text, out);
}
bool ParseAmplitude(const std::string& text, math::Vector2<float>& out)
{
    return converter::ParseVector2(text, out);
}
bool ParseAmplitude(const std::string& text, math::Vector3<float>& out)
{
    return converter::ParseVector3(text, out);
}

template <class T>
std::unique_ptr<AbstractAnimation> BuildShake(Node* node, properties::AbstractDependencyProperty* found,
                                         const Parameters& parameters)
{
    // The type code picked T, but only this cast proves that the property really has that class;
    // if not, no animation is made.
    auto* property = dynamic_cast<properties::BaseDependencyProperty<T, 1>*>(found);
    if (!property)
        return nullptr;
    // Both functions keep the bare property pointer, so they may be called only while that
    // property exists.
    auto shake = std::make_unique<ShakeProperty<T>>(
        node, [property] { return property->Get(); }, [property](const T& value) { property->Set(value); });
    // Parsed into a local first, so text that is empty or does not convert to T leaves the
    // amplitude ShakeProperty starts with.
    T amplitude{};
    if (ParseAmplitude(parameters.amplitude, amplitude))
        shake->amplitude = amplitude;
    // 0 stands for not given and keeps the shake's own duration.
    if (parameters.duration != 0.0f)
        shake->duration = parameters.duration;
    return shake;
}

} // namespace

ShakeLoader::ShakeLoader() = default;

ShakeLoader::~ShakeLoader() = default;

bool ShakeLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Property") {
        m_parameters.property = Atom(value);
        return true;
    }
    if (name == "Amplitude") {
        // Kept as text, because the type to parse it as is known only once MakeShake has found the
        // property on a node.
        m_parameters.amplitude = value;
        return true;
    }
    if (name == "Duration")
        return ReadDuration(provider, value, m_parameters.duration);
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

AnimationFactory ShakeLoader::MakeCreator()
{
    return [parameters = m_parameters](Node* node) { return MakeShake(node, parameters); };
}

std::unique_ptr<AbstractAnimation> ShakeLoader::MakeShake(Node* node, const Parameters& parameters)
{
    if (!node)
        return nullptr;
    // Looked up for each animation made, so one factory can serve nodes whose property of this
    // name differs in type. A node without it gives no animation and no error.
    properties::AbstractDependencyProperty* property = node->FindProperty(parameters.property);
    if (!property)
        return nullptr;
    switch (property->GetType()) {
    case properties::kTypeFloat:
        return BuildShake<float>(node, property, parameters);
    case properties::kTypeDouble:
        return BuildShake<double>(node, property, parameters);
    case properties::kTypeVector2:
        return BuildShake<math::Vector2<float>>(node, property, parameters);
    case properties::kTypeVector3:
        return BuildShake<math::Vector3<float>>(node, property, parameters);
    // Color and Rect properties end here too, although LerpValueLoader can drive them.
    default:
        return nullptr;
    }
}

} // namespace vexo::animation::xml
