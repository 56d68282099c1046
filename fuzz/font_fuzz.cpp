// Font references from arbitrary bytes, each drawn as a text node for one
// frame on a memory rendering hardware (the sprite batch flushed too).
//
// The first byte chooses what the rest is:
//   0  a font file "fuzz.font" (its face file can be "tiny.ttf");
//   1  a symbol dictionary "fuzz.symdict" (the font files "tiny.font",
//      outlined, and "plain.font" exist);
//   2  an inline description (a font reference beginning with "!" is made
//      of the text when it does not begin with one).
// The text node also fits itself into a slot with each fill mode.
// Refusals (vexo::Gluck) end the run quietly; nothing else may escape, and
// nothing may crash or hang. The hardware refuses textures with a side over
// 2048, as a device does beyond its limits.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "tests/support/tree_paths.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

using namespace vexo::lib3d::hard;

std::string g_font;
std::string g_symdict;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Files : public vexo::resource::ResourceProvider {
public:
    Files() : m_face(ReadFile(std::string(test_support::FuzzFolder()) + "/corpus/quillet_face/tiny.ttf")) {}
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const std::string& n = name.str();
        const std::string* bytes = n == "fuzz.font"      ? &g_font
                                   : n == "fuzz.symdict" ? &g_symdict
                                   : n == "tiny.ttf"     ? &m_face
                                   : n == "tiny.font"    ? &m_outlined
                                   : n == "plain.font"   ? &m_plain
                                                         : nullptr;
        if (!bytes)
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                        bytes->size());
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }

private:
    std::string m_face;
    std::string m_outlined = "<TrueTypeFont Face=\"tiny.ttf\" Size=\"12\" Outline=\"true\" OutlineWidth=\"1.5\"/>";
    std::string m_plain = "<TrueTypeFont Face=\"tiny.ttf\" Size=\"9\"/>";
};

class FuzzTexture : public Texture {
public:
    FuzzTexture(int levels, vexo::pictureformat::Format format, int width, int height)
        : Texture(levels, format, width, height)
    {}
    bool is_loaded() override { return true; }
    bool bind(Shader*, int, bool, bool) override { return true; }
    void* lock(int level, int& pitch) override
    {
        const int w = std::max(1, get_storage_width() >> level);
        const int h = std::max(1, get_storage_height() >> level);
        pitch = w * 4;
        pixels.assign(static_cast<std::size_t>(pitch) * h, 0);
        return pixels.data();
    }
    void unlock(int) override {}
    void load(const void*, std::size_t, int) override {}
    void load_region(const void*, int, int, int, int, int) override {}
    void clear(int) override {}
    void clear_region(int, int, int, int, int) override {}
    std::vector<unsigned char> pixels;
};

// The tests' memory hardware, with textures in memory that a device's
// limits bound.
class FuzzHardware : public memory_hardware::MemoryHardware {
public:
    std::unique_ptr<Texture> create_texture(int levels, vexo::pictureformat::Format format, int width,
                                            int height) override
    {
        if (width < 1 || height < 1 || width > 2048 || height > 2048)
            return nullptr;
        return std::make_unique<FuzzTexture>(levels, format, width, height);
    }
};

struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<Files>(); })
    {
        Manager::add_hardware(&hardware);
    }
    ~Services() override { Manager::remove_hardware(&hardware); }
    FuzzHardware hardware;
};

void Draw(Services& services, const std::string& reference)
{
    namespace node = vexo::lib3d::node;
    node::Text text(vexo::Atom("t"), nullptr);
    std::wstring wide;
    for (char c : reference)
        wide.push_back(static_cast<unsigned char>(c));
    text.Font.Set(wide);
    text.set_text(L"Ao A\no\\n 0", true);
    for (int valignment = 0; valignment < 6; ++valignment) {
        text.set_valignment(static_cast<node::text::VAlignment>(valignment));
        text.set_alignment(static_cast<node::text::Alignment>(valignment % 3));
        RenderList list;
        list.clear();
        node::render_subtree(&services.hardware, list, text);
        list.flush_renderers(&services.hardware);
    }
    text.set_max_width(20);
    for (int mode = 0; mode < 5; ++mode) {
        auto properties = std::make_unique<node::layout::Properties>();
        properties->FillMode = mode;
        text.set_layout_properties(std::move(properties));
        text.SetBounds(vexo::math::Rect<float>(0, 0, 30, 10));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    if (size == 0)
        return 0;
    // The buffers of the last run went with its text node.
    services.hardware.buffers.clear();
    services.hardware.index_buffers.clear();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string reference;
    switch (data[0] % 3) {
    case 0:
        g_font = rest;
        reference = "fuzz.font";
        break;
    case 1:
        g_symdict = rest;
        reference = "fuzz.symdict";
        break;
    default:
        reference = !rest.empty() && rest[0] == '!' ? rest : "!" + rest;
        break;
    }
    try {
        Draw(services, reference);
    } catch (const vexo::Gluck&) {}
    return 0;
}
