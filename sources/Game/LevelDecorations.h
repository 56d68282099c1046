#pragma once
// The level's background decorations: for now they keep the level file's
// look (LevelInfo) and the nodes they will draw under; the backgrounds,
// land, sky and particles join later behind the same calls.
#include <memory>

#include "sources/Game/LevelInfo.h"

namespace vexo::lib3d::node {
class Node;
}

class LevelDecorations {
public:
    void SetLevelInfo(std::unique_ptr<LevelInfo> info) { m_info = std::move(info); }
    // Null until the level file reader hands it over.
    const LevelInfo* GetLevelInfo() const { return m_info.get(); }
    void AttachBackground(vexo::lib3d::node::Node* node) { m_background = node; }
    void AttachField(vexo::lib3d::node::Node* node) { m_field = node; }
    void Start() { m_started = true; }
    void Update(float) {}
    void Hide() { m_started = false; }
    bool IsStarted() const { return m_started; }

private:
    std::unique_ptr<LevelInfo> m_info;
    vexo::lib3d::node::Node* m_background = nullptr;
    vexo::lib3d::node::Node* m_field = nullptr;
    bool m_started = false;
};
