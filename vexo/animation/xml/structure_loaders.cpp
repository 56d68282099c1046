/*
 * Reads the elements that give an animation file its structure and turns them into factories.
 * While the file is parsed, OnNode and OnAttribute store child loaders and settings in members.
 * MakeCreator then copies the settings and the children's factories into a lambda, which calls the
 * matching static Make function with the target it receives at each start. The lambdas capture
 * values and not the loader, so a MakeCreator call made before parsing ends would miss whatever is
 * read later.
 */
#include "vexo/animation/xml/structure_loaders.h"

#include <utility>

#include "vexo/animation/composite.h"
#include "vexo/animation/xml/loader_factory.h"
#include "vexo/converter.h"

namespace vexo::animation::xml {

namespace {

using lib3d::node::Node;

// Shared by Sequence and Combine, which differ here in the composite type alone. Each child
// factory receives the same target as the composite, and children are added in vector order.
template <class Composite>
std::unique_ptr<AbstractAnimation> MakeComposite(Node* target, float speed,
                                                 const std::vector<AnimationFactory>& children)
{
    auto composite = std::make_unique<Composite>();
    composite->speed = speed;
    for (const AnimationFactory& child : children)
        composite->Add(child(target)); // none is left out
    return composite;
}

} // namespace

// ---- Loop ----

LoopLoader::LoopLoader() = default;

LoopLoader::~LoopLoader() = default;

bool LoopLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    std::unique_ptr<AbstractAnimationLoader> child = LoaderFactory::Instance().Create(name);
    if (!child)
        return false;
    // The child is stored before it is parsed, so an earlier child is gone even when parsing the
    // new one fails. The reference passed on below stays valid because m_child owns the loader.
    m_child = std::move(child);
    return provider.ParseObject(*m_child);
}

bool LoopLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Repeats")
        return converter::ParseInt(value, m_repeats);
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

AnimationFactory LoopLoader::MakeCreator()
{
    // Without a child the factory stays empty, which MakeLoop tests before calling it. MakeFactory
    // is used rather than the child's MakeCreator, so that the wrapping which finds the child's
    // own target is kept.
    AnimationFactory child = m_child ? m_child->MakeFactory() : AnimationFactory();
    return [child = std::move(child), repeats = m_repeats](Node* target) { return MakeLoop(target, child, repeats); };
}

std::unique_ptr<AbstractAnimation> LoopLoader::MakeLoop(Node* target, const AnimationFactory& child, int repeats)
{
    auto loop = std::make_unique<Loop>(child ? child(target) : nullptr);
    // Zero and negative counts never reach SetRepeats: both 0 and -3 leave the loop as it was
    // constructed.
    if (repeats > 0)
        loop->SetRepeats(repeats);
    return loop;
}

// ---- Sequence and Combine ----

ChildListLoader::ChildListLoader() = default;

ChildListLoader::~ChildListLoader() = default;

bool ChildListLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    std::unique_ptr<AbstractAnimationLoader> child = LoaderFactory::Instance().Create(name);
    // Unlike in LoopLoader, the child joins the list only after it has been parsed completely, so
    // m_children holds no half-read loader.
    if (!child || !provider.ParseObject(*child))
        return false;
    m_children.push_back(std::move(child));
    return true;
}

bool ChildListLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Speed")
        return converter::ParseFloat(value, m_speed);
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

std::vector<AnimationFactory> ChildListLoader::MakeChildFactories()
{
    std::vector<AnimationFactory> factories;
    factories.reserve(m_children.size());
    for (const auto& child : m_children)
        factories.push_back(child->MakeFactory());
    return factories;
}

AnimationFactory SequenceLoader::MakeCreator()
{
    // The child factories are built once, here, and run again at every start.
    return [children = MakeChildFactories(), speed = m_speed](Node* target) {
        return MakeSequence(target, speed, children);
    };
}

std::unique_ptr<AbstractAnimation> SequenceLoader::MakeSequence(Node* target, float speed,
                                                                const std::vector<AnimationFactory>& children)
{
    return MakeComposite<Sequence>(target, speed, children);
}

AnimationFactory CombineLoader::MakeCreator()
{
    return [children = MakeChildFactories(), speed = m_speed](Node* target) {
        return MakeCombine(target, speed, children);
    };
}

std::unique_ptr<AbstractAnimation> CombineLoader::MakeCombine(Node* target, float speed,
                                                              const std::vector<AnimationFactory>& children)
{
    return MakeComposite<Combine>(target, speed, children);
}

// ---- Pause ----

PauseLoader::PauseLoader() = default;

PauseLoader::~PauseLoader() = default;

bool PauseLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Duration")
        return ReadDuration(provider, value, m_duration);
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

AnimationFactory PauseLoader::MakeCreator()
{
    // The target is ignored, since a pause depends on its duration alone.
    return [duration = m_duration](Node*) { return MakePause(duration); };
}

std::unique_ptr<AbstractAnimation> PauseLoader::MakePause(float duration)
{
    return std::make_unique<Pause>(duration);
}

} // namespace vexo::animation::xml
