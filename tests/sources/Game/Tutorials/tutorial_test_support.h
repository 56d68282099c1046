#pragma once
// The stage of the tutorial tests: the package stage
// (tests/support/level_stage.h: the scene service over the build's data
// package under the design sizes pinned in memory, files in memory in front
// of the package, where tests put tutorial files and hint scenes, a stand-in
// site with the game screen's layers) with recorded level services and a
// stand-in screen, the tutorial node types registered and a phrase book.
// The tutorial's animations run through Pump, one fixed frame at a time.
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
#include "tests/support/level_stage.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/text/dictionary.h"

namespace tutorialtest {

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

// The phrase book, made before the stage that installs it.
struct Phrases {
    PhraseBook phrases;
};

class Stage : public Phrases, public leveltest::BasicPackageStage<leveltest::RecordedServices> {
public:
    // The tutorial node types and the phrase book come before the game
    // screen's scenes are read.
    Stage()
        : BasicPackageStage(true, [this] {
              RegisterTutorialNodeTypes();
              vexo::text::SetDictionary(&phrases);
          })
    {}
    ~Stage() { UnregisterTutorialNodeTypes(); }

    // One frame of dt: the animation manager, the level (when given), then
    // the pump (node animations, per-frame objects).
    void Pump(float dt, Level* level = nullptr)
    {
        vexo::animation::AnimationManager::Instance().Update(dt);
        if (level)
            level->Update(dt);
        vexo::animate::Soul::Creator::Update(dt);
    }

    leveltest::RecordedScreen screen;
};

// A cannon outside the field: its spawn attempts keep the idle timer from
// ending a test that runs its level longer than 3.5 s (a level without
// cannons and without a move is lost then).
inline std::string KeepAliveCannon()
{
    return leveltest::Layer("Cannons", leveltest::Item("KeepAliveCannon", 0, 0,
                                                       leveltest::Size(1, 1) +
                                                           leveltest::Props(leveltest::Prop("weight", "1"))));
}

// A level read from the parts (level_test_support.h), attached to the
// stage's site and screen with the profile record as the game screen does.
// Without properties of its own the level asks for 30 shapes in play; only
// a cannon (KeepAliveCannon) brings them.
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
