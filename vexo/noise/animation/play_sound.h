#pragma once
// The "PlaySound" action of animation files: at its point in an animation it
// plays a named effect of the sound list once, without loop.
//
//     <PlaySound Sound="BubblePop"/>   ("Name" is a synonym of "Sound")
//
// The loader takes the element's attributes one by one and then makes the
// action; the animation service's action-loader factory makes one loader per
// "PlaySound" element.
#include <functional>
#include <string>

#include "vexo/atom.h"

namespace vexo::noise::animation {

class PlaySoundLoader {
public:
    // Accepts "Sound" and "Name" (a later one wins); false for any other
    // attribute.
    bool on_attribute(const std::string& name, const std::string& value);
    // An action bound to the name read: it calls play_sound(name, false) and
    // drops the channel.
    std::function<void()> create_action() const;

    const Atom& sound() const { return m_sound; }

private:
    Atom m_sound;
};

} // namespace vexo::noise::animation
