// scene2xml FILE
// Brings up the scene service, reads FILE as a scene file through
// CreateFromResource (empty name, no parent) and prints the node, saved into
// an element "Scene", as XML on standard output. Resource names (FILE and
// the files it includes) are looked up in the program's folder first, then
// as given.
// Exit status: 0 printed; 1 the file is not a readable scene (the error's
// description and resource on standard error); 2 any other engine error
// (place and description) or a wrong command line.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/xml/element_writer.h"

namespace {

int Print(const char* file)
{
    vexo::lib3d::Creator service;
    std::unique_ptr<vexo::lib3d::node::Node> node(
        vexo::lib3d::node::CreateFromResource(vexo::Atom(), nullptr, vexo::filesystem::String(file)));
    vexo::xml::ElementWriter scene("Scene");
    node->save_attributes(scene);
    std::printf("%s\n", scene.ToXml().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scene2xml FILE\n");
        return 2;
    }
    try {
        return Print(argv[1]);
    } catch (const vexo::GluckBadResource& error) {
        std::fprintf(stderr, "%s: %s\n", error.description.c_str(), error.resource.c_str());
        return 1;
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "%s: %s\n", error.place.c_str(), error.description.c_str());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
