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
namespace node = vexo::lib3d::node;

std::string g_scene;
std::string g_definition;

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

class Files : public vexo::resource::ResourceProvider {
public:
    Files()
        : m_pic(Pixmap(16, 8, 200, 100, 50)), m_alpha(Pixmap(8, 8, 10, 20, 30)), m_alpha_a(Pixmap(8, 8, 128, 128, 128))
    {}
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const std::string& n = name.str();
        const std::string* bytes = n == "fuzz.scene"    ? &g_scene
                                   : n == "patch.xml"   ? &g_definition
                                   : n == "atlas.xml"   ? &m_atlas
                                   : n == "patch.atlas" ? &m_patch
                                   : n == "pic.ppm"     ? &m_pic
                                   : n == "alpha.ppm"   ? &m_alpha
                                   : n == "alpha_a.ppm" ? &m_alpha_a
                                                        : nullptr;
        if (!bytes)
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                        bytes->size());
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }

private:
    std::string m_atlas = kAtlas;
    std::string m_patch = kPatchAtlas;
    std::string m_pic;
    std::string m_alpha;
    std::string m_alpha_a;
};

// Locked memory: fenced by guard bytes on both sides and filled with a
// pattern no arithmetic writes (a signalling NaN), so parts left unwritten
// show at unlock.
constexpr std::size_t kGuard = 16;
constexpr unsigned char kFence = 0xA5;
constexpr std::uint32_t kUnwritten = 0x7FA5A5A5u;

struct Fenced {
    std::vector<unsigned char> bytes;
    std::size_t size = 0;

    unsigned char* lock(std::size_t n)
    {
        bytes.assign(n + 2 * kGuard, kFence);
        size = n;
        for (std::size_t i = 0; i + 4 <= n; i += 4)
            std::memcpy(bytes.data() + kGuard + i, &kUnwritten, 4);
        return bytes.data() + kGuard;
    }
    void check_fence() const
    {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kFence || bytes[kGuard + size + i] != kFence)
                __builtin_trap();
    }
    bool fully_written() const
    {
        for (std::size_t i = 0; i + 4 <= size; i += 4)
            if (std::memcmp(bytes.data() + kGuard + i, &kUnwritten, 4) == 0)
                return false;
        return true;
    }
};

class ExactVertexBuffer : public VertexBuffer {
public:
    bool is_valid() override { return true; }
    int set_declaration(const char* name) override
    {
        const std::string declaration = name;
        stride = declaration == "PosDecl"      ? 12
                 : declaration == "PosTexDec"  ? 20
                 : declaration == "PosTexDecC" ? 24
                                               : 28;
        return stride;
    }
    void* Lock(int count) override
    {
        if (count < 0)
            __builtin_trap();
        locked = count;
        return count == 0 ? nullptr : memory.lock(static_cast<std::size_t>(count) * stride);
    }
    void Unlock() override
    {
        if (locked > 0) {
            memory.check_fence();
            complete = memory.fully_written();
        }
    }
    bool draw_indexed_two_streams(Shader*, VertexBuffer*, IndexBuffer*, int, int, int, int) override { return true; }
    bool draw_two_streams(Shader*, VertexBuffer*, int, int) override { return true; }
    bool draw_indexed(Shader*, IndexBuffer*, int, int, int, int) override { return true; }
    bool draw(Shader*, int, int) override { return true; }

    int stride = 12;
    int locked = 0;
    bool complete = true;
    Fenced memory;
};

class ExactIndexBuffer : public IndexBuffer {
public:
    bool is_valid() override { return true; }
    bool Update(const unsigned*, int) override { return true; }
    bool draw(int, int, int, int) override { return true; }
    unsigned short* Lock(int count) override
    {
        if (count < 0)
            __builtin_trap();
        locked = count;
        return count == 0 ? nullptr
                          : reinterpret_cast<unsigned short*>(memory.lock(static_cast<std::size_t>(count) * 2));
    }
    void Unlock() override
    {
        if (locked > 0)
            memory.check_fence();
    }
    int get_count() override { return locked; }
    unsigned short at(int i) const
    {
        unsigned short value;
        std::memcpy(&value, memory.bytes.data() + kGuard + static_cast<std::size_t>(i) * 2, 2);
        return value;
    }

    int locked = 0;
    Fenced memory;
};

class NoShader : public Shader {};

// Level storage for uploads; drawing never reads it.
class FuzzTexture : public Texture {
public:
    FuzzTexture(int levels, vexo::pictureformat::Format format, int width, int height)
        : Texture(levels, format, width, height)
    {}
    bool is_loaded() override { return loaded; }
    bool bind(Shader*, int, bool, bool) override { return true; }
    void* lock(int level, int& pitch) override
    {
        const int w = std::max(1, get_storage_width() >> level);
        const int h = std::max(1, get_storage_height() >> level);
        pitch = w * 4;
        pixels.assign(static_cast<std::size_t>(pitch) * h, 0);
        return pixels.data();
    }
    void unlock(int) override { loaded = true; }
    void load(const void*, std::size_t, int) override {}
    void load_region(const void*, int, int, int, int, int) override {}
    void clear(int) override {}
    void clear_region(int, int, int, int, int) override {}

    std::vector<unsigned char> pixels;
    bool loaded = false;
};

class ExactHardware : public Hardware {
public:
    int get_width() override { return 256; }
    int get_height() override { return 256; }
    bool start_scene(double, double, double, double) override { return true; }
    Texture* get_texture() override { return nullptr; }
    bool initialize(HWND, const AttributeRow&) override { return true; }
    std::string get_description() override { return "exact"; }
    std::string get_name() override { return "1: exact"; }
    std::unique_ptr<Shader> create_shader(const vexo::Atom&) override { return std::make_unique<NoShader>(); }
    void stop() override {}
    bool is_operational() override { return true; }
    bool render(RenderList&, RenderTarget*) override { return true; }
    std::unique_ptr<Texture> create_texture(int levels, vexo::pictureformat::Format format, int width,
                                            int height) override
    {
        return std::make_unique<FuzzTexture>(levels, format, width, height);
    }
    std::unique_ptr<VertexBuffer> create_vertex_buffer(int) override { return std::make_unique<ExactVertexBuffer>(); }
    std::unique_ptr<IndexBuffer> create_index_buffer() override { return std::make_unique<ExactIndexBuffer>(); }
    std::unique_ptr<PointBuffer> create_point_buffer() override { return nullptr; }
    std::unique_ptr<RenderTarget> create_render_target(const vexo::Atom&, int, int) override { return nullptr; }
    TextureBase* find_render_target(const vexo::Atom&) override { return nullptr; }
    TextureBase* get_render_target_texture(RenderTarget*) override { return nullptr; }
    bool start_frame() override { return true; }
    void end_frame() override {}
};

struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<Files>(); })
    {
        Manager::add_hardware(&hardware);
    }
    ~Services() override { Manager::remove_hardware(&hardware); }
    ExactHardware hardware;
};

void Collect(node::Node& n, std::vector<node::Node*>& nodes)
{
    nodes.push_back(&n);
    for (node::Node* child : n.get_children())
        Collect(*child, nodes);
}

// The indices of `quads` quads as the quad writer writes them.
void CheckQuadIndices(const ExactIndexBuffer& indices, int quads)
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
    ExactVertexBuffer* vertices = nullptr;
    ExactIndexBuffer* indices = nullptr;
    if (tiled) {
        if (const node::TiledDependentStruct* buffers = tiled->device_buffers(hardware)) {
            vertices = static_cast<ExactVertexBuffer*>(buffers->vertices.get());
            indices = static_cast<ExactIndexBuffer*>(buffers->indices.get());
        }
    } else {
        vertices = static_cast<ExactVertexBuffer*>(simple->vertex_buffer(hardware));
    }
    if (!vertices || model->vertex_buffer != vertices || !vertices->complete)
        __builtin_trap(); // drawn from locked room left unwritten
    if (model->first_primitive != 0 || model->base_vertex != 0)
        __builtin_trap();
    int quads = 0;
    if (tiled) {
        quads = tiled->get_written_tile_count();
    } else if (auto* patch = dynamic_cast<node::NinePatchSprite*>(&n)) {
        indices = static_cast<ExactIndexBuffer*>(patch->index_buffer(hardware));
        quads = patch->get_quad_count();
    } else if (auto* pie = dynamic_cast<node::Pie*>(&n)) {
        indices = static_cast<ExactIndexBuffer*>(pie->index_buffer(hardware));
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
    static Services services;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    g_scene = input.substr(0, split);
    g_definition = split == std::string::npos ? std::string(kDefaultDefinition) : input.substr(split + 1);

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
