#pragma once
// The level's idle timer: seconds since the last spawn attempt or finished
// action. Every spawn attempt of a level with cannons and every finished
// action resets it; a refused tap does not, so it only grows while the field
// is full (or nothing can come) and the player does nothing.
//
// Update (level, monsters bar, dt): the timer grows by dt. Above kNoMoveTime
// every shape's group is as a refresh of every shape leaves it, and when
// none has a group of at least the level's minGroup, and no two candies of
// one colour are sliding together to link within a second, the timer
// restarts and the level is lost (LossReason::NoMoveLeft); while a removable
// group exists or one is forming this check repeats every frame. Then, above
// kWishTime, the monsters bar wishes for attention and the timer restarts, so
// the wish comes again every kWishTime (both in IdleHandler.cpp).
//
// The goal out of reach (IsGoalOutOfReach): a level with a monster goal
// and no candies to come, played (an action has finished), whose collected
// monsters and those it can still collect fall short of the goal (a
// monster whose colour has run out can never be collected), cannot be won
// however the player plays on. Once it has been so for kNoMoveTime,
// whatever the player did meanwhile, the level is lost for that reason
// (LossReason::GoalOutOfReach), which its loss label names: moves may be
// left, but none of them can win. Where a monster can never be collected as
// its colour has run out (StrandedColour), the label names that colour.
//
// The groups are walked again only when the level's group revision moved
// since the last walk (a shape came or went, a link was made, broken or
// handed over): at the same revision a walk would find the same groups and
// leave the same sizes and "Default" animations, so the last walk's answer
// holds, also across the timer's restarts.
//
// Main thread only; a base of Level, updated by its frame loop while the
// level is running.
#include <cstddef>
#include <cstdint>

class Level;
class LevelMonstersBar;

class IdleHandler {
public:
    void Reset() { m_timer = 0.0f; }
    // The bar may be null (a level without its display): no wish is shown,
    // the count still grows.
    void Update(Level& level, LevelMonstersBar* monstersBar, float dt);

    float GetIdleTime() const { return m_timer; }
    // Whether the level's monster goal can no longer be reached (see
    // above), looked at now.
    bool IsGoalOutOfReach(const Level& level) const;
    // The most monsters a field of these live candies (and power-ups) and
    // monsters by colour (kColourCount of each) can still give: a monster
    // counts while a candy of its colour is in play or while enough of its
    // colour are left to make a group of their own, and every birthSize
    // candies of a colour may give birth to one more.
    static constexpr int kColourCount = 5;
    static int MostMonsters(const int candies[kColourCount], const int monsters[kColourCount],
                            int birthSize, int minGroup);
    // The colour (0 red, 1 yellow, 2 blue, 3 purple, 4 orange) of a live
    // monster of the level that can never be collected: no candy (or
    // power-up) of its colour is left and too few monsters of it to make a
    // group of their own; the lowest such colour, or -1 when every monster
    // can still be collected.
    static int StrandedColour(const Level& level);
    // The wishes played so far.
    int GetWishCount() const { return m_wishes; }
    // Walks of every shape's group so far (each one after a change of the
    // level's groups).
    int GetGroupWalkCount() const { return m_groupWalks; }

protected:
    ~IdleHandler() = default;

private:
    float m_timer = 0.0f; // seconds
    int m_wishes = 0;
    // The revision of the last walk, and whether a group then reached
    // minGroup.
    bool m_walked = false;
    std::uint64_t m_walkedRevision = 0;
    bool m_movable = false;
    int m_groupWalks = 0;
    // The goal's reach as last looked at (at that revision, count of
    // collected monsters and of finished actions), and for how long it has
    // been out of reach.
    bool m_reachLooked = false;
    std::uint64_t m_reachRevision = 0;
    int m_reachCollected = 0;
    std::size_t m_reachActions = 0;
    bool m_outOfReach = false;
    float m_outOfReachTime = 0.0f; // seconds
};
