// picture2pam INPUT OUTPUT
// Loads a picture file through the engine's picture loader and writes frame 0
// top row first as a PAM file (TUPLTYPE RGB_ALPHA). A file named NAME.bmp,
// .ppm, .jpg, .gif, .png or .pvr is loaded by NAME with the loader's probe
// order, so an alpha companion NAME_a.bmp, _a.ppm, _a.png or _a.gif beside it
// gives the alpha; any other file is told by its signature (JPEG, PNG, GIF).
// Exit status: 0 written, 1 unreadable picture or output, 2 usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "vexo/gluck.h"
#include "vexo/pictureformat/resource_loader.h"
#include "vexo/resource/active.h"
#include "vexo/resource/provider.h"

namespace {

using namespace vexo::pictureformat;

// The resource and background-loader services, with names opened as plain
// file paths.
struct Services : vexo::resource::ActiveMultithreaded::Creator {
    Services() : vexo::resource::Manager::Creator([] { return vexo::resource::ProviderFile::Create(); }) {}
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "picture2pam: %s\n", message.c_str());
    return 1;
}

int Convert(const std::string& input, const std::string& output)
{
    Services services;
    std::vector<std::uint8_t> bytes;  // outlives the loader that reads it
    std::unique_ptr<Loader> loader;
    const std::string::size_type dot = input.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : input.substr(dot);
    if ((ext == ".bmp" || ext == ".ppm" || ext == ".jpg" || ext == ".gif" || ext == ".png" || ext == ".pvr") &&
        input.find('/', dot) == std::string::npos) {
        {
            std::ifstream probe(input, std::ios::binary);
            if (!probe)
                return Fail("cannot open " + input);
        }
        loader = std::make_unique<ResourceLoader>(vexo::filesystem::String(input.substr(0, dot)));
    } else {
        std::ifstream in(input, std::ios::binary);
        if (!in)
            return Fail("cannot open " + input);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        loader = std::make_unique<MemoryLoader>(bytes.data(), bytes.size());
    }
    loader->wait();
    if (!loader->is_valid() || loader->width(0) <= 0 || loader->height(0) <= 0)
        return Fail("no picture could be read from " + input);

    const int width = loader->width(0), height = loader->height(0);
    const std::size_t row_bytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> pixels(row_bytes * height);
    std::vector<std::uint8_t> alpha(width);
    loader->reset(RGBA, 0);
    loader->reset_alpha(A8, 0);
    // Rows arrive bottom row first; the file wants the top row first.
    for (int y = height - 1; y >= 0; --y) {
        std::uint8_t* row = pixels.data() + row_bytes * y;
        loader->unpack_row(row);
        if (loader->has_alpha()) {
            loader->unpack_alpha_row(alpha.data());
            for (int x = 0; x < width; ++x)
                row[x * 4 + 3] = alpha[x];
        }
    }

    std::ofstream out(output, std::ios::binary);
    out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    out.close();
    if (!out)
        return Fail("cannot write " + output);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture2pam INPUT OUTPUT\n");
        return 2;
    }
    try {
        return Convert(argv[1], argv[2]);
    } catch (const vexo::Gluck& g) {
        return Fail(g.place + ": " + g.description);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
