// Page dots and arrows of a paged scroll.
#include "sources/Game/Screens/AdditionalScrollGUI.h"

#include <memory>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/scroll.h"
#include "game/src/screen_backend.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"

using vexo::lib3d::node::Node;

namespace dot_names = scene_names::scrolldots;

AdditionalScrollGUI::AdditionalScrollGUI(game::ScreenBackendSite* site, game::controls::PageScroll* scroll,
                                         std::int32_t pageCount)
    : m_site(site), m_scroll(scroll), m_pageCount(pageCount)
{
    // Either arrow may be missing from the scene; its node is then null and ShowArrows passes over
    // it.
    m_left = BindButton(dot_names::kButtonLeft, &AdditionalScrollGUI::OnLeftButton);
    m_right = BindButton(dot_names::kButtonRight, &AdditionalScrollGUI::OnRightButton);

    const scene_names::Scope scope(*m_site);
    // The code below uses the scroll without another check, so it relies on Refuse not returning.
    if (!m_scroll)
        scene_names::Refuse(scope, dot_names::kScroll);
    m_activeDot = &scene_names::Require<vexo::lib3d::node::Sprite>(scope, dot_names::kDotActive);
    Node* dot = &scene_names::Require(scope, dot_names::kDot);

    // With one page or none there is nothing to choose, so both dots are hidden and m_dots stays
    // empty, which SetActivePage and PlaceActiveDot test for.
    if (m_pageCount <= 1) {
        if (m_activeDot->Visibility.Get())
            m_activeDot->Visibility = false;
        if (dot->Visibility.Get())
            dot->Visibility = false;
    } else {
        game::controls::ControlCollection* controls = m_site->GetControls();
        for (int i = 0; i < m_pageCount; ++i) {
            // The scene's own dot serves page 0 and the others are copies of it: three pages need
            // two duplicates. The index in m_dots is therefore the page number.
            Node* pageDot = i == 0 ? dot : dot->duplicate_in_parent();
            m_dots.push_back(pageDot);
            auto button = std::make_shared<game::controls::Button>(vexo::Atom("dot"), pageDot);
            game::controls::PageScroll* target = m_scroll;
            // Captures the scroll and the page by value, not this object. The active dot is not
            // moved here: it follows through the scroll's page-changed signal.
            m_connections.push_back(button->clickSignal.Connect([target, i] { target->SetPage(i, true); }));
            if (controls)
                controls->AddControl(button);
        }
    }
    m_connections.push_back(m_scroll->GetPageChangedSignal().ConnectPlain(this, &AdditionalScrollGUI::SetActivePage));
    // The signal reports only later changes, so the arrows are set once for the page the scroll is
    // on now.
    ShowArrows(m_scroll->GetCurrentPage());
}

AdditionalScrollGUI::~AdditionalScrollGUI()
{
    // The handlers hold plain pointers to this object and to the scroll; a connection left in
    // place could call through them after they are gone.
    for (auto& connection : m_connections)
        connection.Disconnect();
}

Node* AdditionalScrollGUI::BindButton(const scene_names::Expected& name, void (AdditionalScrollGUI::*handler)())
{
    auto* button = scene_names::Find<game::controls::Button>(scene_names::Scope(*m_site), name);
    if (!button)
        return nullptr;
    m_connections.push_back(button->clickSignal.ConnectPlain(this, handler));
    return button->GetNode();
}

void AdditionalScrollGUI::ShowArrows(int page)
{
    const auto show = [](Node* arrow, bool shown) {
        if (arrow && arrow->Visibility.Get() != shown)
            arrow->Visibility = shown;
    };
    // With three pages, page 0 shows only the right arrow, page 1 both, and page 2 only the left
    // one, since 2 < 3 - 1 fails. With a single page neither shows.
    show(m_left, page >= 1 && m_pageCount > 1);
    show(m_right, page < m_pageCount - 1);
}

void AdditionalScrollGUI::OnLeftButton()
{
    const int page = m_scroll->GetCurrentPage();
    // Tested again here, so a click on the first page never asks for page -1; OnRightButton guards
    // the last page likewise.
    if (page >= 1)
        m_scroll->SetPage(page - 1, true);
}

void AdditionalScrollGUI::OnRightButton()
{
    const int page = m_scroll->GetCurrentPage();
    if (page < m_pageCount - 1)
        m_scroll->SetPage(page + 1, true);
}

void AdditionalScrollGUI::SetActivePage(int page)
{
    ShowArrows(page);
    // The scroll may report a page without a dot (a single page, or content
    // wider than the pages counted): the active dot then stays where it is.
    if (page < 0 || static_cast<std::size_t>(page) >= m_dots.size())
        return;
    // The link is set before the broadcast, so whatever answers "Move" finds the new page's dot as
    // its place.
    m_activeDot->set_link("Place", m_dots[static_cast<std::size_t>(page)]);
    m_activeDot->get_broadcast().broadcast(vexo::Atom("Move"), true);
}

// Separate from the constructor, which has to fill m_dots first; the achievements screen calls it
// from OnStart. It places the active dot on page 0's dot, whatever page the scroll is on.
void AdditionalScrollGUI::PlaceActiveDot()
{
    if (m_dots.empty())
        return;
    Node* places = &scene_names::Require(scene_names::Scope(*m_site), dot_names::kDotPlaces);
    // Taken out first so that it ends up as the last child even when it
    // already is one of the places' children.
    if (Node* parent = m_activeDot->get_parent())
        parent->remove_child(m_activeDot);
    places->add_child(m_activeDot, false);
    Node* first = m_dots.front();
    if (m_activeDot->Position.Get() != first->Position.Get())
        m_activeDot->Position = first->Position.Get();
    // Offset from the page dot, so that the two do not share one depth where they overlap.
    m_activeDot->Z = first->Z.Get() - 0.1f;
}
