#pragma once
// The loader of a control's element (ScrollLoader, ZoomLoader): it reads
// into the control C and finds named nodes in the scene roots it is given.
// Each control's source defines OnAttribute and OnNode for its own C;
// m_limitPan remembers a <LimitPan/> read, so that a target named after it
// takes the limits at once.
#include <string>
#include <utility>

#include "game/src/controls/control_base.h"
#include "vexo/xml/object.h"

namespace game::controls {

template <class C>
class ControlLoader : public vexo::xml::ObjectANSI {
public:
    explicit ControlLoader(C& control) : m_control(&control) {}
    void SetRoots(SceneRoots roots) { m_roots = std::move(roots); }

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    C* m_control;
    SceneRoots m_roots;
    bool m_limitPan = false;
};

} // namespace game::controls
