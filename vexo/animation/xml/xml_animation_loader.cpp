/*
 * Turns one "XmlAnimation" element into a definition in a node's animation set. Loader wraps the
 * target set in a short-lived XmlAnimationLoader and lets the provider drive it through the
 * callbacks. Attributes only fill members and the pending definition; the nested animation element
 * completes the definition and gives it away, so attributes have to arrive before it.
 */
#include "vexo/animation/xml/xml_animation_loader.h"

#include <utility>

#include "vexo/animation/xml/loader_factory.h"
#include "vexo/converter.h"
#include "vexo/lib3d/node/node_animations.h"

namespace vexo::animation::xml {

// ---- Loader ----

bool Loader::LoadAttribute(lib3d::node::NodeAnimations&, const std::string&, const std::string&)
{
    return false;
}

bool Loader::LoadElement(lib3d::node::NodeAnimations& target, vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "XmlAnimation")
        return false;
    XmlAnimationLoader loader(target);
    return provider.ParseObject(loader);
}

// ---- XmlAnimationLoader ----

XmlAnimationLoader::XmlAnimationLoader(lib3d::node::NodeAnimations& target)
    : m_target(&target), m_definition(std::make_unique<lib3d::node::AnimationDefinition>())
{}

XmlAnimationLoader::~XmlAnimationLoader() = default;

bool XmlAnimationLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Name") {
        m_name = value;
        return true;
    }
    if (name == "Group") {
        m_definition->group = value;
        return true;
    }
    if (name == "Broadcast") {
        m_broadcast = value;
        return true;
    }
    if (name == "Active" || name == "StartOnLoad")
        return converter::ParseBool(value, m_definition->start_on_load);
    if (name == "DeleteOnFinish")
        return converter::ParseBool(value, m_definition->delete_on_finish);
    return false;
}

bool XmlAnimationLoader::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool XmlAnimationLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    // One animation element: the definition went to the set with the first.
    if (m_read)
        return false;
    std::unique_ptr<AbstractAnimationLoader> loader = LoaderFactory::Instance().Create(name);
    // A refused element leaves m_read false and the definition still here, so another element can
    // be tried.
    if (!loader || !provider.ParseObject(*loader))
        return false;
    m_definition->factory = loader->MakeFactory();
    m_read = true;
    // The move leaves m_definition empty, which is why m_read turns every later element away. The
    // set answers with the name it really used, which can differ from m_name, and the event below
    // must be tied to that one.
    const Atom used = m_target->add(Atom(m_name), std::move(m_definition));
    m_name = used.GetName();
    if (!m_broadcast.empty())
        m_target->start_on_event(used, Atom(m_broadcast));
    return true;
}

} // namespace vexo::animation::xml
