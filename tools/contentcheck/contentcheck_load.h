#pragma once
// The content check's "load": every file of the package loaded as the game
// loads it, through the game's own loaders and decoders.
#include <set>
#include <string>
#include <vector>

namespace contentcheck {

// Loads each member (names below "common/") the way the game does and adds
// one line for each that the game would refuse or play wrongly:
// `FILE[:LINE]: what is wrong`. The package must be the resource manager's.
// `counts` says what was loaded, for the line printed when nothing is wrong.
void CheckLoad(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts);

} // namespace contentcheck
