#pragma once
// One screen layer seen by a 200 x 200 camera at the origin, its controls and
// the real touch dispatcher fed through the engine's touch bus; touches are
// given as world points.
#include <memory>
#include <string>

#include "game/src/controls/control_collection.h"
#include "game/src/input/touch_dispatcher.h"
#include "game/src/layer.h"
#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/node/camera_parallel.h"

namespace gestures_test {

class DispatchScene {
public:
    DispatchScene();
    ~DispatchScene();

    vexo::lib3d::node::Node* Root();
    // Pushes a touch at the world point on the bus and delivers it.
    void Touch(int phase, float x, float y, int id = 0);

    scenetest::SceneFiles service;
    vexo::lib3d::node::CameraParallel camera{vexo::Atom("Camera"), nullptr};
    game::LayerSet screen{true};
    game::controls::DefaultControlCollection controls;
    game::input::TouchDispatcher dispatcher;
};

} // namespace gestures_test
