// Loading "Controls" elements: includes, groups and control elements.
#include "game/src/controls/control_collection_loader.h"

#include "game/src/controls/button.h"
#include "game/src/controls/control.h"
#include "game/src/controls/control_factory.h"
#include "game/src/controls/group.h"
#include "game/src/controls/private/control_loader.h"
#include "game/src/properties.h"
#include "game/src/resource_reference.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace game::controls {

namespace {

// Parses the controls file at the path into the object; false when it is
// missing or does not parse.
bool ParseControlsFile(const vexo::filesystem::String& path, ControlCollectionLoaderPrivates& target)
{
    vexo::xml::Root root(target, std::string("Controls"));
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(path));
    if (stream.Parse(root))
        return true;
    vexo::xml::ClaimRefusal(path.str());
    return false;
}

} // namespace

ControlCollectionLoaderPrivates::ControlCollectionLoaderPrivates(SceneRoots r, ControlFactory* f, int d)
    : roots(std::move(r)), factory(f), collection(std::make_unique<DefaultControlCollection>()), depth(d)
{}

ControlCollectionLoaderPrivates::~ControlCollectionLoaderPrivates() = default;

bool ControlCollectionLoaderPrivates::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    // Attributes on the Controls element itself are accepted and ignored, whatever their name or
    // value.
    return true;
}

bool ControlCollectionLoaderPrivates::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Resource") {
        ResourceReferenceDefinition reference;
        if (!provider.ParseObject(reference))
            return false;
        // The inner loader builds a collection of its own, so a failed include adds nothing to
        // this one.
        ControlCollectionLoaderPrivates inner(roots, factory, depth + 1);
        // The depth test comes first, so a file nested too deep is not parsed at all. The
        // outermost loader has depth 0: one at depth 15 may still include, giving an inner depth
        // of 16, and an include met at 16 throws. A file that includes itself is thus stopped at
        // the 17th nested include.
        if (depth >= kMaxIncludeDepth || !ParseControlsFile(reference.path, inner))
            throw vexo::GluckBadResource("game::controls::ControlCollectionLoaderPrivates::OnNode",
                                         vexo::xml::RefusalText(reference.path.str(), "load() failed"),
                                         reference.path);
        collection->Merge(*inner.collection);
        // Kept for ReleaseCollection. Paths the inner loader recorded for its own includes are
        // dropped with it.
        included.push_back(reference.path.str());
        return true;
    }
    // Includes are handled above and need no factory of their own, but the type tests and
    // ControlLoader's constructor dereference it.
    if (!factory)
        return false;
    if (factory->IsGroupType(name)) {
        ControlLoader loader(name, roots, factory, depth);
        if (!provider.ParseObject(loader))
            return false;
        // GetGroup creates the group and its child loader even for an element without attributes
        // or children, so it comes before the merge.
        std::shared_ptr<Group> group = loader.GetGroup();
        group->GetControls().Merge(loader.GetChildren());
        // Runs after the merge, so the group already holds its children when told.
        group->OnChildrenLoaded();
        collection->AddGroup(std::move(group));
        declares = true;
        return true;
    }
    if (factory->IsControlType(name)) {
        ControlLoader loader(name, roots, factory, depth);
        if (!provider.ParseObject(loader))
            return false;
        collection->AddControl(loader.GetControl());
        declares = true;
        return true;
    }
    return false;
}

// The type test in the initialiser list dereferences the factory, so it must not be null; OnNode
// checks that beforehand. Empty roots are refused for groups too, since the controls inside them
// need the roots to find their nodes.
ControlLoader::ControlLoader(const std::string& type, SceneRoots roots, ControlFactory* factory, int depth)
    : m_type(type), m_roots(std::move(roots)), m_factory(factory), m_depth(depth), m_isGroup(factory->IsGroupType(type))
{
    if (m_roots.empty())
        throw vexo::Gluck("game::controls::ControlLoader::ControlLoader",
                          "Root node undefined while creating control loader");
}

ControlLoader::~ControlLoader() = default;

bool ControlLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Name") {
        m_name = value;
        return true;
    }
    if (name == "Node") {
        m_node = value;
        return true;
    }
    if (name == "MinSize")
        return vexo::converter::ParseVector2(value, m_minSize);
    // The first attribute not handled above fixes the object, and later Name, Node or MinSize
    // values are taken without effect on it. With Enabled="false" written before Node, m_node is
    // still empty here and creating a control throws.
    createObject();
    return m_object->GetLoader(m_roots)->OnAttribute(provider, name, value);
}

bool ControlLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    createObject();
    if (name == "Properties") {
        Properties properties;
        if (!provider.ParseObject(properties))
            return false;
        m_object->SetProperties(properties);
        return true;
    }
    // Children of a group are read as controls, groups or includes, so they do not reach the
    // group's own loader; its attributes do.
    if (m_isGroup)
        return m_children->OnNode(provider, name);
    return m_object->GetLoader(m_roots)->OnNode(provider, name);
}

std::shared_ptr<Control> ControlLoader::GetControl()
{
    createObject();
    return m_control;
}

std::shared_ptr<Group> ControlLoader::GetGroup()
{
    createObject();
    return m_group;
}

void ControlLoader::createObject()
{
    // Several methods call this to be sure of an object; the first successful call decides and
    // later ones do nothing.
    if (m_object)
        return;
    static const char* const kPlace = "game::controls::ControlLoader::createObject";
    if (m_isGroup) {
        m_group = m_factory->CreateGroup(m_type, vexo::Atom(m_name));
        VEXO_ASSERT(m_group);
        m_children = std::make_shared<ControlCollectionLoaderPrivates>(m_roots, m_factory, m_depth);
        m_object = m_group;
        return;
    }
    if (m_node.empty())
        throw vexo::Gluck(kPlace, "Node is not set for control");
    vexo::lib3d::node::Node* node = FindInRoots(m_roots, m_node);
    if (!node)
        throw vexo::Gluck(kPlace, "Failed to find node \"" + m_node + "\" for control \"" + m_name + "\"");
    m_control = m_factory->CreateControl(m_type, vexo::Atom(m_name), node);
    VEXO_ASSERT(m_control);
    m_control->SetMinSize(m_minSize);
    m_object = m_control;
}

// Starts with no roots and no factory. Set both before parsing, since the element loaders take
// them as each child element begins.
ControlCollectionLoader::ControlCollectionLoader()
    : m_privates(std::make_unique<ControlCollectionLoaderPrivates>(SceneRoots(), nullptr))
{}

ControlCollectionLoader::~ControlCollectionLoader() = default;

void ControlCollectionLoader::SetRoots(SceneRoots roots)
{
    m_privates->roots = std::move(roots);
}

void ControlCollectionLoader::SetControlFactory(ControlFactory* factory)
{
    m_privates->factory = factory;
}

vexo::xml::ObjectANSI& ControlCollectionLoader::GetLoader()
{
    return *m_privates;
}

std::unique_ptr<DefaultControlCollection> ControlCollectionLoader::ReleaseCollection()
{
    std::unique_ptr<DefaultControlCollection> released = std::move(m_privates->collection);
    // A fresh collection takes the released one's place, because OnNode uses the pointer without a
    // null test.
    m_privates->collection = std::make_unique<DefaultControlCollection>();
    // A lone include of common.controls gives that path; with a Button beside it, or with two
    // includes, the place stays empty.
    if (m_privates->included.size() == 1 && !m_privates->declares)
        released->SetDefinedAt(m_privates->included.front());
    return released;
}

std::unique_ptr<DefaultControlCollection> LoadControlsFile(const vexo::filesystem::String& path, SceneRoots roots,
                                                           ControlFactory& factory)
{
    ControlCollectionLoaderPrivates loader(std::move(roots), &factory);
    // On failure the partly filled collection is destroyed with the local loader.
    if (!ParseControlsFile(path, loader))
        return nullptr;
    return std::move(loader.collection);
}

} // namespace game::controls
