// A level-like physics world stepped through physics::World::Update against a
// raw Box2D world with the same bodies, joints and steps, measured in the
// same run.
//
// The level: 200 dynamic circles of 20 pixels (fixed rotation, friction 0.2,
// density 1) piled in a walled box under gravity 10, and 300 links between
// grid neighbours (distance joints of 7.5 Hz and damping 0.5, as the game
// links its shapes), at 30 pixels a metre, 8 velocity and 3 position
// iterations, 60 steps a second. The raw world reads every body's position
// back in pixels after each step, as the physics nodes' post-step does for
// their scene nodes; World::Update also rebuilds every node's contact list.
//
// Each iteration builds both worlds, lets them fall for one second, then
// times ten seconds (600 steps) of each and counts the allocations made
// while they step; once with shapes that stay awake, once with shapes that
// may sleep. Counters: "x_reference" (time per step against the raw
// world; goal at most 1.15), "bodies_per_ms" (bodies stepped per
// millisecond through World::Update), "allocs_per_update" and
// "raw_allocs_per_step" (goal: no more than the raw world).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "allocation_counter.h"
#include "vexo/physics/joint.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"

namespace {

using Clock = std::chrono::steady_clock;
using physics::Vector2;

constexpr float kPixelsInMeter = 30.0f;
constexpr float kRadius = 20.0f;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kBodies = kColumns * kRows;
constexpr int kLinks = 300;
constexpr float kSpacing = 42.0f;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmSteps = 60;
constexpr int kTimedSteps = 600;

Vector2 Place(int i)
{
    return Vector2(-400.0f + static_cast<float>(i % kColumns) * kSpacing,
                   40.0f + static_cast<float>(i / kColumns) * kSpacing);
}

// The links: right neighbours row by row, then upper neighbours, the first 300.
std::vector<std::pair<int, int>> Links()
{
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < kBodies; ++i)
        if (i % kColumns + 1 < kColumns)
            links.emplace_back(i, i + 1);
    for (int i = 0; i + kColumns < kBodies; ++i)
        links.emplace_back(i, i + kColumns);
    links.resize(kLinks);
    return links;
}

// The walls: a floor and two sides, boxes in metres (centre, half-sizes).
struct Wall {
    float x, y, hx, hy;
};
constexpr Wall kWalls[] = {{0.0f, -0.5f, 16.0f, 0.5f}, {-15.5f, 10.0f, 0.5f, 10.0f}, {15.5f, 10.0f, 0.5f, 10.0f}};

// ---- Through the engine ----

struct EngineLevel {
    explicit EngineLevel(bool sleep)
    {
        world.SetGravity(10.0f);
        for (const Wall& w : kWalls) {
            auto* wall = new physics::Box(world);
            wall->CreateBody();
            b2PolygonShape shape;
            shape.SetAsBox(w.hx, w.hy, b2Vec2(w.x, w.y), 0.0f);
            wall->GetBody()->CreateFixture(&shape, 1.0f);
        }
        for (int i = 0; i < kBodies; ++i) {
            auto* shape = new physics::Circle(world, kRadius, Vector2(), 0.2f);
            shape->SetFixedRotation(true);
            shape->SetDynamic();
            shape->SetPosition(Place(i));
            shape->GetBody()->SetSleepingAllowed(sleep);
            shapes.push_back(shape);
        }
        for (const auto& [a, b] : Links()) {
            const Vector2 pa = shapes[a]->GetPosition();
            const Vector2 pb = shapes[b]->GetPosition();
            auto* link = new physics::DistanceJoint(world, shapes[a], shapes[b], pa, pb, 0.85f * kSpacing, kSpacing);
            link->GetDef().frequencyHz = 7.5f;
            link->GetDef().dampingRatio = 0.5f;
            link->CreateJoint();
        }
    }
    void Step() { world.Update(kStep); }
    float Checksum() const { return shapes.back()->GetPosition().y; }

    physics::World world;
    std::vector<physics::Circle*> shapes;
};

// ---- Box2D alone ----

struct RawLevel {
    explicit RawLevel(bool sleep) : world(b2Vec2(0.0f, -10.0f))
    {
        for (const Wall& w : kWalls) {
            b2BodyDef def;
            b2Body* wall = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(w.hx, w.hy, b2Vec2(w.x, w.y), 0.0f);
            wall->CreateFixture(&shape, 1.0f);
        }
        for (int i = 0; i < kBodies; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.allowSleep = sleep;
            const Vector2 p = Place(i);
            def.position.Set(p.x / kPixelsInMeter, p.y / kPixelsInMeter);
            b2Body* body = world.CreateBody(&def);
            b2CircleShape shape;
            shape.m_radius = kRadius / kPixelsInMeter;
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = 1.0f;
            fixture.friction = 0.2f;
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
        for (const auto& [a, b] : Links()) {
            b2DistanceJointDef def;
            def.Initialize(bodies[a], bodies[b], bodies[a]->GetPosition(), bodies[b]->GetPosition());
            b2LinearStiffness(def.stiffness, def.damping, 7.5f, 0.5f, bodies[a], bodies[b]);
            def.minLength = 0.0f;
            def.maxLength = FLT_MAX;
            def.collideConnected = true;
            world.CreateJoint(&def);
        }
        positions.resize(bodies.size());
    }
    void Step()
    {
        world.Step(kStep, 8, 3);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const b2Vec2& p = bodies[i]->GetPosition();
            positions[i] = Vector2(p.x * kPixelsInMeter, p.y * kPixelsInMeter);
        }
        benchmark::DoNotOptimize(positions.data());
    }
    float Checksum() const { return positions.back().y; }

    b2World world;
    std::vector<b2Body*> bodies;
    std::vector<Vector2> positions;
};

struct Run {
    double seconds = 0.0;
    long long allocations = 0;
    float checksum = 0.0f;
};

template <class Level>
Run Simulate(bool sleep)
{
    Level level(sleep);
    for (int i = 0; i < kWarmSteps; ++i)
        level.Step();
    Run run;
    const long long before = bench::Allocations();
    const auto start = Clock::now();
    for (int i = 0; i < kTimedSteps; ++i)
        level.Step();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.allocations = bench::Allocations() - before;
    run.checksum = level.Checksum();
    return run;
}

// Argument 1: the shapes may sleep (the pile comes to rest and sleeps within
// the timed ten seconds); 0: they stay awake, as in a level where shapes keep
// arriving and leaving.
void BM_LevelWorldUpdate(benchmark::State& state)
{
    const bool sleep = state.range(0) != 0;
    double ours = 0.0, raw = 0.0;
    long long ourAllocations = 0, rawAllocations = 0;
    int runs = 0;
    for (auto _ : state) {
        const Run reference = Simulate<RawLevel>(sleep);
        const Run engine = Simulate<EngineLevel>(sleep);
        if (engine.checksum > 1000.0f || reference.checksum > 1000.0f)
            state.SkipWithError("the pile did not fall");
        state.SetIterationTime(engine.seconds); // one iteration: 600 updates
        ours += engine.seconds;
        raw += reference.seconds;
        ourAllocations += engine.allocations;
        rawAllocations += reference.allocations;
        ++runs;
    }
    const double steps = static_cast<double>(runs) * kTimedSteps;
    state.counters["x_reference"] = ours / raw;
    state.counters["bodies_per_ms"] = kBodies * steps / (ours * 1e3);
    state.counters["raw_bodies_per_ms"] = kBodies * steps / (raw * 1e3);
    state.counters["allocs_per_update"] = static_cast<double>(ourAllocations) / steps;
    state.counters["raw_allocs_per_step"] = static_cast<double>(rawAllocations) / steps;
}
BENCHMARK(BM_LevelWorldUpdate)
    ->ArgName("sleep")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace
