// The delayed-action service: due order, 32-bit float delays, actions posted
// while running; and the process-wide service type ids.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/src/delayed_action_service.h"

namespace {

using game::DelayedActionServiceImpl;

TEST(DelayedActions, RunsDueEntriesInOrderAndKeepsTheRest)
{
    struct Case {
        const char* what;
        std::vector<float> delays; // posted in this order, named by index
        std::vector<float> frames; // Run arguments
        std::string ran;           // "<index>@<run>" for every action run
        std::size_t left;
    };
    const Case cases[] = {
        {"0.3, 0 and 0.05 at a 0.1 frame", {0.3f, 0.0f, 0.05f}, {0.1f}, "1@0 2@0 ", 1},
        {"0.3 at 0.1 frames runs at the fourth Run", {0.3f}, {0.1f, 0.1f, 0.1f, 0.1f}, "0@3 ", 0},
        {"0.2 at 0.1 frames runs at the second Run", {0.2f}, {0.1f, 0.1f}, "0@1 ", 0},
        {"Run(0) runs what is already due", {0.0f, -1.0f, 0.5f}, {0.0f}, "0@0 1@0 ", 1},
        {"nothing due", {1.0f, 2.0f}, {0.5f, 0.25f}, "", 2},
    };
    for (const Case& c : cases) {
        DelayedActionServiceImpl service;
        std::string ran;
        int run = 0;
        for (std::size_t i = 0; i < c.delays.size(); ++i)
            service.Post(c.delays[i], [&ran, &run, i] { ran += std::to_string(i) + "@" + std::to_string(run) + " "; });
        for (float dt : c.frames) {
            service.Run(dt);
            ++run;
        }
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_EQ(service.GetPendingCount(), c.left) << c.what;
    }
}

TEST(DelayedActions, AnActionPostedWhileRunningWaitsForTheNextRunBehindTheEntriesPutBackSoFar)
{
    DelayedActionServiceImpl service;
    std::string ran;
    service.Post(0.5f, [&] { ran += "kept "; });
    service.Post([&] {
        ran += "first ";
        service.Post([&] { ran += "posted "; });
    });
    service.Post(0.5f, [&] { ran += "kept-later "; });
    service.Run(0.1f);
    EXPECT_EQ(ran, "first ");
    ASSERT_EQ(service.GetPendingCount(), 3u);
    // Order now: kept (0.4), posted (0), kept-later (0.4).
    service.Run(0.4f);
    EXPECT_EQ(ran, "first kept posted kept-later ");
}

TEST(DelayedActions, PostWithoutDelayRunsAtTheNextRun)
{
    DelayedActionServiceImpl service;
    game::services::DelayedActions& actions = service;
    int count = 0;
    actions.Post([&] { ++count; });
    EXPECT_EQ(count, 0);
    service.Run(0.0f);
    EXPECT_EQ(count, 1);
    service.Run(1.0f);
    EXPECT_EQ(count, 1);
}

TEST(DelayedActions, AnEmptyActionThrowsWhenItRuns)
{
    DelayedActionServiceImpl service;
    service.Post(game::services::DelayedActions::Action());
    EXPECT_THROW(service.Run(0.0f), std::bad_function_call);
}

// A service interface that stands in for the screen switcher.
class SwitcherService : public game::Service<SwitcherService> {};

TEST(ServiceTypeIds, AreCountedFromZeroAtFirstUseInAFreshProcess)
{
    // The statement runs in a new process started for it, where no id has
    // been handed out yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int switcher = SwitcherService::GetTypeId();
            const int delayed = game::services::DelayedActions::GetTypeId();
            const bool ok = switcher == 0 && delayed == 1 && SwitcherService::GetTypeId() == 0 &&
                            game::services::DelayedActions::GetTypeId() == 1 &&
                            DelayedActionServiceImpl::GetTypeId() == 1;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
