#pragma once
// The node types of hint scenes, all three at once: for the tools and tests
// that read hint scenes without the game's initialise hook (which registers
// them one by one).
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialLinkNode.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "vexo/lib3d/node/registry.h"

inline void RegisterTutorialNodeTypes()
{
    RegisterTutorialNodeNode();
    RegisterTutorialCircleNode();
    RegisterTutorialLinkNodeNode();
}

inline void UnregisterTutorialNodeTypes()
{
    vexo::lib3d::node::UnregisterCreator(TutorialNode::class_type_name());
    vexo::lib3d::node::UnregisterCreator(TutorialCircle::class_type_name());
    vexo::lib3d::node::UnregisterCreator(TutorialLinkNode::class_type_name());
}
