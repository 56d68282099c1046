// The control-type registry and the built-in types.
#include "game/src/controls/control_factory.h"

#include "game/src/controls/alpha_button.h"
#include "game/src/controls/area.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/drag_and_drop.h"
#include "game/src/controls/edit_line.h"
#include "game/src/controls/group.h"
#include "game/src/controls/scroll.h"
#include "game/src/controls/zoom.h"

namespace game::controls {

// Each call goes through the header's template overload, which wraps make_shared<T> in a lambda
// and passes it to the two-argument overload below. A class listed here must be constructible from
// (name, node), or from the name alone for a group.
ControlFactory::ControlFactory()
{
    RegisterControl<AlphaButton>("AlphaButton");
    RegisterControl<CheckBox>("CheckBox");
    RegisterControl<Button>("Button");
    RegisterControl<CheckButton>("CheckButton");
    RegisterControl<RadioButton>("RadioButton");
    RegisterControl<EditLine>("EditLine");
    RegisterControl<Slider>("Slider");
    RegisterControl<Area>("Area");
    RegisterControl<GesturesArea>("GesturesArea");
    RegisterControl<DragAndDrop>("DragAndDrop");
    RegisterControl<DragArea>("DragArea");
    RegisterControl<Scroll>("Scroll");
    RegisterControl<PageScroll>("PageScroll");
    RegisterControl<Zoom>("Zoom");
    RegisterGroup<Group>("Group");
    RegisterGroup<RadioGroup>("RadioGroup");
}

ControlFactory::~ControlFactory() = default;

void ControlFactory::RegisterControl(const std::string& type, ControlCreator creator)
{
    // emplace leaves an existing entry alone, so a second creator for "Button" is dropped without
    // any report; assigning through operator[] would let the later one win.
    m_controls.emplace(type, std::move(creator));
}

void ControlFactory::RegisterGroup(const std::string& type, GroupCreator creator)
{
    m_groups.emplace(type, std::move(creator));
}

bool ControlFactory::IsControlType(const std::string& type) const
{
    // Controls and groups live in separate maps, so a name registered in both answers true here
    // and in IsGroupType.
    return m_controls.count(type) != 0;
}

bool ControlFactory::IsGroupType(const std::string& type) const
{
    return m_groups.count(type) != 0;
}

std::shared_ptr<Control> ControlFactory::CreateControl(const std::string& type, const vexo::Atom& name,
                                                       vexo::lib3d::node::Node* node) const
{
    // find adds no entry for an unknown type, which operator[] would do, and it works in a const
    // method. The creator found is called directly, so a registered std::function must not be
    // empty.
    auto found = m_controls.find(type);
    return found == m_controls.end() ? nullptr : found->second(name, node);
}

std::shared_ptr<Group> ControlFactory::CreateGroup(const std::string& type, const vexo::Atom& name) const
{
    auto found = m_groups.find(type);
    return found == m_groups.end() ? nullptr : found->second(name);
}

} // namespace game::controls
