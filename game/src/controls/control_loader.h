#pragma once
// The loader of a control's element (ScrollLoader, ZoomLoader): it reads
// into the control C and finds named nodes in the scene roots it is given.
// Each control's source defines OnAttribute and OnNode for its own C, and
// reads the elements the controls share through ReadLimitPan and
// ReadAbortOnThreshold; m_limitPan remembers a <LimitPan/> read, so that a
// target named after it takes the limits at once.
#include <memory>
#include <string>
#include <utility>

#include "game/src/controls/control_base.h"
#include "game/src/input/touch_event.h"
#include "vexo/xml/object.h"

namespace game::controls {

// A control's loader, made at its first use for the control and given the
// scene roots it finds nodes in: what a control's GetLoader answers.
template <class Loader, class Control>
Loader* PrepareLoader(std::unique_ptr<Loader>& loader, Control& control, SceneRoots roots)
{
    if (!loader)
        loader = std::make_unique<Loader>(control);
    loader->SetRoots(std::move(roots));
    return loader.get();
}

// An element whose content is accepted and not read (<LimitPan/>).
class SkipContentLoader : public vexo::xml::ObjectANSI {
public:
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
};

// <AbortOnThreshold Value="..."/>: a word of the abort table.
class AbortOnThresholdLoader : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    input::AbortMode value = input::DONT_ABORT;
};

template <class C>
class ControlLoader : public vexo::xml::ObjectANSI {
public:
    explicit ControlLoader(C& control) : m_control(&control) {}
    void SetRoots(SceneRoots roots) { m_roots = std::move(roots); }

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    // <LimitPan/>: the control takes its limits now, and a target named
    // after it takes them at once.
    bool ReadLimitPan(vexo::xml::Provider& provider)
    {
        SkipContentLoader content;
        if (!provider.ParseObject(content))
            return false;
        m_control->UpdateLimits();
        m_limitPan = true;
        return true;
    }
    // <AbortOnThreshold Value="..."/>; without a value, DONT_ABORT.
    bool ReadAbortOnThreshold(vexo::xml::Provider& provider)
    {
        AbortOnThresholdLoader loader;
        if (!provider.ParseObject(loader))
            return false;
        m_control->SetAbortOnThreshold(loader.value);
        return true;
    }

    C* m_control;
    SceneRoots m_roots;
    bool m_limitPan = false;
};

} // namespace game::controls
