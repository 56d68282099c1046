#pragma once
// The element loaders of animation files by element name.
//
// Registered by the engine: "LerpValue" (LerpValueLoader), "Loop"
// (LoopLoader), "Sequence" (SequenceLoader), "Combine" (CombineLoader),
// "Pause" (PauseLoader), "FadeIn" and "FadeOut" (FadeLoader with the fade-in
// flag true and false), "FollowValue" (FollowValueLoader), "Frames"
// (FrameAnimationLoader), "Action" (ActionLoader), "Shake" (ShakeLoader).
// Other element types join through Register
// (a name registered again takes the new creator). Names are compared
// exactly. Created on first use and kept until the process ends; main thread
// only.
#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/factory.h"

namespace vexo::animation::xml {

class LoaderFactory : public Factory<AbstractAnimationLoader, LoaderFactory> {
public:
    // Registers the engine's element names, in the order above.
    LoaderFactory();
    ~LoaderFactory() override;
};

} // namespace vexo::animation::xml
