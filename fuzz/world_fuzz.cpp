// Arbitrary bytes as a world file through physics::World::CreateFromResource,
// then a few steps: plain, with a gravity point and after binding to a small
// scene. A refused file ends in vexo::GluckBadResource and a document the XML
// library rejects in vexo::Gluck; nothing else may escape, crash (Box2D's
// assertions end the process) or hang, and no number of a loaded world may
// turn into NaN or infinity.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data_files_fuzz.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/joint.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace {

using Services = fuzzfiles::ServicesWith<vexo::resource::Manager::Creator, vexo::xml::Creator>;

void CheckFinite(const physics::World& world)
{
    for (const physics::Node* node : world.GetNodes()) {
        const physics::Vector2 p = node->GetPosition();
        const physics::Vector2 v = node->GetLinearVelocity();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y) ||
            !std::isfinite(node->GetAngle()))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    fuzzfiles::Serve(data, size, {"fuzz.world"});
    std::unique_ptr<physics::World> world;
    try {
        world = physics::World::CreateFromResource(vexo::filesystem::String("fuzz.world"));
    } catch (const vexo::Gluck&) {
        return 0;
    }
    for (int i = 0; i < 4; ++i)
        world->Update(1.0 / 60);
    CheckFinite(*world);

    // Every body bound to a scene node (the names that the scene lacks throw).
    vexo::lib3d::node::Node root(vexo::Atom("root"), nullptr);
    new vexo::lib3d::node::Node(vexo::Atom("sprite"), &root);
    try {
        world->SetRootNode(&root);
    } catch (const vexo::Gluck&) {
    }
    world->SetGravity(10.0f, physics::Vector2(size % 97 * 10.0f, 50.0f));
    for (int i = 0; i < 4; ++i)
        world->Update(1.0 / 30);
    CheckFinite(*world);

    // Code reshapes and retypes whatever it finds.
    for (physics::Node* node : world->GetNodes()) {
        node->SetDynamic();
        node->SetFixedRotation(size % 2 == 0);
        node->SetMass(2.0f);
    }
    world->SetGravity(10.0f);
    world->Update(1.0 / 60);
    CheckFinite(*world);
    // Bodies go before their joints half of the time.
    if (size % 3 == 0)
        while (!world->GetNodes().empty())
            delete world->GetNodes().back();
    return 0;
}
