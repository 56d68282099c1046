/*
 * Implements the tree's top node, which stores a width and height, exposes them as computed
 * properties and has its layouters updated before drawing. The properties hold no value
 * themselves: their callbacks work on the fields of the root that owns them, so both constructors
 * build a fresh set. One flag links render, ensure_layout and layout: whichever runs the pass
 * first sets it, and of the three only layout repeats the pass afterwards.
 */
#include "vexo/lib3d/node/root.h"

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

namespace {

struct RootNames {
    Atom width{"Width"};
    Atom height{"Height"};
    Atom size{"Size"};
};

const RootNames& RootN()
{
    static const RootNames names;
    return names;
}

// The setter of the read-only size properties.
[[noreturn]] void EmptyMethod(const float&)
{
    throw Gluck("`anonymous-namespace'::EmptyMethod", "Cannot change root size");
}

// Gives a layouter its forced layout update and answers true; false for any
// other node.
bool UpdateLayouter(Node& node)
{
    auto* layouter = layout::AsLayouter(node);
    if (!layouter)
        return false;
    layouter->Update(true);
    return true;
}

} // namespace

// The callbacks capture the root by reference, so a Computed belongs to exactly one root and must
// not outlive it.
struct Root::Computed {
    explicit Computed(Root& root)
        : width([&root] { return root.m_width; }, EmptyMethod),
          height([&root] { return root.m_height; }, EmptyMethod),
          size([&root] { return root.get_size(); }, [&root](const Vector2& v) { root.set_size(v); })
    {}

    properties::VirtualDependencyPropertyByValue<float, 1> width;
    properties::VirtualDependencyPropertyByValue<float, 1> height;
    properties::VirtualDependencyPropertyByValue<Vector2, 1> size;
};

Root::Root(const Atom& name) : Node(name, nullptr)
{
    register_properties();
}

Root::Root(const Root& source)
    : WowPointable(),
      xml::Object(),
      Node(source),
      CameraRoot(),
      m_width(source.m_width),
      m_height(source.m_height),
      m_layout_done(source.m_layout_done)
{
    register_properties();
}

// Bases are destroyed in reverse order, CameraRoot before Node, so children left for Node's
// destructor would outlive the camera registry.
Root::~Root()
{
    // While the registry is still whole: the cameras below leave it.
    clear_children();
}

void Root::register_properties()
{
    m_computed = std::make_unique<Computed>(*this);
}

properties::AbstractDependencyProperty* Root::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Node::find_class_property(name))
        return base;
    const RootNames& n = RootN();
    if (name == n.width)
        return &m_computed->width;
    if (name == n.height)
        return &m_computed->height;
    if (name == n.size)
        return &m_computed->size;
    return nullptr;
}

void Root::render(hard::Hardware* hardware, hard::RenderList& list)
{
    // While textures are pending the children are still drawn, just not laid out yet. The flag is
    // set after the pass, so a pass that throws stays due.
    if (!m_layout_done && !lib3d::material::has_pending_precache()) {
        update_layouts(*this);
        m_layout_done = true;
    }
    Node::render(hardware, list);
}

CameraRoot* Root::get_camera_root()
{
    return this;
}

math::Rect<float> Root::GetBounds()
{
    // Only the width decides: 800 x 600 gives (0, 0, 800, 600), but 0 x 600 falls through to the
    // camera, as does the initial -1.
    if (m_width > 0.0f)
        return math::Rect<float>(0, 0, m_width, m_height);
    if (!get_cameras().empty())
        if (auto* camera = dynamic_cast<CameraParallel*>(get_cameras().front())) {
            // Only the camera's extent is used; the origin of its bounds is dropped.
            const math::Rect<float> bounds = camera->GetBounds();
            return math::Rect<float>(0, 0, bounds.width, bounds.height);
        }
    return math::Rect<float>(0, 0, 0, 0);
}

void Root::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

Node* Root::clone() const
{
    return new Root(*this);
}

bool Root::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Size") {
        Vector2 size;
        // Parsing into a local leaves the stored size untouched when the text is malformed.
        if (!converter::ParseVector2(value, size))
            return false;
        m_width = size.x;
        m_height = size.y;
        return true;
    }
    return Node::OnAttribute(provider, name, value);
}

void Root::set_size(const Vector2& size)
{
    m_width = size.x;
    m_height = size.y;
}

void Root::ensure_layout()
{
    if (!m_layout_done)
        update_layouts(*this);
    m_layout_done = true;
}

void Root::layout()
{
    update_layouts(*this);
    m_layout_done = true;
}

// The start node itself is not tested for being a layouter, only its descendants are.
void Root::update_layouts(Node& node)
{
    // By index: a layout pass may add or remove nodes.
    const std::vector<Node*>& children = node.get_children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!UpdateLayouter(*children[i]))
            update_layouts(*children[i]);
}

} // namespace vexo::lib3d::node
