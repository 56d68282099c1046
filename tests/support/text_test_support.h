#pragma once
// The scene service over files held in memory (counted as they are opened)
// with the DejaVu fonts under "fonts/", and one operational memory hardware
// that keeps textures: for the tests of fonts, symbol atlases, text
// implementations and the text node that look at textures, buffers and
// models rather than at pixels.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/support/texture_test_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"

namespace vexo::lib3d::node {
class Node;
}

namespace text_test {

// Memory files that count how often each name was opened.
class CountingFiles : public xmltest::MemoryProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override;
    void Add(const std::string& name, const std::string& bytes) { files[name] = bytes; }
    std::map<std::string, int> opened;
};

// A font file over DejaVu Sans: `<TrueTypeFont Face="fonts/DejaVuSans.ttf" ATTRIBUTES/>`.
std::string FontFile(const std::string& attributes);
// A symbol dictionary over the font file and the characters.
std::string SymbolDictionary(const std::string& font, const std::string& characters);

class TextTest : public testing::Test {
protected:
    struct Services : public virtual vexo::lib3d::Creator {
        explicit Services(vexo::resource::ResourceProvider& files);
    };

    TextTest();
    void SetUp() override;
    void TearDown() override;

    // One frame's render walk from the node into a fresh list (not flushed).
    vexo::lib3d::hard::RenderList& walk(vexo::lib3d::node::Node& node);
    // A device reset as the Direct3D layer does it: removed and added again.
    void reset_device();

    CountingFiles files;
    Services services{files};
    texture_test::TextureHardware hardware;
    std::unique_ptr<vexo::lib3d::hard::RenderList> list;
};

} // namespace text_test
