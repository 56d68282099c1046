#pragma once
// The content check's checks of values and references: each value of the
// game's own files against the range the game reads it by, and each name
// one file or the game's code gives another file by (a flow exit, a
// control, a tutorial's target, a level's tutorial) against what that file
// holds. Where the game reads a file with a loader that refuses what it
// cannot play (the design sizes, the level files, the tutorials' hints),
// the check runs that loader and says what it says.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vexo/gluck.h"

namespace contentcheck {

// A loader's error as one fault line: the loader's own words when they
// already begin with the file and line ("FILE:LINE: ..."), else the file,
// the place and the words.
std::string LoaderFault(const std::string& file, const vexo::Gluck& error);

// What the checks read: the package's member names (below "common/") and a
// member's bytes ("" when it is missing).
struct PackageText {
    const std::set<std::string>& members;
    std::function<std::string(const std::string&)> read;
};

// values: data/sizes.xml and data/default.camera as the game reads them
// (SizeManager), every camera file's sizes, data/main.world as the game's
// physics reads it, every animation's durations, every colour, the balance
// file's names and numbers, and every tutorial's hints (their times and
// queries) as the game checks them.
void CheckValues(const PackageText& package, std::vector<std::string>& faults);

// references: every flow exit the game's code raises is an exit of the
// entries whose screen class raises it; every control the code asks for
// is in a controls file; every listed level has its tutorial, and every
// shape a tutorial names is a shape of its level.
void CheckReferences(const PackageText& package, const std::vector<std::pair<std::string, std::string>>& sources,
                     std::vector<std::string>& faults);

} // namespace contentcheck
