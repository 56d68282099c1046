// The level's neighbour lists: symmetric, in link order, cleaned on unlink,
// handed over by a transfer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sources/Game/Level/LinkRegistry.h"

namespace {

// The registry only compares and stores shape pointers.
Shape* S(int i)
{
    return reinterpret_cast<Shape*>(static_cast<std::uintptr_t>(0x1000 + 16 * i));
}
using List = std::vector<Shape*>;

TEST(LinkRegistry, KeepsSymmetricListsInLinkOrder)
{
    LinkRegistry links;
    links.Link(S(1), S(2));
    links.Link(S(3), S(1));
    links.Link(S(1), S(2)); // once only
    links.Link(S(2), S(1));
    links.Link(S(4), S(4)); // never with itself
    EXPECT_EQ(links.GetNeighbours(S(1)), List({S(2), S(3)}));
    EXPECT_EQ(links.GetNeighbours(S(2)), List({S(1)}));
    EXPECT_EQ(links.GetNeighbours(S(3)), List({S(1)}));
    EXPECT_TRUE(links.GetNeighbours(S(4)).empty());
    EXPECT_TRUE(links.IsLinked(S(2), S(1)));
    EXPECT_FALSE(links.IsLinked(S(2), S(3)));
    EXPECT_EQ(links.GetShapeCount(), 3u);
}

TEST(LinkRegistry, UnlinkCleansBothListsAndEntries)
{
    LinkRegistry links;
    links.Link(S(1), S(2));
    links.Link(S(1), S(3));
    links.Unlink(S(2), S(1));
    EXPECT_EQ(links.GetNeighbours(S(1)), List({S(3)}));
    EXPECT_TRUE(links.GetNeighbours(S(2)).empty());
    links.Unlink(S(2), S(3)); // never linked: nothing
    links.Unlink(S(5), S(1));
    EXPECT_EQ(links.GetNeighbours(S(3)), List({S(1)}));
    links.Link(S(4), S(1));
    links.UnlinkAll(S(1));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(links.GetNeighbours(S(i)).empty());
    EXPECT_EQ(links.GetShapeCount(), 0u);
    links.UnlinkAll(S(1)); // no neighbours: nothing
}

TEST(LinkRegistry, TransferHandsEveryNeighbourOver)
{
    LinkRegistry links;
    links.Link(S(1), S(2));
    links.Link(S(3), S(1));
    links.Link(S(1), S(4));
    links.Link(S(5), S(4)); // the new shape already knows 4
    links.Transfer(S(1), S(5));
    EXPECT_TRUE(links.GetNeighbours(S(1)).empty());
    EXPECT_EQ(links.GetNeighbours(S(5)), List({S(4), S(2), S(3)}));
    EXPECT_EQ(links.GetNeighbours(S(2)), List({S(5)}));
    EXPECT_EQ(links.GetNeighbours(S(3)), List({S(5)}));
    EXPECT_EQ(links.GetNeighbours(S(4)), List({S(5)}));
}


} // namespace
