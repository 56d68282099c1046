// A one-layer screen with the real touch dispatcher.
#include "dispatch_support.h"

#include "vexo/input/event_bus.h"
#include "vexo/lib3d/node/root.h"

namespace gestures_test {

// Stands up one camera-backed layer with the dispatcher over it and turns world points into events
// on the shared touch bus; clearing that bus at both ends keeps one test's touches out of the
// next.
DispatchScene::DispatchScene()
{
    camera.Width.Set(200.0f);
    camera.Height.Set(200.0f);
    screen.AddLayer("Layer", std::make_unique<vexo::lib3d::node::Root>(vexo::Atom("Layer")), &camera);
    dispatcher.SetControls(&controls);
    dispatcher.SetLayerSets({&screen});
    dispatcher.SetMultitouch(true);
    dispatcher.Enable();
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();
}

DispatchScene::~DispatchScene()
{
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();
}

vexo::lib3d::node::Node* DispatchScene::Root()
{
    return screen.FindRoot("Layer");
}

void DispatchScene::Touch(int phase, float x, float y, int id)
{
    vexo::input::TouchEvent event;
    // The camera's 200 units span -1 to 1 and y is turned over: world (50, -40) is sent as (0.5,
    // 0.4).
    event.x = x / 100.0f;
    event.y = -y / 100.0f;
    event.phase = phase;
    event.id = id;
    auto& bus = vexo::input::EventBus<vexo::input::TouchEvent>::Instance();
    bus.Push(event);
    bus.Deliver();
}

} // namespace gestures_test
