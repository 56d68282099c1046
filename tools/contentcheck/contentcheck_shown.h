#pragma once
// The content check's "screens", what the player is shown: every screen
// and window at rest measured for what it draws where nobody sees it (a
// picture or a text clear, hidden behind an opaque picture, a control or a
// text beyond the edge of the screen), for the order of the game screen's
// layers, and for each animation's node path against the tree it runs in;
// and, from the files alone, a text that shows a phrase's key and a
// tutorial's bubble larger than the screen.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vexo/math/rect.h"

namespace game {
class Panel;
}
namespace vexo::lib3d::hard {
class Hardware;
}
namespace vexo::lib3d::node {
class Node;
}

namespace contentcheck {

// A node and every ancestor visible, and the node not faded out.
bool Shown(vexo::lib3d::node::Node& node);

// A screen, or a screen with its open windows, at rest as the screens
// check shows it.
struct ShownStage {
    // The screen, then its open windows, back to front, and the screen's
    // file (files[0]).
    std::vector<game::Panel*> panels;
    std::vector<std::string> files;
    // Where the pictures were loaded to, and the screen's size in pixels.
    vexo::lib3d::hard::Hardware* hardware = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    // Where a node is drawn, in screen pixels (none without a camera).
    std::function<std::optional<vexo::math::Rect<float>>(vexo::lib3d::node::Node&)> onScreen;
    // Runs the stage on for that many seconds, as the game runs it.
    std::function<void(float)> run;
    // The stage in the words of a fault: "on data/flow/...: Entry "MainMenu"".
    std::string during;
};

class ShownCheck {
public:
    // `add` takes each fault's line (it says each once).
    ShownCheck(const std::set<std::string>& members, std::function<void(const std::string&)> add);
    ~ShownCheck();
    ShownCheck(const ShownCheck&) = delete;
    ShownCheck& operator=(const ShownCheck&) = delete;

    // The stage at rest: what it draws that cannot be seen, its layers'
    // order; on the first stage with the lessons' layer, every tutorial's
    // bubbles made there. A finding that may be on its way
    // (a text scrolling past, a fade) is looked at again a moment later
    // and named only when it stays.
    void Measure(const ShownStage& stage);
    // The pictures found clear, named once for every stage they spoiled.
    void Finish();
    // An animation started on `from` whose Child path leads to no node
    // (vexo::animation::xml::AbstractAnimationLoader::SetNoNodeReport).
    void NoNode(const std::string& where, const std::string& path, vexo::lib3d::node::Node& from,
                const std::string& during);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A text of a scene whose Text is the key of a phrase of the game's strings
// ("Menu/TopLabel"): the player reads the key, where TextId shows the phrase.
void CheckKeysAsText(const std::set<std::string>& members, std::vector<std::string>& faults);

} // namespace contentcheck
