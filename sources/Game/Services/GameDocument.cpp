// The game's XML documents read whole by name, through its resource layout.
#include "sources/Game/Services/GameDocument.h"

#include "vexo/resource/manager.h"

std::unique_ptr<vexo::xml::parser::SimpleParser> GameDocument::Parse(const vexo::filesystem::String& name)
{
    if (!vexo::resource::Manager::GetRootProvider())
        return std::make_unique<vexo::xml::parser::SimpleParser>(name);
    if (auto parser = vexo::xml::parser::SimpleParser::Create(name.str()))
        return parser;
    // Nothing opened: no document, no root.
    return std::make_unique<vexo::xml::parser::SimpleParser>("", 0);
}
