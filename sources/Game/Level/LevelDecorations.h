#pragma once
// The level's surroundings: a background picture filling the screen with a
// looping particle effect under the "Background" layer, drifting clouds on
// Day and Air levels and a moving water strip under the field on Day and
// Night levels, chosen by the environment of the level's type through the
// decoration definitions (DecorationConfig).
//
// The level calls, in order: SetLevelInfo (the level file's look, kept
// here), AttachBackground and AttachField (build the nodes when the level is
// attached), Start, Update every frame, Hide when it stops. The nodes belong
// to the screen's scene; the clouds and water objects only drive them.
//
// Random numbers are vexo::Rand() / vexo::RandMax: per cloud its height
// (truncated to whole pixels), x, speed and Z, in that order. A cloud that
// is wholly out on the left re-enters on the right before it moves; a water
// layer moves, then steps back a quarter of its width once past it.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sources/Game/Level/LevelInfo.h"
#include "vexo/color.h"

namespace vexo::lib3d::node {
class Node;
class Sprite;
} // namespace vexo::lib3d::node
namespace mp::node {
class Emitter;
}

// The environment word of a level type code (LevelTypeName), the name of its
// decoration; none for a code outside the level types.
std::optional<std::string> FindEnvironmentIndex(int levelType);

// Four clouds under a plain node "Clouds" that drift left at their own
// speeds and re-enter from the right.
class Clouds {
public:
    // bottom: the field rectangle's y.
    Clouds(vexo::lib3d::node::Node* parent, float bottom);
    void Show();
    void Hide();
    void Update(float dt);
    vexo::lib3d::node::Node* GetNode() const { return m_node; }
    const std::vector<std::pair<vexo::lib3d::node::Sprite*, float>>& GetClouds() const { return m_clouds; }

private:
    vexo::lib3d::node::Node* m_node;
    std::vector<std::pair<vexo::lib3d::node::Sprite*, float>> m_clouds;
};

// The water scene "/data/decorations/water.scene" under the field root,
// its layer sprites "Water1" .. "Water4" (those present) tinted with the
// ambient colour and sliding left at rising speeds.
class Water {
public:
    Water(vexo::lib3d::node::Node* parent, float y, const vexo::Color& ambient);
    void Update(float dt);
    vexo::lib3d::node::Node* GetNode() const { return m_node; }
    const std::vector<vexo::lib3d::node::Sprite*>& GetLayers() const { return m_layers; }

private:
    vexo::lib3d::node::Node* m_node;
    std::vector<vexo::lib3d::node::Sprite*> m_layers;
};

class LevelDecorations {
public:
    LevelDecorations();
    ~LevelDecorations();

    void SetLevelInfo(std::unique_ptr<LevelInfo> info) { m_info = std::move(info); }
    // Null until the level file reader hands it over.
    const LevelInfo* GetLevelInfo() const { return m_info.get(); }
    // The picture, the particles and (Day, Air) the clouds under the node;
    // nothing for a null node.
    void AttachBackground(vexo::lib3d::node::Node* node);
    // The water (Day, Night) under the field root; nothing for a null root.
    void AttachField(vexo::lib3d::node::Node* node);
    void Start();
    void Update(float dt);
    void Hide();
    bool IsStarted() const { return m_started; }

    vexo::lib3d::node::Sprite* GetPicture() const { return m_picture; }
    mp::node::Emitter* GetParticles() const { return m_particles; }
    Clouds* GetClouds() const { return m_clouds.get(); }
    Water* GetWater() const { return m_water.get(); }

private:
    LevelType GetLevelType() const;

    std::unique_ptr<LevelInfo> m_info;
    vexo::lib3d::node::Node* m_background = nullptr;
    vexo::lib3d::node::Sprite* m_picture = nullptr;
    mp::node::Emitter* m_particles = nullptr;
    std::unique_ptr<Clouds> m_clouds;
    std::unique_ptr<Water> m_water;
    bool m_started = false;
};
