// The elements the controls' loaders share.
#include "game/src/controls/control_loader.h"

namespace game::controls {

bool SkipContentLoader::OnNode(vexo::xml::Provider& provider, const std::string&)
{
    // A fresh skipper takes the child's content, and its own OnNode does the same one level down,
    // so nesting of any depth is accepted.
    SkipContentLoader inner;
    return provider.ParseObject(inner);
}

bool SkipContentLoader::OnText(vexo::xml::Provider&, const std::string&)
{
    return true;
}

bool SkipContentLoader::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    return true;
}

bool AbortOnThresholdLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& text)
{
    // Another attribute name fails before FindWord runs, leaving value as it was.
    return name == "Value" && input::FindWord(input::kAbortWords, text, value);
}

} // namespace game::controls
