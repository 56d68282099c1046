#pragma once
// The sequences a level plays when its play ends, before the game screen
// opens its result window.
//
// EndAnimation (a win), its steps fixed when it is made:
//   kOpening; for every live monster in list order its bonus, then
//   kBonusGap; kOpening; for every live shape (any kind) one clearing step,
//   then kClearingGap; the tutorial closes; the win label; kLabelTime;
//   Finish.
// With the values below, a win with 2 monsters and 12 live shapes takes
// about 4.84 s, an empty field 3.0 s.
// GameOverAnimation (a loss): kOpening; the loss label; kLabelTime; Finish.
//
// Finish tells the heads-up display (OnLevelEnd with the lost flag) and the
// screen (LevelScreen::OnLevelFinished with the score, the display's time and
// won = not lost).
//
// Both can be held (Hold): a held sequence answers 0 and moves nothing until
// Release, so a level won while its screen is paused waits for the resume.
//
// Main thread only; played by Level::Win and Level::Lose through the
// animation manager, which owns and deletes them. They hold the level
// without owning it: the level stops them when it is destroyed.
#include <cstdint>
#include <memory>

#include "vexo/animation/composite.h"

class Level;
class Monster;
class Shape;

// A shape pointer that reads null once the shape is destroyed.
class WeakShapeRef {
public:
    explicit WeakShapeRef(Shape* shape);
    ~WeakShapeRef();
    WeakShapeRef(const WeakShapeRef&) = delete;
    WeakShapeRef& operator=(const WeakShapeRef&) = delete;

    Shape* Get() const { return m_shape; }

private:
    Shape* m_shape;
    struct Slot;
    std::unique_ptr<Slot> m_slot;
};

class LevelEndSequence : public vexo::animation::Sequence {
public:
    // The pause before the bonuses and before the clearing of a win, and
    // before the loss label, in seconds.
    static constexpr float kOpening = 1.0f;
    // The win or loss label alone before Finish, in seconds.
    static constexpr float kLabelTime = 1.0f;

    explicit LevelEndSequence(Level& level) : m_level(level) {}

    // While held, Update answers 0 without advancing.
    void Hold() { m_held = true; }
    void Release() { m_held = false; }
    bool IsHeld() const { return m_held; }
    float Update(float dt) override;

    // The play has ended: the display, then the screen (see above).
    void Finish();

protected:
    Level& m_level;

private:
    bool m_held = false;
};

class EndAnimation : public LevelEndSequence {
public:
    // The pauses after each monster's bonus and after each clearing step, in
    // seconds.
    static constexpr float kBonusGap = 0.5f;
    static constexpr float kClearingGap = 0.07f;
    // The points of each live monster at a win, and the Z of their labels.
    static constexpr std::int32_t kMonsterBonus = 200;
    static constexpr float kBonusLabelZ = 1.0f;
    // The win label's text ids run from "win_label1" to this number.
    static constexpr int kWinLabelVariants = 4;

    explicit EndAnimation(Level& level);

    // Nothing once the monster is gone. Otherwise kMonsterBonus points, and a
    // copy of the display's "BonusLabel" (appended to the template's parent)
    // shows the template's text followed by the points over the monster,
    // visible, at Z kBonusLabelZ, with "Combo" broadcast on it and its
    // subtree.
    void MonsterBonus(const WeakShapeRef& monster);
    // Removes the group of the highest candy-kind shape (greatest y; the
    // earlier in the list on ties) without a tapped shape, whatever its size.
    // Nothing when no such shape is left.
    void ClearTopGroup();
    // "WinLabel" gets the text id "win_label" + (vexo::Rand() %
    // kWinLabelVariants + 1), is made visible and gets "Start" broadcast on
    // it and its subtree.
    void ShowWinLabel();
};

class GameOverAnimation : public LevelEndSequence {
public:
    explicit GameOverAnimation(Level& level);

    // "LoseLabel" (its text id set by Level::Lose) is made visible and gets
    // "Start" broadcast on it and its subtree.
    void ShowLoseLabel();
};
