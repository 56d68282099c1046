#pragma once
// A tutorial: the ordered hints of one tutorial file, each moved through
// its life (HintState, TutorialHint.h) as the level reports the player's
// actions and taps and as the frames pass, timed by the tutorial's own
// clock. One hint is current at a time (the list position only moves
// forward); every rule of a hint's life is stated once, at the transition
// or the question that enforces it (Tutorial.cpp):
//
//   Waiting   --Show-->       Coming     its show action met (a report, a
//                                        named event, or the life time of
//                                        the hint before it running out)
//   Coming    --Seen-->       BeingRead  its bubble in front of the player
//   Coming    --PassOver-->   Gone       the player did what it teaches
//                                        while it was about to come, or what
//                                        it points at never came within its
//                                        life time
//   BeingRead --ReadOut-->    Read       its reading time over
//   Read      --Close-->      Gone       its hide condition, its life time,
//                                        a tap on its bubble, the screen's
//                                        resume
//
// While a hint is BeingRead the level's clock stands still and the field is
// held: a tap is answered (the bubble nods, a sound) and dropped. At no
// other time is the field held, so never through a chain of hints, and
// never for a hint the player cannot see.
//
// Main thread only. The level owns its tutorial (as the LevelTutorial it
// implements) and destroys it when it reports finished; destroying it
// destroys the hints and their scenes. TutorialLoader::Install makes the
// loader the levels read their tutorials with.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sources/Game/Level/LevelTutorial.h"
#include "sources/Game/Tutorials/TutorialAction.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "vexo/animation/fade.h"
#include "vexo/atom.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

class Level;
class LevelStatistics;
class TutorialNode;
namespace vexo::lib3d::node {
class Node;
}
namespace vexo::xml::parser {
class Node;
}

// The clock and the scene side of a hint's transitions: fading its scene in
// and out and switching between two hints.
class TutorialBase {
public:
    using Point = vexo::math::Vector2<float>;

    TutorialBase() = default;
    virtual ~TutorialBase();
    TutorialBase(const TutorialBase&) = delete;
    TutorialBase& operator=(const TutorialBase&) = delete;

    virtual void OnNamedEvent(const vexo::Atom& name);
    virtual void OnAction(const TutorialReport& report);
    // Adds the frame time to the clock.
    virtual void Update(float dt);

    // The time a bubble's text takes to read (seconds): kLeastReading at
    // least, else its characters at kReadingRate a second.
    static float ReadingTime(const std::wstring& text);
    static constexpr float kLeastReading = 1.5f;
    static constexpr float kReadingRate = 17.0f;
    float GetClock() const { return m_clock; }

    // Waiting -> Coming: the scene fades in over half a second when
    // animated, and "Run" is broadcast on it.
    void ShowHint(TutorialHint& hint, bool animated);
    // -> Gone: the scene fades out (animated) or goes at once; its bubble
    // stays as it is meanwhile.
    void HideHint(TutorialHint& hint, bool animated);
    // The previous hint goes and the next one comes: at once when the next
    // is fast, else after the previous has faded out (half a second) when it
    // was on the screen.
    void SwitchHint(TutorialHint& next, TutorialHint& previous);

protected:
    float m_clock = 0.0f;
};

class Tutorial : public TutorialBase, public LevelTutorial {
public:
    using Point = TutorialBase::Point;

    Tutorial();
    ~Tutorial() override;

    void OnNamedEvent(const vexo::Atom& name) override;
    void OnAction(const TutorialReport& report) override;
    void Update(float dt) override;
    // The level's statistics read as a report.
    void OnAction(const LevelStatistics& statistics);
    TutorialTap OnTap(const Point& layerPoint, const Point& localPoint, const TutorialReport& report) override;
    bool IsBeingRead() const override;
    bool HasBeenSeen() const override;
    bool IsFinished() const override { return m_finished; }

    // The current hint is in front of the player (being read, or read and
    // still up; or its bubble on the screen this very frame).
    bool IsHintShown() const;
    // A tap at the layer point would not reach the game (a lesson being
    // read, or outside the touch area of the one in front of the player).
    bool BlocksTap(const Point& point) const;
    // Fades the current hint out without moving on, once it has been read
    // (one still coming or being read stays): the game screen calls it when
    // it resumes after a screen pushed over it.
    void HideCurrentHint();
    // A coming bubble whose object went waits this long for another one
    // before it shows without pointing (seconds).
    static constexpr float kGoneLimit = 1.5f;

    void AddHint(std::unique_ptr<TutorialHint> hint);
    // The position of the current hint; the hint count at the end.
    std::size_t GetCurrentIndex() const { return m_current; }
    TutorialHint* GetCurrentHint() const;
    // The current hint while it is Coming, BeingRead or Read; null else.
    TutorialHint* GetShownHint() const;
    // The shown hint's bubble, or null.
    TutorialNode* GetFrame() const;
    const std::vector<std::unique_ptr<TutorialHint>>& GetHints() const { return m_hints; }

private:
    // Coming -> BeingRead -> Read, by what the player sees and the clock.
    void Look();
    // Its bubble is on the screen now (the hint before it faded out, its
    // object found and settled, or placed without it).
    bool OnScreen(const TutorialHint& hint) const;
    // A coming hint whose object is there: only the hint before it fading
    // out, its bubble settling or waiting for the level's title stands
    // between it and the player (not a wait for an object still to come).
    bool AboutToCome(const TutorialHint& hint) const;
    // The current hint goes: the next one is switched to when its show
    // action matches the same report, else it waits.
    void Advance(const TutorialReport& report);
    // The same on the named event of its hide action.
    void AdvanceNamed(const vexo::Atom& name);
    // The current hint's life time ran out: the next one is switched to
    // whatever its show action.
    void MoveOnAtLifeEnd();
    // The coming bubble whose object went shows without pointing.
    void ShowUnpointed(TutorialHint& hint);
    // The bubble answers a tap it keeps from the game.
    void Answer(TutorialHint& hint);
    bool AtEnd() const { return m_current >= m_hints.size(); }

    std::vector<std::unique_ptr<TutorialHint>> m_hints;
    std::size_t m_current = 0;
    bool m_finished = false;
};

// The fade of a hint scene's Opacity that also springs the scene's "Frame"
// open: every tick, before the fade's own step, the frame's Scale becomes
// (e, e) with e the elastic-out curve of the scene's opacity, and the frame
// ignores its parent's opacity, so the bubble stays opaque while the rest
// of the hint fades.
class HintFade : public vexo::animation::Fade {
public:
    HintFade(vexo::lib3d::node::Node* scene, float duration, bool fadeOut);
    float Update(float dt) override;

    // sin((0.5 o - 0.1) 2 pi / 0.4) 2^(-10 o) + 1: 0 at 0, 1 at 1.
    static float ElasticOut(float opacity);

private:
    vexo::WowPtr<vexo::lib3d::node::Node> m_scene;
    vexo::WowPtr<vexo::lib3d::node::Node> m_frame;
};

// Reads tutorial files "data/tutorials/" + name + ".tutorial".
class TutorialLoader {
public:
    // Makes Load the loader every level reads its tutorials with
    // (LevelTutorial::SetLoader). The game screen does so when it is made;
    // the stand-in sites of tests and tools do too.
    static void Install();
    // A new tutorial, or null when the resource does not exist. The hint
    // scenes go under the hint parent; the level is given to their circles;
    // with layOut every hint scene is arranged at once. A document that does
    // not parse gives a tutorial without hints; a hint scene that cannot be
    // read raises vexo::GluckBadResource.
    static std::unique_ptr<Tutorial> Load(Level* level, vexo::lib3d::node::Node* hintParent, const std::string& name,
                                          bool layOut);
    // The same over a parsed document's root element (none: no hints).
    static std::unique_ptr<Tutorial> Load(Level* level, vexo::lib3d::node::Node* hintParent,
                                          const vexo::xml::parser::Node& root, bool layOut);
    // Refuses a hint the game would never show or never end, as a
    // vexo::GluckBadResource ("TutorialLoader::CheckHints") naming the file
    // and the hint's line: a LifeTime or MinimumTime that is no number of 0
    // or more, a Highlight query with a word the queries do not take
    // (HintQueryFault), and, when the level's shape names are given, a
    // Highlight "Named" after no shape of the level. Load checks every
    // tutorial so, without the shapes (the content check gives them),
    // before it makes its hints.
    // It refuses too a FastAppear or DisableGameActions that is no switch
    // word, and a TouchBoundsNode that is no node of the hint's scene.
    static void CheckHints(const vexo::xml::parser::Node& root, const std::string& file,
                           const std::set<std::string>* shapeNames);
    // Refuses ("TutorialLoader::CheckWords", with the file and line) the
    // words the game passes over: an element other than "Hint" (a hint
    // lost), an attribute a hint does not read, an element of a hint other
    // than its ShowAction and HideAction, and an action name the game never
    // raises (the hint never shows or never ends; the named events of
    // OnNamedEvent are raised by tools only). The content check runs it.
    static void CheckWords(const vexo::xml::parser::Node& root, const std::string& file);
};

// Arranges the layouters of a hint scene: the scene itself when it is one,
// else each child that is, searching the others the same way.
void LayoutHintScene(vexo::lib3d::node::Node& node);

// The running level's tutorial as a Tutorial (null: none, or another kind).
Tutorial* TutorialOf(const Level& level);
