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

void Level::Spawn()
{
    IdleHandler::Reset();
    if (!m_cannonController)
        return;
    if (std::unique_ptr<Character> candy = m_cannonController->Spawn(m_field ? m_field->GetRoot() : nullptr))
        AddShape(std::move(candy));
}

void UnderwaterLevel::Spawn()
{
    IdleHandler::Reset();
    if (!m_cannonController)
        return;
    if (std::unique_ptr<Character> candy = m_cannonController->Spawn(m_displayNode)) {
        candy->SetLinearVelocity(candy->GetLinearVelocity() * kUnderwaterSpeed);
        AddShape(std::move(candy));
    }
}
