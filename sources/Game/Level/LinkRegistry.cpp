// The level's neighbour lists of linked shapes.
#include "sources/Game/Level/LinkRegistry.h"

#include <algorithm>

#include "sources/Game/Level/Link.h"

namespace {
// Keeps two records in step: a symmetric map from shape to neighbours, and the list of Link
// objects that realise the pairs. Link fills both and Unlink empties both, while Transfer edits
// the map by hand around a rebound Link so that the object survives. Questions about the relation
// read the map alone; FindLink and Update read the objects. SetContext has to come before Link,
// since a Link object is built with the world and parent set at that moment.
const LinkRegistry::ShapeList g_empty;
} // namespace

// Defaulted here, where Link.h is included, because the header only forward-declares the class
// that the unique_ptrs must delete.
LinkRegistry::LinkRegistry() = default;

LinkRegistry::~LinkRegistry()
{
    // The world (which may be gone already) owns the joints still listed.
    for (auto& link : m_links)
        link->AbandonJoint();
    m_links.clear();
}

void LinkRegistry::SetContext(physics::World* world, vexo::lib3d::node::Node* linkParent)
{
    m_world = world;
    m_linkParent = linkParent;
}

void LinkRegistry::Clear()
{
    m_links.clear();
}

void LinkRegistry::Update()
{
    for (auto& link : m_links)
        link->Update();
}

::Link* LinkRegistry::FindLink(const Shape* a, const Shape* b) const
{
    for (const auto& link : m_links)
        if (link->Connects(a, b))
            return link.get();
    return nullptr;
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
    if (!a || !b || a == b || IsLinked(a, b))
        return;
    // The leading :: is needed because inside this class the plain name Link means the method.
    m_links.push_back(std::make_unique<::Link>(a, b, m_world, m_linkParent));
    if (Add(m_neighbours[a], b))
        Add(m_neighbours[b], a);
    ++m_revision;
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
    return found == m_neighbours.end() ? g_empty : found->second;
}

void LinkRegistry::Unlink(Shape* a, Shape* b)
{
    ++m_revision;
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if ((*it)->Connects(a, b)) {
            // The link leaves m_links before Break runs, so the registry no longer lists it during
            // the break. The erase invalidates the iterator, hence the loop ends right after.
            std::unique_ptr<::Link> link = std::move(*it);
            m_links.erase(it);
            link->Break();
            break;
        }
    }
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
        // Fetched anew each round: Unlink shrinks this list and finally erases its entry, which
        // would leave an older reference dangling.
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
    ++m_revision;
    const ShapeList copy = GetNeighbours(from);
    for (Shape* n : copy) {
        // If from is linked with p and q, and to with q, then p moves over to to, while q loses
        // its link with from and keeps the one with to.
        if (n == to || IsLinked(to, n)) {
            Unlink(from, n);
            continue;
        }
        // After Clear there is no object to rebind, yet the lists below still move. Rebind keeps n
        // on the side it had, first or second.
        if (::Link* link = FindLink(from, n)) {
            if (link->GetFirst() == from)
                link->Rebind(to, n);
            else
                link->Rebind(n, to);
        }
        // The lists change by hand: Unlink would break the rebound link.
        if (auto list = m_neighbours.find(from); list != m_neighbours.end())
            Remove(list->second, n);
        if (auto list = m_neighbours.find(n); list != m_neighbours.end())
            Remove(list->second, from);
        DropIfEmpty(from);
        if (Add(m_neighbours[to], n))
            Add(m_neighbours[n], to);
    }
}
