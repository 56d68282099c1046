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
// Never dropped unseen once its object was there: when its object has gone
// (a tap took it before the bubble was placed) and no other object of its
// query has come for kGoneLimit seconds, or when its life time runs out
// while it waits so, its bubble shows where its scene puts it, without its
// arrow and its highlight (TutorialNode::PlaceUnpointed), and the hint's
// times count from then. A bubble whose object has not come yet never shows
// without it: it waits for it (the goal comes with the first monster), and
// when its life time runs out first, the hint is passed over, as there is
// nothing it could point at. A tutorial set to show its hints only pointing
// (SetPointedOnly: the one-time lightning hint, whose bomb a tap may spend
// first) passes a hint whose object went over too when its life time runs
// out.
//
// A hint switched to while the one before it is still on the screen waits
// half a second, unseen, while that one fades out, and then fades in: it
// is seen (its times count, it takes taps, reports may close it) from
// then on.
//
// Read before it goes: once a hint's bubble is seen and has sprung open
// (its fade-in over), it is being read for its reading time (ReadingTime:
// kLeastReading seconds at least, its text's characters at kReadingRate a
// second when that is longer). Meanwhile nothing closes it: a report or a
// named event of its hide action, and a tap on its bubble, are held and
// close it when the reading time is over (the player's tap is answered,
// once the lesson has been read); its life time does not run out before.
// The level's clock stands still only while a hint is being read
// (IsBeingRead), not for as long as its bubble stays up; and the level
// holds a tap that would change the field until then, so that what the
// hint shows stays as it is while it is read. A hint without a bubble has
// nothing to read.
//
// Taps: BlocksTap withholds a tap from the game while the current hint
// disables game actions and is shown, seen or not: such a hint holds the
// field from the moment it is set until it has been read and closed, also
// while its bubble waits unseen to come (for the level's title to go, for
// its pile to rest, for the hint before it to fade out), so that no tap
// changes the field it talks about and no level is lost before its first
// lesson; a tap then is taken and closes nothing, as the hint has not been
// seen. (Only where the hints are drawn: a tool that steps a level without
// drawing never shows a bubble that waits for its object, and the field is
// not held for it.) It withholds a tap too when the tap lies outside the touch-bounds
// node of the hint the player sees (a point on the border is outside); a
// pending hint and one hidden by a tap on its bubble let every tap through.
// HideOnFrameTap hides the shown, seen hint when the tap lies strictly
// inside its bubble, without moving on (once it has been read).
//
// Main thread only. The level owns its tutorial (as the LevelTutorial it
// implements) and destroys it when it reports finished; destroying it
// destroys the hints and their scenes. TutorialLoader::Install makes the
// loader the levels read their tutorials with.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sources/Game/Level/LevelTutorial.h"
#include "sources/Game/Services/ActionRecord.h"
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
    // its bubble's global bounds; true then. While the hint is read the tap
    // is held: it hides the hint once the reading time is over.
    bool HideOnFrameTap(const Point& point);
    // A hint is shown and seen: it is not waiting for the hint before it to
    // fade out, nor its bubble unseen for its target.
    bool IsHintShown() const;
    // The shown hint is being read: seen, with a bubble, and not yet up for
    // its reading time since it sprang open (or still springing open). The
    // level's clock stands still only then.
    bool IsBeingRead() const;
    // The time a bubble's text takes to read (seconds): kLeastReading at
    // least, else its characters at kReadingRate a second.
    static float ReadingTime(const std::wstring& text);
    static constexpr float kLeastReading = 1.5f;
    static constexpr float kReadingRate = 17.0f;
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
    // the last look; its reading starts once it has sprung open too.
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
    // How long the shown hint's bubble has had no object after it had one.
    float m_goneFor = 0.0f;
    // The clock at which the shown hint comes on the screen: after the
    // half second a cross-fade waits for the hint before it to fade out; and
    // the clock at which its fade-in is over (its bubble sprung open).
    float m_comesAt = 0.0f;
    float m_openAt = 0.0f;
    // Since when the shown hint is read (once seen and open), and for how
    // long it is read then.
    float m_readFrom = 0.0f;
    float m_readingTime = 0.0f;
    // A tap on the shown hint's bubble while it is read: it hides the hint
    // once the reading time is over.
    bool m_heldFrameTap = false;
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
    bool IsBeingRead() const override { return TutorialBase::IsBeingRead(); }
    bool HasBeenSeen() const override { return TutorialBase::HasBeenSeen(); }
    void SetPointedOnly(bool pointedOnly) override { m_pointedOnly = pointedOnly; }
    // A bubble whose object went waits this long for another one before it
    // shows without pointing (seconds).
    static constexpr float kGoneLimit = 1.5f;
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
    // A report or named event that closes the shown hint while it is read:
    // kept to close it when the reading time is over.
    struct HeldHide {
        ActionRecord record;
        bool actionFinished = false;
        bool levelEnded = false;
        // A named event's name (the report's fields unused then).
        bool named = false;
        vexo::Atom name;
    };

    void Advance(const TutorialReport& report);
    // Moves past the current hint on the named event of its hide action.
    void AdvanceNamed(const vexo::Atom& name);
    // Shows the waiting bubble of the current hint without pointing (see
    // Never dropped unseen above); false when it has none.
    bool ShowUnpointed(TutorialHint& hint);
    // Closes the shown hint as the held hide or bubble tap asked, once it
    // has been read.
    void ReleaseHeld();
    bool AtEnd() const { return m_current >= m_hints.size(); }

    std::vector<std::unique_ptr<TutorialHint>> m_hints;
    std::size_t m_current = 0;
    bool m_finished = false;
    bool m_pointedOnly = false;
    std::optional<HeldHide> m_heldHide;
    // The hint the held hide belongs to.
    const TutorialHint* m_heldFor = nullptr;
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
