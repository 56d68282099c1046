/*
 * Maps an XML element name to a C++ value type and runs one typed loader over each child element.
 * An element is parsed to its end before anything reaches the container, so a refused one adds
 * nothing, while those accepted before it stay.
 */
#include "vexo/properties/properties_loader.h"

#include "vexo/color.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::properties {

namespace {

template <class T>
bool LoadUserProperty(xml::Provider& provider, PropertyContainer& container, const std::string& element)
{
    PropertyLoader<T> loader(element);
    if (!provider.ParseObject(loader))
        return false;
    // Name and Value may come in either order, as the loader holds both until here. A taken name
    // still counts as success.
    container.AddUserProperty<T>(loader.GetName(), loader.GetValue());
    return true;
}

} // namespace

bool PropertiesLoader::OnNode(xml::Provider& provider, const std::string& name)
{
    // Names match exactly, case included: "int" is refused.
    if (name == "Int")
        return LoadUserProperty<int>(provider, *m_container, name);
    if (name == "Float")
        return LoadUserProperty<float>(provider, *m_container, name);
    if (name == "Vector2")
        return LoadUserProperty<math::Vector2<float>>(provider, *m_container, name);
    if (name == "Vector3")
        return LoadUserProperty<math::Vector3<float>>(provider, *m_container, name);
    if (name == "String")
        return LoadUserProperty<std::string>(provider, *m_container, name);
    if (name == "Color")
        return LoadUserProperty<Color>(provider, *m_container, name);
    if (name == "Rect")
        return LoadUserProperty<math::Rect<float>>(provider, *m_container, name);
    if (name == "Bool")
        return LoadUserProperty<bool>(provider, *m_container, name);
    return false;
}

} // namespace vexo::properties
