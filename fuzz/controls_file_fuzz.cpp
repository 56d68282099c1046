// Arbitrary bytes as a controls file ("fuzz.controls"), read against a small
// fixed scene of two roots with every registered control type available; a
// fixed second file, "other.controls", can be included. Every loaded control
// is then touched, moved, released, cancelled, disabled and enabled again.
// Errors end in vexo::Gluck; nothing else may escape, crash or hang, and no
// control may outlive its collection or a failed load (each live control
// listens to its node's destruction, so a node with listeners left shows one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_files_fuzz.h"
#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/control_collection_loader.h"
#include "game/src/controls/control_factory.h"
#include "game/src/controls/group.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

const char kOther[] = "<Controls><RadioGroup Name=\"R\"><RadioButton Name=\"r1\" Node=\"A\"/>"
                      "<RadioButton Name=\"r2\" Node=\"D\" Enabled=\"false\"/></RadioGroup>"
                      "<CheckBox Name=\"box\" Node=\"B\" MinSize=\"30 30\"/></Controls>";

// Layer > A (Bounds) > Sprite, B (Bounds, clipping); Second > D, A.
struct Scene {
    Scene()
    {
        for (auto* root : {&layer, &second})
            root->set_visibility_root(true);
        auto* a = new vexo::lib3d::node::Bounds(vexo::Atom("A"), &layer);
        auto* sprite = new vexo::lib3d::node::Sprite(vexo::Atom("Sprite"), a);
        sprite->Position.Set(vexo::math::Vector2<float>(10.0f, 5.0f));
        auto* b = new vexo::lib3d::node::Bounds(vexo::Atom("B"), &layer);
        b->ClipChildren.Set(true);
        new vexo::lib3d::node::Node(vexo::Atom("C"), b);
        new vexo::lib3d::node::Node(vexo::Atom("D"), &second);
        new vexo::lib3d::node::Node(vexo::Atom("A"), &second);
    }

    // True when no control listens to any node any more.
    bool Unwatched()
    {
        bool clear = true;
        const auto visit = [&](auto&& self, vexo::lib3d::node::Node* node) -> void {
            clear = clear && node->destroyed.empty();
            for (auto* child : node->get_children())
                self(self, child);
        };
        visit(visit, &layer);
        visit(visit, &second);
        return clear;
    }

    vexo::lib3d::node::Node layer{vexo::Atom("Layer"), nullptr};
    vexo::lib3d::node::Node second{vexo::Atom("Second"), nullptr};
};

void Exercise(game::controls::DefaultControlCollection& collection)
{
    const vexo::math::Vector2<float> points[] = {{0.0f, 0.0f}, {10.0f, 5.0f}, {29.9f, 0.0f}, {1e30f, -1e30f}};
    collection.ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
        for (const auto& point : points) {
            game::input::TouchEvent touch;
            touch.position = point;
            control->HitTest(point);
            control->TouchBegin(touch);
            control->TouchMove(touch);
            control->TouchEnd(touch);
        }
        control->TouchCancel(0);
        control->GetEvents().Raise("Click");
        control->SetEnabled(!control->IsEnabled());
        control->SetEnabled(!control->IsEnabled());
        if (auto check = std::dynamic_pointer_cast<game::controls::CheckButton>(control))
            check->SetChecked(!check->IsChecked());
    });
    for (const auto& group : collection.GetGroups()) {
        group->SetEnabled(false);
        group->SetEnabled(true);
    }
    collection.DeactivateAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::ServicesWith<vexo::lib3d::Creator> services;
    static game::controls::ControlFactory factory;
    fuzzfiles::Serve(data, size, {"fuzz.controls"}, {{"other.controls", kOther}});
    Scene scene;
    try {
        auto collection = game::controls::LoadControlsFile(vexo::filesystem::String("fuzz.controls"),
                                                           {&scene.layer, &scene.second}, factory);
        if (collection)
            Exercise(*collection);
    } catch (const vexo::Gluck&) {}
    if (!scene.Unwatched())
        __builtin_trap(); // a control outlived its collection or a failed load
    return 0;
}
