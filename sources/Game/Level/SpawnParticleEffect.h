#pragma once
// One-shot effects of the game's particle file ("data/game/fx.ptc").
#include <string>

namespace vexo::lib3d::node {
class Node;
}
namespace mp::node {
class Emitter;
}

// A new emitter node with an empty name under parent, playing the named
// emitter of "data/game/fx.ptc" at once and deleting itself when it ends.
// With scaleToScreen its Scale becomes s x scale on both axes, where
// s = design camera height / 768, divided by the live level's field zoom
// when compensateZoom is set and a level lives (a zoom that is not above 0
// is ignored). The caller may place the node further; its parent owns it.
mp::node::Emitter* SpawnParticleEffect(const std::string& name, bool scaleToScreen, bool compensateZoom,
                                       vexo::lib3d::node::Node* parent, float scale);
