#pragma once
// The stage of the tutorial tests: the level tests' stage (the scene service
// over the build's data package under the design sizes in memory, a
// stand-in site and screen, recorded level services) with the tutorial node
// types registered, the game screen's layers on the site, and files in memory in front of the package, where tests
// put tutorial files and hint scenes. The tutorial's animations run through
// Pump, one fixed frame at a time.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../Level/level_test_support.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/text/dictionary.h"

namespace tutorialtest {

// Memory files in front of another provider; a hidden name opens nowhere.
class FrontProvider : public vexo::resource::ResourceProvider {
public:
    explicit FrontProvider(std::unique_ptr<vexo::resource::ResourceProvider> back) : m_back(std::move(back)) {}
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        if (hidden.count(name.str()))
            return nullptr;
        if (auto resource = memory.Open(name))
            return resource;
        return m_back->Open(name);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return m_back->Resolve(name); }

    xmltest::MemoryProvider memory;
    std::set<std::string> hidden;

private:
    std::unique_ptr<vexo::resource::ResourceProvider> m_back;
};

// Phrases by "Section/Phrase" (the default chapter).
class PhraseBook : public vexo::text::Dictionary {
public:
    const std::wstring& GetText(const vexo::Atom& chapter, const vexo::Atom& section, const vexo::Atom& phrase) override
    {
        const std::wstring& text = GetTextOrEmpty(chapter, section, phrase);
        return text.empty() ? vexo::text::GetNotFoundText() : text;
    }
    const std::wstring& GetTextOrEmpty(const vexo::Atom&, const vexo::Atom& section, const vexo::Atom& phrase) override
    {
        static const std::wstring empty;
        auto it = phrases.find(section.GetName() + "/" + phrase.GetName());
        return it == phrases.end() ? empty : it->second;
    }
    const std::vector<std::string>& Keys() override { return keys; }

    std::map<std::string, std::wstring> phrases{{"Title/Subtitle", L"Link the candies, pop the groups"},
                                                {"Tutorial/Short", L"Tap!"}};
    std::vector<std::string> keys;
};

class Stage {
public:
    Stage()
        : resources([this] {
              auto front = std::make_unique<FrontProvider>(test_support::DataPackage());
              m_front = front.get();
              front->memory.files["data/sizes.xml"] = R"(<Sizes><GameField Width="960" Height="720"/></Sizes>)";
              front->memory.files["data/default.camera"] =
                  R"(<Camera><CameraParallel Width="1024" Height="768"/></Camera>)";
              return std::unique_ptr<vexo::resource::ResourceProvider>(std::move(front));
          }),
          site(1024, 768)
    {
        RegisterTutorialNodeTypes();
        vexo::text::SetDictionary(&phrases);
        site.LoadGameScreen();
    }
    ~Stage() { UnregisterTutorialNodeTypes(); }

    void Put(const std::string& name, const std::string& text)
    {
        m_front->hidden.erase(name);
        m_front->memory.files[name] = text;
    }
    // The name opens nowhere, not even in the package.
    void Hide(const std::string& name)
    {
        m_front->memory.files.erase(name);
        m_front->hidden.insert(name);
    }

    // One frame of dt: the animation manager, the level (when given), then
    // the pump (node animations, per-frame objects).
    void Pump(float dt, Level* level = nullptr)
    {
        vexo::animation::AnimationManager::Instance().Update(dt);
        if (level)
            level->Update(dt);
        vexo::animate::Soul::Creator::Update(dt);
    }

    vexo::lib3d::Creator scene;
    PhraseBook phrases;

private:
    FrontProvider* m_front = nullptr;

public:
    vexo::resource::Manager::Creator resources;
    leveltest::RecordedServices services;
    leveltest::RecordedScreen screen;
    leveltest::LevelSite site;
};

// A level read from the parts (level_test_support.h), attached to the
// stage's site and screen with the profile record as the game screen does.
// Without properties of its own the level keeps 30 shapes in play, so that
// its spawn attempts keep the idle timer from ending a long test.
inline std::unique_ptr<Level> AttachedLevel(Stage& stage, LevelProfile& profile, const std::string& layers = "",
                                            const std::string& properties = leveltest::Prop("maxShapeCount", "30"))
{
    const std::string text = leveltest::LevelFile(leveltest::Boundaries() + layers, properties);
    LevelLoader loader(text.data(), static_cast<int>(text.size()));
    std::unique_ptr<Level> level = loader.CreateLevel();
    level->SetLevelProfile(&profile);
    level->SetScreen(&stage.screen, &stage.site);
    level->Attach(stage.site.Layer("Default"), stage.site.Layer("Tutorial"));
    return level;
}

} // namespace tutorialtest
