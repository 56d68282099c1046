// Arbitrary bytes as an animation file. The bytes are served from memory
// under one resource name ("fuzz.anim"; besides it only a small atlas
// "fuzz.atlas" exists, whose picture does not), parsed into a fresh set
// without a node, merged into the sets of a small tree whose nodes carry
// properties of every value type and which holds a sprite showing a frame of
// that atlas, then every definition is started, every trigger event
// broadcast, the tree duplicated, and a few frames pumped (actions may delete
// nodes of the tree meanwhile). Only vexo::Gluck may escape (refused files,
// expressions that do not evaluate, frames an atlas lacks, targets that are
// no sprites); nothing may crash, hang or leak past the call.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data_files_fuzz.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/color.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/math/rect.h"
#include "vexo/noise/animation/creator.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/wow_ptr.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;

// The small atlas beside the input, whose picture does not exist.
constexpr const char* kAtlas = R"(<Atlas TextureSrc="fuzz_picture">
<Frame Name="a" Rect="0 0 8 8"/><Frame Name="b" Rect="8 0 8 8"/><Frame Name="c" Rect="0 8 8 8"/></Atlas>)";

// The scene service with the fuzz input as its resource root, the silent
// sound hardware and the "PlaySound" action kind.
using Services =
    fuzzfiles::ServicesWith<vexo::lib3d::Creator, vexo::noise::hard::null::Creator, vexo::noise::animation::Creator>;

// root { A { A1 }, B, S (a sprite) }, each but S with a double, a colour
// and a rectangle; root and S link to B as "Partner".
std::unique_ptr<Node> MakeTree()
{
    auto root = std::make_unique<Node>(Atom("root"), nullptr);
    Node* a = new Node(Atom("A"), root.get());
    new Node(Atom("A1"), a);
    Node* b = new Node(Atom("B"), root.get());
    auto* sprite = new vexo::lib3d::node::Sprite(Atom("S"), root.get());
    try {
        sprite->set_atlas_frame(vexo::filesystem::String("fuzz.atlas"), Atom("a"));
    } catch (const vexo::Gluck&) {
        // A picture that does not load leaves the sprite without a texture.
    }
    root->set_link("Partner", b);
    sprite->set_link("Partner", b);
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
    fuzzfiles::Serve(data, size, {"fuzz.anim"}, {{"fuzz.atlas", kAtlas}});
    std::unique_ptr<NodeAnimations> file;
    try {
        file = vexo::animation::CachedAnimations::Load("fuzz.anim");
    } catch (const vexo::Gluck&) {
        return 0;
    }
    std::unique_ptr<Node> root = MakeTree();
    try {
        root->get_animations().merge(*file);
        vexo::WowPtr<Node> a(root->get_children()[0]);
        vexo::WowPtr<Node> sprite(root->get_children()[2]);
        a->get_animations().merge(*file);
        sprite->get_animations().merge(*file);
        Play(root->get_animations(), *root);
        Play(a->get_animations(), *a);
        Play(sprite->get_animations(), *sprite);
        Frames(3);
        std::unique_ptr<Node> copy(root->duplicate());
        Play(copy->get_animations(), *copy);
        // Animations that hold it stop touching it; a DeleteNode action may
        // have taken it already.
        if (a)
            delete a.get();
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
