// The sound hardware base: joining and leaving the hardware registry.
#include "vexo/noise/hard/hardware.h"

namespace vexo::noise::hard {

const Atom& kind_2d()
{
    static const Atom kind("2D");
    return kind;
}

const Atom& kind_3d()
{
    static const Atom kind("3D");
    return kind;
}

const Atom& kind_surround()
{
    static const Atom kind("Surround");
    return kind;
}

Hardware::Hardware()
{
    Manager::add_hardware(this);
}

Hardware::~Hardware()
{
    Manager::remove_hardware(this);
}

Channel::~Channel() = default;

} // namespace vexo::noise::hard
