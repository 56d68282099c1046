// The render walk and the drawing operations every node has: its own
// render step (the clipped drawing of its children), the camera registry
// lookup and the clip rectangle.
#include "vexo/lib3d/node/render_walk.h"

#include <memory>

#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node {

namespace {

bool Walked(const Node* child)
{
    return child && child->Visibility.Get() && !child->is_culled();
}

} // namespace

void render_subtree(hard::Hardware* hardware, hard::RenderList& list, Node& node)
{
    if (!node.Visibility.Get())
        return;
    node.render(hardware, list);
    if (node.ClipChildren.Get() || node.draws_own_children())
        return; // the node's render drew its children already
    // By index: a render step may change the tree it is walked over.
    const std::vector<Node*>& children = node.get_children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (Walked(children[i]))
            render_subtree(hardware, list, *children[i]);
}

void Node::render(hard::Hardware* hardware, hard::RenderList& list)
{
    if (!ClipChildren.Get() || !m_clip_list)
        return;
    hard::RenderList& clip = *m_clip_list;
    clip.clear();
    clip.copy_settings(list);
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (Walked(m_children[i]))
            render_subtree(hardware, clip, *m_children[i]);
    clip.flush_renderers(hardware);
    for (const std::shared_ptr<hard::RenderModel>& entry : clip.entries) {
        // Every model of a list is a 2D model; no other kind could carry
        // its transform into the copy.
        const auto* model = dynamic_cast<const hard::RenderModel2D*>(entry.get());
        if (!model)
            continue;
        auto copy = std::make_shared<hard::RenderModel2D>(*model);
        // Replaces what an inner clipping node attached: the outermost
        // rectangle applies.
        copy->clip_rect = &m_clip_rect;
        list.add(std::move(copy));
    }
}

CameraRoot* Node::get_camera_root()
{
    return m_parent ? m_parent->get_camera_root() : nullptr;
}

math::Rect<float> Node::clip_rect(const math::Rect<float>& rect)
{
    if (!ClipChildren.Get())
        return rect;
    math::Rect<float> result = rect;
    result.intersect(get_global_bounds());
    return result;
}

void Node::on_clip_children_changed()
{
    if (ClipChildren.Get() && m_clip_slot == 0) {
        m_clip_slot = transform_changed.ConnectPlain(this, &Node::update_clip_rect).GetId();
        m_clip_list = std::make_unique<hard::RenderList>();
        update_clip_rect();
    } else if (!ClipChildren.Get() && m_clip_slot != 0) {
        transform_changed.Disconnect(m_clip_slot);
        m_clip_slot = 0;
        m_clip_list.reset();
    }
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->on_clip_children_changed();
}

void Node::update_clip_rect()
{
    m_clip_rect = get_global_bounds();
}

} // namespace vexo::lib3d::node
