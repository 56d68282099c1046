// animplay SCENE DT FRAMES PROBE...
// Brings up the scene service (no window), reads SCENE through
// CreateFromResource (no parent, empty name) and plays it: prints "0" and the
// probes, then FRAMES times runs the free-running animations
// (AnimationManager::Update (DT)) and the per-frame pump with DT and prints
// the frame number and the probes, tab-separated, one line a frame. A PROBE
// is a property path from the top node (as animation files write them:
// "Ball.Position", "$root.Opacity") printed in the property's text form, or
// "none" when it leads to no property. Resource names are looked up as given,
// from the working folder.
// Exit status: 0 played; 1 an engine error ("place: description" on
// standard error, after the lines printed so far); 2 a wrong command line.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/animation/xml/paths.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/properties/dependency_property.h"

namespace {

void PrintLine(int frame, vexo::lib3d::node::Node& top, const std::vector<std::string>& probes)
{
    std::string line = std::to_string(frame);
    for (const std::string& probe : probes) {
        vexo::properties::AbstractDependencyProperty* property = vexo::animation::xml::ResolvePropertyPath(&top, probe);
        line += '\t';
        line += property ? property->GetAsString() : "none";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int Play(const char* scene, float dt, int frames, const std::vector<std::string>& probes)
{
    vexo::lib3d::Creator service;
    std::unique_ptr<vexo::lib3d::node::Node> top(
        vexo::lib3d::node::CreateFromResource(vexo::Atom(), nullptr, vexo::filesystem::String(scene)));
    PrintLine(0, *top, probes);
    for (int frame = 1; frame <= frames; ++frame) {
        vexo::animation::AnimationManager::Instance().Update(dt);
        vexo::animate::Soul::Creator::Update(dt);
        PrintLine(frame, *top, probes);
    }
    top.reset();
    vexo::animation::AnimationManager::DeleteInstance();
    return 0;
}

bool WholeFloat(const std::string& text, float& out)
{
    const char* end = vexo::converter::ParseFloat(text.data(), text.data() + text.size(), out);
    return end && end == text.data() + text.size() && out >= 0.0f;
}

bool WholeInt(const std::string& text, int& out)
{
    const char* end = vexo::converter::ParseInt(text.data(), text.data() + text.size(), out);
    return end && end == text.data() + text.size() && out >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    float dt = 0.0f;
    int frames = 0;
    if (argc < 4 || !WholeFloat(argv[2], dt) || !WholeInt(argv[3], frames)) {
        std::fprintf(stderr, "usage: animplay SCENE DT FRAMES PROBE...\n");
        return 2;
    }
    const std::vector<std::string> probes(argv + 4, argv + argc);
    try {
        return Play(argv[1], dt, frames, probes);
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "%s: %s\n", error.place.c_str(), error.description.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "animplay: %s\n", error.what());
        return 1;
    }
}
