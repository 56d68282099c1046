// Choosing a cannon by weight, with the spawn cool-down.
#include "sources/Game/Level/CannonController.h"

#include "sources/Game/Level/Character.h"
#include "vexo/logs.h"
#include "vexo/random.h"

// Spawn and Tick share the cool-down: Spawn gives nothing while it is above 0 and sets it again
// with each candy, Tick brings it back down. The total summed here scales Spawn's draw, so it must
// stay the sum of the weights Spawn walks over. m_last points into m_cannons, so that vector must
// not grow or shrink afterwards.
CannonController::CannonController(std::vector<Cannon> cannons) : m_cannons(std::move(cannons))
{
    for (const Cannon& cannon : m_cannons)
        m_totalWeight += cannon.GetWeight();
}

CannonController::~CannonController() = default;

void CannonController::Tick(float dt)
{
    if (m_coolDown > 0.0f) {
        m_coolDown -= dt;
        if (m_coolDown < 0.0f)
            m_coolDown = 0.0f;
    }
}

std::unique_ptr<Character> CannonController::Spawn(vexo::lib3d::node::Node* parent)
{
    if (m_coolDown > 0.0f)
        return nullptr;
    if (m_cannons.empty()) {
        if (!m_reportedEmpty) {
            m_reportedEmpty = true;
            vexo::logs::Write("CannonController::Spawn: the level has no cannon; no candy is spawned");
        }
        return nullptr;
    }
    const float r = static_cast<float>(vexo::Rand()) / static_cast<float>(vexo::RandMax) * m_totalWeight;
    // The last cannon stands in when rounding leaves the sum a hair below r.
    const Cannon* chosen = &m_cannons.back();
    float sum = 0.0f;
    for (const Cannon& cannon : m_cannons) {
        sum += cannon.GetWeight();
        // With weights 1 and 3 and a draw of half the range r is 2: the sum goes 1, then 4, and
        // the second cannon is taken.
        if (sum >= r) {
            chosen = &cannon;
            break;
        }
    }
    m_coolDown = kSpawnInterval;
    m_last = chosen;
    ++m_spawned;
    return chosen->CreateShape(parent);
}
