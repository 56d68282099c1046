// The options' volume sliders: the snap, the knob, the sound manager and
// the profile.
#include "sources/Game/Services/VolumeSlider.h"

#include <algorithm>
#include <cmath>

#include "game/src/controls/check_button.h"
#include "vexo/input/event_bus.h"

#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/lib3d/node/node.h"

// Keeps a channel's knob, muted mark and audible volume in step, and unchecks the volume buttons
// when a touch begins elsewhere. Stored and moved values both pass through Show, which snaps them
// before using them; only Move writes the result to the profile. Nodes are looked up by name at
// each use, and a missing one drops just the part that needs it. VolumePanels works apart from
// this: Bind connects it to the touch bus, and it keeps a plain pointer to the root, so Unbind
// must come before the root is destroyed.
float VolumeSlider::Snap(float value)
{
    return Snap(value, kSnap);
}

// Pulls values near either end onto it. With an edge of 0.25 in force, 0.2 gives 0 and 0.8 gives
// 1, while 0.25 and 0.75 stay because both comparisons are strict.
float VolumeSlider::Snap(float value, float edge)
{
    edge = std::max(edge, kSnap);
    float snapped = value;
    if (value < edge)
        snapped = 0.0f;
    // Testing the snapped value gives the low end precedence if the two zones overlap: with an
    // edge of 0.7, 0.6 has become 0 and is not above 0.3, so it stays 0.
    if (snapped > 1.0f - edge)
        snapped = 1.0f;
    return snapped;
}

game::controls::Slider* VolumeSlider::FindSlider(game::controls::ControlCollection* controls) const
{
    if (!controls)
        return nullptr;
    if (m_root)
        return scene_names::Find<game::controls::Slider>(scene_names::Scope(*m_root, controls), GetSliderName());
    // The returned pointer carries no ownership, so the control must be kept alive elsewhere while
    // it is used.
    return controls->FindSlider(vexo::Atom(GetSliderName().name)).get();
}

vexo::lib3d::node::Node* VolumeSlider::FindBelowRoot(const scene_names::Expected& name) const
{
    return m_root ? scene_names::Find(scene_names::Scope(*m_root), name) : nullptr;
}

void VolumeSlider::ReachKnob(game::controls::Slider& slider) const
{
    vexo::lib3d::node::Node* node = slider.GetNode();
    vexo::lib3d::node::Node* knob = FindBelowRoot(GetKnobName());
    if (!node || !knob)
        return;
    // A groove 200 wide with a knob 40 wide asks for 240, room for the knob at both ends of its
    // travel; the height is the larger of the two.
    const vexo::math::Rect<float> groove = node->get_global_bounds();
    const vexo::math::Rect<float> handle = knob->get_global_bounds();
    slider.SetMinSize({groove.width + handle.width, std::max(groove.height, handle.height)});
}

// Expresses half the knob's width as a fraction of the groove: 40 on 200 gives 0.1, used unless
// kSnap is larger, and 120 on 200 gives 0.3, capped at 0.25.
float VolumeSlider::SnapEdge(game::controls::Control* slider) const
{
    vexo::lib3d::node::Node* node = slider ? slider->GetNode() : nullptr;
    vexo::lib3d::node::Node* knob = FindBelowRoot(GetKnobName());
    if (!node || !knob)
        return kSnap;
    const float width = node->get_global_bounds().width;
    // The negated test also turns away a width that is not a number, besides the zero that would
    // divide below.
    if (!(width > 0.0f))
        return kSnap;
    // Never half the range or more: the middle stays a middle.
    return std::min(std::max(kSnap, knob->get_global_bounds().width * 0.5f / width), 0.25f);
}

const scene_names::Expected& VolumeSlider::GetSliderName() const
{
    return m_channel == Channel::Music ? scene_names::volume::kMusicSlider : scene_names::volume::kSoundSlider;
}

const scene_names::Expected& VolumeSlider::GetKnobName() const
{
    return m_channel == Channel::Music ? scene_names::volume::kMusicSliderHead : scene_names::volume::kSoundSliderHead;
}

const scene_names::Expected& VolumeSlider::GetMutedMarkName() const
{
    return m_channel == Channel::Music ? scene_names::volume::kMusicMuted : scene_names::volume::kSoundMuted;
}

// Leaves the profile untouched: where snapping alters the stored volume, the profile keeps the old
// number until the next Move.
void VolumeSlider::ShowStored(game::controls::Control* slider) const
{
    const Profile& profile = Profile::Instance();
    Show(slider, m_channel == Channel::Music ? profile.GetMusicVolume() : profile.GetSoundVolume());
}

void VolumeSlider::Move(game::controls::Control* slider, float value) const
{
    // Storing what Show returns, not the raw value, makes the profile agree with the knob and the
    // sound manager.
    const float snapped = Show(slider, value);
    if (m_channel == Channel::Music)
        Profile::Instance().SetMusicVolume(snapped);
    else
        Profile::Instance().SetSoundVolume(snapped);
}

float VolumeSlider::Show(game::controls::Control* slider, float value) const
{
    const float snapped = Snap(value, SnapEdge(slider));
    // A touch that begins beside the slider's range (on the knob where it
    // overhangs an end) reports what is shown, not an older touch.
    if (auto* control = dynamic_cast<game::controls::Slider*>(slider))
        control->ShowValue(snapped);
    vexo::lib3d::node::Node* node = slider ? slider->GetNode() : nullptr;
    vexo::lib3d::node::Node* knob = FindBelowRoot(GetKnobName());
    if (node && knob) {
        // The knob is placed in the slider's own bounds, not the global ones SnapEdge measures: at
        // 0.5 on a width of 200 its x is 100.
        const vexo::math::Rect<float> bounds = node->GetBounds();
        const vexo::math::Vector2<float> position(bounds.width * snapped, bounds.height * 0.5f);
        if (knob->Position.Get() != position)
            knob->Position.Set(position);
    }
    // The channel's button shows whether it plays at all.
    vexo::lib3d::node::Node* mark = FindBelowRoot(GetMutedMarkName());
    // The exact comparison with 0 works because Snap assigns a literal 0 to values near the low
    // end.
    if (mark && mark->Visibility.Get() != (snapped == 0.0f))
        mark->Visibility.Set(snapped == 0.0f);
    // Reached even when the slider or its nodes are missing, so the volume takes effect without
    // anything to show it.
    if (m_channel == Channel::Music)
        SoundManager::Instance().SetMusicVolume(snapped);
    else
        SoundManager::Instance().SetSoundVolume(snapped);
    return snapped;
}

// ---------------------------------------------------------------------------
// VolumePanels

VolumePanels::~VolumePanels()
{
    // The bus connection refers to this object, so it must end before the object does.
    Unbind();
}

void VolumePanels::Bind(vexo::lib3d::node::Node* root, game::controls::ControlCollection* controls)
{
    // Dropping the earlier connection first keeps a second Bind from leaving two touch handlers.
    Unbind();
    m_root = root;
    const auto find = [controls](const scene_names::Expected& name) {
        std::shared_ptr<game::controls::Control> found =
            controls ? controls->FindControl(vexo::Atom(name.name)) : nullptr;
        // A missing control or one of another type gives null, which leaves the weak pointer
        // expired.
        return std::dynamic_pointer_cast<game::controls::CheckButton>(found);
    };
    m_sound = find(scene_names::volume::kSoundButton);
    m_music = find(scene_names::volume::kMusicButton);
    if (root && (!m_sound.expired() || !m_music.expired()))
        m_touchSlot = vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Connect(this, &VolumePanels::OnTouch);
}

void VolumePanels::Unbind()
{
    // Slot 0 stands for no connection, which makes repeated calls harmless.
    if (m_touchSlot != 0)
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Disconnect(m_touchSlot);
    m_touchSlot = 0;
    m_root = nullptr;
}

void VolumePanels::OnTouch(vexo::input::TouchEvent& event)
{
    if (event.phase != vexo::input::TouchEvent::Began || !m_root)
        return;
    // From the input's square (x right, y down, -1 to 1) to the root's space.
    const vexo::math::Rect<float> bounds = m_root->GetBounds();
    // The y axis is flipped: on a root of 960 by 640, an event at (0.5, -1) becomes (720, 640).
    TouchBegan({(event.x * 0.5f + 0.5f) * bounds.width, (0.5f - event.y * 0.5f) * bounds.height});
}

namespace {

// A hidden node rules out its whole branch, while children of a visible node count even where they
// reach beyond its bounds. The edges are excluded: with x 100 and width 50, 149 is within and 150
// is not.
bool Covers(vexo::lib3d::node::Node& node, const vexo::math::Vector2<float>& point)
{
    if (!node.is_visible())
        return false;
    const vexo::math::Rect<float> g = node.get_global_bounds();
    if (std::fabs(g.x + g.width * 0.5f - point.x) < g.width * 0.5f &&
        std::fabs(g.y + g.height * 0.5f - point.y) < g.height * 0.5f)
        return true;
    for (vexo::lib3d::node::Node* child : node.get_children())
        if (child && Covers(*child, point))
            return true;
    return false;
}

} // namespace

void VolumePanels::TouchBegan(const vexo::math::Vector2<float>& point)
{
    const std::pair<std::weak_ptr<game::controls::CheckButton>*, const scene_names::Expected*> panels[] = {
        {&m_sound, &scene_names::volume::kSoundVolume}, {&m_music, &scene_names::volume::kMusicVolume}};
    for (const auto& [weak, panelName] : panels) {
        std::shared_ptr<game::controls::CheckButton> button = weak->lock();
        if (!button || !button->IsChecked())
            continue;
        vexo::lib3d::node::Node* panel = scene_names::Find(scene_names::Scope(*m_root), *panelName);
        vexo::lib3d::node::Node* own = button->GetNode();
        // Each panel is judged by itself, so a touch on one open panel still unchecks the other's
        // button unless that panel or button covers the point too.
        if ((panel && Covers(*panel, point)) || (own && Covers(*own, point)))
            continue;
        button->SetChecked(false);
    }
}
