#pragma once
// The stage of the level tests: the package stage (tests/support/level_stage.h:
// the scene service over the build's data package, the game's world, atlases
// and animations, under the design sizes pinned in memory, a 1024 x 768
// camera over a 960 x 720 field, and a stand-in site) with recorded level
// services and a stand-in screen, each level's heads-up display watched by a
// log, and level files written from parts (the builders of leveltest::files,
// which a test takes whole with `using namespace leveltest::files;`).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/level_site.h"
#include "tests/support/level_stage.h"

namespace leveltest {

class RecordedServices : public LevelServices {
public:
    RecordedServices() { LevelServices::Install(this); }
    ~RecordedServices() override { LevelServices::Install(nullptr); }
    void PlaySound(const vexo::Atom& name) override { calls.push_back("sound " + name.GetName()); }
    void OnLevelStart(int level) override { calls.push_back("start " + std::to_string(level)); }
    void OnLevelFailed(int level) override { calls.push_back("failed " + std::to_string(level)); }
    void CacheAds() override { calls.push_back("ads"); }
    bool TakeBombHint() override
    {
        calls.push_back("bomb hint");
        return bombHintCount++ == 0;
    }
    void GiveBackBombHint() override
    {
        calls.push_back("bomb hint back");
        if (bombHintCount > 0)
            --bombHintCount;
    }

    std::vector<std::string> calls;
    int bombHintCount = 0; // the profile's count
};

class RecordedScreen : public LevelScreen {
public:
    bool IsPaused() const override { return paused; }
    void OnLevelFinished(int score, float time, bool won) override
    {
        finished.push_back(std::to_string(score) + " " + std::to_string(time) + (won ? " won" : " lost"));
    }
    bool paused = false;
    std::vector<std::string> finished;
};

// What a heads-up display was asked to show, in order: "score 120",
// "pop 40", "combo 3", "bonus", "fly" (a monster flown to the bar), "end
// lost" or "end won".
class HudLog : public HudObserver {
public:
    void OnScoreCountUp(std::int32_t score) override { calls.push_back("score " + std::to_string(score)); }
    void OnScorePop(std::int32_t points) override { calls.push_back("pop " + std::to_string(points)); }
    void OnCombo(std::int32_t combo) override { calls.push_back("combo " + std::to_string(combo)); }
    void OnBonusLightning() override { calls.push_back("bonus"); }
    void OnMonsterFlight() override { calls.push_back("fly"); }
    void OnLevelEnd(bool lost) override { calls.push_back(lost ? "end lost" : "end won"); }

    std::vector<std::string> calls;
};

// The display watched by a new log from now on.
inline HudLog& Watch(GUIController& hud)
{
    auto log = std::make_shared<HudLog>();
    hud.SetObserver(log);
    return *log;
}

// What the level's display was asked to show since it was made (a failure
// when the display keeps no log: a stage made it).
inline std::vector<std::string> HudCalls(const Level& level)
{
    const GUIController* hud = HudOf(level);
    auto log = hud ? std::dynamic_pointer_cast<HudLog>(hud->GetObserver()) : nullptr;
    if (!log) {
        ADD_FAILURE() << "the level's display keeps no log (made outside a leveltest::Stage?)";
        return {};
    }
    return log->calls;
}

// The package stage with the design sizes pinned and the recorded level
// services, a recorded stand-in screen, and the tutorial node types. Every
// level's display is a GUIController watched from its making by a HudLog.
class Stage : public BasicPackageStage<RecordedServices> {
public:
    Stage() : BasicPackageStage(true)
    {
        // The level's tutorials read hint scenes with the game's node types.
        RegisterTutorialNodeTypes();
        LevelDisplay::SetMaker([](vexo::lib3d::node::Node* display, const LevelSettings& settings,
                                  const LevelProfile* levelProfile,
                                  game::ScreenBackendSite* site) -> std::unique_ptr<LevelDisplay> {
            auto hud = std::make_unique<GUIController>(display, settings, levelProfile, site);
            Watch(*hud);
            return hud;
        });
    }
    ~Stage()
    {
        GUIController::Install();
        UnregisterTutorialNodeTypes();
    }

    RecordedScreen screen;
};

// The level files' builders.
inline namespace files {

// One Item element.
inline std::string Item(const std::string& name, float x, float y, const std::string& more = "")
{
    return "<Item Name=\"" + name + "\"><Position><X>" + std::to_string(x) + "</X><Y>" + std::to_string(y) +
           "</Y></Position>" + more + "</Item>";
}
inline std::string Size(float width, float height)
{
    return "<Width>" + std::to_string(width) + "</Width><Height>" + std::to_string(height) + "</Height>";
}
inline std::string Props(const std::string& properties)
{
    return "<CustomProperties>" + properties + "</CustomProperties>";
}
inline std::string Prop(const std::string& name, const std::string& value)
{
    return "<Property Name=\"" + name + "\"><string>" + value + "</string></Property>";
}
inline std::string Layer(const std::string& name, const std::string& items)
{
    return "<Layer Name=\"" + name + "\"><Items>" + items + "</Items></Layer>";
}
// The boundaries 480 x 360 at (100, 50): half the field's scale, so a file
// point (x, y) lands at (32 + 2 (x - 100), 2 (410 - y)).
inline std::string Boundaries(const std::string& more = "")
{
    return Layer("Boundaries", Item("BoundariesRectangle", 100, 50, Size(480, 360)) + more);
}
inline std::string LevelFile(const std::string& layers, const std::string& properties = "")
{
    return "<Level><Layers>" + layers + "</Layers>" + Props(properties) + "</Level>";
}
inline std::string Candy(const std::string& name, float x, float y, int colour = 0)
{
    return Item(name, x, y,
                "<asset_name>level/items/candy/Normal/" + std::to_string(colour) + "</asset_name>" +
                    Props(Prop("tag", "candy")));
}

} // namespace files

// The level of a file of the Boundaries and those layers and properties,
// neither placed nor started.
inline std::unique_ptr<Level> LoadLevel(const std::string& layers, const std::string& properties = "")
{
    return ReadLevel(LevelFile(Boundaries() + layers, properties));
}

// A level on the stage's site and recorded screen, as the game screen puts
// it; not started.
inline void AttachToStage(Stage& stage, Level& level)
{
    AttachLevel(level, stage.site, &stage.screen);
}

// A level of that text on the stage (AttachToStage), started as the game
// screen starts it.
inline std::unique_ptr<Level> StartedLevel(Stage& stage, const std::string& text)
{
    std::unique_ptr<Level> level = PlaceLevel(text, stage.site, &stage.screen);
    StartLevel(*level, stage.site);
    return level;
}

} // namespace leveltest
