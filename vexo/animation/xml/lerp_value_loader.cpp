#include "vexo/animation/xml/lerp_value_loader.h"

#include <utility>

#include "vexo/animation/lerp_value.h"
#include "vexo/animation/xml/curve_names.h"
#include "vexo/animation/xml/paths.h"
#include "vexo/animation/xml/value_expressions.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/properties/dependency_property.h"
#include "vexo/properties/properties_loader.h"
#include "vexo/wow_ptr.h"
#include "vexo/xml/stream.h"

namespace vexo::animation::xml {

namespace {

using lib3d::node::Node;
using Description = LerpValueLoader::Description;

// An interpolation of a node's property that watches the nodes it reads and
// writes: once one of them is destroyed it sets nothing and answers all of dt.
template <class T>
class NodeLerpValue final : public LerpValue<T> {
public:
    using Property = properties::BaseDependencyProperty<T, 1>;

    NodeLerpValue(Node* target, Property* property)
        : LerpValue<T>([property](const T& value) { property->Set(value); }), m_target(target)
    {}

    // Adds a node whose property a getter reads.
    void Watch(Node* node)
    {
        if (node == m_target.get())
            return;
        for (int i = 0; i < m_count; ++i)
            if (m_sources[i].get() == node)
                return;
        if (m_count < kMaxSources)
            m_sources[m_count++] = node;
    }

    float Update(float dt) override
    {
        if (!m_target)
            return dt;
        for (int i = 0; i < m_count; ++i)
            if (!m_sources[i])
                return dt;
        return LerpValue<T>::Update(dt);
    }

private:
    static constexpr int kMaxSources = 2; // the From and the To path

    WowPtr<Node> m_target;
    WowPtr<Node> m_sources[kMaxSources];
    int m_count = 0;
};

// The property of type T the path names from the target, or null.
template <class T>
properties::BaseDependencyProperty<T, 1>* PathTo(Node* target, const std::string& path, Node*& holder)
{
    return dynamic_cast<properties::BaseDependencyProperty<T, 1>*>(ResolvePropertyPath(target, path, holder));
}

constexpr const char* kPlace = "vexo::animation::xml::LerpValueLoader";

// The element in a fault's words: "FILE:LINE: <LerpValue> Property "Scale"".
std::string Named(const Description& description)
{
    return (description.where.empty() ? std::string() : description.where + ": ") + "<LerpValue> Property \"" +
           description.property.GetName() + "\"";
}

// A text of numbers alone that is no value of T is a value of another kind
// ("0.88" for a scale), which no path or expression makes one: refused when
// the animation is made, with its file and line, not when it plays.
template <class T>
void RefuseOtherNumbers(const Description& description, const char* attribute, const std::string& text)
{
    T value{};
    float numbers[4];
    if (text.empty() || properties::TextForm<T>::Parse(text, value) ||
        converter::ParseFloats(text, numbers, 1, 4) < 1)
        return;
    throw Gluck(kPlace, Named(description) + ": " + attribute + " \"" + text + "\" is not taken (allowed: " +
                            properties::AllowedValues<T>() + ", a path to such a property, or an expression)");
}

template <class T>
std::unique_ptr<AbstractAnimation> Build(Node* target, properties::AbstractDependencyProperty* found,
                                         const Description& description)
{
    using Property = properties::BaseDependencyProperty<T, 1>;
    auto* property = dynamic_cast<Property*>(found);
    if (!property)
        return nullptr; // a property of that type without a text form
    RefuseOtherNumbers<T>(description, "From", description.from_text);
    RefuseOtherNumbers<T>(description, "To", description.to_text);
    auto lerp = std::make_unique<NodeLerpValue<T>>(target, property);
    if (description.curve)
        lerp->curve = description.curve;
    lerp->update_to = description.update_to;
    const auto own = [property] { return property->Get(); };

    // From: a text that is neither a constant nor a path to a property of
    // the same type starts from the property's own value, as no text does.
    T from{};
    Node* holder = nullptr;
    if (description.from_text.empty()) {
        lerp->get_from = own;
    } else if (properties::TextForm<T>::Parse(description.from_text, from)) {
        lerp->from = from;
    } else if (Property* source = PathTo<T>(target, description.from_text, holder)) {
        lerp->Watch(holder);
        lerp->get_from = [source] { return source->Get(); };
    } else {
        lerp->get_from = own;
    }

    T to{};
    holder = nullptr;
    if (properties::TextForm<T>::Parse(description.to_text, to)) {
        lerp->to = to;
    } else if (Property* source = PathTo<T>(target, description.to_text, holder)) {
        lerp->Watch(holder);
        lerp->get_to = [source] { return source->Get(); };
    } else {
        // An expression that fails as it plays names its file and line.
        lerp->get_to = [target, property, text = description.to_text, named = Named(description)] {
            try {
                return ValueExpressions<T>::GetExpressionResult(target, property, text);
            } catch (const Gluck& error) {
                throw Gluck(error.place, named + ": To \"" + text + "\": " + error.description);
            }
        };
    }

    if (description.duration != 0.0f)
        lerp->duration = description.duration;
    return lerp;
}

} // namespace

LerpValueLoader::LerpValueLoader() = default;

LerpValueLoader::~LerpValueLoader() = default;

bool LerpValueLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (m_description.where.empty())
        m_description.where = vexo::xml::WhereNow(provider);
    if (name == "Property") {
        m_description.property = Atom(value);
        return true;
    }
    if (name == "From") {
        m_description.from_text = value;
        return true;
    }
    if (name == "To") {
        m_description.to_text = value;
        return true;
    }
    if (name == "Update")
        return converter::ParseBool(value, m_description.update_to);
    if (name == "Duration")
        return ReadDuration(provider, value, m_description.duration);
    if (name == "Curve") {
        const Curve curve = FindCurve(value);
        if (!curve)
            return false;
        m_description.curve = curve;
        return true;
    }
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

AnimationFactory LerpValueLoader::MakeCreator()
{
    return [description = m_description](Node* target) { return MakeLerp(target, description); };
}

namespace {

thread_local LerpValueLoader::NoPropertyReport t_no_property;

void ReportNoProperty(Node* target, const Description& description)
{
    if (t_no_property)
        t_no_property(Named(description), description.property, *target);
}

} // namespace

bool LerpValueLoader::Drivable(int type)
{
    return type == properties::kTypeFloat || type == properties::kTypeDouble || type == properties::kTypeVector2 ||
           type == properties::kTypeVector3 || type == properties::kTypeColor || type == properties::kTypeRect;
}

void LerpValueLoader::SetNoPropertyReport(NoPropertyReport report)
{
    t_no_property = std::move(report);
}

std::unique_ptr<AbstractAnimation> LerpValueLoader::MakeLerp(Node* target, const Description& description)
{
    if (!target)
        return nullptr;
    properties::AbstractDependencyProperty* property = target->FindProperty(description.property);
    if (!property || !Drivable(property->GetType())) {
        ReportNoProperty(target, description);
        return nullptr;
    }
    switch (property->GetType()) {
    case properties::kTypeFloat:
        return Build<float>(target, property, description);
    case properties::kTypeDouble:
        return Build<double>(target, property, description);
    case properties::kTypeVector2:
        return Build<math::Vector2<float>>(target, property, description);
    case properties::kTypeVector3:
        return Build<math::Vector3<float>>(target, property, description);
    case properties::kTypeColor:
        return Build<Color>(target, property, description);
    case properties::kTypeRect:
        return Build<math::Rect<float>>(target, property, description);
    default:
        return nullptr;
    }
}

FadeLoader::FadeLoader(bool fadeIn)
{
    static const Atom opacity("Opacity");
    m_description.property = opacity;
    m_description.to_text = fadeIn ? "1.0" : "0.0";
    m_description.duration = 1.0f;
}

FadeLoader::~FadeLoader() = default;

} // namespace vexo::animation::xml
