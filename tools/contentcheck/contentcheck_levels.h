#pragma once
// The content check's "play": every level of the list started as the game
// starts it, on the game screen's own layers (read by the game's screen
// loader), and run with the game's physics and animations but without
// drawing, until its pile rests; then played by a simple player until its
// tutorial has shown every hint. What a player would meet and the readers
// cannot see:
//   - the level comes alive, and its start label comes and goes;
//   - at rest every shape lies inside the field's walls (the physics
//     world's static bodies) and inside the field; when the cause is a file
//     every level shares (the physics world, the design sizes) it is named
//     once, at that file's line;
//   - every hint of its tutorial comes, and a hint that names an object
//     points at it (a bubble without its arrow is named);
//   - the one-time lightning hint (data/tutorials/bomb.tutorial) comes with
//     the first bomb an action earns and points at that bomb.
#include <set>
#include <string>
#include <vector>

namespace contentcheck {

// Adds one line `FILE[:LINE]: what is wrong` for each fault; `counts` says
// what was played, for the line printed when nothing is wrong. The package
// must be the resource manager's. A file that does not load (named by the
// other checks) is passed over.
void CheckPlay(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts);

} // namespace contentcheck
