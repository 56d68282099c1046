// The "Resource" element.
#include "game/src/resource_reference.h"

#include "vexo/xml/value_parser.h"

namespace game {

bool ResourceReferenceDefinition::OnAttribute(vexo::xml::Provider&, const std::string& attribute,
                                              const std::string& value)
{
    if (attribute == "Path") {
        // An empty text, or one that normalises to nothing, names no resource.
        vexo::filesystem::String parsed;
        if (!vexo::xml::ValueParser<vexo::filesystem::String>::Parse(value, parsed) || parsed.empty())
            return false;
        path = parsed;
        return true;
    }
    if (attribute == "Name") {
        name = value;
        return true;
    }
    return false;
}

} // namespace game
