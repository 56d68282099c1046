#pragma once
// The level's cannons and the spawn cool-down: chooses a cannon by weight
// and lets it throw a new candy, at most one every kSpawnInterval.
//
// Choice: r = vexo::Rand() / vexo::RandMax x the total weight (one draw); the
// first cannon, in level-file order, at which the running sum of the weights
// is at least r. A draw of 0 takes the first cannon; a draw of RandMax the
// first at which the sum reaches the whole total.
//
// A controller without cannons never spawns; it writes one log line the
// first time it is asked, so a level file that sets maxShapeCount without
// cannons is noticed.
//
// Main thread only; made by Level::Attach and owned by the level.
#include <memory>
#include <vector>

#include "sources/Game/Level/Cannon.h"

class CannonController {
public:
    // The seconds between two candies at the least.
    static constexpr float kSpawnInterval = 0.125f;

    // Takes the cannons over in order and sums their weights from 0.
    explicit CannonController(std::vector<Cannon> cannons);
    ~CannonController();

    // Counts the cool-down down by dt, never below 0.
    void Tick(float dt);
    // None while cooling down or without cannons; otherwise the chosen
    // cannon's new candy (its sprite made under the parent) and a cool-down
    // of kSpawnInterval. Costs seven draws of vexo::Rand per candy.
    std::unique_ptr<Character> Spawn(vexo::lib3d::node::Node* parent);

    const std::vector<Cannon>& GetCannons() const { return m_cannons; }
    float GetTotalWeight() const { return m_totalWeight; }
    float GetCoolDown() const { return m_coolDown; }
    // The cannon that threw the last candy, or null; the candies thrown.
    const Cannon* GetLastCannon() const { return m_last; }
    int GetSpawnCount() const { return m_spawned; }

private:
    std::vector<Cannon> m_cannons;
    float m_totalWeight = 0.0f;
    float m_coolDown = 0.0f; // seconds
    const Cannon* m_last = nullptr;
    int m_spawned = 0;
    bool m_reportedEmpty = false;
};
