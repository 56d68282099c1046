#pragma once
// The content check's checks of values and references: each value of the
// game's own files against the range the game reads it by, and each name
// one file or the game's code gives another file by (a flow exit, a
// control, a tutorial's target, a level's tutorial) against what that file
// holds.
#include <string>
#include <utility>
#include <vector>

#include "vexo/gluck.h"

namespace contentcheck {

// A loader's error as one fault line: the loader's own words when they
// already begin with the file and line ("FILE:LINE: ..."), else the file,
// the place and the words.
std::string LoaderFault(const std::string& file, const vexo::Gluck& error);

}
