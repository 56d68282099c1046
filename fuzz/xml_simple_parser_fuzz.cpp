// Arbitrary bytes through the document reader, walking every node with all
// of its queries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexo/gluck.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

// Visits the node itself, then calls itself for each child while depth is below 512. A node at
// depth 512 is still queried but its children are not, which bounds the recursion on deeply nested
// input.
std::size_t Walk(const vexo::xml::parser::Node& node, int depth)
{
    std::size_t seen = node.GetName().size();
    seen += node.GetAttribute("Name").size() + node.GetAttributeW("Value").size();
    seen += node.HasChild("text") ? 1 : 0;
    seen += node.FindChild(node.GetName()) ? 1 : 0;
    // GetValue may throw vexo::Gluck; catching it here lets the walk go on to the children.
    try {
        seen += node.GetValue().size();
    } catch (const vexo::Gluck&) {
    }
    if (depth < 512)
        for (const auto& child : node.GetChildren())
            seen += Walk(child, depth + 1);
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit is 1048576 bytes, which also keeps the cast of size to int below from overflowing.
    if (size > 1 << 20)
        return 0;
    vexo::xml::parser::SimpleParser parser(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (auto root = parser.GetRoot())
        Walk(root, 0);
    return 0;
}
