#pragma once
// One running level: the physics world, the shapes in play, their links,
// the cannons, the heads-up display, the decorations, the score and the
// level's state flags, with the frame loop that drives them.
//
// Life: LoadLevel builds it from a level file; the game screen gives it the
// screen and site (SetScreen), attaches it to the "Default" and "Tutorial"
// layers (Attach), starts it when shown (Start) and calls Update every frame
// while not paused. The scene's animations for "Start" raise "OnStart" on
// the display node when the level comes alive: only then does physics step,
// are dead shapes removed and links maintained.
//
// Update (dt), in order: (1) started: the world steps; (2) the decorations
// update; (3) the time label counts; (4) running: the spawn cool-down, one
// spawn while fewer than maxShapeCount shapes are in play, the idle timer;
// (5) started: dead shapes are deleted (the others keep their order), every
// link's sprite is placed, the link pass links every pair within the link
// length (earlier shape asked);
// (6) not finished: the display's time updates.
//
// Spawning (LevelSpawning.cpp): while running and short of maxShapeCount
// shapes (dead ones not yet removed count), one spawn attempt a frame: the
// idle timer restarts and the cannon controller may throw a candy under the
// field root (an underwater level: under the display node, at a quarter of
// the speed). A level without cannons cannot spawn: its attempts leave the
// idle timer alone, so it still ends when no move is left.
//
// Win and Lose end the play once (the first wins; LevelEnd.cpp):
// running stops, and a sequence plays under the empty name: the site's
// input off, the end (or game-over) animation, the input on. The animation
// ends by telling the display and the screen (LevelScreen::OnLevelFinished).
// When the screen is paused at that moment the animation is held until
// SetActive (true). Last the sound "LevelComplete" or "LevelLost" plays.
//
// The heads-up display and the tutorial live in folders above the level: the
// level knows them as LevelDisplay and LevelTutorial, made by the installed
// maker and loader.
//
// The level is the live LevelContext and the live ControllerBase<Level>
// from construction to destruction. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Level/Cannon.h"
#include "sources/Game/Level/ControllerProvider.h"
#include "sources/Game/Level/HintQueries.h"
#include "sources/Game/Level/IdleHandler.h"
#include "sources/Game/Level/LevelContext.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Level/LevelStatistics.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/atom.h"

namespace vexo::lib3d::node {
class Node;
}
namespace game {
class ScreenBackendSite;
}
namespace game::input {
struct TouchEvent;
}
namespace physics {
class World;
}

struct LevelProfile;
class CannonController;
class GameField;
class LevelDecorations;
class LevelDisplay;
class LevelEndSequence;
class LevelScreen;
class LevelTutorial;
class LinkRegistry;
class Shape;
struct TutorialReport;

// Colours by word: "None" -1, "Red" 0, "Yellow" 1, "Blue" 2, "Purple" 3,
// "Orange" 4; false for another word.
bool FindColor(const std::string& word, int& color);

// The nearest shape to the field point strictly within kHitRadii shape radii
// (squared distances; the earlier shape on ties; dead shapes count), or null.
Shape* FindTappedShape(const std::vector<std::unique_ptr<Shape>>& shapes, const vexo::math::Vector2<float>& point);

// The level plays its own animations (the lightning, the end sequences):
// they stop when the level dies. The idle timer is a base (IdleHandler):
// IdleHandler::Reset restarts it.
class Level : public vexo::animation::AnimationDependent,
              public ControllerBase<Level>,
              public IdleHandler,
              public LevelContext {
public:
    using Shapes = std::vector<std::unique_ptr<Shape>>;
    using Group = std::vector<Shape*>;
    using SceneNode = vexo::lib3d::node::Node;

    // Loads the physics world from "data/main.world" (its errors propagate).
    Level();
    ~Level() override;

    virtual void Spawn();
    // Attached with at least one cannon.
    bool CanSpawn() const;
    virtual void OnMissedTap(float x, float y);
    virtual void Attach(SceneNode* display, SceneNode* tutorialParent);
    virtual void Update(float dt);

    void SetScreen(LevelScreen* screen, game::ScreenBackendSite* site);
    void Start();
    void SetActive(bool active);
    void Stop();
    // Destroys the tutorial (the start of a win or a loss, leaving the
    // screen): no hint shows over the level's end.
    void CloseTutorial();
    void Win();
    // The lose label tells the reason (LossReason).
    void Lose(LossReason reason) override;
    std::int32_t AddScore(std::int32_t points);
    float GetElapsedTime() const;
    bool IsWon() const override;
    void ApplyGravity();

    // ---- Taps, groups and scoring ----
    // A tap of the game screen's touch area (its first point in the display
    // layer): nothing unless running; the tutorial may keep it (while a
    // lesson is read it answers the tap and drops it: TutorialTakesTap);
    // the nearest shape's same-colour group is refused (shaken,
    // "RemoveFailed", nothing recorded) when smaller than minGroup, sets off
    // its first lightning power-up ("LightningStrike"), or is removed and
    // the action finished.
    void OnTouch(const game::input::TouchEvent& touch);
    // Removes a group: a monster may be born (no monster in the group, at
    // least birthSize candies and power-ups, not won), "GroupRemoved" plays
    // when nothing was tapped, every candy-kind member is collected into the
    // current action, the group is scored and the score pop shown.
    void RemoveGroup(const Group& group, Shape* tapped);
    // kSmallGroupPoints, kMediumGroupPoints or kLargeGroupPoints a member
    // (below kMediumGroup, below kLargeGroup, from kLargeGroup members),
    // kMonsterPoints more per monster while the level is not finished, times
    // the combo multiplier when it had monsters (LevelTaps.cpp).
    std::int32_t GroupScore(const Group& group);
    // The group's members whose type code is 1.
    Group GetMonsters(const Group& group) const;
    // A monster of the parent's colour (the tapped shape, else the group's
    // first candy-kind member) at the parent, the group's sprites flying
    // into it, the birth's sparks on it. False (nothing born) without a
    // tapped shape when the first member is no candy.
    bool BirthMonster(const Group& group, Shape* tapped);
    // After every finished action: a lightning grant above the threshold
    // (not on Night, not when disabled), the time label starts, the idle
    // timer restarts, the win test, the tutorial, the action's sounds.
    void AfterAction(LevelStatistics& statistics);
    // Raises the threshold by kLightningStep and turns the eligible candy
    // nearest the action's touch point (strictly within kGrantReach) into a
    // lightning power-up, its sprite named EarnedLightningName (so that a
    // hint can name it), and offers the one-time lightning hint unless the
    // action won the level (LevelTaps.cpp).
    void GrantLightning(LevelStatistics& statistics);
    // "EarnedLightning": the sprite name of the power-ups that actions earn.
    static const vexo::Atom& EarnedLightningName();
    LevelStatistics& GetStatistics() { return m_statistics; }
    const LevelStatistics& GetStatistics() const { return m_statistics; }
    // Lightning power-ups granted so far, and where the last one was made.
    int GetLightningGrants() const { return m_lightningGrants; }
    const vexo::math::Vector2<float>& GetLastGrant() const { return m_lastGrant; }

    // ---- Level context ----
    const LevelSettings& GetSettings() const override { return m_settings; }
    vexo::math::Rect<float> GetVisibleRect() const override;
    float GetFieldZoom() const override;
    void PlaySound(const vexo::Atom& name) override;
    bool IsMonstersBarEnabled() const override;
    void FlyCollectedMonster(Monster& monster) override;

    // ---- Building (the level file reader) ----
    LevelSettings& GetMutableSettings() { return m_settings; }
    void AddShape(std::unique_ptr<Shape> shape);
    void AddCannon(const CannonDef& def);
    void SetLevelProfile(LevelProfile* profile) { m_levelProfile = profile; }

    // ---- Queries ----
    physics::World& GetWorld() const { return *m_world; }
    const Shapes& GetShapes() const { return m_shapes; }
    // Grows whenever what the shapes' groups are made of changes: a shape
    // joins or leaves the list, a link is made, broken or handed over. Equal
    // revisions mean the same groups, so the same sizes and marks.
    std::uint64_t GetGroupRevision() const;
    // The level file's cannons until Attach hands them to the controller.
    const std::vector<Cannon>& GetCannons() const { return m_cannons; }
    CannonController* GetCannonController() const { return m_cannonController.get(); }
    SceneNode* GetDisplayNode() const { return m_displayNode; }
    LevelScreen* GetScreen() const { return m_screen; }
    LevelDecorations& GetDecorations() const { return *m_background; }
    LinkRegistry& GetLinks() const { return *m_links; }
    GameField* GetField() const { return m_field.get(); }
    // The heads-up display (null before Attach, or without a maker).
    LevelDisplay* GetHud() const { return m_hud.get(); }
    LevelProfile* GetLevelProfile() const { return m_levelProfile; }
    int GetNumber() const;
    std::int32_t GetScore() const { return m_score; }
    bool IsRunning() const { return m_running; }
    bool IsFinished() const { return m_finished; }
    bool IsStarted() const { return m_started; }
    bool IsLost() const { return m_lost; }
    // The catalogue record's result bits as they were when the goal was
    // reached, before this play's win was recorded in them (the finish
    // window tells the stars owned before from those this play earned);
    // the record's bits while the goal has not been reached.
    std::int32_t GetFlagsBeforeWin() const;
    // The reason given to the Lose that ended the play; None otherwise.
    LossReason GetLoseReason() const { return m_loseReason; }
    // The score above which the next lightning power-up is granted: one
    // kLightningStep at first, raised by one at every grant.
    static constexpr std::int32_t kLightningStep = 2500;
    // The loss label's dark band reaches this far (design pixels) beyond
    // its letters on either side, where the scene's band is narrower.
    static constexpr float kEndBandMargin = 24.0f;
    std::int32_t GetLightningThreshold() const { return m_lightningThreshold; }

    // ---- Tutorial (LevelTutorial.cpp) ----
    // A hint's object query: a shape query's rectangle mapped to the display
    // layer through the field camera, else the global bounds of the first
    // node of that name under the display node; false (rect untouched) when
    // neither answers.
    bool FindObjectBounds(const std::string& query, vexo::math::Rect<float>& rect) const;
    // The same, with the rectangles of the shapes that make the object (a
    // group's or pile's members, the one shape; mapped the same way) in
    // `parts`; a node gives its own rectangle as its one part. Aimed at
    // taps, a shape query answers only with shapes a tap takes
    // (HintQueries.h).
    bool FindObjectParts(const std::string& query, vexo::math::Rect<float>& rect,
                         std::vector<vexo::math::Rect<float>>& parts, HintAim aim = HintAim::Named) const;
    // Every object the query names (HintQueries.h, QueryAllShapes): the
    // rectangles of their shapes on the display layer; a node's name gives
    // the node's rectangle. False (parts untouched) when nothing answers.
    bool FindNamedParts(const std::string& query, std::vector<vexo::math::Rect<float>>& parts) const;
    // The rectangles (display layer) of the live shapes of a kind (Shape's
    // kShape... types: kShapeBomb the lightning bombs, kShapeMonster the
    // monsters).
    void FindShapeParts(int type, std::vector<vexo::math::Rect<float>>& parts) const;
    LevelTutorial* GetTutorial() const { return m_tutorial.get(); }
    // Replaces the tutorial (null: none), destroying the old one.
    void SetTutorial(std::unique_ptr<LevelTutorial> tutorial);
    // What the tutorial's action words read of the level now.
    TutorialReport GetTutorialReport() const;
    // Tells the tutorial about the level's statistics; nothing without one.
    void ReportToTutorial();
    // A tap's tutorial step (LevelTutorial::OnTap): true when the tutorial
    // keeps the tap from the game. A tap it holds while a lesson is read is
    // answered at once: the bubble answers it and "RemoveFailed" plays.
    bool TutorialTakesTap(const vexo::math::Vector2<float>& layerPoint,
                          const vexo::math::Vector2<float>& localPoint);
    // The one-time lightning hint, as a granted power-up offers it: while
    // the profile's bombHintCount is 0 (LevelServices::TakeBombHint raises
    // it), ShowLightningHint; not while the level's own tutorial still has
    // lessons to give, which it would take away (the next bomb offers it
    // again). A lightning hint that ends, or that the level's end closes,
    // without being seen (its bomb spent by a tap before its bubble came
    // passes it over) is given back (LevelServices::GiveBackBombHint): a
    // hint comes before the act it teaches, or with a later bomb.
    void OfferBombHint();

protected:
    // The tutorial steps of attach and of every frame.
    void AttachTutorial(SceneNode* tutorialParent);
    void UpdateTutorial(float dt);

    // Every pair within the link length, each unordered pair once in list
    // order, linked when the earlier shape's CanLink answers true. Nothing
    // is looked at again while no shape moved (bit for bit) and no shape or
    // link came or went since the last pass.
    void LinkPass();
    void SetStartLabel();
    // Plays the end (or game-over) animation between the site's input off
    // and on, held while the screen is paused (LevelEnd.cpp).
    void PlayEndSequence(std::unique_ptr<LevelEndSequence> animation);
    // The tutorial's part in taps and actions (LevelTutorial.cpp): whether
    // the tutorial withholds the tap (its first point blocked, or its second
    // point hid the hint by its bubble; it has been told as it needs);
    // telling it about the action in the statistics;
    // the "bomb" tutorial (under the display node, laid out) replacing the
    // level's tutorial, also when its file is missing.
    bool TutorialTakesTap(const game::input::TouchEvent& touch);
    void TellTutorial();
    void ShowLightningHint();
    // The tap at the field point, once the tutorial has let it through.
    void TapAt(const vexo::math::Vector2<float>& point);

    LevelProfile* m_levelProfile = nullptr;
    LevelSettings m_settings;
    LevelScreen* m_screen = nullptr;
    game::ScreenBackendSite* m_site = nullptr;
    std::unique_ptr<GameField> m_field;
    std::unique_ptr<LevelDisplay> m_hud;
    std::int32_t m_score = 0;
    std::unique_ptr<LinkRegistry> m_links;
    std::unique_ptr<physics::World> m_world;
    std::unique_ptr<LevelDecorations> m_background;
    // Declared after the world and the registry: shapes go first.
    Shapes m_shapes;
    std::vector<Cannon> m_cannons;
    // The link pass's work lists, reused from frame to frame; the shapes'
    // positions and the group revision when it last ran to its end.
    std::vector<vexo::math::Vector2<float>> m_positions;
    bool m_passDone = false;
    std::uint64_t m_passRevision = 0;
    std::vector<std::uint32_t> m_order; // shape indices by x, kept while the list stays
    bool m_shapesChanged = true;
    std::uint64_t m_shapesRevision = 0; // shapes added or removed
    std::vector<std::vector<std::uint32_t>> m_close; // per shape: the later shapes close to it
    std::unique_ptr<CannonController> m_cannonController;
    // The running end or game-over animation, owned by the animation
    // manager: used only while its token lives.
    LevelEndSequence* m_overAnimation = nullptr;
    std::shared_ptr<vexo::animation::AnimationToken> m_overToken;
    SceneNode* m_displayNode = nullptr;
    // Read by the scene's "OnStart" handler, which may outlive the level.
    std::shared_ptr<Level*> m_self;
    bool m_running = false;
    bool m_finished = false;
    bool m_started = false;
    bool m_lost = false;
    // The record's bits at Win, before the screen recorded the win; -1
    // before.
    std::int32_t m_flagsBeforeWin = -1;
    LossReason m_loseReason = LossReason::None;
    std::int32_t m_lightningThreshold = kLightningStep;
    LevelStatistics m_statistics{*this};
    int m_lightningGrants = 0;
    vexo::math::Vector2<float> m_lastGrant;
    std::unique_ptr<LevelTutorial> m_tutorial;
    // m_tutorial is the one-time lightning hint.
    bool m_bombTutorial = false;
};

// A level under water: its new candies go under the display node and move
// at a quarter of the cannon's speed.
class UnderwaterLevel : public Level {
public:
    void Spawn() override;
};

// Reads "data/levels/" + the record's file name + ".xml" into a new level
// (an UnderwaterLevel for LevelType::Underwater), keeps the record and marks it
// played (flag 4). Errors of the file are vexo::Gluck.
std::unique_ptr<Level> LoadLevel(LevelProfile& profile);
