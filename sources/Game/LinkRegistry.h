#pragma once
// The level's record of which shapes are linked: one symmetric neighbour
// list per shape, each in the order in which its links were made (groups
// walk them in that order). A shape with no links has no entry, and a pair
// is linked at most once.
//
// The registry's constructor makes it the live one (LinkRegistry::Instance,
// through which shapes reach it); its destructor clears the entry while it
// is still itself. One level, and so one registry, lives at a time.
//
// This is the neighbour relation only: the physics joint and the sprite of a
// link belong to the link objects, which are not kept here yet.
//
// Main thread only.
#include <unordered_map>
#include <vector>

class Shape;

class LinkRegistry {
public:
    using ShapeList = std::vector<Shape*>;

    LinkRegistry();
    ~LinkRegistry();
    LinkRegistry(const LinkRegistry&) = delete;
    LinkRegistry& operator=(const LinkRegistry&) = delete;

    // The live registry, or null.
    static LinkRegistry* Instance();

    // Records the pair: b joins a's list and, when that added it, a joins
    // b's. Linking a pair twice, or a shape with itself, changes nothing.
    void Link(Shape* a, Shape* b);
    // Either list holds the other.
    bool IsLinked(const Shape* a, const Shape* b) const;
    // The shape's neighbours in link order; the empty list without an entry.
    const ShapeList& GetNeighbours(const Shape* shape) const;
    // Removes b from a's list and, when that removed it, a from b's; a list
    // left empty loses its entry. Nothing when the pair is not linked.
    void Unlink(Shape* a, Shape* b);
    // Unlinks the shape from its first neighbour while it has one.
    void UnlinkAll(Shape* shape);
    // Every neighbour n of from (in link order) becomes a neighbour of to
    // instead: n leaves from's list and from leaves n's; n joins to's list
    // and to joins n's (each only when not there yet).
    void Transfer(Shape* from, Shape* to);

    // Shapes that have an entry.
    std::size_t GetShapeCount() const { return m_neighbours.size(); }

private:
    static bool Add(ShapeList& list, Shape* shape);
    static bool Remove(ShapeList& list, const Shape* shape);
    void DropIfEmpty(const Shape* shape);

    std::unordered_map<const Shape*, ShapeList> m_neighbours;
};
