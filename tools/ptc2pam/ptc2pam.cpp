// ptc2pam --list FILE
// ptc2pam FILE EMITTER MILLISECONDS OUTPUT.pam [--seed N]
//
// The first form prints the names of the particle file's emitters, one a
// line, in file order. The second plays the emitter in an "MPEmitter" node at
// the centre of a 512 x 512 view for MILLISECONDS in steps of 1/60 s (the
// whole steps the time holds), draws one frame over black in a window of
// that size and writes what was drawn as a PAM picture (P7, TUPLTYPE
// RGB_ALPHA, opaque, top row first). The particle library's generator is
// seeded with N (1 without --seed), so the same arguments give the same bytes.
//
// Exit status: 0 done; 1 a file that cannot be read or is no particle file,
// an emitter the file lacks, no rendering device, or an output that cannot
// be written (with a message); 2 usage.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/magic/mp.h"
#include "platform/magic/ptc.h"
#include "platform/win32/user.h"
#include "tests/support/pam.h"
#include "tests/support/render_support.h"
#include "tests/support/test_window.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/mp/creator.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/mp/particle_system.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

constexpr int kSize = 512;
constexpr unsigned long kMaxMilliseconds = 600000; // ten minutes of steps

int Usage()
{
    std::fprintf(stderr, "usage: ptc2pam --list FILE\n"
                         "       ptc2pam FILE EMITTER MILLISECONDS OUTPUT.pam [--seed N]\n");
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "ptc2pam: %s\n", message.c_str());
    return 1;
}

// A whole number of decimal digits only, at most `limit`.
bool ParseNumber(const std::string& text, unsigned long limit, unsigned long& out)
{
    if (text.empty() || text.size() > 10)
        return false;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > limit)
        return false;
    out = static_cast<unsigned long>(value);
    return true;
}

// The file read and opened by the particle library; false with the reason.
bool Open(const std::string& path, MP_PTC& file, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<char> bytes;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + in.gcount());
        if (bytes.size() > platform::magic::kMaxFileBytes)
            break; // refused by its size alone
    }
    if (!file.OpenMemory(bytes.data(), bytes.size())) {
        error = path + ": " + file.GetError();
        return false;
    }
    return true;
}

int List(const std::string& path)
{
    MP_PTC file;
    std::string error;
    if (!Open(path, file, error))
        return Fail(error);
    for (int i = 0; i < file.GetEmitterCount(); ++i)
        std::printf("%s\n", file.GetEmitterName(i));
    return 0;
}

// Resources by plain file path, the rendering services and the particle service.
struct Services : vexo::resource::Manager::Creator {
    Services() : vexo::resource::Manager::Creator([] { return vexo::resource::ProviderFile::Create(); }) {}
};

int Play(const std::string& path, const std::string& name, unsigned long milliseconds, const std::string& output,
         unsigned seed)
{
    {
        MP_PTC file;
        std::string error;
        if (!Open(path, file, error))
            return Fail(error);
        bool found = false;
        for (int i = 0; i < file.GetEmitterCount(); ++i)
            found = found || name == file.GetEmitterName(i);
        if (!found)
            return Fail(path + ": no emitter \"" + name + "\"");
    }

    Services services;
    HWND window = test_support::MakeTestWindow(kSize, kSize, "ptc2pam");
    if (!window)
        return Fail("no window");
    int status = 0;
    {
        vexo::lib3d::hard::directx8::Creator hardwares;
        vexo::lib3d::hard::Creator renderers;
        mp::Creator particles;
        const auto& list = vexo::lib3d::hard::directx8::Creator::get_hardwares();
        vexo::lib3d::hard::directx8::Hardware* hardware = list.empty() ? nullptr : list.front();
        if (hardware) {
            hardware->set_attribute("Fullscreen", "No (Window mode)");
            if (!hardware->start(window) || !hardware->is_operational())
                hardware = nullptr;
        }
        if (!hardware) {
            status = Fail("no rendering device");
        } else {
            Magic_SetRandomSeed(seed);
            mp::ParticleSystem::create("");
            vexo::lib3d::node::Root root{vexo::Atom("scene")};
            root.set_visibility_root(true);
            auto* camera = new vexo::lib3d::node::CameraParallel(vexo::Atom("camera"), &root);
            camera->Width.Set(kSize);
            camera->Height.Set(kSize);
            camera->Position.Set(vexo::math::Vector2<float>(kSize / 2, kSize / 2));
            auto* emitter = new mp::node::Emitter(vexo::Atom("emitter"), &root);
            emitter->Position.Set(vexo::math::Vector2<float>(kSize / 2, kSize / 2));
            emitter->load(vexo::filesystem::String(path), name, true);
            if (!emitter->get_emitter()) {
                status = Fail(path + ": the particle system did not load the emitter");
            } else {
                for (unsigned long step = 0; step < milliseconds * 60 / 1000; ++step)
                    emitter->update(1.0f / 60.0f);
                vexo::lib3d::hard::RenderList frame;
                bool drawn = false;
                for (int attempt = 0; attempt < 5 && !drawn; ++attempt) {
                    mp::ParticleSystem::instance()->update_atlases();
                    if (!hardware->start_frame())
                        continue;
                    frame.clear();
                    frame.clear_color = vexo::Color(0, 0, 0, 1);
                    camera->render(hardware, frame, nullptr);
                    hardware->render(frame, hardware);
                    const render_support::Pixels pixels = render_support::ReadBackBuffer(*hardware);
                    hardware->end_frame();
                    quillet_test::Picture picture;
                    picture.width = pixels.width;
                    picture.height = pixels.height;
                    picture.rgba.reserve(pixels.values.size() * 4);
                    for (std::uint32_t v : pixels.values)
                        picture.rgba.insert(picture.rgba.end(),
                                            {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                             static_cast<std::uint8_t>(v), 255});
                    drawn = true;
                    if (picture.width != kSize || picture.height != kSize)
                        status = Fail("the frame could not be read back");
                    else if (!quillet_test::WritePam(output, picture))
                        status = Fail("cannot write " + output);
                }
                if (!drawn)
                    status = Fail("no frame could be drawn");
            }
            root.clear_children();
            mp::ParticleSystem::destroy();
        }
    }
    DestroyWindow(window);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--list")
        return List(args[1]);
    if (args.size() != 4 && !(args.size() == 6 && args[4] == "--seed"))
        return Usage();
    unsigned long milliseconds = 0;
    unsigned long seed = 1;
    if (!ParseNumber(args[2], kMaxMilliseconds, milliseconds))
        return Usage();
    if (args.size() == 6 && !ParseNumber(args[5], 0xFFFFFFFFul, seed))
        return Usage();
    return Play(args[0], args[1], milliseconds, args[3], static_cast<unsigned>(seed));
}
