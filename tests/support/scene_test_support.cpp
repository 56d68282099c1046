/*
 * Turns scene bytes into a node tree through the regular resource loader, and a node tree back
 * into XML text.
 */
#include "tests/support/scene_test_support.h"

#include "vexo/lib3d/node/scene_file.h"
#include "vexo/xml/element_writer.h"

namespace scenetest {

std::unique_ptr<vexo::lib3d::node::Node> SceneFiles::Load(const std::string& bytes, const std::string& name)
{
    // Added first, because the load below finds the bytes by this name.
    Add(name, bytes);
    return std::unique_ptr<vexo::lib3d::node::Node>(
        vexo::lib3d::node::CreateFromResource(vexo::Atom(), nullptr, vexo::filesystem::String(name)));
}

std::string SaveScene(vexo::lib3d::node::Node& node)
{
    vexo::xml::ElementWriter scene("Scene");
    node.save_attributes(scene);
    return scene.ToXml();
}

} // namespace scenetest
