// The level's neighbour lists of linked shapes.
#include "sources/Game/LinkRegistry.h"

#include <algorithm>

namespace {
// Keeps an undirected graph of shapes as one neighbour list per shape. Link and Unlink edit both
// sides of a pair, and UnlinkAll and Transfer build on them, so the two lists stay in step. The
// lists hold bare pointers, so a shape has to be unlinked before it is deleted.
LinkRegistry* g_instance = nullptr;
const LinkRegistry::ShapeList g_empty;
} // namespace

LinkRegistry::LinkRegistry()
{
    g_instance = this;
}

LinkRegistry::~LinkRegistry()
{
    if (g_instance == this)
        g_instance = nullptr;
}

LinkRegistry* LinkRegistry::Instance()
{
    return g_instance;
}

bool LinkRegistry::Add(ShapeList& list, Shape* shape)
{
    if (std::find(list.begin(), list.end(), shape) != list.end())
        return false;
    list.push_back(shape);
    return true;
}

bool LinkRegistry::Remove(ShapeList& list, const Shape* shape)
{
    const auto found = std::find(list.begin(), list.end(), shape);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

void LinkRegistry::DropIfEmpty(const Shape* shape)
{
    const auto found = m_neighbours.find(shape);
    if (found != m_neighbours.end() && found->second.empty())
        m_neighbours.erase(found);
}

void LinkRegistry::Link(Shape* a, Shape* b)
{
    if (!a || !b || a == b)
        return;
    if (Add(m_neighbours[a], b))
        Add(m_neighbours[b], a);
}

bool LinkRegistry::IsLinked(const Shape* a, const Shape* b) const
{
    const ShapeList& first = GetNeighbours(a);
    if (std::find(first.begin(), first.end(), b) != first.end())
        return true;
    const ShapeList& second = GetNeighbours(b);
    return std::find(second.begin(), second.end(), a) != second.end();
}

const LinkRegistry::ShapeList& LinkRegistry::GetNeighbours(const Shape* shape) const
{
    const auto found = m_neighbours.find(shape);
    // A lookup must not create an entry, so an unknown shape gets the shared empty list.
    return found == m_neighbours.end() ? g_empty : found->second;
}

void LinkRegistry::Unlink(Shape* a, Shape* b)
{
    const auto found = m_neighbours.find(a);
    if (found == m_neighbours.end())
        return;
    if (Remove(found->second, b)) {
        const auto other = m_neighbours.find(b);
        if (other != m_neighbours.end()) {
            Remove(other->second, a);
            DropIfEmpty(b);
        }
    }
    DropIfEmpty(a);
}

void LinkRegistry::UnlinkAll(Shape* shape)
{
    for (;;) {
        // The list is fetched anew each round, because Unlink erases the entry with its last
        // neighbour and would leave an older reference dangling.
        const ShapeList& list = GetNeighbours(shape);
        if (list.empty())
            return;
        Unlink(shape, list.front());
    }
}

void LinkRegistry::Transfer(Shape* from, Shape* to)
{
    if (!from || !to || from == to)
        return;
    // The walk needs a copy, since Unlink shortens the list and may erase it.
    const ShapeList copy = GetNeighbours(from);
    for (Shape* n : copy) {
        Unlink(from, n);
        // A link between the two shapes themselves just disappears: if from has the neighbours x,
        // to and y, then to gains x and y.
        if (n != to)
            Link(to, n);
    }
}
