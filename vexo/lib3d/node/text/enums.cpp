// The name tables of the text enumerations and their text forms.
#include "vexo/lib3d/node/text/enums.h"

#include <cstring>

namespace vexo::lib3d::node::text {

// Maps the text enumerations to and from the names scene files use. Three tables feed two linear
// searches, one by name and one by value, and the TextForm specialisations wrap those searches for
// Alignment and VAlignment. Row order matters: each alias of a value parses, but only its first
// row supplies the name written back.
const NameRow alignmentNames[] = {{"LEFT", LEFT}, {"CENTER", CENTER}, {"RIGHT", RIGHT}, {nullptr, 0}};

// The unprefixed name comes first for each value, so "VA_MIDDLE" parses to 1 and is written back
// as "MIDDLE".
const NameRow vAlignmentNames[] = {{"TOP", TOP},
                                   {"VA_TOP", TOP},
                                   {"LINE_MIDDLE", LINE_MIDDLE},
                                   {"MIDDLE", MIDDLE},
                                   {"VA_MIDDLE", MIDDLE},
                                   {"BOTTOM_BASELINE", BOTTOM_BASELINE},
                                   {"VA_BOTTOM_BASELINE", BOTTOM_BASELINE},
                                   {"BOTTOM_BLOCK", BOTTOM_BLOCK},
                                   {"VA_BOTTOM_BLOCK", BOTTOM_BLOCK},
                                   {nullptr, 0}};

// Here the prefixed name comes first: a search for value 0 yields "LR_DEFAULT", not "DEFAULT".
const NameRow layoutRulesNames[] = {{"LR_DEFAULT", LR_DEFAULT},
                                    {"DEFAULT", LR_DEFAULT},
                                    {"LR_JAPANESE", LR_JAPANESE},
                                    {"JAPANESE", LR_JAPANESE},
                                    {nullptr, 0}};

bool FindNameValue(const NameRow* table, const std::string& name, int& out)
{
    for (const NameRow* row = table; row->name; ++row)
        if (name == row->name) {
            out = row->value;
            return true;
        }
    return false;
}

std::string FindValueName(const NameRow* table, int value)
{
    // The name ends the loop, not the value: the last row holds 0, which is also LEFT, TOP and
    // LR_DEFAULT.
    for (const NameRow* row = table; row->name; ++row)
        if (row->value == value)
            return row->name;
    return std::string();
}

} // namespace vexo::lib3d::node::text

namespace vexo::properties {

using lib3d::node::text::Alignment;
using lib3d::node::text::VAlignment;

bool TextForm<Alignment>::Parse(const std::string& text, Alignment& out)
{
    // FindNameValue writes an int, so the result goes through a local, and out changes only once a
    // row has matched.
    int value = 0;
    if (!lib3d::node::text::FindNameValue(lib3d::node::text::alignmentNames, text, value))
        return false;
    out = static_cast<Alignment>(value);
    return true;
}

std::string TextForm<Alignment>::Format(const Alignment& value)
{
    return lib3d::node::text::FindValueName(lib3d::node::text::alignmentNames, value);
}

bool TextForm<VAlignment>::Parse(const std::string& text, VAlignment& out)
{
    int value = 0;
    if (!lib3d::node::text::FindNameValue(lib3d::node::text::vAlignmentNames, text, value))
        return false;
    out = static_cast<VAlignment>(value);
    return true;
}

std::string TextForm<VAlignment>::Format(const VAlignment& value)
{
    return lib3d::node::text::FindValueName(lib3d::node::text::vAlignmentNames, value);
}

} // namespace vexo::properties
