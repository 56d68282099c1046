#pragma once
// The level's idle timer: seconds since the last spawn attempt or finished
// action. Every spawn attempt of a level with cannons and every finished
// action resets it; a refused tap does not, so it only grows while the field
// is full (or nothing can come) and the player does nothing.
//
// Update (level, monsters bar, dt): the timer grows by dt. Above kNoMoveTime
// every shape recomputes its group, and when none has a group of at least
// the level's minGroup, and no two candies of one colour are sliding
// together to link within a second, the timer restarts and the level is
// lost (LossReason::NoMoveLeft); while a removable group exists or one is
// forming this check repeats every frame. Then, above kWishTime, the monsters bar wishes for
// attention and the timer restarts, so the wish comes again every kWishTime
// (both in IdleHandler.cpp).
//
// Main thread only; a base of Level, updated by its frame loop while the
// level is running.
class Level;
class LevelMonstersBar;

class IdleHandler {
public:
    void Reset() { m_timer = 0.0f; }
    // The bar may be null (a level without its display): no wish is shown,
    // the count still grows.
    void Update(Level& level, LevelMonstersBar* monstersBar, float dt);

    float GetIdleTime() const { return m_timer; }
    // The wishes played so far.
    int GetWishCount() const { return m_wishes; }

protected:
    ~IdleHandler() = default;

private:
    float m_timer = 0.0f; // seconds
    int m_wishes = 0;
};
