#pragma once
// Collections of controls: what screens, windows and groups hold, and the
// view over a screen and its open windows that the touch dispatcher and the
// screen's code use while windows are open.
//
// A default collection keeps two lists in insertion order: node-bound
// controls and groups. Finds never descend into groups (a control inside a
// group is found through the group's own collection), while ForEach reaches
// the controls first and then, recursively, the controls of every group;
// groups themselves are never passed to it. A ForEach callable must not add
// to or remove from the collection it walks.
//
// An aggregate does not own its members and must not outlive them. Its
// primary member, which receives additions, is the one added last; adding to
// an aggregate without members fails the assertion "primaryCollection".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/nocopy.h"

namespace game::controls {

class Button;
class CheckButton;
class Control;
class Group;
class Slider;

class ControlCollection : private vexo::Nocopy {
public:
    using Callback = std::function<void(const std::shared_ptr<Control>&)>;

    virtual ~ControlCollection();
    virtual std::shared_ptr<Group> FindGroup(const vexo::Atom& name) = 0;
    virtual std::shared_ptr<Control> FindControl(const vexo::Atom& name) = 0;
    virtual void ForEach(const Callback& callback) = 0;
    virtual void AddGroup(std::shared_ptr<Group> group) = 0;
    virtual void AddControl(std::shared_ptr<Control> control) = 0;
    // The removed object (after its Deactivate), empty when absent.
    virtual std::shared_ptr<Group> RemoveGroup(Group* group) = 0;
    virtual std::shared_ptr<Control> RemoveControl(Control* control) = 0;
    // Deactivate on every control ForEach reaches.
    virtual void DeactivateAll() = 0;
    // Where the controls were declared: a controls file, or a screen file and
    // the line of its "Controls" ("" when not known).
    virtual std::string GetDefinedAt() const { return std::string(); }

    // FindControl as a button, a check button or a slider; empty when there is no
    // control of that name or it is not one.
    std::shared_ptr<Button> FindButton(const vexo::Atom& name);
    std::shared_ptr<CheckButton> FindCheckButton(const vexo::Atom& name);
    std::shared_ptr<Slider> FindSlider(const vexo::Atom& name);

    // Told of every such find whose control is of another kind ("Slider"
    // asked for, a button found): the code then goes without it, as it does
    // without a control that is missing. One for the process (the content
    // check's); none by default.
    using KindMismatchObserver =
        std::function<void(const vexo::Atom& name, const char* asked, const std::shared_ptr<Control>& found)>;
    static void SetKindMismatchObserver(KindMismatchObserver observer);
};

class DefaultControlCollection : public ControlCollection {
public:
    DefaultControlCollection();
    ~DefaultControlCollection() override;

    std::shared_ptr<Group> FindGroup(const vexo::Atom& name) override;
    std::shared_ptr<Control> FindControl(const vexo::Atom& name) override;
    void ForEach(const Callback& callback) override;
    void AddGroup(std::shared_ptr<Group> group) override;
    void AddControl(std::shared_ptr<Control> control) override;
    std::shared_ptr<Group> RemoveGroup(Group* group) override;
    std::shared_ptr<Control> RemoveControl(Control* control) override;
    void DeactivateAll() override;

    // Appends the other's controls, then its groups, each in order, and
    // leaves the other empty.
    void Merge(DefaultControlCollection& other);

    const std::vector<std::shared_ptr<Control>>& GetControls() const { return m_controls; }
    const std::vector<std::shared_ptr<Group>>& GetGroups() const { return m_groups; }

    std::string GetDefinedAt() const override { return m_definedAt; }
    void SetDefinedAt(std::string where) { m_definedAt = std::move(where); }

private:
    std::string m_definedAt;
    std::vector<std::shared_ptr<Control>> m_controls;
    std::vector<std::shared_ptr<Group>> m_groups;
};

class AggregateControlCollection : public ControlCollection {
public:
    AggregateControlCollection();
    ~AggregateControlCollection() override;

    // Appends the member (not owned) and makes it the primary one.
    void AddCollection(ControlCollection* collection);

    std::shared_ptr<Group> FindGroup(const vexo::Atom& name) override;
    std::shared_ptr<Control> FindControl(const vexo::Atom& name) override;
    void ForEach(const Callback& callback) override;
    void AddGroup(std::shared_ptr<Group> group) override;
    void AddControl(std::shared_ptr<Control> control) override;
    std::shared_ptr<Group> RemoveGroup(Group* group) override;
    std::shared_ptr<Control> RemoveControl(Control* control) override;
    void DeactivateAll() override;

private:
    std::vector<ControlCollection*> m_collections;
    ControlCollection* primaryCollection = nullptr;
};

} // namespace game::controls
