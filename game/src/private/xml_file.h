#pragma once
// Reading the framework's files. A document the XML reader cannot read at
// all (malformed, over the reader's bounds) counts as one that does not
// parse, so that every unreadable file reports its own loader's error with
// the file's path rather than the reader's.
#include <string>

namespace vexo::filesystem {
class String;
}

namespace vexo::xml {
class Object;
}

namespace vexo::lib3d::node {
class Node;
}

namespace game::detail {

// The resource parsed into the target with the expected root element; false
// when it is missing or does not parse.
bool ParseFile(const vexo::filesystem::String& path, vexo::xml::Object& target, const std::string& rootName);
// vexo::lib3d::node::ReadScene, with the reader's errors as false.
bool ReadSceneFile(vexo::lib3d::node::Node& node, const vexo::filesystem::String& path);

} // namespace game::detail
