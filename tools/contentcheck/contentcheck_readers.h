#pragma once
// The content check's "readers": the files the game reads once at start-up
// or on the way (the engine's settings, the platform settings, the sound
// list), each through the game's own reader, which names what it refuses
// with the file, the line and what it takes.
#include <set>
#include <string>
#include <vector>

namespace contentcheck {

// Adds one line `FILE:LINE: what is wrong` for each fault; `counts` says
// what was read, for the line printed when nothing is wrong. The package
// must be the resource manager's.
// `root` is the tree whose code is read (sources/, game/src/ and vexo/): the
// event names it gives as text.
void CheckReaders(const std::set<std::string>& members, const std::string& root, std::vector<std::string>& faults,
                  std::string& counts);

} // namespace contentcheck
