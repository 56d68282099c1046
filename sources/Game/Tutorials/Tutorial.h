#pragma once
// A tutorial: the ordered hints of one tutorial file, shown and closed as the
// level reports the player's actions, timed by the tutorial's own clock.
//
// Reports (OnAction), in order: at the end of the list the tutorial is
// finished; the current hint's show action is evaluated (at every report,
// also while the hint is shown) and a pending hint whose show action matches
// is shown with a fade-in; else, when its hide condition holds (the minimum
// time since it was shown has passed and its hide action matches) and it is
// not pending, the tutorial advances: the next hint is switched to when its
// show action matches the same report, else the old one fades out and the
// next waits.
//
// Frames (Update): the current hint's life time counts down (also while it
// is pending); when it runs out the next hint is switched to whatever its
// show action; the clock advances. Nothing happens at the end of the list.
//
// Seen: a shown hint whose bubble waits for its target (TutorialNode's
// "Target", none found yet) draws nothing, so it is not seen: it counts as
// not showing (IsHintShown false, the level's clock runs) and takes no taps,
// until its bubble has found what it points at. Its life time runs as for a
// seen hint, but no report or named event closes it, and HideCurrentHint
// leaves it waiting: a hint the player has not read is not taken away by a
// tap (players tap at once, before a level's title has gone and its pile
// has come to rest); it closes once it has been seen, or when its life
// time runs out.
//
// A bubble that has found its target but waits to be placed (for the
// level's title to go, for its object to hold still: TutorialNode's
// "ShowAfter" and "Settle") holds its hint's time: the life time and the
// minimum time count from the moment the bubble is seen (the rest of the
// hint, its highlight, fades in as it is shown). Both waits are bounded
// (TutorialNode::kSettleLimit, kShowAfterLimit). A bubble that waits for a
// target not found yet, or whose object has gone again before it was
// placed, lets the life time run, so a hint whose object never comes, or
// goes for good, moves on.
//
// Never dropped unseen: a hint whose life time runs out while its bubble
// still waits unseen is not passed over. When its object has gone (a tap
// took it before the bubble was placed) and no other object of its query
// has come for kGoneLimit seconds, or when its life time runs out while it
// waits, its bubble shows where its scene puts it, without its arrow and
// its highlight (TutorialNode::PlaceUnpointed), and the hint's times count
// from then; so does one whose object has not come at all within
// kAbsentLimit, unless its query names a state its object comes to later
// ("Removable": a monster a tap can take), which it keeps waiting for. A
// tutorial set to show its hints only pointing (SetPointedOnly: the one-time
// lightning hint, whose bomb a tap may spend first) passes such a hint over
// when its life time runs out, as a hint whose bubble waits unseen.
//
// A hint switched to while the one before it is still on the screen waits
// half a second, unseen, while that one fades out, and then fades in: it
// is seen (its times count, it takes taps, reports may close it) from
// then on.
//
// Taps: a tap is taken only by a hint the player sees. BlocksTap withholds
// a tap from the game while the current hint is shown and seen and
// disables game actions, or when the tap lies outside its touch-bounds
// node (a point on the border is outside); a pending hint, one that waits
// unseen and one hidden by a tap on its bubble let every tap through.
// HideOnFrameTap hides the shown, seen hint when the tap lies strictly
// inside its bubble, without moving on.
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
#include "vexo/animation/fade.h"
#include "vexo/atom.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

class Level;
class LevelStatistics;
class TutorialHint;
class TutorialNode;
namespace vexo::lib3d::node {
class Node;
}
namespace vexo::xml::parser {
class Node;
}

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

    // Hides the shown hint (animated) when the point lies strictly inside
    // its bubble's global bounds; true then.
    bool HideOnFrameTap(const Point& point);
    // A hint is shown and seen: it is not waiting for the hint before it to
    // fade out, nor its bubble unseen for its target. The level's clock
    // stops only then.
    bool IsHintShown() const;
    // A hint of this tutorial has been seen.
    bool HasBeenSeen() const { return m_everSeen; }
    TutorialHint* GetShownHint() const { return m_shownHint; }
    TutorialNode* GetFrame() const { return m_frame.get(); }
    float GetClock() const { return m_clock; }

    void ShowHint(TutorialHint& hint, bool animated);
    void HideHint(TutorialHint& hint, bool animated);
    void SwitchHint(TutorialHint& next, TutorialHint& previous);

protected:
    // Time for the shown bubble; when it is first seen the hint's times
    // restart.
    void WatchFrame(float dt);
    // Restarts the shown hint's times when its bubble has been seen since
    // the last look.
    void NoteSeen();
    // The hint is the shown one and waits unseen (its bubble for its
    // target, the title, a still pile; the hint for the one before it to
    // fade out).
    bool IsWaitingUnseen(const TutorialHint& hint) const;
    // The shown hint's bubble has found its target and waits to be placed.
    bool IsFrameSettling() const;

    bool m_showing = false;
    // The shown hint was seen in the last frame; some hint was seen.
    bool m_seen = false;
    bool m_everSeen = false;
    // How long the shown hint's bubble has had no object after it had one,
    // and without ever having had one.
    float m_goneFor = 0.0f;
    float m_absentFor = 0.0f;
    // The clock at which the shown hint comes on the screen: after the
    // half second a cross-fade waits for the hint before it to fade out.
    float m_comesAt = 0.0f;
    TutorialHint* m_shownHint = nullptr;
    vexo::WowPtr<TutorialNode> m_frame;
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

    bool BlocksTap(const Point& point) const override;
    bool HideOnFrameTap(const Point& point) override { return TutorialBase::HideOnFrameTap(point); }
    bool IsHintShown() const override { return TutorialBase::IsHintShown(); }
    bool HasBeenSeen() const override { return TutorialBase::HasBeenSeen(); }
    void SetPointedOnly(bool pointedOnly) override { m_pointedOnly = pointedOnly; }
    // A bubble whose object went waits this long for another one before it
    // shows without pointing (seconds).
    static constexpr float kGoneLimit = 1.5f;
    // A bubble whose object has not come at all waits this long (seconds),
    // unless its query names a state that comes later ("Removable").
    static constexpr float kAbsentLimit = 5.0f;
    // Fades the current hint out (when shown) without moving on: the game
    // screen calls it when it resumes after a screen pushed over it.
    void HideCurrentHint();

    void AddHint(std::unique_ptr<TutorialHint> hint);
    // The position of the current hint; the hint count at the end.
    std::size_t GetCurrentIndex() const { return m_current; }
    TutorialHint* GetCurrentHint() const;
    const std::vector<std::unique_ptr<TutorialHint>>& GetHints() const { return m_hints; }
    bool IsFinished() const override { return m_finished; }

private:
    void Advance(const TutorialReport& report);
    // Shows the waiting bubble of the current hint without pointing (see
    // Never dropped unseen above); false when it has none.
    bool ShowUnpointed(TutorialHint& hint);
    // The hint's highlight names a state its object comes to later.
    static bool WaitsForState(const TutorialHint& hint);
    bool AtEnd() const { return m_current >= m_hints.size(); }

    std::vector<std::unique_ptr<TutorialHint>> m_hints;
    std::size_t m_current = 0;
    bool m_finished = false;
    bool m_pointedOnly = false;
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
