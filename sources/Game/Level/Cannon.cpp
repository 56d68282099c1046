// A cannon's new candy: where it starts, where it is aimed and its colour.
#include "sources/Game/Level/Cannon.h"

#include <cmath>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/random.h"

namespace {

float Fraction()
{
    return static_cast<float>(vexo::Rand()) / static_cast<float>(vexo::RandMax);
}

} // namespace

std::unique_ptr<Character> Cannon::CreateShape(vexo::lib3d::node::Node* parent) const
{
    // The draws come in this order whatever is done with them, so a seeded
    // run places every candy the same way.
    const float a = Fraction();
    const float b = Fraction();
    const vexo::math::Vector2<float> start{m_def.rect.x + m_def.rect.width * b, m_def.rect.y + m_def.rect.height * a};
    const float c = Fraction();
    const float d = Fraction();
    const vexo::math::Vector2<float> target{m_def.destination.x + m_def.destination.width * d,
                                            m_def.destination.y + m_def.destination.height * c};
    vexo::Rand(); // drawn and not used
    const int colour = vexo::Rand() % kCannonColours;

    auto candy = std::make_unique<Character>(*m_world, colour, vexo::Atom());
    candy->SetPosition(start);
    candy->SetRootNode(parent);

    const float speed = kSpeedPerFieldWidth * SizeManager::Instance().fieldWidth;
    vexo::math::Vector2<float> direction{target.x - start.x, target.y - start.y};
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length != 0.0f)
        direction = {direction.x / length, direction.y / length};
    candy->SetLinearVelocity({direction.x * speed, direction.y * speed});
    return candy;
}
