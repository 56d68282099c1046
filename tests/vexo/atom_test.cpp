/*
 * Checks that interning a name yields a stable id: the empty name maps to 0, equal names share an
 * id, and atoms compare by first use rather than by spelling. The last test interns the same names
 * from several threads, then compares the ids they recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "vexo/atom.h"

namespace {

using vexo::Atom;

TEST(Atom, EmptyNameIsIdZero)
{
    EXPECT_EQ(Atom().GetId(), 0);
    EXPECT_EQ(Atom("").GetId(), 0);
    EXPECT_EQ(Atom(std::string()).GetName(), "");
    EXPECT_TRUE(Atom().IsEmpty());
}

TEST(Atom, OrderIsFirstInternOrderNotAlphabetical)
{
    const Atom keep;
    // Declarators initialise left to right, so zeta is interned before alpha. The id check below
    // needs both names to be new here, with nothing interned between them.
    const Atom zeta("order.zeta"), alpha("order.alpha"), zeta2("order.zeta");
    EXPECT_EQ(alpha.GetId(), zeta.GetId() + 1);
    EXPECT_EQ(zeta, zeta2);
    EXPECT_LT(zeta, alpha);
    std::map<Atom, int> byAtom{{alpha, 1}, {zeta, 2}};
    EXPECT_EQ(byAtom.begin()->first.GetName(), "order.zeta");

    Atom copy = alpha;
    copy = zeta;
    EXPECT_EQ(copy.GetName(), "order.zeta");
    std::unordered_set<Atom> set{zeta, zeta2, alpha};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Atom, ConcurrentInterningAgreesAndNamesStayValid)
{
    const Atom keep("concurrent.first");
    const std::string& stable = keep.GetName(); // must survive the table growing

    constexpr int kThreads = 8;
    constexpr int kNames = 400;
    // Sized before the threads start; thread t writes only row ids[t], so recording needs no lock.
    std::vector<std::vector<int>> ids(kThreads, std::vector<int>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ids] {
            // Each thread walks the same names from a different start.
            for (int k = 0; k < kNames; ++k) {
                // Thread 1 starts at 37 and thread 7 at 259; the modulo still covers the 400 names
                // once per thread.
                const int n = (k + t * 37) % kNames;
                const Atom atom("concurrent." + std::to_string(n));
                ids[t][n] = atom.GetId();
                if (atom.GetName() != "concurrent." + std::to_string(n))
                    ADD_FAILURE() << "name of " << n;
            }
        });
    }
    for (auto& th : threads)
        th.join();

    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[t], ids[0]);
    // Sorting puts equal ids side by side, so adjacent_find proves them distinct.
    std::vector<int> sorted = ids[0];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_GT(sorted.front(), keep.GetId());
    EXPECT_EQ(stable, "concurrent.first");
    EXPECT_EQ(Atom("concurrent.7").GetId(), ids[0][7]);
}

} // namespace
