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

float VolumeSlider::Snap(float value)
{
    return Snap(value, kSnap);
}

float VolumeSlider::Snap(float value, float edge)
{
    edge = std::max(edge, kSnap);
    float snapped = value;
    if (value < edge)
        snapped = 0.0f;
    if (snapped > 1.0f - edge)
        snapped = 1.0f;
    return snapped;
}

void VolumeSlider::ReachKnob(game::controls::Slider& slider) const
{
    vexo::lib3d::node::Node* node = slider.GetNode();
    vexo::lib3d::node::Node* knob = m_root ? m_root->find_child(vexo::Atom(GetKnobName()), true) : nullptr;
    if (!node || !knob)
        return;
    const vexo::math::Rect<float> groove = node->get_global_bounds();
    const vexo::math::Rect<float> handle = knob->get_global_bounds();
    slider.SetMinSize({groove.width + handle.width, std::max(groove.height, handle.height)});
}

float VolumeSlider::SnapEdge(game::controls::Control* slider) const
{
    vexo::lib3d::node::Node* node = slider ? slider->GetNode() : nullptr;
    vexo::lib3d::node::Node* knob = m_root ? m_root->find_child(vexo::Atom(GetKnobName()), true) : nullptr;
    if (!node || !knob)
        return kSnap;
    const float width = node->get_global_bounds().width;
    if (!(width > 0.0f))
        return kSnap;
    // Never half the range or more: the middle stays a middle.
    return std::min(std::max(kSnap, knob->get_global_bounds().width * 0.5f / width), 0.25f);
}

const char* VolumeSlider::GetSliderName() const
{
    return m_channel == Channel::Music ? "MusicSlider" : "SoundSlider";
}

const char* VolumeSlider::GetKnobName() const
{
    return m_channel == Channel::Music ? "MusicSliderHead" : "SoundSliderHead";
}

const char* VolumeSlider::GetMutedMarkName() const
{
    return m_channel == Channel::Music ? "MusicMuted" : "SoundMuted";
}

void VolumeSlider::ShowStored(game::controls::Control* slider) const
{
    const Profile& profile = Profile::Instance();
    Show(slider, m_channel == Channel::Music ? profile.GetMusicVolume() : profile.GetSoundVolume());
}

void VolumeSlider::Move(game::controls::Control* slider, float value) const
{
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
    vexo::lib3d::node::Node* knob = m_root ? m_root->find_child(vexo::Atom(GetKnobName()), true) : nullptr;
    if (node && knob) {
        const vexo::math::Rect<float> bounds = node->GetBounds();
        const vexo::math::Vector2<float> position(bounds.width * snapped, bounds.height * 0.5f);
        if (knob->Position.Get() != position)
            knob->Position.Set(position);
    }
    // The channel's button shows whether it plays at all.
    vexo::lib3d::node::Node* mark = m_root ? m_root->find_child(vexo::Atom(GetMutedMarkName()), true) : nullptr;
    if (mark && mark->Visibility.Get() != (snapped == 0.0f))
        mark->Visibility.Set(snapped == 0.0f);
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
    Unbind();
}

void VolumePanels::Bind(vexo::lib3d::node::Node* root, game::controls::ControlCollection* controls)
{
    Unbind();
    m_root = root;
    m_sound = controls ? controls->FindCheckButton(vexo::Atom("SoundButton")) : nullptr;
    m_music = controls ? controls->FindCheckButton(vexo::Atom("MusicButton")) : nullptr;
    if (root && (!m_sound.expired() || !m_music.expired()))
        m_touchSlot = vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Connect(this, &VolumePanels::OnTouch);
}

void VolumePanels::Unbind()
{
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
    TouchBegan({(event.x * 0.5f + 0.5f) * bounds.width, (0.5f - event.y * 0.5f) * bounds.height});
}

namespace {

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
    const std::pair<std::weak_ptr<game::controls::CheckButton>*, const char*> panels[] = {
        {&m_sound, "SoundVolume"}, {&m_music, "MusicVolume"}};
    for (const auto& [weak, panelName] : panels) {
        std::shared_ptr<game::controls::CheckButton> button = weak->lock();
        if (!button || !button->IsChecked())
            continue;
        vexo::lib3d::node::Node* panel = m_root->find_child(vexo::Atom(panelName), true);
        vexo::lib3d::node::Node* own = button->GetNode();
        if ((panel && Covers(*panel, point)) || (own && Covers(*own, point)))
            continue;
        button->SetChecked(false);
    }
}
