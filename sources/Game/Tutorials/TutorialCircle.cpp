// The tutorial's highlight circle.
#include "sources/Game/Tutorials/TutorialCircle.h"

#include <algorithm>

#include "sources/Game/Level/Level.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using vexo::lib3d::node::Node;
using vexo::lib3d::node::Sprite;

} // namespace

// Keeps a highlight on a level object while a tutorial hint is shown. Each render runs Track,
// which asks the level through FindObject and hands the answer to Follow; that stores the position
// and sizes, then has Build place either the spots or the circle with its bands. m_foundNow
// carries the outcome back to render, which skips the pieces of a circle whose query found
// nothing. Build also runs once when the scene element ends, so it has to reuse the sprites it
// finds.
TutorialCircle::TutorialCircle(const vexo::Atom& name, Node* parent) : Node(name, parent)
{
    m_type_name = class_type_name();
    // Its pieces are drawn only while its query answers (render).
    set_draws_own_children(true);
}

TutorialCircle::TutorialCircle(const TutorialCircle& source)
    : vexo::WowPointable(),
      vexo::xml::Object(),
      Node(source),
      m_innerWidth(source.m_innerWidth),
      m_innerHeight(source.m_innerHeight),
      m_width(source.m_width),
      m_height(source.m_height),
      m_level(source.m_level),
      m_boundsQuery(source.m_boundsQuery),
      m_fade(source.m_fade),
      m_found(source.m_found),
      m_foundNow(source.m_foundNow),
      m_outOfReach(source.m_outOfReach),
      m_namedSize(source.m_namedSize),
      m_aim(source.m_aim),
      m_spots(source.m_spots),
      m_object(source.m_object),
      m_parts(source.m_parts)
{
    m_type_name = class_type_name();
    set_draws_own_children(true);
    // The piece pointers are left out of the list above because the source's would point at the
    // source's own sprites. This lookup binds them to this node's children instead.
    FindPieces();
}

const vexo::Atom& TutorialCircle::class_type_name()
{
    static const vexo::Atom name("TutorialCircle");
    return name;
}

Node* TutorialCircle::clone() const
{
    return new TutorialCircle(*this);
}

// Only stores the numbers: the pieces keep their places until the next Build, and a Follow before
// that replaces both values.
void TutorialCircle::SetSize(float width, float height)
{
    m_width = width;
    m_height = height;
}

bool TutorialCircle::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // A value that does not read keeps the default.
    if (name == "Width")
        vexo::converter::ParseFloat(value, m_width);
    else if (name == "Height")
        vexo::converter::ParseFloat(value, m_height);
    else if (name == "BoundsQuery")
        m_boundsQuery = value;
    else if (name == "Fade")
        vexo::converter::ParseBool(value, m_fade);
    else if (name == "Spots")
        vexo::converter::ParseBool(value, m_spots);
    else
        return Node::OnAttribute(provider, name, value);
    // A known name counts as handled even when its value did not read, so Node never sees it.
    return true;
}

// Build waits for the end of the element, when the attributes are in and any pieces given by the
// scene can be found instead of added again.
bool TutorialCircle::OnEndNode(vexo::xml::Provider& provider)
{
    const bool ended = Node::OnEndNode(provider);
    Build();
    return ended;
}

// Three pieces share the name "Right" and are told apart by child order alone: first right, then
// top, then bottom. Changing the order in which they are added would swap the bands. Only "Circle"
// decides the result, so other pointers may be null after a true answer.
bool TutorialCircle::FindPieces()
{
    m_circle = m_left = m_right = m_top = m_bottom = nullptr;
    Sprite** rights[] = {&m_right, &m_top, &m_bottom};
    std::size_t nextRight = 0;
    for (Node* child : get_children()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite)
            continue;
        const std::string& name = sprite->Name.Get().GetName();
        if (name == "Circle" && !m_circle)
            m_circle = sprite;
        else if (name == "Left" && !m_left)
            m_left = sprite;
        else if (name == "Right" && nextRight < std::size(rights))
            *rights[nextRight++] = sprite;
    }
    return m_circle != nullptr;
}

Sprite* TutorialCircle::AddSprite(const char* name, const char* picture, const vexo::math::Vector2<float>& anchor)
{
    auto* sprite = new Sprite(vexo::Atom(name), this);
    sprite->set_image(vexo::filesystem::String(picture));
    sprite->Anchor.Set(anchor);
    sprite->Size.Set({1, 1});
    return sprite;
}

// A zero extent falls back to the sprite's own width or height, each side separately.
void TutorialCircle::PlaceSprite(Sprite* sprite, float x, float y, float w, float h)
{
    if (!sprite)
        return;
    sprite->Position.Set({x, y});
    sprite->Scale.Set({w != 0.0f ? w : static_cast<float>(sprite->get_width()),
                       h != 0.0f ? h : static_cast<float>(sprite->get_height())});
}

void TutorialCircle::Build()
{
    if (m_spots) {
        PlaceSpots();
        return;
    }
    if (!m_fade)
        return;
    if (!FindPieces()) {
        // The anchors make each band grow outward from the circle: "Left" is held by its right
        // edge, so from -w / 2 it extends further left.
        m_circle = AddSprite("Circle", "data/tutorials/circle", {0.5f, 0.5f});
        m_left = AddSprite("Left", "data/tutorials/fade", {1.0f, 0.5f});
        m_right = AddSprite("Right", "data/tutorials/fade", {0.0f, 0.5f});
        m_top = AddSprite("Right", "data/tutorials/fade", {0.5f, 0.0f});
        m_bottom = AddSprite("Right", "data/tutorials/fade", {0.5f, 1.0f});
    }
    m_circle->set_texture_filter(true);
    // HidePieces may have hidden these while the query had no answer, so they are shown again
    // here.
    for (Sprite* piece : {m_circle, m_left, m_right, m_top, m_bottom})
        if (piece && !piece->Visibility.Get())
            piece->Visibility.Set(true);
    const float w = m_width;
    const float h = m_height;
    PlaceSprite(m_circle, 0, 0, w, h);
    // With w 200 and h 100, the left band runs from x -3100 to -100 and is 100 high. The top band
    // starts at y 50 and is 6000 wide, so it also covers the corners the side bands leave open.
    PlaceSprite(m_left, -w / 2, 0, kBand, h);
    PlaceSprite(m_right, w / 2, 0, kBand, h);
    PlaceSprite(m_top, 0, h / 2, 2 * kBand, kBand);
    PlaceSprite(m_bottom, 0, -h / 2, 2 * kBand, kBand);
}

std::vector<Sprite*> TutorialCircle::GetSpotSprites() const
{
    std::vector<Sprite*> spots;
    static const vexo::Atom spotName("Spot");
    for (Node* child : get_children())
        if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->Name.Get() == spotName)
            spots.push_back(sprite);
    return spots;
}

// Sprites are added but never removed: going from five parts to three hides two spots, and a later
// larger group uses them again.
void TutorialCircle::PlaceSpots()
{
    std::vector<Sprite*> spots = GetSpotSprites();
    while (spots.size() < m_parts.size()) {
        Sprite* spot = AddSprite("Spot", "data/tutorials/spot", {0.5f, 0.5f});
        spot->set_texture_filter(true);
        spots.push_back(spot);
    }
    // The spots lie round the parts, in the circle's own coordinates (it
    // stands at the object's centre).
    const vexo::math::Vector2<float> centre = Position.Get();
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const bool used = i < m_parts.size();
        if (spots[i]->Visibility.Get() != used)
            spots[i]->Visibility.Set(used);
        if (!used)
            continue;
        const vexo::math::Rect<float>& part = m_parts[i];
        // With the centre at (100, 50), a 20 by 20 part at (110, 40) puts its spot at (20, 0),
        // 23.2 on each side.
        PlaceSprite(spots[i], part.x + part.width / 2 - centre.x, part.y + part.height / 2 - centre.y,
                    kSpotOfPart * part.width, kSpotOfPart * part.height);
    }
}

// Position, parts and sizes must be set before Build, which reads them. A 100 by 50 object gives
// an inner size of 60 by 30 and, with a margin of 40, a circle of 140 by 90.
void TutorialCircle::Follow(const vexo::math::Rect<float>& rect, const std::vector<vexo::math::Rect<float>>& parts)
{
    Position.Set({rect.x + rect.width / 2, rect.y + rect.height / 2});
    m_object = rect;
    m_parts = parts;
    m_innerWidth = kInnerOfObject * rect.width;
    m_innerHeight = kInnerOfObject * rect.height;
    const float d = kMarginOfSide * std::min(rect.width, rect.height);
    m_width = rect.width + d;
    m_height = rect.height + d;
    Build();
    m_found = true;
    m_foundNow = true;
}

bool TutorialCircle::FindObject(vexo::math::Rect<float>& rect, std::vector<vexo::math::Rect<float>>& parts,
                                bool* byName) const
{
    if (byName)
        *byName = false;
    if (m_boundsQuery.empty() || !m_level)
        return false;
    if (m_level->FindObjectParts(m_boundsQuery, rect, parts, m_aim)) {
        if (byName)
            *byName = true;
        return true;
    }
    // A group named by one of its shapes that a tap has taken: the next
    // group of its kind as large as it was takes its place, so that its
    // lesson is not lost with it ("these five" never rings a pair).
    const std::string::size_type named = m_boundsQuery.find(" Named ");
    const bool group = m_boundsQuery.rfind("Collectable ", 0) == 0 || m_boundsQuery.rfind("Removable ", 0) == 0;
    // The text before " Named " is asked as a query of its own. If the named group last had five
    // shapes, a group of three is refused; before any such find m_namedSize is 0 and any size
    // passes. Use rect and parts only on a true answer.
    return named != std::string::npos && group &&
           m_level->FindObjectParts(m_boundsQuery.substr(0, named), rect, parts, m_aim) &&
           parts.size() >= m_namedSize;
}

// Without a query or a level it returns before touching flags or pieces, so a circle placed by its
// scene stays visible.
bool TutorialCircle::Track()
{
    if (m_boundsQuery.empty() || !m_level)
        return false;
    vexo::math::Rect<float> rect;
    std::vector<vexo::math::Rect<float>> parts;
    bool byName = false;
    if (!FindObject(rect, parts, &byName)) {
        m_foundNow = false;
        // Asks again without the aim, only to learn whether the object exists at all; the
        // rectangle it fills is not followed.
        m_outOfReach = m_aim == HintAim::Taps && m_level->FindObjectParts(m_boundsQuery, rect, parts);
        HidePieces();
        return false;
    }
    m_outOfReach = false;
    // A substitute group does not update the size, so the named group's own count remains the
    // measure.
    if (byName)
        m_namedSize = parts.size();
    Follow(rect, parts);
    return true;
}

void TutorialCircle::HidePieces()
{
    for (Node* child : get_children())
        if (dynamic_cast<Sprite*>(child) && child->Visibility.Get())
            child->Visibility.Set(false);
}

void TutorialCircle::render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list)
{
    // Must come before Node::render, so that the node is drawn with this frame's position.
    Track();
    Node::render(hardware, list);
    // A circle that asks for an object draws nothing while it has none (it
    // never lights empty space); one without a query stands where its scene
    // put it.
    const bool asks = !m_boundsQuery.empty() && m_level;
    if (ClipChildren.Get() || (asks && !m_foundNow))
        return; // the clipped render drew the pieces already
    // By index: a render step may change the tree it is walked over.
    const std::vector<Node*>& children = get_children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i] && children[i]->Visibility.Get() && !children[i]->is_culled())
            vexo::lib3d::node::render_subtree(hardware, list, *children[i]);
}

// Relative to the node, not the layer: a 100 by 50 object has an inner size of 60 by 30, giving a
// 90 by 45 rectangle from (-45, -22.5). It tests m_found, which stays set after the object goes,
// so the last bounds remain.
vexo::math::Rect<float> TutorialCircle::GetBounds()
{
    if (!m_found)
        return {0, 0, 0, 0};
    const float width = kBoundsOfInner * m_innerWidth;
    const float height = kBoundsOfInner * m_innerHeight;
    return {-width / 2, -height / 2, width, height};
}

void RegisterTutorialCircleNode()
{
    vexo::lib3d::node::RegisterCreator(
        TutorialCircle::class_type_name(),
        [](const vexo::Atom& name, Node* parent) -> Node* { return new TutorialCircle(name, parent); });
}
