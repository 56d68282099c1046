// Reading the framework's files, the reader's own failures included.
#include "game/src/private/xml_file.h"

#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace game::detail {

namespace {

// Loads files so that an unreadable document comes back as false while other errors still reach
// the caller as exceptions. A plain false from the parser and a swallowed reader error take the
// same way out, through ClaimRefusal with the path. The two are told apart by the place text of
// the exception, which must match exactly.
bool IsReaderError(const vexo::Gluck& error)
{
    return error.place == "vexo::xml::StreamXmlReader::ParseObject";
}

} // namespace

bool ParseFile(const vexo::filesystem::String& path, vexo::xml::Object& target, const std::string& rootName)
{
    // What is read from it (an element's place, a control's) names the file.
    const vexo::xml::DocumentName document(path.str());
    vexo::xml::Root root(target, rootName);
    // Created outside the try block, so whatever this throws goes to the caller unfiltered.
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(path));
    try {
        if (stream.Parse(root))
            return true;
    } catch (const vexo::Gluck& error) {
        if (!IsReaderError(error))
            throw;
    }
    vexo::xml::ClaimRefusal(path.str());
    return false;
}

bool ReadSceneFile(vexo::lib3d::node::Node& node, const vexo::filesystem::String& path)
{
    try {
        if (vexo::lib3d::node::ReadScene(node, path))
            return true;
    } catch (const vexo::Gluck& error) {
        if (!IsReaderError(error))
            throw;
    }
    vexo::xml::ClaimRefusal(path.str());
    return false;
}

} // namespace game::detail
