#pragma once
// The loaders of the structure elements of animation files:
//   "Loop"      repeats one child element; "Repeats" (integer) counts the
//               rounds, 0 or less (the default) repeats forever. A later
//               child element replaces an earlier one. Without a child (or
//               when the child's target is not found) the loop ends at once.
//   "Sequence"  runs its child elements one after the other,
//   "Combine"   side by side; "Speed" (float, default 1) scales time. A child
//               whose target is not found is left out.
//   "Pause"     waits "Duration" seconds (0, ending at once, when not given);
//               takes no child element.
// Values that do not convert, unknown attributes and child elements that the
// element factory does not know are refused, failing the file. Children
// resolve their own Child and Target from the node their parent's factory
// was called with, which is the parent's target. Every start builds a new,
// independent animation tree.
#include <memory>
#include <vector>

#include "vexo/animation/xml/abstract_animation_loader.h"

namespace vexo::animation::xml {

class LoopLoader : public AbstractAnimationLoader {
public:
    LoopLoader();
    ~LoopLoader() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    AnimationFactory MakeCreator() override;

    // A loop around what the child factory makes for the target (an empty
    // factory or none made: no child); Repeats above 0 sets the count.
    static std::unique_ptr<AbstractAnimation> MakeLoop(lib3d::node::Node* target, const AnimationFactory& child,
                                                       int repeats);

private:
    std::unique_ptr<AbstractAnimationLoader> m_child;
    int m_repeats = 0;
};

// The children and "Speed" of "Sequence" and "Combine".
class ChildListLoader : public AbstractAnimationLoader {
public:
    ChildListLoader();
    ~ChildListLoader() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

protected:
    // The children's wrapped factories, in reading order.
    std::vector<AnimationFactory> MakeChildFactories();

    std::vector<std::unique_ptr<AbstractAnimationLoader>> m_children;
    float m_speed = 1.0f;
};

class SequenceLoader : public ChildListLoader {
public:
    AnimationFactory MakeCreator() override;
    // A sequence of what each child factory makes for the target, in order.
    static std::unique_ptr<AbstractAnimation> MakeSequence(lib3d::node::Node* target, float speed,
                                                           const std::vector<AnimationFactory>& children);
};

class CombineLoader : public ChildListLoader {
public:
    AnimationFactory MakeCreator() override;
    static std::unique_ptr<AbstractAnimation> MakeCombine(lib3d::node::Node* target, float speed,
                                                          const std::vector<AnimationFactory>& children);
};

class PauseLoader : public AbstractAnimationLoader {
public:
    PauseLoader();
    ~PauseLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    AnimationFactory MakeCreator() override;

    static std::unique_ptr<AbstractAnimation> MakePause(float duration);

private:
    float m_duration = 0.0f;
};

} // namespace vexo::animation::xml
