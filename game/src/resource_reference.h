#pragma once
// The "Resource" element by which game, flow, screen and controls files name
// another resource: <Resource Path="screens/menu.controls" Name="menu"/>.
//
// "Path" must be a non-empty path; "Name" is any text (kept, not used by the
// framework's own files). Any other attribute, child element or text refuses
// the element and so fails the whole load.
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/xml/object.h"

namespace game {

class ResourceReferenceDefinition : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    vexo::filesystem::String path;
    std::string name;
};

} // namespace game
