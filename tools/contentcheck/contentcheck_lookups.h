#pragma once
// The names the game's code looks up (sources/Game/Services/SceneNames.h) that the
// content lacks, as the game's screens, windows and heads-up display say
// them while a check builds them: each named at the file that lacks it.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/gluck.h"

namespace contentcheck {

// Hears every name that lacks, for its life (one at a time: it takes the
// place of the game's observer and gives it back at its end). A control of
// another kind is left to the control collection's own observer.
class LookupsHeard {
public:
    using Heard = std::function<void(const scene_names::Missing& missing)>;
    explicit LookupsHeard(Heard heard);
    ~LookupsHeard();
    LookupsHeard(const LookupsHeard&) = delete;
    LookupsHeard& operator=(const LookupsHeard&) = delete;

    // The game stopped on the refusal of a name heard (and named) already.
    bool IsHeardRefusal(const vexo::Gluck& error) const;

private:
    static void OnMissing(const scene_names::Missing& missing);

    Heard m_heard;
    std::set<std::string> m_refusals;
    scene_names::Observer m_previous;
    LookupsHeard* m_outer;
};

// The levels' heads-up display made as the game screen makes it
// (GUIController), for its life, for a check that plays levels: a display
// whose scene lacks a name it needs is named once, at its file, and the
// level plays on without a display, so that this one fault does not stop
// the checks of everything else a level does.
class PlayedDisplay {
public:
    explicit PlayedDisplay(std::vector<std::string>& faults);
    ~PlayedDisplay();
    // Makes the levels' displays again, after a stand-in site installed the
    // game's own maker (leveltest::LevelSite does); nothing while no
    // PlayedDisplay lives.
    static void Reinstall();
    PlayedDisplay(const PlayedDisplay&) = delete;
    PlayedDisplay& operator=(const PlayedDisplay&) = delete;

private:
    std::vector<std::string>& m_faults;
    std::set<std::string> m_named;
    LookupsHeard m_heard;
    LevelDisplay::Maker m_previous;
};

} // namespace contentcheck
