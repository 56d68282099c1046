#pragma once
// Which members of the package the content check reads: every member a
// check reads through the resource manager (its own reading, and the game's
// loaders and decoders it runs) is noted, so that `all` can name a member
// no check reads.
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// The language folders of the package ("de/" over the plain files): each
// strings file in one is read by the game only under a name the game file
// gives ("de/data/strings/en.strings" in place of the plain
// "data/strings/en.strings"); one of another name ("de/data/strings/de.strings")
// is never read, and named. `languages` says which languages the package
// holds and their strings files ("" when none).
void CheckLanguageFolders(const std::set<std::string>& members, std::vector<std::string>& faults,
                          std::string& languages);

} // namespace contentcheck
