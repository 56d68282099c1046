#pragma once
// The game's XML documents read whole by name (the design sizes, the
// platform settings, a level's file).
#include <memory>

#include "vexo/filesystem/string.h"
#include "vexo/xml/parser/simple_parser.h"

class GameDocument {
public:
    // The document of that name as the resource service finds it: the
    // game's layout keeps to its package and the program's folder, so no
    // file of the working folder (where anyone may leave a data/sizes.xml)
    // stands in for one the package lacks. Only where no resource service
    // runs (tools, tests) is the name read as a plain file instead. Never
    // null: a name that opens nowhere gives a parser without a root.
    static std::unique_ptr<vexo::xml::parser::SimpleParser> Parse(const vexo::filesystem::String& name);
};
