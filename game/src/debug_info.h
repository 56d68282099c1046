#pragma once
// The debug overlay record the game file's "Debug" element asks for: the
// game time since start-up and the debug scene's "FPS" text node and
// "Camera", either of which may be missing. Kept and timed; not drawn.
namespace vexo::lib3d::node {
class Camera;
class Text;
} // namespace vexo::lib3d::node

namespace game {

class DebugInfoManager {
public:
    float time = 0.0f;
    vexo::lib3d::node::Text* fps = nullptr;
    vexo::lib3d::node::Camera* camera = nullptr;
};

} // namespace game
