#pragma once
// The music and sound volume sliders of the options, one behaviour for the
// main menu and the pause window.
//
// A channel's slider control ("MusicSlider", "SoundSlider") moves a knob
// node ("MusicSliderHead", "SoundSliderHead") found below the scene's root.
// A value (the touch across the slider's node, 0 at its left end, 1 at its
// right end) is snapped to the ends (Snap); the knob goes to that share of
// the slider node's width at half its height (set only when it moves) and
// the sound manager plays the channel at the snapped volume. A channel that
// plays silent (snapped to 0) shows its mark over its button: the node
// "MusicMuted" or "SoundMuted" below the root is visible exactly then, from
// the stored volume when the menu or the window opens, and after each move.
//
// The knob is the slider's handle: the slider answers touches over the whole
// knob, also where it overhangs an end of the slider (Bind widens the
// slider's touch area by the knob), and a touch that begins there keeps the
// value shown (Show leaves it on the slider as its last accepted one). The
// ends snap at least as far as half the knob reaches: wherever the knob
// still covers an end, that end is what plays.
//
// Bind connects the slider's value signal to the owner's handler and shows
// the stored volume: opening the menu or the window stores nothing (a byte
// of 7 stays 7 while it plays silent). A move of the player (Move, from the
// owner's handler) stores the snapped value in the profile: what is kept is
// what was heard.
//
// Main thread only.
#include "game/src/controls/control_collection.h"
#include "game/src/controls/slider.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/atom.h"
#include "vexo/input/events.h"
#include "vexo/math/vector.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::node {
class Node;
}

class VolumeSlider {
public:
    enum class Channel { Music, Sound };

    // Values below this play silent, values above 1 - this at full volume.
    static constexpr float kSnap = 0.05f;

    // The value snapped to its ends: below kSnap to 0, then above 1 - kSnap
    // to 1.
    static float Snap(float value);
    // The same with a snap of `edge` (not below kSnap).
    static float Snap(float value, float edge);

    // root: where the knob is found (the Default root of the menu or the
    // window); may be null (no knob is placed then).
    VolumeSlider(Channel channel, vexo::lib3d::node::Node* root) : m_channel(channel), m_root(root) {}

    // The channel's names (scene_names::volume).
    const scene_names::Expected& GetSliderName() const;
    const scene_names::Expected& GetKnobName() const;
    const scene_names::Expected& GetMutedMarkName() const;

    // The channel's slider among the controls connected to the owner's
    // handler (a plain slot taking the control and the value), and the
    // stored volume shown on it. No slider: an empty connection, and the
    // sound manager still plays the stored volume.
    template <class Owner>
    yacsi::Connection Bind(game::controls::ControlCollection* controls, Owner* owner,
                           void (Owner::*handler)(game::controls::Control*, float)) const
    {
        game::controls::Slider* slider = FindSlider(controls);
        yacsi::Connection connection;
        if (slider) {
            connection = slider->valueSignal.ConnectPlain(owner, handler);
            ReachKnob(*slider);
        }
        ShowStored(slider);
        return connection;
    }

    // The stored volume on the slider (null: the knob stays) and in the
    // sound manager; nothing is stored.
    void ShowStored(game::controls::Control* slider) const;
    // The player moved the slider: Show, then the profile stores the snapped
    // value.
    void Move(game::controls::Control* slider, float value) const;
    // The knob (when the slider and the knob exist) and the sound manager
    // at the snapped value; answers it.
    float Show(game::controls::Control* slider, float value) const;

private:
    // The channel's slider among the controls; null when there is none.
    game::controls::Slider* FindSlider(game::controls::ControlCollection* controls) const;
    // The named node below the root; null when it or the root is missing.
    vexo::lib3d::node::Node* FindBelowRoot(const scene_names::Expected& name) const;
    // The slider's touch area widened by the knob (half of it each side).
    void ReachKnob(game::controls::Slider& slider) const;
    // How far from each end values snap: kSnap, or as far as half the knob
    // reaches along the slider when that is further.
    float SnapEdge(game::controls::Control* slider) const;

    Channel m_channel;
    vexo::lib3d::node::Node* m_root;
};

// The options' volume panels ("SoundVolume", "MusicVolume" below the root),
// each open while its check button ("SoundButton", "MusicButton") is
// checked: a touch that begins anywhere but on the open panel or its button
// closes it (the button is unchecked, whose "Uncheck" the scene answers by
// hiding the panel), as the button itself does.
//
// Main thread only.
namespace game::controls {
class CheckButton;
}

class VolumePanels {
public:
    VolumePanels() = default;
    ~VolumePanels();
    VolumePanels(const VolumePanels&) = delete;
    VolumePanels& operator=(const VolumePanels&) = delete;

    // Listens to the touches of the input (the root: where the panels are
    // found, the Default root of the menu or the window; null or no buttons:
    // nothing listens).
    void Bind(vexo::lib3d::node::Node* root, game::controls::ControlCollection* controls);
    void Unbind();
    // A touch beginning at a point of the root's space (x right, y up).
    void TouchBegan(const vexo::math::Vector2<float>& point);

private:
    void OnTouch(vexo::input::TouchEvent& event);

    vexo::lib3d::node::Node* m_root = nullptr;
    std::weak_ptr<game::controls::CheckButton> m_sound;
    std::weak_ptr<game::controls::CheckButton> m_music;
    unsigned long long m_touchSlot = 0;
};
