#pragma once
// A control's event table: control events by name, each turned into a
// broadcast on the scene graph so that scene files can animate controls
// without game code.
//
// Concrete controls add an entry for each event they raise ("Down", "Up",
// "Click", ...), which broadcasts the event's own name on the control's node
// alone. The control element's "Events" child adds or replaces entries:
//
//   <Events>
//     <Event Name="Click" Broadcast="Pressed" FromRoot="true"/>
//   </Events>
//
// An "Event" without IncludeChildren repeats its broadcast on the whole
// subtree (IncludeChildren defaults to true there); FromRoot broadcasts on
// the topmost ancestor of the node instead.
#include <map>
#include <string>

#include "vexo/xml/object.h"

namespace game::controls {

class Control;

struct EventInfo {
    std::string broadcast;
    bool fromRoot = false;
    bool includeChildren = true;
};

class ControlEvents : public vexo::xml::ObjectANSI {
public:
    explicit ControlEvents(Control& control) : m_control(&control) {}

    // Broadcasts the entry's name on the control's node (or its topmost
    // ancestor). Nothing for a name without an entry, and nothing once the
    // control has no live node.
    void Raise(const std::string& name);
    // Stores the entry, replacing one of the same name.
    void SetEvent(const std::string& name, const EventInfo& info);
    // The entry of that name, or null.
    const EventInfo* FindEvent(const std::string& name) const;

    // The "Events" element: "Event" children only, no attributes.
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    Control* m_control;
    std::map<std::string, EventInfo> m_events;
};

// One "Event" element: "Name", "Broadcast", "FromRoot", "IncludeChildren".
class EventInfoParser : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    std::string name;
    EventInfo info;
};

} // namespace game::controls
