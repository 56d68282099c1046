#pragma once
// The "PlaySound" kind of the "Action" element of animation files: at its
// point in an animation it plays a named effect of the sound list once,
// without loop, and keeps no channel. The target node is not used.
//
//     <Action Type="PlaySound" Sound="BubblePop"/>   ("Name" is a synonym)
//
// The kind joins the action registry through the sound service's animation
// creator (vexo/noise/animation/creator.h).
#include <string>

#include "vexo/animation/xml/action/abstract_loader.h"
#include "vexo/atom.h"

namespace vexo::noise::animation {

class PlaySoundLoader : public vexo::animation::xml::action::AbstractLoader {
public:
    // Accepts "Sound" and "Name" (a later one wins); false for any other
    // attribute.
    bool OnAttribute(const std::string& name, const std::string& value) override;
    // An action bound to the name read: it calls play_sound(name, false) and
    // drops the channel.
    vexo::animation::xml::action::ActionFunction create_action() override;

    const Atom& sound() const { return m_sound; }

private:
    Atom m_sound;
};

} // namespace vexo::noise::animation
