// The options' volume sliders: the snap, the knob, the sound manager and
// the profile.
#include "sources/Game/Services/VolumeSlider.h"

#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/lib3d/node/node.h"

float VolumeSlider::Snap(float value)
{
    float snapped = value;
    if (value < kSnap)
        snapped = 0.0f;
    if (snapped > 1.0f - kSnap)
        snapped = 1.0f;
    return snapped;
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
    const float snapped = Snap(value);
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
