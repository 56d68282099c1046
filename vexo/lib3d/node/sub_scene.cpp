/*
 * Renders a node's children through their own camera into a texture and puts that texture into the
 * outer scene as a quad. SubScenePrivates holds the size, the anchor and one set of device objects
 * per hardware; a size change remakes those objects, while an anchor change only marks the quads
 * for rewriting. A draw fills the private render list, renders it into the target, writes any
 * outdated quad and then appends the quad's model to the outer list. The inner camera's walk
 * starts at the same node, so a flag held for the length of the draw tells the second entry into
 * render from the first. On destruction the children must go before the camera registry and the
 * device objects.
 */
#include "vexo/lib3d/node/sub_scene.h"

#include <exception>

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/render_target.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/logs.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {

namespace {

const Atom& TargetName()
{
    static const Atom name("SubScene");
    return name;
}

// Floats of one "PosTexDec" vertex: x, y, z, u, v.
constexpr int kQuadFloats = 5;
// Two separate triangles without an index buffer, so the two corners on the shared diagonal are
// stored twice: 6 x 5 = 30 floats.
constexpr int kQuadVertices = 6;

} // namespace

// The device objects of one sub-scene on one rendering hardware.
struct SubSceneHardware {
    std::unique_ptr<hard::RenderTarget> render_target;
    std::unique_ptr<hard::VertexBuffer> vertex_buffer;
    // The quad must be written into the buffer before it is drawn.
    bool quad_dirty = true;
};

// State that belongs to the node but not to its interface, together with the device objects for
// each hardware. Size and anchor are kept once and shared by all entries, so a change to them has
// to reach every entry.
class SubScenePrivates : public HardwareDependentObject<hard::Manager, SubSceneHardware> {
public:
    // Registration comes last, when size, anchor and model are all set: on_add_hardware reads the
    // size to make its targets.
    SubScenePrivates(SubScene& owner, int width_, int height_, const math::Vector2<float>& anchor_)
        : width(width_), height(height_), anchor(anchor_), owner(owner)
    {
        model->textures.clear();
        RegisterDependent();
    }
    ~SubScenePrivates() { UnregisterDependent(); }

    void on_add_hardware(hard::Hardware* hardware) override
    {
        // The entry has to exist first, because make_targets walks the stored entries. It goes
        // over all of them, so the targets of hardware added earlier are remade too.
        add_device_data(hardware, std::make_unique<SubSceneHardware>());
        make_targets();
    }

    // New targets and quad buffers of width x height on every ready
    // hardware; none at all while the size is 0 or less. A device that
    // cannot make them leaves its entry without: the node is not drawn there.
    void make_targets()
    {
        for (const Entry& entry : get_device_data()) {
            SubSceneHardware& data = *entry.second;
            if (width <= 0 || height <= 0) {
                data.render_target.reset();
                data.vertex_buffer.reset();
                continue;
            }
            if (!entry.first->is_operational())
                continue;
            // Both objects are built in locals and handed over as a pair. If the buffer throws
            // after the target was made, the target is dropped as well, and the entry ends up with
            // neither, its former objects included.
            std::unique_ptr<hard::RenderTarget> target;
            std::unique_ptr<hard::VertexBuffer> buffer;
            try {
                target = entry.first->create_render_target(TargetName(), width, height);
                buffer = entry.first->create_vertex_buffer(0);
            } catch (const Gluck& error) {
                logs::Write("SubScene: no render target of " + converter::ToString(width) + " x " +
                            converter::ToString(height) + ": " + error.description);
                target.reset();
                buffer.reset();
            }
            if (buffer)
                buffer->set_declaration("PosTexDec");
            data.render_target = std::move(target);
            data.vertex_buffer = std::move(buffer);
            // A new buffer holds no vertices yet, so the next draw has to write the quad.
            data.quad_dirty = true;
        }
    }

    // The quad at the current size and anchor into the buffer, v = 0 along
    // its top edge. Half a unit left and up, so that texels fall on pixels
    // where one unit is one pixel. Stays dirty when the buffer does not lock.
    void write_quad(SubSceneHardware& data)
    {
        float* v = static_cast<float*>(data.vertex_buffer->Lock(kQuadVertices));
        if (!v)
            return;
        // For 100 x 50 with anchor (0.5, 0.5): x0 = -50 - 0.5 = -50.5 and y0 = -25 + 0.5 = -24.5,
        // which puts x1 at 49.5 and y1 at 25.5. Here y grows upwards, so y1 is the top edge.
        const float x0 = -static_cast<float>(width) * anchor.x - 0.5f;
        const float y0 = -static_cast<float>(height) * anchor.y + 0.5f;
        const float x1 = x0 + static_cast<float>(width);
        const float y1 = y0 + static_cast<float>(height);
        const float quad[kQuadVertices][kQuadFloats] = {{x0, y0, 0, 0, 1}, {x0, y1, 0, 0, 0}, {x1, y0, 0, 1, 1},
                                                        {x1, y0, 0, 1, 1}, {x0, y1, 0, 0, 0}, {x1, y1, 0, 1, 0}};
        for (int i = 0; i < kQuadVertices; ++i)
            for (int f = 0; f < kQuadFloats; ++f)
                *v++ = quad[i][f];
        data.vertex_buffer->Unlock();
        data.quad_dirty = false;
    }

    // An anchor change moves the quad without changing its pixel size, so the render targets can
    // stay. The vertices are written later, by the next render.
    void mark_quads_dirty()
    {
        for (const Entry& entry : get_device_data())
            entry.second->quad_dirty = true;
    }

    int width;
    int height;
    math::Vector2<float> anchor;
    SubScene& owner;
    // Reused from draw to draw and cleared by render before each filling.
    hard::RenderList list;
    // Empty again once the camera is destroyed, which makes the next draw look at the first child
    // anew.
    WowPtr<Camera> camera;
    // True from the start of the outer render call until its RenderingScope ends.
    bool rendering = false;
    std::shared_ptr<hard::RenderModel2D> model = std::make_shared<hard::RenderModel2D>();
};

// Marks the node as drawing its inner scene for one render call, however it
// is left: its own walk then draws it as a plain node and goes on into the
// children.
class SubScene::RenderingScope {
public:
    explicit RenderingScope(SubScene& node) : m_node(node)
    {
        m_node.m_private->rendering = true;
        m_node.set_draws_own_children(false);
    }
    ~RenderingScope()
    {
        m_node.set_draws_own_children(true);
        m_node.m_private->rendering = false;
    }
    // A copy would reset the flags when it is destroyed, while the original draw is still running.
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    SubScene& m_node;
};

SubScene::SubScene(const Atom& name, Node* parent)
    : Node(name, parent), m_private(std::make_unique<SubScenePrivates>(*this, 0, 0, Vector2(0.0f, 0.0f)))
{
    set_draws_own_children(true);
}

// The copy registers for device objects of its own at the source's size; no target or buffer is
// shared between the two nodes. The virtual bases are named because the most derived class has to
// initialise them.
SubScene::SubScene(const SubScene& source)
    : WowPointable(),
      xml::Object(),
      Node(source),
      CameraRoot(),
      m_private(std::make_unique<SubScenePrivates>(*this, source.m_private->width, source.m_private->height,
                                                   source.m_private->anchor))
{
    set_draws_own_children(true);
}

// Bases are destroyed in reverse order, CameraRoot before Node. Children left to Node's destructor
// would therefore outlive the registry that their cameras have to leave.
SubScene::~SubScene()
{
    // While the registry is still whole: the cameras below leave it.
    clear_children();
    m_private.reset();
}

const Atom& SubScene::class_type_name()
{
    static const Atom name("SubScene");
    return name;
}

// Entered twice per draw: first from the outer walk, which does the work below, then from the
// inner camera's walk, which takes the early branch. The early returns leave the outer list
// unchanged, and the scope restores the node's flags on each of them.
void SubScene::render(hard::Hardware* hardware, hard::RenderList& list)
{
    SubScenePrivates& p = *m_private;
    if (p.rendering) {
        // Reached again by the inner camera's walk.
        Node::render(hardware, list);
        return;
    }
    const RenderingScope scope(*this);
    SubSceneHardware* data = p.find_device_data(hardware);
    if (!data || !data->render_target)
        return;
    if (!p.camera.get()) {
        const std::vector<Node*>& children = get_children();
        // Only the first child is considered; a camera further back is not searched for. Once
        // found, the camera stays in use even if the children are reordered.
        Camera* camera = children.empty() ? nullptr : dynamic_cast<Camera*>(children.front());
        if (!camera)
            return;
        p.camera = camera;
    }

    p.list.clear();
    p.list.clear_flag = true;
    // Alpha 0 matters as much as the black: it is what keeps the empty parts of the texture
    // see-through in the outer scene.
    p.list.clear_color = vexo::Color(0.0f, 0.0f, 0.0f, 0.0f);
    // Starts the walk at this node, which leads back into render with the flag set. The finished
    // list is then rendered at once, while the quad merely joins the outer list.
    p.camera.get()->render(hardware, p.list, this);
    hardware->render(p.list, data->render_target.get());

    // Brings the quads of all hardware up to date, not just of the one being drawn. Entries
    // without a buffer are passed over, as write_quad uses the buffer unchecked.
    for (const SubScenePrivates::Entry& entry : p.get_device_data())
        if (entry.second->vertex_buffer && entry.second->quad_dirty)
            p.write_quad(*entry.second);
    // Still dirty here means that the buffer did not lock. The quad is left out of this draw and
    // tried again on the next.
    if (!data->vertex_buffer || data->quad_dirty)
        return; // no quad to draw on this hardware

    hard::RenderModel2D& model = *p.model;
    model.transform = get_world_transform();
    model.depth = get_global_z();
    // A plain pointer to a buffer that the device entry owns. make_targets replaces that buffer,
    // so the model is filled afresh on every draw.
    model.vertex_buffer = data->vertex_buffer.get();
    model.index_buffer = nullptr;
    model.base_vertex = 0;
    model.first_primitive = 0;
    model.primitive_count = 2;
    model.vertex_count = kQuadVertices;
    model.material->set_color(vexo::Color(1.0f, 1.0f, 1.0f, 1.0f));
    model.texture_filtering = false;
    model.textures.assign(
        1, hard::TextureSlot{hardware->get_render_target_texture(data->render_target.get()), false, false});
    list.add(p.model);
}

CameraRoot* SubScene::get_camera_root()
{
    return this;
}

// The plain rectangle, without the half-unit shift of the quad: 100 x 50 with anchor (0.5, 0.5)
// gives (-50, -25, 100, 50).
math::Rect<float> SubScene::GetBounds()
{
    const float width = static_cast<float>(m_private->width);
    const float height = static_cast<float>(m_private->height);
    return math::Rect<float>(-width * m_private->anchor.x, -height * m_private->anchor.y, width, height);
}

Node* SubScene::clone() const
{
    return new SubScene(*this);
}

// A value that does not parse leaves size and anchor unchanged.
bool SubScene::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Width" || name == "Height") {
        int number = 0;
        if (!converter::ParseInt(value, number))
            return false;
        (name == "Width" ? m_private->width : m_private->height) = number;
        // Each of the two attributes remakes the targets. From (0, 0), Width 256 alone still makes
        // none because the height is 0; Height 128 then makes them at 256 x 128. "Dimensions"
        // needs a single pass.
        m_private->make_targets();
        return true;
    }
    if (name == "Dimensions") {
        math::Vector2<int> size;
        if (!converter::ParseVector2i(value, size))
            return false;
        set_size(size.x, size.y);
        return true;
    }
    if (name == "Anchor") {
        Vector2 anchor;
        if (!converter::ParseVector2(value, anchor))
            return false;
        set_anchor(anchor);
        return true;
    }
    return Node::OnAttribute(provider, name, value);
}

int SubScene::get_width() const
{
    return m_private->width;
}

int SubScene::get_height() const
{
    return m_private->height;
}

// Stores both axes before remaking, so no target of a mixed old and new size is made. Setting the
// same size again remakes the targets too.
void SubScene::set_size(int width, int height)
{
    m_private->width = width;
    m_private->height = height;
    m_private->make_targets();
}

const NodeBase::Vector2& SubScene::get_anchor() const
{
    return m_private->anchor;
}

void SubScene::set_anchor(const Vector2& anchor)
{
    m_private->anchor = anchor;
    m_private->mark_quads_dirty();
}

Camera* SubScene::get_camera() const
{
    return m_private->camera.get();
}

// The node keeps ownership. The pointer is good until the targets are next remade, by a size
// change or by added hardware, so ask again rather than keep it.
hard::RenderTarget* SubScene::get_render_target(const hard::Hardware* hardware) const
{
    const SubSceneHardware* data = m_private->find_device_data(hardware);
    return data ? data->render_target.get() : nullptr;
}

hard::VertexBuffer* SubScene::get_quad_buffer(const hard::Hardware* hardware) const
{
    const SubSceneHardware* data = m_private->find_device_data(hardware);
    return data ? data->vertex_buffer.get() : nullptr;
}

} // namespace vexo::lib3d::node
