#pragma once
// The level's record of which shapes are linked: one symmetric neighbour
// list per shape, each in the order in which its links were made (groups
// walk them in that order). A shape with no links has no entry, and a pair
// is linked at most once.
//
// The level owns its registry and hands it to every shape it takes
// (Shape::SetLinks): shapes link, walk and break their links through it.
//
// Beside the relation it owns the Link objects (joint and sprite of each
// link), in creation order. They are made in the world and under the node
// given by SetContext; without a context a link has neither (the relation
// alone). The level frees its links (Clear) before its world; links still
// held when the registry goes let their joints go to the world that owns
// them and delete the sprites that still exist.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vexo::lib3d::node {
class Node;
}
namespace physics {
class World;
}

class Link;
class Shape;

class LinkRegistry {
public:
    using ShapeList = std::vector<Shape*>;

    LinkRegistry();
    ~LinkRegistry();
    LinkRegistry(const LinkRegistry&) = delete;
    LinkRegistry& operator=(const LinkRegistry&) = delete;

    // The world of new joints and the parent of new link sprites; the level
    // sets them when it builds its field, before any link is made.
    void SetContext(physics::World* world, vexo::lib3d::node::Node* linkParent);

    // Makes the Link (a, b) and records the pair: b joins a's list and, when
    // that added it, a joins b's. Linking a linked pair, or a shape with
    // itself, changes nothing.
    void Link(Shape* a, Shape* b);
    // Either list holds the other.
    bool IsLinked(const Shape* a, const Shape* b) const;
    // The shape's neighbours in link order; the empty list without an entry.
    const ShapeList& GetNeighbours(const Shape* shape) const;
    // Breaks and deletes the first link of the pair (either order), then
    // removes b from a's list and, when that removed it, a from b's; a list
    // left empty loses its entry. The lists are cleaned even when no link
    // object was found.
    void Unlink(Shape* a, Shape* b);
    // Unlinks the shape from its first neighbour while it has one.
    void UnlinkAll(Shape* shape);
    // Every neighbour n of from (walked on a copy, in link order) becomes a
    // neighbour of to instead: the link between from and n is rebound to
    // (to, n), keeping n's place and the sprite; n leaves from's list and
    // from leaves n's; n joins to's list and to joins n's. A neighbour that
    // is to itself, or that to is already linked with, has its link with
    // from broken instead (a pair is linked once, never with itself).
    void Transfer(Shape* from, Shape* to);
    // Places every link's sprite, in creation order; once per frame.
    void Update();
    // Deletes every link object (joints and held sprites); the neighbour
    // lists stay. The level calls it before its world goes.
    void Clear();

    // Shapes that have an entry.
    std::size_t GetShapeCount() const { return m_neighbours.size(); }
    // Grows whenever a neighbour list changes (Link, Unlink, Transfer):
    // groups walked at one revision are the same at the next query of the
    // same revision, as long as the shapes stay.
    std::uint64_t GetRevision() const { return m_revision; }
    // The link objects in creation order.
    const std::vector<std::unique_ptr<::Link>>& GetLinks() const { return m_links; }
    // The link of the pair (either order), or null.
    ::Link* FindLink(const Shape* a, const Shape* b) const;

private:
    static bool Add(ShapeList& list, Shape* shape);
    static bool Remove(ShapeList& list, const Shape* shape);
    void DropIfEmpty(const Shape* shape);

    std::unordered_map<const Shape*, ShapeList> m_neighbours;
    std::vector<std::unique_ptr<::Link>> m_links;
    physics::World* m_world = nullptr;
    vexo::lib3d::node::Node* m_linkParent = nullptr;
    std::uint64_t m_revision = 0;
};
