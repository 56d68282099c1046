#pragma once
// The base of the loaders of animation elements, with the attributes every
// element takes, and the wrapping of an element's factory by them.
//
// An element loader reads its element (attributes first, then child
// elements), is asked once for MakeFactory and is then destroyed; the
// factory holds copies of everything it needs. Nothing about nodes or
// properties is resolved while a file is read: every call of the factory
// (every start of the animation) resolves them against the node tree of that
// moment.
//
// Common attributes, compared exactly:
//   "Child"       a node path (vexo/animation/xml/paths.h) from the node the
//                 factory is called with;
//   "Target",     a node name looked up from the node the Child path reached
//   "TargetNode"  (FindTargetNode); of the two, the later attribute wins.
// Every other name is refused, which fails the animation file.
//
// Animations made from files never touch a destroyed node: an element type
// that reads or writes nodes holds them through vexo::WowPtr and, once one is
// gone, sets nothing and answers all of dt (it counts as finished).
#include <functional>
#include <string>

#include "vexo/animation/animation_factory.h"
#include "vexo/atom.h"
#include "vexo/xml/object.h"

namespace vexo::animation::xml {

// An animation's "Duration": seconds, a finite number of 0 or more. Anything
// else is refused, the reader told why (vexo::xml::Refuse): "Duration
// \"-1\" is no duration (allowed: a number of seconds from 0)".
bool ReadDuration(vexo::xml::Provider& provider, const std::string& value, float& out);

class AbstractAnimationLoader : public vexo::xml::ObjectANSI {
public:
    AbstractAnimationLoader();
    ~AbstractAnimationLoader() override;

    // Refuses every child element; composite element types override it.
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    // Refuses text content.
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    // The common attributes; element types take their own first and hand the
    // other names here.
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    // The element type's own factory: called with the already resolved target
    // node (never null), it makes the element's animation, owned by the
    // caller, or none.
    virtual AnimationFactory MakeCreator() = 0;

    // The own factory wrapped by the common attributes (CreateAtNode).
    AnimationFactory MakeFactory();

    const Atom& GetChildPath() const { return m_child_path; }
    const std::string& GetTargetName() const { return m_target_name; }

    // While set (on this thread), a wrapped factory whose Child path leads
    // to no node from the node it is called with tells it: "FILE:LINE" of
    // the element's Child (empty when unknown), the path and that node. The
    // game makes no animation there without a word; the content check asks.
    using NoNodeReport = std::function<void(const std::string& where, const Atom& path, lib3d::node::Node& node)>;
    static void SetNoNodeReport(NoNodeReport report);

protected:
    std::string m_target_name;
    Atom m_child_path;
    // Where the element's Child was read, for the words of the report.
    std::string m_child_where;
};

// What the wrapped factory runs at every start: n = ResolveNodePath (node,
// child path); none when it leads nowhere; with a target name n becomes
// FindTargetNode (n, name); then the own factory's animation for n (an empty
// own factory gives none).
std::unique_ptr<AbstractAnimation> CreateAtNode(const AnimationFactory& own, lib3d::node::Node* node,
                                                const Atom& childPath, const std::string& targetName);

} // namespace vexo::animation::xml
