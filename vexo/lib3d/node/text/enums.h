#pragma once
// The text enumerations that the text node and its text implementations
// share (horizontal alignment, vertical alignment, line-breaking rules) and
// the names scene files give them.
//
// Each name table is a list of (name, value) rows searched front to back with
// an exact, case-sensitive comparison of the whole name; it ends with an
// empty row. A value converts back to the name of the first row that has it
// (no name for a value no row has).
#include <string>

#include "vexo/properties/text_form.h"

namespace vexo::lib3d::node::text {

// Where the lines and the text box lie horizontally relative to the node.
enum Alignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };

// Where the text box lies vertically relative to the node's origin.
enum VAlignment : int { TOP = 0, MIDDLE = 1, LINE_MIDDLE = 2, BOTTOM_BASELINE = 3, BOTTOM_BLOCK = 4 };

// 0: the default line breaking; 1: the Japanese rules.
enum LayoutRulesType : int { LR_DEFAULT = 0, LR_JAPANESE = 1 };

struct NameRow {
    const char* name; // null in the last row
    int value;
};

// "LEFT" 0, "CENTER" 1, "RIGHT" 2.
extern const NameRow alignmentNames[];
// "TOP" 0, "VA_TOP" 0, "LINE_MIDDLE" 2, "MIDDLE" 1, "VA_MIDDLE" 1,
// "BOTTOM_BASELINE" 3, "VA_BOTTOM_BASELINE" 3, "BOTTOM_BLOCK" 4,
// "VA_BOTTOM_BLOCK" 4.
extern const NameRow vAlignmentNames[];
// "LR_DEFAULT" 0, "DEFAULT" 0, "LR_JAPANESE" 1, "JAPANESE" 1.
extern const NameRow layoutRulesNames[];

// The value of the first row with that name; false (out untouched) when no
// row has it.
bool FindNameValue(const NameRow* table, const std::string& name, int& out);
// The name of the first row with that value; empty when no row has it.
std::string FindValueName(const NameRow* table, int value);

} // namespace vexo::lib3d::node::text

namespace vexo::properties {
VEXO_PROPERTIES_TEXT_FORM(lib3d::node::text::Alignment);
VEXO_PROPERTIES_TEXT_FORM(lib3d::node::text::VAlignment);
} // namespace vexo::properties
