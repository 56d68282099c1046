// Sprite scene text plus a nine-patch definition, drawn for one frame on a
// memory rendering hardware whose buffers are sized exactly to each lock.
//
// The input is split at its first NUL byte: the bytes before are the scene
// file "fuzz.scene", the bytes after it the definition "patch.xml" (a
// default definition when there is no NUL). Besides these, the resources
// hold two pictures ("pic", 16 x 8, and "alpha" with an alpha companion)
// and two atlases over "pic" ("atlas.xml": plain, trimmed and rotated
// frames; "patch.atlas": nine 4-pixel parts and a frame under a pixel wide).
// Every node loads its textures at once, the tree is laid out and drawn
// into a render list, and the list's renderers are flushed.
//
// Traps when
//   - a write runs past what was locked (a guard byte changed);
//   - a sprite draws from a buffer locked for more than it wrote (locked
//     bytes left as they were filled: a quad count that differs from the
//     quads written), or with locked vertices or indices that differ from
//     its quads (four vertices and six indices each; the pie: its fan);
//   - a sprite's indices are not its quads' (or the pie's fan), or its draw
//     range differs from what it wrote.
// Refusals (vexo::Gluck, and std::overflow_error from frames without size)
// end the run quietly; nothing else may escape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "tests/support/memory_scene.h"
#include "tests/support/xml_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/node/nine_patch_sprite.h"
#include "vexo/lib3d/node/pie.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/tiled_sprite.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

using namespace vexo::lib3d::hard;
using memory_hardware::FencedIndexBuffer;
using memory_hardware::FencedVertexBuffer;
namespace node = vexo::lib3d::node;

const char* const kDefaultDefinition = R"(<D Atlas="patch.atlas" FillMargins="2 2 2 2">
<LeftBottom Frame="lb"/><RightBottom Frame="rb"/><LeftTop Frame="lt"/><RightTop Frame="rt"/>
<Left Frame="l"/><Right Frame="r" Mode="Stretch"/><Top Frame="t" Transform="FlipX"/><Bottom Frame="b"/>
<Fill Frame="f"/></D>)";

const char* const kAtlas = R"(<Atlas TextureSrc="pic">
<Frame Name="a" Rect="0 0 8 8"/>
<Frame Name="trim" Rect="8 0 4 4" TrimOffset="1 2" OriginalSize="8 8"/>
<Frame Name="turned" Rect="8 4 8 4" Transform="RotateCW"/>
<Frame Name="tiny" Rect="0 0 0.25 0.5"/>
</Atlas>)";

const char* const kPatchAtlas = R"(<Atlas TextureSrc="pic">
<Frame Name="lt" Rect="0 0 4 4"/><Frame Name="t" Rect="4 0 4 4"/><Frame Name="rt" Rect="8 0 4 4"/>
<Frame Name="l" Rect="0 4 4 4"/><Frame Name="f" Rect="4 4 4 4"/><Frame Name="r" Rect="8 4 4 4"/>
<Frame Name="lb" Rect="12 0 4 4"/><Frame Name="b" Rect="12 4 4 4"/><Frame Name="rb" Rect="0 0 4 4"/>
<Frame Name="sliver" Rect="0 0 0.5 4"/>
</Atlas>)";

// A binary pixmap of the size, every pixel the same colour.
std::string Pixmap(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int i = 0; i < width * height; ++i)
        bytes += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    return bytes;
}

// The input's two files ("fuzz.scene", "patch.xml", set by each run) and
// the fixed ones, in memory.
xmltest::MemoryProvider& Files()
{
    static xmltest::MemoryProvider files;
    if (files.files.empty())
        files.files = {{"atlas.xml", kAtlas},
                       {"patch.atlas", kPatchAtlas},
                       {"pic.ppm", Pixmap(16, 8, 200, 100, 50)},
                       {"alpha.ppm", Pixmap(8, 8, 10, 20, 30)},
                       {"alpha_a.ppm", Pixmap(8, 8, 128, 128, 128)}};
    return files;
}

using Services = memory_hardware::MemoryScene<>;

void Collect(node::Node& n, std::vector<node::Node*>& nodes)
{
    nodes.push_back(&n);
    for (node::Node* child : n.get_children())
        Collect(*child, nodes);
}

// The indices of `quads` quads as the quad writer writes them.
void CheckQuadIndices(const FencedIndexBuffer& indices, int quads)
{
    static constexpr int kOffsets[6] = {0, 1, 2, 1, 3, 2};
    if (indices.locked != 6 * quads)
        __builtin_trap();
    for (int q = 0; q < quads; ++q)
        for (int k = 0; k < 6; ++k)
            if (indices.at(6 * q + k) != static_cast<unsigned short>(4 * q + kOffsets[k]))
                __builtin_trap();
}

// The model drawn for the sprite, or null.
const RenderModel* FindModel(const RenderList& list, const node::Renderable& sprite)
{
    for (const auto& entry : list.entries)
        if (entry == sprite.get_render_model())
            return entry.get();
    return nullptr;
}

// A self-drawing sprite that drew: its buffers hold exactly what it wrote
// and its draw range is exactly that. (A rebuild that stopped with an error
// left its sprite undrawn.)
void CheckSprite(node::Node& n, Hardware* hardware, const RenderList& list)
{
    auto* simple = dynamic_cast<node::SimpleSprite*>(&n);
    auto* tiled = dynamic_cast<node::TiledSprite*>(&n);
    if (!simple && !tiled)
        return;
    const RenderModel* model = FindModel(list, *static_cast<node::Renderable*>(&n));
    if (!model)
        return;
    FencedVertexBuffer* vertices = nullptr;
    FencedIndexBuffer* indices = nullptr;
    if (tiled) {
        if (const node::TiledDependentStruct* buffers = tiled->device_buffers(hardware)) {
            vertices = static_cast<FencedVertexBuffer*>(buffers->vertices.get());
            indices = static_cast<FencedIndexBuffer*>(buffers->indices.get());
        }
    } else {
        vertices = static_cast<FencedVertexBuffer*>(simple->vertex_buffer(hardware));
    }
    if (!vertices || model->vertex_buffer != vertices || !vertices->complete)
        __builtin_trap(); // drawn from locked room left unwritten
    if (model->first_primitive != 0 || model->base_vertex != 0)
        __builtin_trap();
    int quads = 0;
    if (tiled) {
        quads = tiled->get_written_tile_count();
    } else if (auto* patch = dynamic_cast<node::NinePatchSprite*>(&n)) {
        indices = static_cast<FencedIndexBuffer*>(patch->index_buffer(hardware));
        quads = patch->get_quad_count();
    } else if (auto* pie = dynamic_cast<node::Pie*>(&n)) {
        indices = static_cast<FencedIndexBuffer*>(pie->index_buffer(hardware));
        const int count = pie->get_vertex_count();
        if (!indices || indices->locked != node::kPieIndexCount || vertices->locked != count || count < 3 ||
            count > 8 || model->vertex_count != count || model->primitive_count != count - 2)
            __builtin_trap();
        return;
    } else {
        // A plain simple sprite: one listed quad.
        if (model->index_buffer || vertices->locked != 6 || model->primitive_count != 2 || model->vertex_count != 6)
            __builtin_trap();
        return;
    }
    if (quads <= 0 || !indices || model->index_buffer != indices || vertices->locked != 4 * quads ||
        model->primitive_count != 2 * quads || model->vertex_count != 4 * quads)
        __builtin_trap();
    CheckQuadIndices(*indices, quads);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services(Files());
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    Files().files["fuzz.scene"] = input.substr(0, split);
    Files().files["patch.xml"] = split == std::string::npos ? std::string(kDefaultDefinition) : input.substr(split + 1);

    node::Root root(vexo::Atom("fuzz"));
    root.set_size(vexo::math::Vector2<float>(256, 256));
    try {
        if (!node::ReadScene(root, vexo::filesystem::String("fuzz.scene")))
            return 0;
    } catch (const vexo::Gluck&) {
        return 0;
    }
    std::vector<node::Node*> nodes;
    Collect(root, nodes);
    for (node::Node* n : nodes) {
        try {
            n->load_resources();
        } catch (const vexo::Gluck&) {
            // A picture or atlas that does not load: the node draws nothing.
        }
    }
    RenderList list;
    list.clear();
    try {
        root.layout();
        node::render_subtree(&services.hardware, list, root);
    } catch (const vexo::Gluck&) {
        return 0; // a frame the atlas lacks: reported at its first lookup
    }
    for (node::Node* n : nodes)
        CheckSprite(*n, &services.hardware, list);
    list.flush_renderers(&services.hardware);
    return 0;
}
