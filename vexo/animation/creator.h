#pragma once
// The animation service: puts the engine's animation loader (the reader of
// "XmlAnimation" elements) into the list of animation loaders, so that scene
// files and animation files read node animations. It comes up before any
// scene or animation file is read and takes its loader out of the list when
// it ends.
#include <memory>

#include "vexo/creator.h"

namespace vexo::animation {

class AnimationLoader;

class Creator : public virtual ::vexo::Creator {
public:
    Creator();
    ~Creator() override;

private:
    std::unique_ptr<AnimationLoader> m_loader;
};

} // namespace vexo::animation
