#pragma once
// Hint object queries: the short texts with which a tutorial hint names a
// thing of the running level to highlight.
//
// A query is split at single spaces, empty words kept (two spaces make an
// empty word, which fails the grammar); words are compared exactly:
//   single shape: ("Collectable" | "Removable" | "Any") [colour] ["Bubbled"]
//                 ["Frozen"] ("Character" | "Monster") ["Named" name]
//   obstacle:     "Any" "Obstacle" ["Named" name]
//   pile:         "Pile" "With" [count] [colour] ("Monster" | "Character")
// with the colour words of the level's colour table. "Collectable" and
// "Removable" name a shape whose group of one colour a tap takes now (at
// least the level's smallest group, so a monster with a candy of its colour
// linked to it) and highlight that group: a group a tap cannot take is
// collected by nothing, so a hint about it waits until there is one.
// Aimed at taps (HintAim::Taps: a hint that asks for a tap), a character
// or monster query names only such shapes too, the shape itself
// highlighted ("Any Bubbled Character": a bubbled candy a tap pops).
// "Obstacle" names a stone, rock or indestructible block (its own
// rectangle), which has no colour, bubble, ice or group: a colour word,
// "Bubbled", "Frozen", "Collectable" or "Removable" with it matches
// nothing. Anything else, or a shape query that matches nothing, is the
// name of a node (Level::FindObjectBounds).
//
// Main thread only; the shapes' sprites give the rectangles.
#include <memory>
#include <string>
#include <vector>

#include "vexo/math/rect.h"

class Shape;

using HintRect = vexo::math::Rect<float>;
using HintShapeList = std::vector<std::unique_ptr<Shape>>;

// What a hint's query may answer with: whatever it names, or, for a hint
// that asks for a tap, only shapes a tap takes (see above). Obstacles,
// piles and nodes answer the same either way.
enum class HintAim { Named, Taps };

// The smallest rectangle holding the global bounds of every shape's sprite;
// (0, 0, 0, 0) for an empty list (a shape without a sprite adds nothing).
HintRect BoundsOfShapes(const std::vector<Shape*>& shapes);
// Each shape's sprite bounds, one rectangle a shape with a sprite, into
// `parts` (cleared first; nothing without `parts`).
void PartsOfShapes(const std::vector<Shape*>& shapes, std::vector<HintRect>* parts);
// The shape forms over the shapes, in field coordinates; false without a
// match (rect and parts untouched then). With `parts`, the matched shapes'
// own rectangles too (the group's or pile's members, or the one shape), so
// that a hint can light and point at the shapes themselves.
// What is wrong with a query's words, or "" when the queries above read
// every word of it: a word where none of the words they take stands (a
// misspelt kind, "Bubled"), a missing kind, a pile without its count or
// colour. A query with a fault never matches. `named` receives the name
// after "Named" (or "" without one).
std::string HintQueryFault(const std::string& query, std::string& named);

bool QueryShapes(const HintShapeList& shapes, const std::string& query, HintRect& rect,
                 std::vector<HintRect>* parts = nullptr, HintAim aim = HintAim::Named);
bool QuerySingleShape(const HintShapeList& shapes, const std::vector<std::string>& words, HintRect& rect,
                      std::vector<HintRect>* parts = nullptr, HintAim aim = HintAim::Named);
bool QueryPile(const HintShapeList& shapes, const std::vector<std::string>& words, HintRect& rect,
               std::vector<HintRect>* parts = nullptr);
// Every object the query names, not only the first: the rectangles of the
// shapes of each one (each matching shape's group for "Collectable" and
// "Removable", each matching shape for "Any", each matching obstacle, each
// pile that matches), a shape once however many objects it belongs to, in
// field coordinates, into `parts` (cleared first). False when nothing
// matches. A lesson's bubble keeps clear of all of them: its words are about
// every one, not only the one its arrow points at.
bool QueryAllShapes(const HintShapeList& shapes, const std::string& query, std::vector<HintRect>& parts,
                    HintAim aim = HintAim::Named);
// The aim of a hint's highlight: Taps when its query names candies
// ("Character": a lesson about candies is about popping them) or a group
// ("Collectable", "Removable"), or when the hint waits for what a tap does
// on the field (`waitsForTap`: its hide action is a field action); else
// Named (a monster talked about, "Any Monster", by a lesson any tap
// closes; obstacles, piles, nodes).
HintAim AimOfHint(const std::string& query, bool waitsForTap);
