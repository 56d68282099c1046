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
#include "tests/support/memory_scene.h"
#include "tests/support/tree_paths.h"
#include "tests/support/xml_test_support.h"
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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input's font file or symbol dictionary (set by each run) and the
// fixed files, in memory.
xmltest::MemoryProvider& Files()
{
    static xmltest::MemoryProvider files;
    if (files.files.empty())
        files.files = {
            {"tiny.ttf", ReadFile(std::string(test_support::FuzzFolder()) + "/corpus/quillet_face/tiny.ttf")},
            {"tiny.font", "<TrueTypeFont Face=\"tiny.ttf\" Size=\"12\" Outline=\"true\" OutlineWidth=\"1.5\"/>"},
            {"plain.font", "<TrueTypeFont Face=\"tiny.ttf\" Size=\"9\"/>"}};
    return files;
}

using Services = memory_hardware::MemoryScene<>;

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
    static Services services(Files());
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string reference;
    switch (data[0] % 3) {
    case 0:
        Files().files["fuzz.font"] = rest;
        reference = "fuzz.font";
        break;
    case 1:
        Files().files["fuzz.symdict"] = rest;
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
