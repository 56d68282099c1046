// The "PlaySound" action loader.
#include "vexo/noise/animation/play_sound.h"

#include "vexo/noise/sounds.h"

namespace vexo::noise::animation {

bool PlaySoundLoader::on_attribute(const std::string& name, const std::string& value)
{
    if (name != "Sound" && name != "Name")
        return false;
    m_sound = Atom(value);
    return true;
}

std::function<void()> PlaySoundLoader::create_action() const
{
    return [sound = m_sound] { play_sound(sound, false); };
}

} // namespace vexo::noise::animation
