// worldstep [--dt SECONDS] [--gravity STRENGTH [X Y]] WORLDFILE STEPS
// Loads WORLDFILE with physics::World::CreateFromResource (resources are
// files of the world file's folder), calls SetGravity when asked (with the
// point X Y in pixels when given), steps the world STEPS times by SECONDS
// (1/60 by default) and prints one line per node in list order: its name
// ("-" when it has none), x and y in pixels and the angle in radians, each
// number with 9 significant digits, one space apart.
// Any failure: the error's text on standard error, exit status 1.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "vexo/gluck.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/xml/stream.h"

namespace {

constexpr const char* kUsage = "usage: worldstep [--dt SECONDS] [--gravity STRENGTH [X Y]] WORLDFILE STEPS";

struct Failure {
    std::string text;
};

// A whole argument as a finite number.
bool Number(const char* text, double& out)
{
    const std::string s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    return error == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

double NumberOf(const char* text)
{
    double value = 0.0;
    if (!Number(text, value))
        throw Failure{std::string("worldstep: not a number: ") + text + "\n" + kUsage};
    return value;
}

// The resource and XML services, with resources read from one folder.
struct Services : vexo::resource::Manager::Creator, vexo::xml::Creator {
    explicit Services(const std::string& folder)
        : vexo::resource::Manager::Creator([folder] {
              return std::unique_ptr<vexo::resource::ResourceProvider>(vexo::resource::StrictPrefixAdapter::Create(
                  vexo::filesystem::String(folder), vexo::resource::ProviderFile::Create()));
          })
    {
    }
};

int Run(int argc, char** argv)
{
    double dt = 1.0 / 60.0;
    std::optional<float> strength;
    std::optional<physics::Vector2> point;
    int i = 1;
    while (i < argc && std::string(argv[i]).rfind("--", 0) == 0) {
        const std::string option = argv[i];
        if (option == "--dt" && i + 1 < argc) {
            dt = NumberOf(argv[i + 1]);
            i += 2;
        } else if (option == "--gravity" && i + 1 < argc) {
            strength = static_cast<float>(NumberOf(argv[i + 1]));
            i += 2;
            // A point when two numbers follow and WORLDFILE and STEPS still come after them.
            double x = 0.0, y = 0.0;
            if (argc - i >= 4 && Number(argv[i], x) && Number(argv[i + 1], y)) {
                point = physics::Vector2(static_cast<float>(x), static_cast<float>(y));
                i += 2;
            }
        } else {
            throw Failure{kUsage};
        }
    }
    if (argc - i != 2)
        throw Failure{kUsage};
    const std::string file = argv[i];
    unsigned long long steps = 0;
    {
        const std::string s = argv[i + 1];
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), steps);
        if (error != std::errc() || end != s.data() + s.size())
            throw Failure{std::string("worldstep: not a step count: ") + s + "\n" + kUsage};
    }

    const std::string::size_type slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    Services services(folder);
    std::unique_ptr<physics::World> world = physics::World::CreateFromResource(vexo::filesystem::String(name));
    if (strength)
        world->SetGravity(*strength, point);
    for (unsigned long long step = 0; step < steps; ++step)
        world->Update(dt);
    for (const physics::Node* node : world->GetNodes()) {
        const physics::Vector2 p = node->GetPosition();
        const std::string& label = node->GetName().GetName();
        std::printf("%s %.9g %.9g %.9g\n", label.empty() ? "-" : label.c_str(), p.x, p.y, node->GetAngle());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.text.c_str());
    } catch (const vexo::GluckBadResource& error) {
        std::fprintf(stderr, "%s: %s\n", error.description.c_str(), error.resource.c_str());
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "%s: %s\n", error.place.c_str(), error.description.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
