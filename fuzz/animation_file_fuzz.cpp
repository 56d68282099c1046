// Arbitrary bytes as an animation file. The bytes are served from memory
// under one resource name ("fuzz.anim"; no other resource exists), parsed
// into a fresh set without a node, merged into the sets of a small tree whose
// nodes carry properties of every value type, then every definition is
// started, every trigger event broadcast, the tree duplicated, and a few
// frames pumped. Only vexo::Gluck may escape (refused files, expressions that
// do not evaluate); nothing may crash, hang or leak past the call.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/animate/soul.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/color.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/math/rect.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;

const uint8_t* g_data = nullptr;
size_t g_size = 0;

class OneFile : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        if (name.str() != "fuzz.anim")
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(g_data, g_size);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

// The scene service with the one-file provider as its resource root.
struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<OneFile>(); }) {}
};

// root { A { A1 }, B }, each with a double, a colour and a rectangle.
std::unique_ptr<Node> MakeTree()
{
    auto root = std::make_unique<Node>(Atom("root"), nullptr);
    Node* a = new Node(Atom("A"), root.get());
    new Node(Atom("A1"), a);
    Node* b = new Node(Atom("B"), root.get());
    root->set_link("Partner", b);
    for (Node* node : {root.get(), a, b}) {
        node->AddUserProperty(Atom("Double"), 1.0);
        node->AddUserProperty(Atom("Tint"), vexo::Color(1, 0, 0, 1));
        node->AddUserProperty(Atom("Box"), vexo::math::Rect<float>(0, 0, 1, 1));
    }
    return root;
}

void Play(NodeAnimations& set, Node& node)
{
    for (const Atom& name : set.get_names())
        set.start(name, true);
    for (const auto& [event, name] : set.get_triggers())
        node.get_broadcast().broadcast(event, true);
}

void Frames(int count)
{
    for (int i = 0; i < count; ++i)
        vexo::animate::Soul::Creator::Update(0.1f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    g_data = data;
    g_size = size;
    std::unique_ptr<NodeAnimations> file;
    try {
        file = vexo::animation::CachedAnimations::Load("fuzz.anim");
    } catch (const vexo::Gluck&) {
        return 0;
    }
    std::unique_ptr<Node> root = MakeTree();
    try {
        root->get_animations().merge(*file);
        Node* a = root->get_children()[0];
        a->get_animations().merge(*file);
        Play(root->get_animations(), *root);
        Play(a->get_animations(), *a);
        Frames(3);
        std::unique_ptr<Node> copy(root->duplicate());
        Play(copy->get_animations(), *copy);
        delete a; // animations that hold it stop touching it
        Frames(3);
        root->get_animations().pause(true, true);
        Frames(1);
        root->get_animations().pause(false, true);
        Frames(2);
    } catch (const vexo::Gluck&) {
        // Expressions that do not evaluate fail the update that reads them;
        // the tree and its sets stay usable and go down cleanly.
        try {
            Frames(1);
        } catch (const vexo::Gluck&) {}
    }
    return 0;
}
