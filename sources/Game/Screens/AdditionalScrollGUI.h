#pragma once
// Page dots and arrows of a paged scroll.
//
// One dot per page: the scene's node "Dot" is the first page's dot and deep
// copies of it (appended to its parent) are the others; each gets a button
// control named "dot" that scrolls to its page. The node "DotActive" marks
// the current page: on every page change it is linked to the new page's dot
// under the link name "Place" and receives the event "Move", which the
// scene's animation answers. The buttons "ButtonLeft" and "ButtonRight" go
// one page back or forward and do nothing at the first and last page; an
// arrow shows only where it goes somewhere (hidden at its end, both hidden
// with one page or none), so that what shows is what works. With one page
// or none, "Dot" and "DotActive" are hidden and no dot is made.
//
// Nodes are searched depth first under the root of the screen's "Default"
// layer; a missing "Dot", "DotActive", "DotPlaces" or "scroll" control is a
// bad resource (vexo::GluckBadResource naming the node).
#include <cstdint>
#include <string>
#include <vector>

#include "sources/Game/Services/SceneNames.h"
#include "vexo/yacsi/signal.h"

namespace game {
class ScreenBackendSite;
namespace controls {
class PageScroll;
}
} // namespace game

namespace vexo::lib3d::node {
class Node;
class Sprite;
} // namespace vexo::lib3d::node

class AdditionalScrollGUI {
public:
    // Binds the arrows, makes the dots and follows the scroll's page
    // changes. The site and the scroll must outlive this object.
    AdditionalScrollGUI(game::ScreenBackendSite* site, game::controls::PageScroll* scroll, std::int32_t pageCount);
    AdditionalScrollGUI(const AdditionalScrollGUI&) = delete;
    AdditionalScrollGUI& operator=(const AdditionalScrollGUI&) = delete;
    virtual ~AdditionalScrollGUI();

    // Puts "DotActive" under "DotPlaces" on the first dot, just in front of
    // it; nothing without dots.
    void PlaceActiveDot();
    // Links "DotActive" to the page's dot and sends it "Move" (an index with
    // no dot leaves the active dot as it is); shows the arrows that lead
    // somewhere from the page.
    void SetActivePage(int page);
    void OnLeftButton();
    void OnRightButton();

    // The dot of each page, in page order (empty with one page or none).
    const std::vector<vexo::lib3d::node::Node*>& GetDots() const { return m_dots; }
    vexo::lib3d::node::Sprite* GetActiveDot() const { return m_activeDot; }

private:
    // Connects the handler to the click signal of the site's button of that
    // name; a name without a button is skipped.
    // Returns the button's node (null without one).
    vexo::lib3d::node::Node* BindButton(const scene_names::Expected& name, void (AdditionalScrollGUI::*handler)());
    // "ButtonLeft" shows from the second page on, "ButtonRight" up to the
    // last but one.
    void ShowArrows(int page);

    vexo::lib3d::node::Sprite* m_activeDot = nullptr;
    vexo::lib3d::node::Node* m_left = nullptr;
    vexo::lib3d::node::Node* m_right = nullptr;
    std::vector<vexo::lib3d::node::Node*> m_dots;
    game::ScreenBackendSite* m_site = nullptr;
    game::controls::PageScroll* m_scroll = nullptr;
    std::int32_t m_pageCount = 0;
    // Dropped by the destructor.
    std::vector<yacsi::Connection> m_connections;
};
