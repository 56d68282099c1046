#include "vexo/lib3d/node/scene_file.h"

#include <algorithm>
#include <vector>

#include "vexo/animation/loader.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace vexo::lib3d::node {

namespace {

// The scene resources being read, outermost first (main thread only).
std::vector<filesystem::String>& IncludeChain()
{
    static std::vector<filesystem::String> chain;
    return chain;
}

// Most nodes one scene read may make, the scenes it includes counted: the
// game's own scenes hold a few hundred; a file of 100,000 children took
// seconds and a quarter of a gigabyte to read.
constexpr std::size_t kMaxSceneNodes = 20000;

// Nodes made by the scene read in progress (main thread only).
std::size_t& SceneNodes()
{
    static std::size_t count = 0;
    return count;
}

class ChainEntry {
public:
    explicit ChainEntry(const filesystem::String& resource) { IncludeChain().push_back(resource); }
    ~ChainEntry() { IncludeChain().pop_back(); }
    ChainEntry(const ChainEntry&) = delete;
    ChainEntry& operator=(const ChainEntry&) = delete;
};

// Reads an element whole and keeps nothing of it: attributes, text and
// nested elements are all accepted.
class SkipElement : public xml::ObjectANSI {
public:
    bool OnNode(xml::Provider& provider, const std::string&) override
    {
        SkipElement inner;
        return provider.ParseObject(inner);
    }
    bool OnText(xml::Provider&, const std::string&) override { return true; }
    bool OnAttribute(xml::Provider&, const std::string&, const std::string&) override { return true; }
};

const Atom& EmptyName()
{
    static const Atom empty;
    return empty;
}

} // namespace

bool ReadScene(Node& node, const filesystem::String& resource)
{
    auto& chain = IncludeChain();
    if (chain.size() >= kMaxSceneIncludeDepth || std::find(chain.begin(), chain.end(), resource) != chain.end())
        return false;
    if (chain.empty())
        SceneNodes() = 0;
    ChainEntry entry(resource);
    // A node read whole from a file (a layer's root, a scene made from a
    // resource) is defined by that file; one a file includes keeps its place.
    if (node.get_defined_at().empty())
        node.set_defined_at(resource.str());
    const xml::DocumentName document(resource.str());
    xml::Root root(node, "Scene");
    xml::StreamResource stream(resource::Manager::CreateResource(resource));
    return stream.Parse(root);
}

Node* CreateFromResource(const Atom& name, Node* parent, const filesystem::String& resource)
{
    Node* node = new Bounds(name, parent);
    bool read = false;
    try {
        read = ReadScene(*node, resource);
    } catch (...) {
        delete node;
        throw;
    }
    if (!read) {
        delete node;
        // What the reader refused, with its line, stays recorded for the
        // caller (vexo::xml::RefusalText).
        xml::ClaimRefusal(resource.str());
        throw GluckBadResource("vexo::lib3d::node::CreateFromResource", "error parsing resource", resource);
    }
    return node;
}

// ---- Node's scene-file hooks ----

bool Node::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Children") {
        filesystem::String resource;
        return converter::ParsePathString(value, resource) && ReadScene(*this, resource);
    }
    if (name == "Animations") {
        if (m_pending_animations)
            *m_pending_animations = value;
        else
            m_pending_animations = std::make_unique<std::string>(value);
        return true;
    }
    if (name == "IgnoresParentScale" || name == "IgnoresParentOpacity") {
        bool flag = false;
        if (!converter::ParseBool(value, flag))
            return false;
        if (name == "IgnoresParentScale")
            m_ignores_parent_scale = flag;
        else
            set_ignores_parent_opacity(flag);
        return true;
    }
    if (NodeBase::OnAttribute(provider, name, value))
        return true;
    if (m_parent) {
        // "<ParentType>.<Property>", for the parent's layout of this child.
        const std::string::size_type dot = name.find('.');
        if (dot == std::string::npos)
            return false;
        if (name.compare(0, dot, m_parent->get_type().GetName()) != 0)
            return false;
        return m_parent->on_child_attribute(this, name.substr(dot + 1), value);
    }
    return animation::TryLoadAttribute(get_animations(), name, value);
}

bool Node::OnNode(xml::Provider& provider, const std::string& name)
{
    if (Node* child = CreateByName(this, Atom(name), EmptyName())) {
        // Beyond the bound the scene is refused (the child goes with it).
        if (!IncludeChain().empty() && ++SceneNodes() > kMaxSceneNodes)
            return false;
        child->set_defined_at(xml::WhereNow(provider));
        return provider.ParseObject(*child);
    }
    if (name == "MPEmitter") {
        // No emitter type is registered: the element is read past whole, so
        // its content cannot land in this node.
        SkipElement skip;
        return provider.ParseObject(skip);
    }
    if (animation::TryLoadElement(get_animations(), provider, name))
        return true;
    return NodeBase::OnNode(provider, name);
}

bool Node::OnEndNode(xml::Provider&)
{
    if (m_pending_animations) {
        const std::string resource = std::move(*m_pending_animations);
        m_pending_animations.reset();
        if (!resource.empty()) {
            get_animations().load(resource);
            return true;
        }
    }
    get_animations().start_on_load();
    return true;
}

void Node::save_attributes(xml::Writer& writer)
{
    if (Visibility.Get())
        writer.RemoveAttribute("Visibility");
    else
        writer.SetAttribute("Visibility", converter::ToString(false));
    writer.RemoveAttribute("Transparency");
    if (Opacity.Get() == 1.0f)
        writer.RemoveAttribute("Opacity");
    else
        writer.SetAttribute("Opacity", converter::ToString(Opacity.Get()));
    if (m_ignores_parent_scale)
        writer.SetAttribute("IgnoresParentScale", converter::ToString(true));
    else
        writer.RemoveAttribute("IgnoresParentScale");
    if (m_ignores_parent_opacity)
        writer.SetAttribute("IgnoresParentOpacity", converter::ToString(true));
    else
        writer.RemoveAttribute("IgnoresParentOpacity");
    for (Node* child : m_children)
        writer.AddChild(child->get_type().GetName(), *child);
    NodeBase::save_attributes(writer);
}

} // namespace vexo::lib3d::node
