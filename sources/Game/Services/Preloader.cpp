// The game's preloaded atlases, pictures, fonts and particle file.
#include "sources/Game/Services/Preloader.h"

#include <cstdlib>
#include <utility>

#include "vexo/filesystem/string.h"
#include "vexo/font/generic_font.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/mp/particle_system.h"

namespace {

Preloader* g_preloader = nullptr;

bool IsAtlasName(const std::string& name)
{
    static const std::string extension = ".atlas";
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// A frame of the atlas (its first frame) or of the whole picture (no
// wrapping), loaded now so that loading errors reach the caller.
std::unique_ptr<vexo::lib3d::material::TextureFrame> MakeFrame(const std::string& name, bool atlas)
{
    using vexo::lib3d::material::TextureFrame;
    auto frame = atlas ? std::make_unique<TextureFrame>(vexo::filesystem::String(name), 0)
                       : std::make_unique<TextureFrame>(vexo::filesystem::String(name), false);
    frame->load();
    return frame;
}

} // namespace

const std::vector<std::string>& Preloader::AtlasNames()
{
    static const std::vector<std::string> names = {
        "data/monsterbar/monster1.atlas",
        "data/monsterbar/monster2.atlas",
        "data/monsters/monster_blue.atlas",
        "data/monsters/monster_red.atlas",
        "data/monsters/monster_yellow.atlas",
        "data/monsters/monster_purple.atlas",
        "data/monsters/monster_orange.atlas",
        "data/decorations/water",
        "data/menu/menu",
        "data/menu/menu2",
        "data/tutorials/frame",
        "data/tutorials/circle",
        "data/tutorials/fade",
        "data/decorations/clouds.atlas",
        "data/monsters/normal.atlas",
        "data/shapes/shapes.atlas",
    };
    return names;
}

const std::vector<std::string>& Preloader::SymbolDictionaryNames()
{
    static const std::vector<std::string> names = {"data/fonts/score.symdict", "data/fonts/hud.symdict"};
    return names;
}

const std::vector<std::string>& Preloader::FontNames()
{
    static const std::vector<std::string> names = {
        "data/fonts/bonus.font",        "data/fonts/gui_score.font",
        "data/fonts/levelselect.font",  "data/fonts/level_button_score.font",
        "data/fonts/level_end.font",    "data/fonts/menu_button.font",
        "data/tutorials/tutorial.font",
    };
    return names;
}

void Preloader::Create()
{
    if (g_preloader)
        return;
    // Built whole before it is published: a loading error leaves none.
    std::unique_ptr<Preloader> preloader(new Preloader);
    g_preloader = preloader.release();
    // A preloader the application did not delete goes when the process
    // exits, before the shared registries its records point into (they were
    // made while it loaded, so their own clean-up runs later).
    static const bool registered = (std::atexit(&Preloader::Destroy), true);
    (void)registered;
}

Preloader* Preloader::Get()
{
    return g_preloader;
}

void Preloader::Destroy()
{
    delete std::exchange(g_preloader, nullptr);
}

Preloader::Preloader()
{
    LoadAtlases();
    LoadFonts();
    LoadParticles();
}

Preloader::~Preloader() = default;

void Preloader::LoadAtlases()
{
    for (const std::string& name : AtlasNames()) {
        if (m_frames.count(name))
            continue;
        m_frames.emplace(name, MakeFrame(name, IsAtlasName(name)));
    }
}

void Preloader::LoadFonts()
{
    for (const std::string& name : SymbolDictionaryNames())
        m_symbolDictionaries.push_back(
            std::make_unique<vexo::font::GenericFont>(vexo::font::GenericFontName(vexo::filesystem::String(name))));
    for (const std::string& name : FontNames())
        m_fonts.push_back(
            std::make_unique<vexo::font::GenericFont>(vexo::font::GenericFontName(vexo::filesystem::String(name))));
}

void Preloader::LoadParticles()
{
    if (mp::ParticleSystem* particles = mp::ParticleSystem::instance())
        particles->load_file(kParticleFile);
}

void Preloader::Clear()
{
    m_frames.clear();
    m_extraFrame.reset();
}

void Preloader::HoldAtlas(const std::string& name)
{
    if (name.empty()) {
        m_extraFrame.reset();
        return;
    }
    // The new frame first: the old one may hold the same picture, which must
    // stay loaded in between.
    auto frame = MakeFrame(name, false);
    m_extraFrame = std::move(frame);
}
