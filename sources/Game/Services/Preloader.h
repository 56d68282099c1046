#pragma once
// The game's preloaded resources: the most used atlases and pictures, the
// fonts and the particle file, held for the whole run so that screens and
// levels that show them find them loaded in the engine's shared registries.
// One process-wide instance; main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexo::lib3d::material {
class TextureFrame;
}
namespace vexo::font {
class GenericFont;
}

class Preloader {
public:
    // What is loaded, in loading order. An atlas name ends in ".atlas"; the
    // other names of kAtlases are single pictures (no extension), held
    // without texture wrapping.
    static const std::vector<std::string>& AtlasNames();
    static const std::vector<std::string>& SymbolDictionaryNames();
    static const std::vector<std::string>& FontNames();
    static constexpr const char* kParticleFile = "data/game/fx.ptc";

    // Makes the preloader (loading everything: atlases, fonts, particle file)
    // when none exists; nothing otherwise. Loading errors are the engine's
    // and leave no preloader behind.
    static void Create();
    // The preloader, or null before Create.
    static Preloader* Get();
    // Deletes the preloader (nothing without one). A preloader still alive
    // when the process exits is deleted then.
    static void Destroy();

    ~Preloader();
    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    // Releases every atlas and picture, the held one too; fonts and the
    // particle file stay.
    void Clear();
    // Loads the atlases and pictures again (names held already are skipped).
    void LoadAtlases();
    // Holds a frame of the picture in place of the one held before (made
    // before the old one is released, so a picture held twice is never
    // unloaded in between); an empty name releases it and holds none.
    void HoldAtlas(const std::string& name);

    // What is held now.
    bool Holds(const std::string& name) const { return m_frames.count(name) != 0; }
    std::size_t FrameCount() const { return m_frames.size(); }
    std::size_t FontCount() const { return m_symbolDictionaries.size() + m_fonts.size(); }
    const vexo::lib3d::material::TextureFrame* GetHeldFrame() const { return m_extraFrame.get(); }

private:
    Preloader();
    void LoadFonts();
    void LoadParticles();

    std::map<std::string, std::unique_ptr<vexo::lib3d::material::TextureFrame>> m_frames;
    std::vector<std::unique_ptr<vexo::font::GenericFont>> m_symbolDictionaries;
    std::vector<std::unique_ptr<vexo::font::GenericFont>> m_fonts;
    std::unique_ptr<vexo::lib3d::material::TextureFrame> m_extraFrame;
};
