#pragma once
// The content check's "screens": the content used as the player uses it.
// The game file read by the game's own reader, every screen of the flow
// built by the game's own classes and loaders (pictures loaded as the game
// loads them), each at rest measured (a picture drawn at a dot, a text too
// small to read, a control behind another picture, two controls on one
// node, a control of another kind than the code asks for), and every button
// of it and of the windows it opens pressed where it is drawn, the
// animations it starts run to their end: a press that ends nowhere (a hide
// that never ends) or that the game stops on is named with its file and
// line. A screen that plays a level has its level won and lost (for each
// reason) as the game ends a level, and the finish and loss windows that
// come measured and their buttons pressed (the finish window of the last
// level too). Besides: atlases whose picture the game does not find under the
// name given, files named for a colour that show another colour's frames,
// phrases with a mark the code never fills, and phrases that show nothing
// in a language.
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace contentcheck {

// The package must be the resource manager's and the scene service
// running. `root`: the tree whose code names the events the game raises;
// `sources`: the game's code, (path, text). Adds one line a fault; `counts`
// says what was built and pressed.
void CheckScreens(const std::set<std::string>& members, const std::string& root,
                  const std::vector<std::pair<std::string, std::string>>& sources, std::vector<std::string>& faults,
                  std::string& counts);

} // namespace contentcheck
