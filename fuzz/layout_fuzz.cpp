// Arbitrary bytes as a scene file read into a 256 x 256 Root (as a screen
// reads its scene), laid out, and drawn once through the render walk on a
// memory rendering hardware whose buffers are sized exactly to each lock
// and fenced by guard bytes, and whose render targets (for SubScenes) hold
// no pixels. Traps when
//   - a write runs past what was locked (a guard byte changed),
//   - a draw range of the render list, or of a list drawn into a render
//     target, reaches past the vertices or indices last locked, or an index
//     past the vertices,
//   - layout leaves a non-finite Position, Scale or Size on a node where
//     the scene file had put finite ones.
// Refusals (vexo::Gluck) end the run quietly; nothing else may escape.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data_files_fuzz.h"
#include "tests/support/memory_hardware.h"
#include "tests/support/memory_scene.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"

namespace {

using namespace vexo::lib3d::hard;

// A render target of any size that stores nothing.
class EmptyTarget : public RenderTarget {
public:
    EmptyTarget(int width, int height) : m_width(width), m_height(height) {}
    int get_width() override { return m_width; }
    int get_height() override { return m_height; }
    bool start_scene(double, double, double, double) override { return true; }
    Texture* get_texture() override { return nullptr; }

private:
    int m_width;
    int m_height;
};

void CheckRanges(const RenderList& list);

// The fuzz targets' fenced hardware, whose render lists are checked as
// they are drawn and whose render targets hold no pixels.
class ExactHardware : public memory_hardware::FencedHardware {
public:
    bool render(RenderList& list, RenderTarget*) override
    {
        CheckRanges(list);
        return true;
    }
    std::unique_ptr<RenderTarget> create_render_target(const vexo::Atom&, int width, int height) override
    {
        if (width <= 0 || height <= 0)
            __builtin_trap(); // sub-scenes make no target without a size
        return std::make_unique<EmptyTarget>(width, height);
    }
};

bool Finite(const vexo::math::Vector2<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Whether the node's Position, Scale and (where it has one) Size are finite.
bool Placed(vexo::lib3d::node::Node& node)
{
    static const vexo::Atom size("Size");
    if (!Finite(node.Position.Get()) || !Finite(node.Scale.Get()))
        return false;
    auto* property = node.FindProperty(size);
    if (property && property->GetType() == 3)
        return Finite(
            static_cast<vexo::properties::BaseDependencyProperty<vexo::math::Vector2<float>>*>(property)->Get());
    return true;
}

void Collect(vexo::lib3d::node::Node& node, std::vector<vexo::lib3d::node::Node*>& nodes)
{
    nodes.push_back(&node);
    for (vexo::lib3d::node::Node* child : node.get_children())
        Collect(*child, nodes);
}

// Every draw range of the list stays inside what its buffers hold.
void CheckRanges(const RenderList& list)
{
    for (const auto& entry : list.entries) {
        const RenderModel& model = *entry;
        if (model.primitive_count <= 0)
            continue;
        auto* vertices = dynamic_cast<memory_hardware::FencedVertexBuffer*>(model.vertex_buffer);
        if (!vertices)
            continue;
        if (auto* indices = dynamic_cast<memory_hardware::FencedIndexBuffer*>(model.index_buffer)) {
            const long long first = 3LL * model.first_primitive;
            const long long count = 3LL * model.primitive_count;
            if (first + count > indices->locked || model.vertex_count > vertices->locked)
                __builtin_trap();
            for (long long i = first; i < first + count; ++i)
                if (model.base_vertex + indices->at(static_cast<int>(i)) >= vertices->locked)
                    __builtin_trap();
        } else if (model.base_vertex + 3LL * model.primitive_count > vertices->locked) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The scene service with the fuzz input as its resource root and the
    // exact hardware in the rendering hardware list.
    static fuzzfiles::Files files;
    static memory_hardware::MemoryScene<ExactHardware> services(files);
    fuzzfiles::Serve(data, size, {"fuzz.scene"});
    vexo::lib3d::node::Root root(vexo::Atom("fuzz"));
    root.set_size(vexo::math::Vector2<float>(256, 256));
    try {
        if (!vexo::lib3d::node::ReadScene(root, vexo::filesystem::String("fuzz.scene")))
            return 0;
        std::vector<vexo::lib3d::node::Node*> nodes;
        Collect(root, nodes);
        std::vector<bool> placed;
        for (vexo::lib3d::node::Node* node : nodes)
            placed.push_back(Placed(*node));
        root.layout();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (placed[i] && !Placed(*nodes[i]))
                __builtin_trap(); // layout made a finite placement non-finite
        RenderList list;
        list.clear();
        vexo::lib3d::node::render_subtree(&services.hardware, list, root);
        CheckRanges(list);
    } catch (const vexo::Gluck&) {}
    return 0;
}
