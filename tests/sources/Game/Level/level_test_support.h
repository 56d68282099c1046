#pragma once
// The stage of the level tests: the package stage (tests/support/level_stage.h:
// the scene service over the build's data package, the game's world, atlases
// and animations, under the design sizes pinned in memory, a 1024 x 768
// camera over a 960 x 720 field, and a stand-in site) with recorded level
// services and a stand-in screen, and level files written from parts.
#include <memory>
#include <string>
#include <vector>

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

// The package stage with the design sizes pinned and the recorded level
// services, a recorded stand-in screen, and the tutorial node types.
class Stage : public BasicPackageStage<RecordedServices> {
public:
    Stage() : BasicPackageStage(true)
    {
        // The level's tutorials read hint scenes with the game's node types.
        RegisterTutorialNodeTypes();
    }
    ~Stage() { UnregisterTutorialNodeTypes(); }

    RecordedScreen screen;
};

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

} // namespace leveltest
