#pragma once
// The sound service's part in animation files: registers the "PlaySound"
// action kind (vexo/noise/animation/play_sound.h) in the action registry,
// so that animations can cue named effects of the sound list. It takes its
// slot in the application's service chain after the sound services and the
// scene service (vexo/application.h). Kinds stay registered until the
// process ends (the registry keeps the first creator of a name, so starting
// the service again changes nothing).
#include "vexo/creator.h"

namespace vexo::noise::animation {

class Creator : public virtual ::vexo::Creator {
public:
    Creator();
    ~Creator() override;
};

} // namespace vexo::noise::animation
