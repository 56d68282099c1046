// The level's spawn attempt: the idle timer restarts, and a candy the
// cannons throw joins the shapes.
#include "sources/Game/Level/CannonController.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"

namespace {

// Water slows a new candy to this share of the cannon's speed.
constexpr float kUnderwaterSpeed = 0.25f;

} // namespace

bool Level::CanSpawn() const
{
    return m_cannonController && !m_cannonController->GetCannons().empty();
}

void Level::Spawn()
{
    // Only an attempt that could bring a candy holds the idle timer back: a
    // level without cannons must still end when no move is left.
    if (!CanSpawn()) {
        if (m_cannonController)
            m_cannonController->Spawn(nullptr); // says once that nothing comes
        return;
    }
    IdleHandler::Reset();
    if (std::unique_ptr<Character> candy = m_cannonController->Spawn(m_field ? m_field->GetRoot() : nullptr))
        AddShape(std::move(candy));
}

void UnderwaterLevel::Spawn()
{
    if (!CanSpawn()) {
        Level::Spawn();
        return;
    }
    IdleHandler::Reset();
    if (std::unique_ptr<Character> candy = m_cannonController->Spawn(m_displayNode)) {
        candy->SetLinearVelocity(candy->GetLinearVelocity() * kUnderwaterSpeed);
        AddShape(std::move(candy));
    }
}
