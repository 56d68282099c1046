// The emitter node: read from scene files and saved, the "Running"
// property, starting, finishing and deleting itself, independent copies,
// freezing while hidden, the transform it sends, particles linked to the
// node, clones, node visitors, and drawing through the list's particle
// renderer. Scene service, particle service and a memory hardware.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/magic/mp.h"
#include "tests/support/particle_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/mp/creator.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/mp/particle_system.h"
#include "vexo/mp/renderer.h"

namespace {

using mp::node::Emitter;
using particle_support::StillEmitter;
using platform::magic::PtcEmitter;
using platform::magic::PtcFile;
using vexo::Atom;
using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

// The same spelling serves three places: the name SetUp stores the bytes under, the Src of the
// scene texts, and the key looked up in get_loaded_files().
const char* const kFx = "data/game/fx.ptc";

// One emitter that runs out quickly and one that keeps producing. Tests that need an end or an
// exact particle count take "burst"; those that need particles over many frames take "stream".
PtcFile Effects()
{
    // Emission lasts 100 ms and a particle lives 200 ms, so nothing can be left after 100 + 200 =
    // 300 ms.
    PtcEmitter burst = StillEmitter("burst"); // five particles, finished after 300 ms
    burst.bursts = {{0, 5}};
    burst.duration_ms = 100;
    burst.life_ms = 200;
    PtcEmitter stream = StillEmitter("stream");
    stream.rate = 50;
    stream.life_ms = 500;
    stream.speed = 20;
    return particle_support::FileOf({burst, stream});
}

// Nodes hang under a root that belongs to no scene, so a test can build, hide and delete them
// freely. The effect file is only registered in SetUp; the first node that asks for it has it
// loaded.
struct EmitterNodeTest : testing::Test {
    scenetest::SceneFiles scenes;
    mp::Creator particles;
    particle_support::ParticleHardware hardware;
    Node root{Atom("root"), nullptr};
    std::unique_ptr<vexo::lib3d::hard::RenderList> list;
    MP_Manager& manager = MP_Manager::GetInstance();

    // The hardware is registered before the particle system is created, and TearDown undoes these
    // steps in reverse order.
    void SetUp() override
    {
        memory_hardware::Manager::add_hardware(&hardware);
        const auto bytes = particle_support::Write(Effects());
        scenes.Add(kFx, std::string(bytes.begin(), bytes.end()));
        mp::ParticleSystem::create("data/game/");
        root.set_visibility_root(true);
        list = std::make_unique<vexo::lib3d::hard::RenderList>();
    }
    void TearDown() override
    {
        // Nodes go first, while the library still exists: a dying node hands its emitter back to
        // it.
        root.clear_children();
        list.reset();
        mp::ParticleSystem::destroy();
        memory_hardware::Manager::remove_hardware(&hardware);
    }

    // The parent owns the node that is returned. The pointer dangles after root.clear_children(),
    // or once the node has deleted itself on finishing.
    Emitter* make(const std::string& name, bool start, Node* parent = nullptr)
    {
        auto* e = new Emitter(Atom(), parent ? parent : &root);
        e->load(vexo::filesystem::String(kFx), name, start);
        return e;
    }
    // Time moves only here, through the per-frame update of every Soul; drawing does not advance
    // it. With the default step, 30 frames are 30 x 16 = 480 ms.
    static void pump(int frames, float dt = 0.016f)
    {
        for (int i = 0; i < frames; ++i)
            vexo::animate::Soul::Creator::Update(dt);
    }
    // One frame's walk of the tree into the list: the particle quads drawn.
    int draw()
    {
        // Starts from an empty list, so quads and entries of an earlier draw() are not counted
        // again.
        list->clear();
        mp::ParticleSystem::instance()->update_atlases();
        vexo::lib3d::node::render_subtree(&hardware, *list, root);
        // The quads outlast the flush below: tests still read get_quads() and the list's entries
        // after draw() has returned.
        const int quads = list->get_renderer<mp::Renderer>()->get_quad_count();
        list->flush_renderers(&hardware);
        return quads;
    }
    // Asks the library's emitter, not the node, so it shows what was really sent, in the library's
    // coordinates.
    static MP_POSITION where(const Emitter& e) { return e.get_emitter()->GetPosition(); }
};

TEST_F(EmitterNodeTest, ASceneFileMakesAPlayingEmitterNodeAndSavesItsAttributes)
{
    // The flags are spelled both ways, "true" and "1", to show that the reader takes either.
    auto scene = scenes.Load(R"(<Scene><MPEmitter Name="fx" Src="data/game/fx.ptc" Emitter="stream"
        StartOnLoad="true" Loop="true" DeleteOnFinish="1" Position="100 50 2"/></Scene>)");
    auto* e = dynamic_cast<Emitter*>(scene->find_child(Atom("fx"), false));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->get_type(), Atom("MPEmitter"));
    ASSERT_NE(e->get_emitter(), nullptr);
    EXPECT_EQ(e->FindProperty(Atom("Running"))->GetAsString(), "true");
    EXPECT_EQ(Magic_GetLoopMode(e->get_emitter_id()), 1);
    EXPECT_TRUE(e->get_delete_on_finish());
    EXPECT_FALSE(e->get_link_to_parent());
    // x and z pass unchanged, but y changes sign: the node's 50 becomes -50 because the library's
    // y axis points the other way.
    EXPECT_EQ(where(*e).x, 100);
    EXPECT_EQ(where(*e).y, -50);
    EXPECT_EQ(where(*e).z, 2);
    EXPECT_EQ(mp::ParticleSystem::instance()->get_loaded_files().count(kFx), 1u);

    const std::string saved = scenetest::SaveScene(*scene);
    // DeleteOnFinish was read as "1" and comes back as "true": saving writes the parsed value, not
    // the original text.
    EXPECT_NE(saved.find(R"(<MPEmitter Src="data/game/fx.ptc" Emitter="stream" StartOnLoad="true" )"
                         R"(DeleteOnFinish="true" Loop="true")"),
              std::string::npos)
        << saved;
    // A flag still at its default of false is left out of the saved node.
    EXPECT_EQ(saved.find("LinkToParent"), std::string::npos);

    // A flag that is no boolean fails the file.
    EXPECT_THROW(scenes.Load(R"(<Scene><MPEmitter LinkToParent="maybe"/></Scene>)"), vexo::GluckBadResource);
}

TEST_F(EmitterNodeTest, AnEmitterNameTheFileLacksLeavesTheNodeWithoutEmitter)
{
    Emitter* e = make("nothing", true);
    EXPECT_EQ(e->get_emitter(), nullptr);
    EXPECT_FALSE(e->Running.Get());
    // With no emitter to play, setting Running is swallowed: it reads false again, and the node
    // does not count as started either.
    e->Running.Set(true);
    EXPECT_FALSE(e->Running.Get());
    EXPECT_FALSE(e->is_started());
    // Updating and drawing must both cope with a null emitter, and such a node must not put an
    // empty entry in the list.
    pump(3);
    EXPECT_EQ(draw(), 0);
    EXPECT_TRUE(list->entries.empty());
}

TEST_F(EmitterNodeTest, ANodeNotStartedOnLoadShowsNothingUntilRunningIsSet)
{
    Emitter* e = make("stream", false);
    pump(20);
    EXPECT_EQ(draw(), 0);
    EXPECT_FALSE(e->Running.Get());
    // Goes through the property's text form, the way a caller that knows only the name would set
    // it.
    ASSERT_TRUE(e->FindProperty(Atom("Running"))->SetFromString("true"));
    EXPECT_TRUE(e->is_started());
    pump(20);
    EXPECT_GT(draw(), 0);
    // Stopping drops the live particles at once instead of letting them fade out. The node still
    // counts as started, since that flag records that it once ran, not that it runs now.
    e->Running.Set(false);
    EXPECT_EQ(e->get_emitter()->GetParticleCount(), 0);
    EXPECT_TRUE(e->is_started());
}

// An emitter that never ran is in the same stopped state as one that finished, so the stopped
// state alone must not delete the node.
TEST_F(EmitterNodeTest, DeleteOnFinishRemovesOnlyAStartedNodeWhoseEmitterStopped)
{
    struct Case {
        bool delete_on_finish;
        bool start;
        bool deleted;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        Emitter* e = make("burst", c.start);
        e->set_delete_on_finish(c.delete_on_finish);
        // Becomes null when the node is deleted, which makes it the only way to ask; e itself may
        // be used only after this pointer is found non-null.
        vexo::WowPtr<Node> alive(e);
        pump(30); // 480 ms: the burst has ended and its particles died
        EXPECT_EQ(alive.get() == nullptr, c.deleted) << c.delete_on_finish << c.start;
        if (alive.get()) {
            EXPECT_FALSE(e->Running.Get());
            e->Running.Set(true); // it can play again
            EXPECT_TRUE(e->Running.Get());
        }
        root.clear_children();
    }
    // A started node given another emitter that never starts stays.
    Emitter* e = make("burst", true);
    e->set_delete_on_finish(true);
    // Loading again replaces the emitter and forgets the earlier start. If the start were
    // remembered, the new, stopped emitter would look finished and the node would be deleted.
    e->load(vexo::filesystem::String(kFx), "burst", false);
    vexo::WowPtr<Node> alive(e);
    pump(30);
    EXPECT_NE(alive.get(), nullptr);
}

TEST_F(EmitterNodeTest, TwoNodesOfOneEmitterPlayIndependently)
{
    Emitter* a = make("stream", true);
    Emitter* b = make("stream", false);
    // Each node plays its own duplicate of the named template, so starting a leaves b without
    // particles.
    EXPECT_NE(a->get_emitter_id(), b->get_emitter_id());
    pump(10);
    EXPECT_GT(a->get_emitter()->GetParticleCount(), 0);
    EXPECT_EQ(b->get_emitter()->GetParticleCount(), 0);
    EXPECT_EQ(manager.GetEmitterByName("stream")->GetState(), MAGIC_STATE_STOP); // the template never plays
}

TEST_F(EmitterNodeTest, AHiddenNodeFreezesItsEmitterUntilShown)
{
    auto* holder = new Node(Atom("holder"), &root);
    Emitter* e = make("stream", true, holder);
    pump(10);
    const int before = e->get_emitter()->GetParticleCount();
    // The parent is hidden, not the emitter node, so the freeze has to follow inherited
    // visibility.
    holder->Visibility.Set(false);
    pump(100); // 1.6 s: a running emitter would have ended its run
    // The count is exactly the same and the state is still UPDATE: the emitter was held in place,
    // not stopped or restarted. Once shown, another 1.6 s lets it finish its run.
    EXPECT_EQ(e->get_emitter()->GetParticleCount(), before);
    EXPECT_EQ(e->get_emitter()->GetState(), MAGIC_STATE_UPDATE);
    holder->Visibility.Set(true);
    pump(100);
    EXPECT_EQ(e->get_emitter()->GetState(), MAGIC_STATE_STOP);
}

TEST_F(EmitterNodeTest, TheWorldTransformBecomesPositionDirectionAndScale)
{
    struct Case {
        const char* what;
        Vec2 parent_position;
        float rotation;
        Vec2 scale;
        Vec2 position;
        MP_POSITION expected;
        float direction;
        float emitter_scale;
    };
    // The parent's position is added before y is negated: 10 + 5 = 15 and -(0 + 5) = -5. A quarter
    // turn in radians arrives as 90 degrees. The library has a single scale, so an uneven one is
    // averaged: (2 + 1) / 2 = 1.5.
    const Case cases[] = {
        {"position", {0, 0}, 0, {1, 1}, {100, 50}, {100, -50, 0}, 0, 1},
        {"under a moved parent", {10, 0}, 0, {1, 1}, {5, 5}, {15, -5, 0}, 0, 1},
        {"turned a quarter", {0, 0}, 1.5707964f, {1, 1}, {0, 0}, {0, 0, 0}, 90, 1},
        {"scaled unevenly", {0, 0}, 0, {2, 1}, {0, 0}, {0, 0, 0}, 0, 1.5f},
    };
    for (const Case& c : cases) {
        auto* parent = new Node(Atom("parent"), &root);
        parent->Position.Set(c.parent_position);
        auto* e = new Emitter(Atom(), parent);
        e->Position.Set(c.position);
        e->Rotation.Set(c.rotation);
        e->Scale.Set(c.scale);
        e->Z.Set(3);
        // The transform is set before loading and checked with no frame in between, so load()
        // itself has to send it.
        e->load(vexo::filesystem::String(kFx), "stream", false);
        const MP_POSITION p = where(*e);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(p.z, 3) << c.what;
        // An unturned node reports its full turn: the same direction.
        EXPECT_NEAR(std::fmod(e->get_emitter()->GetDirection() + 360.0f, 360.0f),
                    c.direction == 0 ? 360.0f : c.direction, 1e-2)
            << c.what;
        EXPECT_FLOAT_EQ(e->get_emitter()->GetScale(), c.emitter_scale) << c.what;
        root.clear_children();
    }
}

TEST_F(EmitterNodeTest, LinkedParticlesMoveWithTheNode)
{
    for (const bool link : {true, false}) {
        // Not started yet, so that the link flag is in place before the first particle is born.
        Emitter* e = make("burst", false);
        e->set_link_to_parent(link);
        e->Running.Set(true);
        // One frame bears all five particles at x = 0; the node moves only afterwards.
        pump(1);
        e->Position.Set(Vec2(40, 0));
        draw();                                                          // drawing sends the transform
        EXPECT_FALSE(Magic_GetEmitterPositionMode(e->get_emitter_id())); // back as it was
        const auto& quads = list->get_renderer<mp::Renderer>()->get_quads();
        ASSERT_EQ(quads.size(), 5u);
        // Corners 0 and 2 lie opposite each other, so their mean is the quad's centre. Linked
        // particles followed the move to 40, free ones stayed at 0.
        EXPECT_FLOAT_EQ((quads[0].vertex[0].x + quads[0].vertex[2].x) / 2, link ? 40.0f : 0.0f) << link;
        root.clear_children();
    }
}

TEST_F(EmitterNodeTest, ACloneKeepsTheFileEmitterAndFlagsButNotTheLink)
{
    Emitter* e = make("stream", true);
    e->set_delete_on_finish(true);
    e->set_loop(true);
    e->set_link_to_parent(true);
    EXPECT_EQ(Magic_GetLoopMode(e->get_emitter_id()), 1);
    // The clone has no parent, so the test owns it.
    std::unique_ptr<Node> copy(e->clone());
    auto* c = dynamic_cast<Emitter*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->get_source(), vexo::filesystem::String(kFx));
    EXPECT_EQ(c->get_emitter_name(), "stream");
    EXPECT_TRUE(c->get_start_on_load());
    EXPECT_TRUE(c->get_delete_on_finish());
    EXPECT_TRUE(c->get_loop());
    EXPECT_FALSE(c->get_link_to_parent());
    ASSERT_NE(c->get_emitter(), nullptr);
    // The copy loads an emitter of its own; loop mode and start are applied to that one as well.
    EXPECT_NE(c->get_emitter_id(), e->get_emitter_id());
    EXPECT_EQ(Magic_GetLoopMode(c->get_emitter_id()), 1);
    EXPECT_TRUE(c->Running.Get());

    // Destroying a node gives its emitter back to the library.
    const HM_EMITTER id = c->get_emitter_id();
    // The id was saved beforehand because c dangles from here on.
    copy.reset();
    EXPECT_EQ(manager.GetEmitter(id), nullptr);
}

// Deletes a node when told to, from its own per-frame step.
class Killer : public vexo::animate::Soul {
public:
    Killer() : Soul(true) {}
    void update(float) override
    {
        // Clearing victim after the delete keeps a later frame from deleting it twice. An unset
        // condition counts as false.
        if (victim && condition && condition()) {
            delete victim;
            victim = nullptr;
        }
    }
    Node* victim = nullptr;
    std::function<bool()> condition;
};

// In one frame the burst stops, its node is due for deletion, and then the parent is deleted
// together with its children. The node must not be deleted a second time by its own pending
// removal.
TEST_F(EmitterNodeTest, ASelfDeletingEmitterWhoseParentDiesInTheSameFrameIsFreedOnce)
{
    auto* parent = new Node(Atom("parent"), &root);
    Emitter* e = make("burst", true, parent);
    e->set_delete_on_finish(true);
    int destroyed = 0;
    e->destroyed.Connect([&destroyed] { ++destroyed; });
    const HM_EMITTER id = e->get_emitter_id();
    Killer killer; // updated after the emitter in every pump
    killer.victim = parent;
    // Asks the library by id instead of through e, which may already be gone when this runs.
    killer.condition = [&] { return Magic_GetState(id) == MAGIC_STATE_STOP; };
    pump(30);
    EXPECT_EQ(killer.victim, nullptr);
    // The signal fires from the node's destruction, so a count of 1 rules out both a leak and a
    // double delete.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(root.get_children().empty());
    EXPECT_FALSE(Magic_IsEmitter(id));
}

// Counts the two overloads apart, so a node that reports itself as its base type shows up in the
// wrong counter.
class CountingVisitor : public vexo::lib3d::node::NodeVisitor {
public:
    void visit(Emitter&) override { ++emitters; }
    void visit(Node&) override { ++nodes; }
    int emitters = 0;
    int nodes = 0;
};

TEST_F(EmitterNodeTest, VisitorsSeeEmittersAndDrawingTakesOpacityAndDepth)
{
    auto* faded = new Node(Atom("faded"), &root);
    // Set on the parent only: the 0.5 must reach the emitter's colour and material by inheritance.
    faded->Opacity.Set(0.5f);
    Emitter* e = make("burst", true, faded);
    e->Z.Set(4);
    CountingVisitor visitor;
    e->accept(visitor);
    faded->accept(visitor);
    EXPECT_EQ(visitor.emitters, 1);
    EXPECT_EQ(visitor.nodes, 1);
    EXPECT_TRUE(e->get_clip_children());

    pump(1);
    EXPECT_EQ(draw(), 5);
    const mp::Renderer& renderer = *list->get_renderer<mp::Renderer>();
    EXPECT_EQ(renderer.get_colour(), vexo::Color(1, 1, 1, 0.5f));
    // All five quads share one list entry, which carries the node's Z as its depth.
    ASSERT_EQ(list->entries.size(), 1u);
    EXPECT_EQ(list->entries[0]->depth, 4.0f);
    EXPECT_EQ(list->entries[0]->material->get_opacity(), 0.5f);
}

} // namespace
