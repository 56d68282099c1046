#pragma once
// The registry of control types by element name.
//
// Built in, in this order: "AlphaButton", "CheckBox", "Button",
// "CheckButton", "RadioButton", "EditLine", "Slider", "Area", "GesturesArea",
// "DragAndDrop", "DragArea", "Scroll", "PageScroll",
// "Zoom" (node-bound) and "Group", "RadioGroup"
// (groups). A name registered again keeps its first creator.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "vexo/atom.h"

namespace vexo::lib3d::node {
class Node;
}

namespace game::controls {

class Control;
class Group;

class ControlFactory {
public:
    using ControlCreator = std::function<std::shared_ptr<Control>(const vexo::Atom&, vexo::lib3d::node::Node*)>;
    using GroupCreator = std::function<std::shared_ptr<Group>(const vexo::Atom&)>;

    // Registers the built-in types.
    ControlFactory();
    ~ControlFactory();

    void RegisterControl(const std::string& type, ControlCreator creator);
    void RegisterGroup(const std::string& type, GroupCreator creator);
    bool IsControlType(const std::string& type) const;
    bool IsGroupType(const std::string& type) const;
    // Empty for a type that is not registered.
    std::shared_ptr<Control> CreateControl(const std::string& type, const vexo::Atom& name,
                                           vexo::lib3d::node::Node* node) const;
    std::shared_ptr<Group> CreateGroup(const std::string& type, const vexo::Atom& name) const;

    // Registers the class T under the type name: made from (name, node), or
    // from the name alone for groups.
    template <class T>
    void RegisterControl(const std::string& type)
    {
        RegisterControl(type, [](const vexo::Atom& name, vexo::lib3d::node::Node* node) -> std::shared_ptr<Control> {
            return std::make_shared<T>(name, node);
        });
    }
    template <class T>
    void RegisterGroup(const std::string& type)
    {
        RegisterGroup(type, [](const vexo::Atom& name) -> std::shared_ptr<Group> { return std::make_shared<T>(name); });
    }

private:
    std::map<std::string, ControlCreator> m_controls;
    std::map<std::string, GroupCreator> m_groups;
};

} // namespace game::controls
