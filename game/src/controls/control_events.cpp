// Control events and their "Events" element.
#include "game/src/controls/control_events.h"

#include "game/src/controls/control.h"
#include "vexo/converter.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace game::controls {

// Maps event names to node broadcasts, filled from XML or by SetEvent and fired by Raise. Raise
// looks the name up, picks the control's node or the top of its tree, and broadcasts the
// configured message from there. An unknown name, or a control without a node, makes it do
// nothing. OnNode parses an Event child with an EventInfoParser and stores the result through
// SetEvent.
void ControlEvents::Raise(const std::string& name)
{
    auto entry = m_events.find(name);
    if (entry == m_events.end())
        return;
    vexo::lib3d::node::Node* node = m_control->GetNode();
    if (!node)
        return;
    if (entry->second.fromRoot)
        node = node->get_top();
    // Copied: a handler may replace the entry while the broadcast runs.
    const EventInfo info = entry->second;
    node->get_broadcast().broadcast(vexo::Atom(info.broadcast), info.includeChildren);
}

void ControlEvents::SetEvent(const std::string& name, const EventInfo& info)
{
    // Replaces an entry of the same name, so the last of two Event elements with one name wins.
    m_events[name] = info;
}

const EventInfo* ControlEvents::FindEvent(const std::string& name) const
{
    auto entry = m_events.find(name);
    return entry == m_events.end() ? nullptr : &entry->second;
}

bool ControlEvents::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Event")
        return false;
    // Parsed into a temporary, so a refused attribute leaves the table unchanged.
    EventInfoParser parser;
    if (!provider.ParseObject(parser))
        return false;
    SetEvent(parser.name, parser.info);
    return true;
}

bool EventInfoParser::OnAttribute(vexo::xml::Provider&, const std::string& attribute, const std::string& value)
{
    if (attribute == "Name") {
        name = value;
        return true;
    }
    if (attribute == "Broadcast") {
        info.broadcast = value;
        return true;
    }
    if (attribute == "FromRoot")
        return vexo::converter::ParseBool(value, info.fromRoot);
    if (attribute == "IncludeChildren")
        return vexo::converter::ParseBool(value, info.includeChildren);
    return false;
}

} // namespace game::controls
