// The shapes' wobble: where each update puts the sprite for a seeded
// generator, the envelopes, and the finishing update that moves nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "sources/Game/Level/ShakeAnimation.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"
#include "vexo/random.h"

namespace {

struct Draw {
    float r1, r2;
};

// The next two numbers the generator gives after seeding it with seed
// the way an update draws them.
Draw Expected(unsigned seed)
{
    vexo::SeedRand(seed);
    const float r1 = vexo::Rand() / 32767.0f;
    const float r2 = vexo::Rand() / 32767.0f;
    return {r1, r2};
}

class Shake : public testing::Test {
protected:
    Shake() : body(world), sprite(vexo::Atom("s"), nullptr)
    {
        body.CreateBody();
        body.SetPosition({100.0f, 50.0f});
    }

    // The sprite's offset from the body along x and y.
    float Dx() const { return sprite.Position.Get().x - 100.0f; }
    float Dy() const { return sprite.Position.Get().y - 50.0f; }

    physics::World world;
    physics::Node body;
    vexo::lib3d::node::Node sprite;
};

TEST_F(Shake, EndlessUsesTheFullAmplitudeAndXFromTheSecondDraw)
{
    ShakeAnimation shake(3.0f, &body, &sprite, true, 0.0f, false);
    vexo::SeedRand(42);
    int values[6];
    for (int& v : values)
        v = vexo::Rand();
    vexo::SeedRand(42);
    for (int step = 0; step < 3; ++step) {
        const float r1 = values[2 * step] / 32767.0f, r2 = values[2 * step + 1] / 32767.0f;
        EXPECT_EQ(shake.Update(0.5f), 0.0f);
        EXPECT_NEAR(Dx(), -3.0f + 6.0f * r2, 1e-4f);
        EXPECT_NEAR(Dy(), -3.0f + 6.0f * r1, 1e-4f);
    }
    EXPECT_EQ(shake.Update(1000.0f), 0.0f); // never ends
}

TEST_F(Shake, LinearFadesToNothingAndTheLastUpdateMovesNothing)
{
    ShakeAnimation shake(4.0f, &body, &sprite, false, 1.0f, true);
    const Draw d = Expected(7);
    vexo::SeedRand(7);
    EXPECT_EQ(shake.Update(0.5f), 0.0f); // half the amplitude at 0.5 s
    EXPECT_NEAR(Dx(), -2.0f + 4.0f * d.r2, 1e-4f);
    EXPECT_NEAR(Dy(), -2.0f + 4.0f * d.r1, 1e-4f);

    const float x = sprite.Position.Get().x;
    vexo::SeedRand(9);
    EXPECT_FLOAT_EQ(shake.Update(0.75f), 0.25f); // finished: the time beyond the end
    EXPECT_EQ(sprite.Position.Get().x, x);       // not moved
    vexo::SeedRand(9);
    const int next = vexo::Rand();
    vexo::SeedRand(9);
    shake.Update(0.1f); // drawing nothing either
    EXPECT_EQ(vexo::Rand(), next);
}

TEST_F(Shake, SwellingEnvelopeOtherwise)
{
    ShakeAnimation shake(2.0f, &body, &sprite, false, 2.0f, false);
    const Draw d = Expected(3);
    vexo::SeedRand(3);
    shake.Update(1.0f);
    const float a = 2.0f * std::sin(1.0f * 3.1415f / 2.0f);
    EXPECT_NEAR(Dx(), -a + 2 * a * d.r2, 1e-4f);
    EXPECT_NEAR(Dy(), -a + 2 * a * d.r1, 1e-4f);
}

TEST_F(Shake, LeavesAGoneSpriteAlone)
{
    auto* gone = new vexo::lib3d::node::Node(vexo::Atom("g"), nullptr);
    ShakeAnimation shake(3.0f, &body, gone, true, 0.0f, false);
    delete gone;
    EXPECT_EQ(shake.Update(0.1f), 0.0f);
}

} // namespace
