#pragma once
// Which members of the package the content check reads: every member a
// check reads through the resource manager (its own reading, and the game's
// loaders and decoders it runs) is noted, so that `all` can name a member
// no check reads.
#include <memory>
#include <set>
#include <string>

#include "vexo/resource/provider.h"

namespace contentcheck {

// Notes a member as read ("/data/x" and "data/x" alike), unless noting is
// paused (a check that compares bytes, and does not read a member as the
// game does, pauses it).
void NoteRead(const std::string& name);
void PauseNoting(bool paused);
const std::set<std::string>& MembersRead();

// The provider, noting each member it opens.
std::unique_ptr<vexo::resource::ResourceProvider> NotingReads(std::unique_ptr<vexo::resource::ResourceProvider> inner);

} // namespace contentcheck
