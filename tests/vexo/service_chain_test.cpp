// The engine service chain: the start-up order of a bare windowed application
// and of the scene service, the reverse teardown, refusals of a second
// application, and logging without a sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scene_app.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_app.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/logs.h"
#include "vexo/noise/animation/creator.h"
#include "vexo/service_trace.h"

namespace {

// Record has no context argument, so it reaches the live Trace's lines through this pointer. While
// it is null, Record drops its reports.
std::vector<std::string>* g_trace = nullptr;

void Record(const char* service, bool started)
{
    // A start is stored with a plus and a stop with a minus, so Record("vexo::xml::Creator",
    // false) adds "-vexo::xml::Creator". The tests compare these strings whole.
    if (g_trace)
        g_trace->push_back((started ? "+" : "-") + std::string(service));
}

// Collects the service reports while it lives.
class Trace {
public:
    // lines is declared before m_previous, so the vector exists by the time the hook goes in. A
    // report that came before the body sets g_trace would be dropped.
    Trace() : m_previous(vexo::SetServiceTraceHook(&Record)) { g_trace = &lines; }
    ~Trace()
    {
        // The earlier hook goes back while lines still exists, since members are destroyed only
        // after this body. The pointer is cleared rather than restored, so Traces must follow one
        // another and not nest.
        vexo::SetServiceTraceHook(m_previous);
        g_trace = nullptr;
    }
    // Public so that a test can check the start-up lines, clear them, and then see the teardown
    // alone.
    std::vector<std::string> lines;

private:
    vexo::ServiceTraceHook m_previous;
};

std::vector<std::string> Started(const std::vector<std::string>& services)
{
    std::vector<std::string> out;
    for (const std::string& s : services)
        out.push_back("+" + s);
    return out;
}

// Walks the list backwards, so services a, b give "-b", "-a", the order in which nested C++
// objects are destroyed.
std::vector<std::string> StoppedInReverse(const std::vector<std::string>& services)
{
    std::vector<std::string> out;
    for (auto it = services.rbegin(); it != services.rend(); ++it)
        out.push_back("-" + *it);
    return out;
}

// The seven services expected first both in the windowed application and in the scene service.
// Position matters beyond the order checks: the refusal test takes entries 0 to 2 as those ahead
// of ActiveMultithreaded, and the scene application test counts on there being seven.
const std::vector<std::string> kCore = {
    "vexo::logs::Creator",
    "vexo::filesystem::Creator",
    "vexo::resource::Manager::Creator",
    "vexo::resource::ActiveMultithreaded::Creator",
    "vexo::animate::Soul::Creator",
    "vexo::text::Creator",
    "vexo::xml::Creator",
};

// The first list is taken by value, so appending to it leaves kCore unchanged for the other tests.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The Trace has to be built before the application, or the start-up reports would be lost. It also
// outlives the inner scope, whose end triggers the stop reports checked last.
TEST(ServiceChain, BareWindowedApplicationStartsInOrderAndStopsInReverse)
{
    const std::vector<std::string> order = Join(kCore, {
                                                           "vexo::HardwareManager<class vexo::lib3d::hard::Hardware>::Creator",
                                                           "vexo::lib3d::hard::directx8::Creator",
                                                           "vexo::HardwareManager<class vexo::input::hard::Hardware>::Creator",
                                                           "vexo::input::Manager::Creator",
                                                           "vexo::input::hard::windows::Creator",
                                                           "vexo::HardwareManager<class vexo::noise::hard::Hardware>::Creator",
                                                           "vexo::noise::Manager::Creator",
                                                           "vexo::noise::hard::null::Creator",
                                                           "vexo::noise::hard::directx8::Creator",
                                                       });
    Trace trace;
    {
        vexo_test::TestApplication app;
        EXPECT_EQ(trace.lines, Started(order));
        // Without this the start-up lines would still precede the stop lines, and the comparison
        // after the scope would fail.
        trace.lines.clear();
    }
    EXPECT_EQ(trace.lines, StoppedInReverse(order));
}

TEST(ServiceChain, SceneServiceBringsUpTheCoreThenNodeTypesRenderersHardwareListTextLibraryAndAnimationLoaders)
{
    // With no application around it, the scene service has to bring up the core itself. The lib3d
    // hardware manager is expected after the node types here, whereas the bare windowed
    // application starts it right after the core.
    const std::vector<std::string> order =
        Join(kCore, {
                        "vexo::lib3d::node::Creator<CameraParallel>",
                        "vexo::lib3d::node::Creator<CameraPerspective>",
                        "vexo::lib3d::node::Creator<Sprite>",
                        "vexo::lib3d::node::Creator<SimpleSprite>",
                        "vexo::lib3d::node::Creator<TiledSprite>",
                        "vexo::lib3d::node::Creator<FragmentSprite>",
                        "vexo::lib3d::node::Creator<NinePatchSprite>",
                        "vexo::lib3d::node::Creator<Pie>",
                        "vexo::lib3d::node::Creator<Text>",
                        "vexo::lib3d::node::Creator<Bounds>",
                        "vexo::lib3d::node::Creator<Void>",
                        "vexo::lib3d::node::Creator<SubScene>",
                        "vexo::lib3d::node::Creator<Mesh>",
                        "vexo::lib3d::node::Creator<Plane>",
                        "vexo::lib3d::node::Creator<Panel>",
                        "vexo::lib3d::node::Creator<Grid>",
                        "vexo::lib3d::node::Creator<StackPanel>",
                        "vexo::lib3d::node::Creator<GroupPanel>",
                        "vexo::lib3d::node::Creator<Margins>",
                        "vexo::lib3d::node::Creator<Rectangle>",
                        "vexo::lib3d::node::Creator<Line>",
                        "vexo::lib3d::node::Creator<Ellipse>",
                        "vexo::lib3d::node::Creator<Spline>",
                        "vexo::lib3d::hard::Creator",
                        "vexo::HardwareManager<class vexo::lib3d::hard::Hardware>::Creator",
                        "vexo::lib3d::QuilletCreator",
                        "vexo::animation::Creator",
                        "vexo::lib3d::Creator",
                    });
    Trace trace;
    {
        vexo::lib3d::Creator service;
        EXPECT_EQ(trace.lines, Started(order));
        trace.lines.clear();
    }
    EXPECT_EQ(trace.lines, StoppedInReverse(order));
}

TEST(ServiceChain, SceneApplicationStartsTheWindowedChainThenTheSceneServiceThenTheParticleService)
{
    Trace trace;
    std::vector<std::string> started;
    {
        // The folder is declared before the application and so is removed after it, which keeps
        // the path in place while the application shuts down.
        vexo_test::TempFolder folder;
        scene_app::SceneApp app(folder.path().string());
        // Copied before the clear, because the teardown check below is derived from what really
        // started.
        started = trace.lines;
        trace.lines.clear();
    }
    // The windowed application's services first, the scene service's own
    // (node types, renderer factory, text library, animation loaders, the
    // scene service) next, the particle service (its node type) last.
    ASSERT_GE(started.size(), 20u);
    // Seven core services and nine windowed ones fill positions 0 to 15, so 15 is the last
    // windowed service and 16 the first node type. Adding a service to either group moves both
    // indexes. The size check above keeps these lookups and the five-entry tail within the vector.
    EXPECT_EQ(started[15], "+vexo::noise::hard::directx8::Creator");
    EXPECT_EQ(started[16], "+vexo::lib3d::node::Creator<CameraParallel>");
    const std::vector<std::string> tail(started.end() - 5, started.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"+vexo::lib3d::QuilletCreator", "+vexo::animation::Creator",
                                              "+vexo::lib3d::Creator", "+vexo::lib3d::node::Creator<MPEmitter>",
                                              "+mp::Creator"}));
    // The expected teardown comes from the recorded start, not from a written list, so services in
    // the unchecked middle are covered too. substr(1) takes off the plus before the minus is put
    // in front.
    std::vector<std::string> reverse;
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        reverse.push_back("-" + it->substr(1));
    EXPECT_EQ(trace.lines, reverse);
}

// The windowed application with the scene service and, last, the sound
// service's animation action: the action kind joins after the sound services
// and the animation loaders.
struct SoundActionApplication : vexo_test::TestApplication,
                                public virtual vexo::lib3d::Creator,
                                public virtual vexo::noise::animation::Creator {};

TEST(ServiceChain, TheSoundActionStartsAfterTheSoundAndSceneServices)
{
    Trace trace;
    {
        SoundActionApplication app;
        // Has to be an ASSERT, since back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(trace.lines.empty());
        EXPECT_EQ(trace.lines.back(), "+vexo::noise::animation::Creator");
        // Gives the position of a service's start line, or the size of the list when there is
        // none. The sound action is already known to be last, so a service missing from the left
        // of a comparison yields a larger number and fails it.
        const auto at = [&trace](const std::string& service) {
            return std::find(trace.lines.begin(), trace.lines.end(), "+" + service) - trace.lines.begin();
        };
        EXPECT_LT(at("vexo::noise::hard::directx8::Creator"), at("vexo::noise::animation::Creator"));
        EXPECT_LT(at("vexo::animation::Creator"), at("vexo::noise::animation::Creator"));
        EXPECT_LT(at("vexo::lib3d::Creator"), at("vexo::noise::animation::Creator"));
        trace.lines.clear();
    }
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines.front(), "-vexo::noise::animation::Creator");
}

// The first round tries a second application, the next a scene service alone. Both have to be
// refused at the same place, because both chains run through the same core.
TEST(ServiceChain, SecondApplicationFailsWithTheFirstRefusingServiceAndUndoesItsStart)
{
    // Built ahead of any Trace, so its own start-up does not appear in the lines compared below.
    vexo_test::TestApplication first;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A fresh Trace each round keeps the first round's lines out of the second.
        Trace trace;
        try {
            if (attempt == 0)
                vexo_test::TestApplication second;
            else
                vexo::lib3d::Creator scene;
            // Reached only if the constructor above returned, which means that nothing was
            // refused.
            ADD_FAILURE() << "no refusal";
        } catch (const vexo::Gluck& gluck) {
            EXPECT_EQ(gluck.place, "vexo::resource::ActiveMultithreaded::Creator::Creator");
            EXPECT_EQ(gluck.description, "ActiveMultithreadedLoader::loader already exist");
        }
        // The services that never refuse came up and went down again, in reverse.
        const std::vector<std::string> before = {kCore[0], kCore[1], kCore[2]};
        // ActiveMultithreaded is kCore[3] and throws from its constructor, so it leaves neither a
        // plus nor a minus line. C++ unwinds what was already built, giving six lines: logs,
        // filesystem and resource manager up, then the same three down from the last.
        EXPECT_EQ(trace.lines, Join(Started(before), StoppedInReverse(before)));
    }
    // The failed attempts must not have torn down the window of the application that is still
    // running.
    EXPECT_TRUE(IsWindow(first.Handle()));
}

// Holds a reference to the caller's vector, not a copy, so the vector must be alive for every
// Write.
class LineSink : public vexo::logs::Sink {
public:
    explicit LineSink(std::vector<std::string>& lines) : m_lines(lines) {}
    void Write(const std::string& line) override { m_lines.push_back(line); }

private:
    std::vector<std::string>& m_lines;
};

TEST(ServiceChain, LogStatementsHaveNoVisibleEffectWithoutASink)
{
    {
        vexo::logs::Creator logging("TibboLumo");
        EXPECT_EQ(vexo::logs::CurrentSink(), nullptr);
        // Capturing starts before the Write and ends with the matching GetCaptured call, so only
        // output made in between is compared.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        vexo::logs::Write("nothing to see");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        // A program may install one for diagnostics; slot 1 is not the current one.
        std::vector<std::string> lines;
        vexo::logs::InstallSink(1, std::make_unique<LineSink>(lines));
        vexo::logs::Write("to slot 0 only");
        vexo::logs::InstallSink(0, std::make_unique<LineSink>(lines));
        vexo::logs::Write("seen");
        // Both sinks append to the same vector, so a Write that went to both slots would show
        // "seen" twice, and one that fell through to slot 1 would show the earlier message.
        EXPECT_EQ(lines, (std::vector<std::string>{"seen"}));
    }
    EXPECT_EQ(vexo::logs::CurrentSink(), nullptr); // the slots went with the service
    // There is nothing to compare here; the call only has to return when no service exists.
    vexo::logs::Write("without a service");
}

} // namespace
