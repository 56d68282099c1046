#pragma once
// The loader of the "Action" element of animation files: a one-shot step
// run on the target each time its turn comes (on its first update, and
// again after every Reset, so once per round of a loop); it ends in that
// update and hands all of its time on.
//
// Attributes arrive in document order. "Type" names the kind
// (vexo/animation/xml/action/loader_factory.h) and creates its loader; a
// second "Type" replaces the first, and what the first took is lost. Every
// later attribute goes to the kind first, then to the common attributes;
// a kind's attribute before "Type" is therefore refused and fails the file,
// as is a child element.
//
// An "Action" without "Type", or whose "Type" names no registered kind,
// loads and does nothing when it runs (it ends at once), so files still load
// where a kind is not registered (a program without the sound service and
// "PlaySound"): after a "Type" that names no registered kind, attributes
// that are not common ones are passed over. Without any "Type" they are
// refused.
//
// The action is bound to its target weakly: a target destroyed before the
// action runs is left alone. A value the kind can never take on the target
// (its check) is refused when the animation is made, and an error of the
// action as it runs is said with the element's file and line (not an error
// of what the action starts: a broadcast's listeners name their own).
#include <memory>
#include <string>

#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/animation/xml/action/abstract_loader.h"

namespace vexo::animation::xml {

class ActionLoader : public AbstractAnimationLoader {
public:
    ActionLoader();
    ~ActionLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    AnimationFactory MakeCreator() override;

    // The action on the target, as an animation; an empty action makes one
    // that does nothing.
    static std::unique_ptr<AbstractAnimation> MakeExecuteAction(lib3d::node::Node* target,
                                                                const action::ActionFunction& action);

    // The kind's loader held now, or null.
    action::AbstractLoader* GetKind() const { return m_kind.get(); }

private:
    std::unique_ptr<action::AbstractLoader> m_kind;
    // "FILE:LINE: <Action> KIND" of the element, for the words of a value it
    // cannot take (when made) or an error as it runs.
    std::string m_where;
    std::string m_type;
    // The last "Type" named no registered kind.
    bool m_unknown_kind = false;
};

} // namespace vexo::animation::xml
