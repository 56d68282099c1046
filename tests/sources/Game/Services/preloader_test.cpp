// The preloader over the data package the build made: what it loads and in
// which order, that it loads once, what Clear keeps, and that holding the
// same picture twice never loads it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sources/Game/Services/Preloader.h"
#include "tests/support/data_package.h"
#include "tests/support/texture_test_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/font/generic_font.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/mp/creator.h"
#include "vexo/mp/particle_system.h"

namespace {

// Counts how often each name is opened (from any thread), in order.
class CountingProvider : public vexo::resource::ResourceProvider {
public:
    explicit CountingProvider(std::unique_ptr<vexo::resource::ResourceProvider> inner) : m_inner(std::move(inner)) {}

    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        auto resource = m_inner->Open(name);
        if (resource) {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_opened[name.str()];
            m_order.push_back(name.str());
        }
        return resource;
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return m_inner->Resolve(name); }

    // Opens of names that begin with the text (a picture is opened with its
    // file extension).
    int Opened(const std::string& prefix)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (const auto& [name, count] : m_opened)
            if (name.rfind(prefix, 0) == 0)
                n += count;
        return n;
    }
    // Where the first open of a name beginning with the text happened, or -1.
    int FirstOpen(const std::string& prefix)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::size_t i = 0; i < m_order.size(); ++i)
            if (m_order[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
    std::size_t Total()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_order.size();
    }

private:
    std::unique_ptr<vexo::resource::ResourceProvider> m_inner;
    std::mutex m_lock;
    std::map<std::string, int> m_opened;
    std::vector<std::string> m_order;
};

struct Services : public virtual vexo::lib3d::Creator, public virtual mp::Creator {
    explicit Services(CountingProvider*& counting)
        : vexo::resource::Manager::Creator([&counting] {
              auto provider = std::make_unique<CountingProvider>(test_support::GameResources());
              counting = provider.get();
              return provider;
          })
    {}
};

// With a rendering hardware, as in the game: pictures are read and their
// textures made when a frame is loaded.
class PreloaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
        mp::ParticleSystem::create("data/game/");
    }
    void TearDown() override
    {
        Preloader::Destroy();
        mp::ParticleSystem::destroy();
        vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    }

    // Every list name in loading order (pictures without extension).
    static std::vector<std::string> AllNames()
    {
        std::vector<std::string> names = Preloader::AtlasNames();
        for (const auto* list : {&Preloader::SymbolDictionaryNames(), &Preloader::FontNames()})
            names.insert(names.end(), list->begin(), list->end());
        names.push_back(Preloader::kParticleFile);
        return names;
    }

    CountingProvider* files = nullptr;
    Services services{files};
    texture_test::TextureHardware hardware;
};

TEST_F(PreloaderTest, CreateLoadsEveryListInOrderOnce)
{
    EXPECT_EQ(Preloader::Get(), nullptr);
    Preloader::Create();
    Preloader* preloader = Preloader::Get();
    ASSERT_NE(preloader, nullptr);
    EXPECT_EQ(preloader->FrameCount(), Preloader::AtlasNames().size());
    EXPECT_EQ(preloader->FontCount(), 9u);
    EXPECT_EQ(mp::ParticleSystem::instance()->get_loaded_files().count(Preloader::kParticleFile), 1u);

    // Atlases and pictures in list order, then the fonts (a symbol
    // dictionary reads its font file at once, whatever its place in the
    // list), then the particle file.
    int previous = -1;
    for (const auto* list : {&Preloader::AtlasNames(), &Preloader::SymbolDictionaryNames()})
        for (const std::string& name : *list) {
            const int first = files->FirstOpen(name);
            EXPECT_GT(first, previous) << name << " is not loaded after the name before it";
            previous = first;
        }
    const int particles = files->FirstOpen(Preloader::kParticleFile);
    for (const std::string& name : Preloader::FontNames()) {
        EXPECT_GT(files->FirstOpen(name), files->FirstOpen(Preloader::AtlasNames().back())) << name;
        EXPECT_LT(files->FirstOpen(name), particles) << name;
    }

    const std::size_t opened = files->Total();
    Preloader::Create();
    EXPECT_EQ(Preloader::Get(), preloader);
    EXPECT_EQ(files->Total(), opened);
}

TEST_F(PreloaderTest, ClearKeepsFontsAndParticlesAndLoadAtlasesComesBack)
{
    Preloader::Create();
    Preloader& preloader = *Preloader::Get();
    preloader.Clear();
    EXPECT_EQ(preloader.FrameCount(), 0u);
    EXPECT_EQ(preloader.FontCount(), 9u);

    // The fonts are still held: asking for one reads nothing.
    const int fontOpens = files->Opened("data/fonts/bonus.font");
    {
        vexo::font::GenericFont font{vexo::font::GenericFontName(vexo::filesystem::String("data/fonts/bonus.font"))};
    }
    EXPECT_EQ(files->Opened("data/fonts/bonus.font"), fontOpens);
    // The pictures are not: they are read again.
    const int menuOpens = files->Opened("data/menu/menu.");
    preloader.LoadAtlases();
    EXPECT_EQ(files->Opened("data/menu/menu."), menuOpens + 1);
    EXPECT_EQ(preloader.FrameCount(), Preloader::AtlasNames().size());
    EXPECT_TRUE(preloader.Holds("data/shapes/shapes.atlas"));
    EXPECT_EQ(mp::ParticleSystem::instance()->get_loaded_files().count(Preloader::kParticleFile), 1u);
}

TEST_F(PreloaderTest, HoldingOnePictureTwiceReadsItOnce)
{
    Preloader::Create();
    Preloader& preloader = *Preloader::Get();
    preloader.Clear(); // nothing else holds the picture now
    const std::string picture = "data/decorations/water";
    const int before = files->Opened(picture + ".");
    preloader.HoldAtlas(picture);
    ASSERT_NE(preloader.GetHeldFrame(), nullptr);
    EXPECT_EQ(files->Opened(picture + "."), before + 1);
    const auto* first = preloader.GetHeldFrame();
    preloader.HoldAtlas(picture);
    EXPECT_NE(preloader.GetHeldFrame(), first);
    EXPECT_EQ(files->Opened(picture + "."), before + 1);

    // An empty name lets it go; the next Clear lets a held one go too.
    preloader.HoldAtlas("");
    EXPECT_EQ(preloader.GetHeldFrame(), nullptr);
    preloader.HoldAtlas(picture);
    EXPECT_EQ(files->Opened(picture + "."), before + 2);
    preloader.Clear();
    EXPECT_EQ(preloader.GetHeldFrame(), nullptr);
    preloader.HoldAtlas(picture);
    EXPECT_EQ(files->Opened(picture + "."), before + 3);
}

TEST_F(PreloaderTest, DestroyLetsGoAndCreateLoadsAgain)
{
    Preloader::Create();
    const int opens = files->Opened("data/monsters/normal.atlas");
    Preloader::Destroy();
    EXPECT_EQ(Preloader::Get(), nullptr);
    Preloader::Destroy();
    Preloader::Create();
    EXPECT_EQ(files->Opened("data/monsters/normal.atlas"), opens + 1);
}

// Without the package nothing loads: the engine's error reaches the caller
// and no half-made preloader stays behind.
struct EmptyServices : public virtual vexo::lib3d::Creator {
    EmptyServices() : vexo::resource::Manager::Creator([] { return std::make_unique<xmltest::MemoryProvider>(); }) {}
};

TEST(PreloaderErrors, LoadingErrorLeavesNoPreloader)
{
    EmptyServices services;
    EXPECT_THROW(Preloader::Create(), vexo::Gluck);
    EXPECT_EQ(Preloader::Get(), nullptr);
}

} // namespace
