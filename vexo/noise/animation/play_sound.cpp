// The "PlaySound" action kind.
#include "vexo/noise/animation/play_sound.h"

#include "vexo/noise/sounds.h"

namespace vexo::noise::animation {

// OnAttribute fills m_sound, and create_action copies it into the function it returns, so the
// action still works after the loader is reused or destroyed.
bool PlaySoundLoader::OnAttribute(const std::string& name, const std::string& value)
{
    if (name != "Sound" && name != "Name")
        return false;
    m_sound = Atom(value);
    return true;
}

vexo::animation::xml::action::ActionFunction PlaySoundLoader::create_action()
{
    return [sound = m_sound](lib3d::node::Node*) { play_sound(sound, false); };
}

} // namespace vexo::noise::animation
