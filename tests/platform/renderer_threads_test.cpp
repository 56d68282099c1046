// The software renderer's drawing threads under a limit on the user's
// processes.
#include <gtest/gtest.h>

#include "platform/win32/display.h"

namespace {

TEST(RendererThreads, AsManyAsFitUnderTheUsersProcessLimitAndTheRenderersOwnChoiceWhereAllFit)
{
    using platform::win32::RendererThreadsFor;
    struct Case {
        long limit, tasks, processors;
        int threads;
    };
    const Case cases[] = {
        {-1, 3, 8, -1},     // no limit
        {1000, 40, 8, -1},  // room for all
        {20, 8, 8, -1},     // room for exactly one a processor: the renderer's own choice
        {17, 2, 8, -1},     // room for more than enough
        {10, 2, 8, 4},      // 10 - 2 - 4 reserved
        {5, 1, 8, 0},       // no room left: draws on the calling thread
        {1, 1, 8, 0},       // the limit already reached
        {3, 50, 8, 0},      // over the limit (other processes of the user)
    };
    for (const Case& c : cases)
        EXPECT_EQ(RendererThreadsFor(c.limit, c.tasks, c.processors), c.threads)
            << c.limit << " " << c.tasks << " " << c.processors;
}

} // namespace
