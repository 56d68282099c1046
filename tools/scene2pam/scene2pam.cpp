// scene2pam SCENE OUTPUT
// Draws a scene file as a screen would and writes the picture as PAM
// (TUPLTYPE RGB_ALPHA, top row first): a 256 x 256 window with the first
// rendering hardware; the scene's folder as the resource root (so the files
// it includes are found beside it); the file read into a Root of 256 x 256;
// frames drawn through the root's first camera on opaque black, each after a
// precache step, until nothing waits to be loaded; the last back buffer.
// Exit status: 0 written; 1 the scene did not load ("error parsing
// resource: SCENE", or the XML reader's error); 2 anything else (a wrong
// command line, no hardware, no camera, an unwritable output).
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "tests/support/pam.h"
#include "tests/support/scene_painter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/root.h"

namespace {

constexpr int kSize = 256;

int Draw(const std::string& scene, const std::string& output)
{
    const std::string::size_type slash = scene.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : scene.substr(0, slash);
    const std::string name = slash == std::string::npos ? scene : scene.substr(slash + 1);
    scene_painter::ScenePainter painter(kSize, kSize, [folder] { return scene_painter::FolderResources(folder); });
    if (!painter.error().empty()) {
        std::fprintf(stderr, "scene2pam: %s\n", painter.error().c_str());
        return 2;
    }
    std::unique_ptr<vexo::lib3d::node::Root> root;
    try {
        root = painter.read(name);
    } catch (const vexo::GluckBadResource& error) {
        // A scene that does not read is reported by the scene asked for; any
        // other bad file (a font's face, say) by the engine's place and text.
        if (error.description == "error parsing resource")
            std::fprintf(stderr, "%s: %s\n", error.description.c_str(), scene.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", error.place.c_str(), error.description.c_str());
        return 1;
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "%s: %s\n", error.place.c_str(), error.description.c_str());
        return 1;
    }
    const render_support::Pixels pixels = painter.draw(*root);
    root.reset();
    quillet_test::Picture picture;
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.rgba.reserve(pixels.values.size() * 4);
    for (std::uint32_t argb : pixels.values)
        for (int shift : {16, 8, 0, 24})
            picture.rgba.push_back(static_cast<std::uint8_t>((argb >> shift) & 0xFF));
    if (!quillet_test::WritePam(output, picture)) {
        std::fprintf(stderr, "scene2pam: cannot write %s\n", output.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: scene2pam SCENE OUTPUT\n");
        return 2;
    }
    try {
        return Draw(argv[1], argv[2]);
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "scene2pam: %s: %s\n", error.place.c_str(), error.description.c_str());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "scene2pam: %s\n", error.what());
        return 2;
    }
}
