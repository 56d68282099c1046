// The heads-up display's time label.
#include "sources/Game/Hud/TimeLabel.h"

#include <algorithm>
#include <cmath>

#include <boost/format.hpp>

#include "sources/Game/Services/SceneNames.h"
#include "vexo/animation/composite.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/text.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;

const char* const kTimeLabelPlace = "GUIController::GUIController";

const vexo::Atom& PulseName()
{
    static const vexo::Atom name("Pulse");
    return name;
}

const vexo::Atom& TargetScaleName()
{
    static const vexo::Atom name("TargetScale");
    return name;
}

} // namespace

// Cuts rather than rounds, so a time is never shown before it is reached: 59.97 gives "59.9", not
// "60.0".
std::wstring FormatOneDecimal(float seconds)
{
    // The negated test also catches NaN, which would pass a plain "seconds <= 0" and then reach
    // the integer casts.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    // Far beyond any level's length; keeps the conversion defined.
    seconds = std::min(seconds, 1.0e9f);
    const auto whole = static_cast<long long>(seconds);
    // The remainder keeps this a single digit should the float product round up to 10.
    const auto tenth = static_cast<long long>((seconds - static_cast<float>(whole)) * 10.0f) % 10;
    return (boost::wformat(L"%1%.%2%") % whole % tenth).str();
}

TimeLabel::TimeLabel(vexo::lib3d::node::Node* root, float starTime) : m_starTime(starTime), m_label(nullptr)
{
    if (!root)
        throw vexo::Gluck(kTimeLabelPlace, "no display node");
    m_label = &scene_names::Require<vexo::lib3d::node::Text>(scene_names::Scope(*root), scene_names::hud::kTimeLabel);
    if (!m_label->FindPropertyAs<Vector2>(TargetScaleName()))
        throw vexo::Gluck(kTimeLabelPlace, "Property \"TargetScale\" of \"TimeLabel\" not found");
    if (!m_label->get_animations().get_definition(PulseName()))
        throw vexo::Gluck(kTimeLabelPlace, "Animation \"Pulse\" of \"TimeLabel\" not found");
}

void TimeLabel::Update(float dt)
{
    // While either flag is off the time stands still, and counting later goes on from the same
    // value.
    if (!m_started || !m_enabled)
        return;
    const float old = m_time;
    m_time += dt;
    // True only for the step that crosses the star time: with 30, a step from 29.9 to 30.1 fires
    // and the next, from 30.1, does not.
    if (old < m_starTime && m_starTime <= m_time)
        OnStarTimeReached();
    Refresh();
}

void TimeLabel::OnStarTimeReached()
{
    m_label->get_animations().stop(PulseName());
    m_label->get_broadcast().broadcast(vexo::Atom("Finish"), false);
}

void TimeLabel::Refresh()
{
    const std::wstring text = FormatOneDecimal(m_time);
    if (text != m_label->get_text())
        m_label->set_text(text, false);
    // From the star time on only the text changes; colour, target scale and speed keep their last
    // values.
    if (!(m_time < m_starTime))
        return;
    const float half = m_starTime / 2.0f;
    // White fades to yellow in the first half and yellow to red in the second: with a star time of
    // 40, 10 s gives (1, 1, 0.5) and 30 s gives (1, 0.5, 0).
    if (m_time < half) {
        const float m = m_time / half;
        m_label->set_material_color(vexo::Color(1.0f, 1.0f, 1.0f - m, 1.0f));
    } else {
        const float m = m_time / half - 1.0f;
        m_label->set_material_color(vexo::Color(1.0f, 1.0f - m, 0.0f, 1.0f));
    }
    const float target = std::min(m_time / m_starTime * kPulseGrowth + 1.0f, kPulseMaxScale);
    if (auto* property = m_label->FindPropertyAs<Vector2>(TargetScaleName()))
        property->Set(Vector2{target, target});
    // Rises from 1 towards 2 as the star time nears: 30 s of 40 gives 1.75.
    const float speed = m_time / m_starTime + 1.0f;
    vexo::animation::AbstractAnimation* pulse = m_label->get_animations().find(PulseName());
    // The speed is set through the concrete composite type, hence the two casts; a null pulse
    // fails both and nothing is changed.
    if (auto* sequence = dynamic_cast<vexo::animation::Sequence*>(pulse))
        sequence->speed = speed;
    else if (auto* combine = dynamic_cast<vexo::animation::Combine*>(pulse))
        combine->speed = speed;
}

void TimeLabel::StopPulse()
{
    m_label->get_animations().stop(PulseName());
    // A pulse stopped in mid-beat could leave the label enlarged, so the scale is put back after
    // the stop.
    m_label->Scale = Vector2{1.0f, 1.0f};
}
