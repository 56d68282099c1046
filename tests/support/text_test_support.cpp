/*
 * Serves fonts and test files from memory to the scene service and walks nodes against one
 * registered memory hardware. The constructor loads the font bytes, SetUp and TearDown register
 * and remove the hardware, and walk collects a node's render models in the fixture's list.
 */
#include "tests/support/text_test_support.h"

#include "tests/support/quillet_support.h"
#include "vexo/lib3d/node/render_walk.h"

namespace text_test {

std::unique_ptr<vexo::resource::Resource> CountingFiles::Open(const vexo::filesystem::String& name)
{
    // Counted before the lookup, so a name that is not held counts too.
    ++opened[name.str()];
    return xmltest::MemoryProvider::Open(name);
}

std::string FontFile(const std::string& attributes)
{
    return "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" " + attributes + "/>";
}

std::string SymbolDictionary(const std::string& font, const std::string& characters)
{
    // Both values go in unescaped, so a quote or ampersand must arrive already escaped for XML.
    return "<SymbolAtlas><Font Name=\"" + font + "\"/><Dictionary Value=\"" + characters + "\"/></SymbolAtlas>";
}

TextTest::Services::Services(vexo::resource::ResourceProvider& files)
    : vexo::resource::Manager::Creator([&files] {
          auto resources = std::make_unique<vexo::resource::PriorityProvider>();
          // The fixture keeps ownership of the files, which are declared before the services and
          // so outlive them.
          resources->AddUnowned(files);
          return resources;
      })
{}

TextTest::TextTest()
{
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"}) {
        const auto bytes = quillet_test::FontBytes(name);
        files.files[std::string("fonts/") + name] = std::string(bytes->begin(), bytes->end());
    }
}

void TextTest::SetUp()
{
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
}

void TextTest::TearDown()
{
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
}

vexo::lib3d::hard::RenderList& TextTest::walk(vexo::lib3d::node::Node& node)
{
    // Replaces the previous list, so a reference returned by an earlier walk is no longer valid.
    list = std::make_unique<vexo::lib3d::hard::RenderList>();
    list->clear();
    vexo::lib3d::node::render_subtree(&hardware, *list, node);
    return *list;
}

void TextTest::reset_device()
{
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
}

} // namespace text_test
