// The tutorial's text bubble, its content nodes and the frame atlas table.
#include "sources/Game/Tutorials/TutorialNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "vexo/converter.h"
#include "vexo/environment.h"
#include "vexo/filesystem/string.h"
#include "vexo/animation/abstract_animation.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/math/matrix.h"
#include "vexo/text/dictionary.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

using vexo::lib3d::node::Node;
using vexo::lib3d::node::Sprite;
using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;
namespace xml = vexo::xml;
using vexo::WowPointable;

const char* const kFrameAtlas = "data/tutorials/frame.atlas";
const char* const kDefaultFont = "data/tutorials/tutorial.font";
// Depths. The engine draws what lies nearer its camera (at depth 0 in the
// game's layers) later, so the bubble's layers go from its frame pieces,
// deepest, over its text, content and arrow (0.1 nearer) to the content's
// overlay (0.5 nearer than the content).
// A followed bubble keeps this far (layer pixels) inside the layer's edges.
constexpr float kLayerMargin = 8.0f;
// The largest scale the hint's fade gives the bubble while it springs open
// (HintFade's elastic curve peaks at about 1.088): a followed bubble is
// kept on the layer at that size.
constexpr float kSpringScale = 1.1f;
// The part of a round shape's radius a bubble may reach into it, its rim,
// with the shape still showing whole to the eye.
constexpr float kShapeRim = 0.2f;
// The candies a place hides count in steps of this part of a candy: places
// that hide about as much are told apart by their nearness.
constexpr float kHiddenStep = 0.1f;
// The steps (parts of the bubble's width and height) in which the bubble is
// moved over the layer, its arrow stretched, when no place beside its object
// leaves the field's candies in sight.
constexpr float kRoamStep = 0.125f;
// The arrow's tip inside a shape of its target: a quarter of the shape's
// height in from its edge, at most this part of the room the arrow keeps
// between its tip and the bubble; and at most this part of the shape's width
// either side of its centre.
constexpr float kTipDepth = 0.25f;
constexpr float kTipOfClearance = 0.8f;
constexpr float kTipAcross = 0.2f;

// The bubble's nod: its Scale swells from its own scale by the swell and
// back, along half a sine, over the duration; it ends at its own scale.
class BubbleNod : public vexo::animation::DurableAnimation {
public:
    BubbleNod(Node* bubble, float scale, float swell, float duration)
        : DurableAnimation(duration), m_bubble(bubble), m_scale(scale), m_swell(swell)
    {}

    float Update(float dt) override
    {
        if (elapsed > duration)
            return dt;
        elapsed += dt;
        Node* bubble = m_bubble.get();
        if (!bubble)
            return dt;
        const float t = std::min(elapsed / duration, 1.0f);
        const float s = elapsed > duration ? m_scale : m_scale * (1.0f + m_swell * std::sin(t * 3.14159265f));
        bubble->Scale.Set({s, s});
        return elapsed > duration ? elapsed - duration : 0.0f;
    }

private:
    vexo::WowPtr<Node> m_bubble;
    float m_scale;
    float m_swell;
};
// The arrow's tip counts as on a shape while it lies this part of the
// shape's size from its centre at most (well inside its round picture).
constexpr float kTipInShape = 0.42f;
// The shape the tip went into stays its shape while it is still one of the
// target's shapes and the tip can reach it: a shape whose centre lies
// within this part of its width of where the chosen one was in the frame
// before is the same shape (it moves a little from frame to frame).
constexpr float kSameShapeOfWidth = 0.5f;
constexpr float kPieceZ = 0.6f;
constexpr float kFrontZ = 0.5f;
constexpr float kOverlayZ = -0.5f;

std::string g_languageOverride;

// "MinimumSize" and "Alignment": the attribute "Value", two numbers.
class ValueParser : public vexo::xml::ObjectANSI {
public:
    explicit ValueParser(Vector2& value) : m_value(value) {}
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        // A value that does not read keeps the default.
        if (name == "Value")
            vexo::converter::ParseVector2(value, m_value);
        return true;
    }

private:
    Vector2& m_value;
};

// "Arrow": "Type", "SideWidth", "X", "Anchor".
class ArrowParser : public vexo::xml::ObjectANSI {
public:
    explicit ArrowParser(TutorialNode::Arrow& arrow) : m_arrow(arrow) {}
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        if (name == "Type")
            m_arrow.Type = value;
        else if (name == "SideWidth")
            vexo::converter::ParseFloat(value, m_arrow.SideWidth);
        else if (name == "X")
            vexo::converter::ParseFloat(value, m_arrow.X);
        else if (name == "Anchor")
            vexo::converter::ParseVector2(value, m_arrow.Anchor);
        return true;
    }

private:
    TutorialNode::Arrow& m_arrow;
};

Rect TutorialUnion(const Rect& a, const Rect& b)
{
    const float left = std::min(a.x, b.x);
    const float bottom = std::min(a.y, b.y);
    return Rect(left, bottom, std::max(a.x + a.width, b.x + b.width) - left,
                std::max(a.y + a.height, b.y + b.height) - bottom);
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A node a player sees on the screen: it and its ancestors visible, and
// some of its colour reaching the screen.
bool Seen(Node& node)
{
    return node.is_visible() && node.get_global_opacity() > 0.0f;
}

// The global bounds of the sprites and texts a player sees under the node
// (the node among them).
void CollectDrawn(Node& node, std::vector<Rect>& found)
{
    if (!node.Visibility.Get())
        return;
    if ((dynamic_cast<Sprite*>(&node) || dynamic_cast<vexo::lib3d::node::Text*>(&node)) && Seen(node)) {
        const Rect bounds = node.get_global_bounds();
        if (bounds.width > 0.0f && bounds.height > 0.0f)
            found.push_back(bounds);
    }
    for (Node* child : node.get_children())
        CollectDrawn(*child, found);
}

// A global rectangle in the node's own coordinates.
Rect GlobalToLocal(Node& node, const Rect& global)
{
    const Vector2 a = node.world_to_local({global.x, global.y});
    const Vector2 b = node.world_to_local({global.x + global.width, global.y + global.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

float OverlapArea(const Rect& a, const Rect& b)
{
    return std::max(0.0f, std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x)) *
           std::max(0.0f, std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y));
}

// How much of the round shapes (each the circle inside its rectangle) the
// rectangle covers: for each shape, how far (pixels) the rectangle reaches
// into its circle, summed; 0 when every shape shows whole. (Whole with room
// to spare: a shape that rocks a little as the pile settles stays in
// sight.)
float CoverOf(const Rect& bubble, const std::vector<Rect>& shapes)
{
    float cover = 0.0f;
    for (const Rect& shape : shapes) {
        const float r = std::min(shape.width, shape.height) / 2;
        const float cx = shape.x + shape.width / 2, cy = shape.y + shape.height / 2;
        const float nx = std::clamp(cx, bubble.x, bubble.x + bubble.width);
        const float ny = std::clamp(cy, bubble.y, bubble.y + bubble.height);
        const bool centreInside = nx == cx && ny == cy;
        const float depth = centreInside ? 2 * r : r - std::hypot(nx - cx, ny - cy);
        cover += std::max(0.0f, depth);
    }
    return cover;
}

// How many of the round shapes the rectangle hides, each weighed by how
// much of it (how far across, past its rim) the rectangle covers: 0 for a
// shape that shows whole, 1 for one covered across.
float HiddenOf(const Rect& bubble, const std::vector<Rect>& shapes)
{
    float hidden = 0.0f;
    for (const Rect& shape : shapes) {
        const float r = std::min(shape.width, shape.height) / 2;
        if (r <= 0.0f)
            continue;
        const float cx = shape.x + shape.width / 2, cy = shape.y + shape.height / 2;
        const float nx = std::clamp(cx, bubble.x, bubble.x + bubble.width);
        const float ny = std::clamp(cy, bubble.y, bubble.y + bubble.height);
        const bool centreInside = nx == cx && ny == cy;
        const float depth = centreInside ? 2 * r : r - std::hypot(nx - cx, ny - cy);
        hidden += std::clamp((depth - kShapeRim * r) / ((2 - kShapeRim) * r), 0.0f, 1.0f);
    }
    return hidden;
}

bool JapaneseRules(const std::string& language)
{
    // "cn" is Chinese on the desktop, the same text as "zhcn".
    return language == "ja" || language == "ko" || language == "zhcn" || language == "cn";
}

} // namespace

// ---- TutorialFrameAtlas ----

TutorialFrameAtlas::TutorialFrameAtlas()
{
    Reload();
}

TutorialFrameAtlas& TutorialFrameAtlas::Instance()
{
    static TutorialFrameAtlas atlas;
    return atlas;
}

void TutorialFrameAtlas::Reload()
{
    m_entries.clear();
    std::unique_ptr<vexo::xml::parser::SimpleParser> parser = vexo::xml::parser::SimpleParser::Create(kFrameAtlas);
    if (!parser || !parser->GetRoot())
        return;
    for (const vexo::xml::parser::Node& frame : parser->GetRoot().GetChildren("Frame")) {
        Entry entry;
        entry.name = frame.GetAttribute("Name");
        vexo::converter::ParseFloat(frame.GetAttribute("Width"), entry.width);
        vexo::converter::ParseFloat(frame.GetAttribute("Height"), entry.height);
        m_entries.push_back(entry);
    }
}

Vector2 TutorialFrameAtlas::FrameSize(const std::string& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return {entry.width, entry.height};
    return {0.0f, 0.0f};
}

// ---- ContentNode ----

ContentNode::ContentNode(const vexo::Atom& name, Node* parent) : Bounds(name, parent) {}

ContentNode::ContentNode(const ContentNode& source)
    : WowPointable(), xml::Object(), Bounds(source), m_rect(source.m_rect)
{}

const vexo::Atom& ContentNode::class_type_name()
{
    static const vexo::Atom name("ContentNode");
    return name;
}

Node* ContentNode::clone() const
{
    return new ContentNode(*this);
}

Rect ContentNode::ChildrenBounds(Node* leftOut)
{
    bool any = false;
    Rect result(0, 0, 0, 0);
    for (Node* child : get_children()) {
        if (child == leftOut || !child->Visibility.Get())
            continue;
        const Rect bounds = vexo::math::TransformRect2D(child->GetBounds(), child->get_local_transform());
        result = any ? TutorialUnion(result, bounds) : bounds;
        any = true;
    }
    return result;
}

// ---- ContentOverlayPanel ----

ContentOverlayPanel::ContentOverlayPanel(const vexo::Atom& name, Node* parent) : Panel(name, parent) {}

ContentOverlayPanel::ContentOverlayPanel(const ContentOverlayPanel& source)
    : WowPointable(), xml::Object(), Panel(source)
{}

const vexo::Atom& ContentOverlayPanel::class_type_name()
{
    static const vexo::Atom name("ContentOverlayPanel");
    return name;
}

Node* ContentOverlayPanel::clone() const
{
    return new ContentOverlayPanel(*this);
}

void ContentOverlayPanel::Arrange()
{
    // Scales its pictures with the content only once the bubble is built.
    if (m_active)
        Panel::Arrange();
}

// ---- TutorialNode ----

TutorialNode::TutorialNode(const vexo::Atom& name, Node* parent) : Layouter(name, parent)
{
    m_type_name = class_type_name();
    // The pieces are drawn by render, which leaves them out while the
    // bubble waits for its target.
    set_draws_own_children(true);
    if (parent)
        TutorialFrameAtlas::Instance();
}

TutorialNode::TutorialNode(const TutorialNode& source)
    : WowPointable(),
      xml::Object(),
      Layouter(source),
      m_textId(source.m_textId),
      m_font(source.m_font),
      m_alignment(source.m_alignment),
      m_minimumSize(source.m_minimumSize),
      m_width(source.m_width),
      m_height(source.m_height),
      m_fixPosition(source.m_fixPosition),
      m_arrow(source.m_arrow),
      m_scale(source.m_scale),
      m_loadedWidth(source.m_loadedWidth),
      m_loadedMinimumSize(source.m_loadedMinimumSize),
      m_positionCaptured(source.m_positionCaptured),
      m_loadedPosition(source.m_loadedPosition),
      m_target(source.m_target),
      m_settle(source.m_settle),
      m_keepClear(source.m_keepClear),
      m_showAfter(source.m_showAfter)
{
    m_type_name = class_type_name();
    set_draws_own_children(true);
    for (Node* child : get_children()) {
        if (!m_content)
            m_content = dynamic_cast<ContentNode*>(child);
    }
    if (m_content)
        for (Node* child : m_content->get_children())
            if (!m_overlay)
                m_overlay = dynamic_cast<ContentOverlayPanel*>(child);
}

const vexo::Atom& TutorialNode::class_type_name()
{
    static const vexo::Atom name("TutorialNode");
    return name;
}

Node* TutorialNode::clone() const
{
    return new TutorialNode(*this);
}

void TutorialNode::SetLanguageOverride(const std::string& language)
{
    g_languageOverride = language;
}

void TutorialNode::SetMinimumSize(const Vector2& size)
{
    m_minimumSize = size;
    m_loadedMinimumSize = size;
}

void TutorialNode::SetWidth(float width)
{
    m_width = width;
    m_loadedWidth = width;
}

bool TutorialNode::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // A number or truth word that does not read keeps the default.
    if (name == "TextId")
        m_textId = value;
    else if (name == "Font")
        m_font = value;
    else if (name == "Width") {
        if (vexo::converter::ParseFloat(value, m_width))
            m_loadedWidth = m_width;
    } else if (name == "FixPosition")
        vexo::converter::ParseBool(value, m_fixPosition);
    else if (name == "Scale")
        vexo::converter::ParseFloat(value, m_scale);
    else if (name == "Target")
        SetTarget(value);
    else if (name == "KeepClear")
        SetKeepClear(value);
    else if (name == "ShowAfter")
        SetShowAfter(value);
    else if (name == "Settle")
        vexo::converter::ParseFloat(value, m_settle);
    else
        return Layouter::OnAttribute(provider, name, value);
    return true;
}

bool TutorialNode::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "MinimumSize") {
        ValueParser parser(m_minimumSize);
        const bool read = provider.ParseObject(parser);
        m_loadedMinimumSize = m_minimumSize;
        return read;
    }
    if (name == "Alignment") {
        ValueParser parser(m_alignment);
        return provider.ParseObject(parser);
    }
    if (name == "Arrow") {
        ArrowParser parser(m_arrow);
        return provider.ParseObject(parser);
    }
    if (name == "Content") {
        if (!m_content)
            m_content = new ContentNode(vexo::Atom("Content"), this);
        return provider.ParseObject(*m_content);
    }
    if (name == "ContentOverlay") {
        if (!m_content)
            m_content = new ContentNode(vexo::Atom("Content"), this);
        if (!m_overlay)
            m_overlay = new ContentOverlayPanel(vexo::Atom("ContentOverlay"), m_content);
        return provider.ParseObject(*m_overlay);
    }
    return Layouter::OnNode(provider, name);
}

std::unique_ptr<vexo::lib3d::node::layout::Properties> TutorialNode::CreateChildProperties(Node&)
{
    return std::make_unique<vexo::lib3d::node::layout::Properties>();
}

void TutorialNode::Arrange()
{
    const Rect layer = get_top()->GetBounds();
    const float sx = layer.width / kDesignWidth;
    const float sy = layer.height / kDesignHeight;
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return;
    // After the build Width is the bubble's own: the layout leaves it.
    if (!m_built) {
        m_width = m_loadedWidth * sx;
        m_minimumSize = Vector2(m_loadedMinimumSize.x * sx, m_loadedMinimumSize.y * sx);
    }
    // A bubble that follows its target keeps the place the target gave it.
    if (!m_fixPosition && !m_placed) {
        if (!m_positionCaptured) {
            m_loadedPosition = Position.Get();
            m_positionCaptured = true;
        }
        const Vector2 position(m_loadedPosition.x * sx, m_loadedPosition.y * sy);
        if (!(Position.Get() == position))
            Position.Set(position);
    }
}

Vector2 TutorialNode::GetDesiredSize()
{
    return {m_width, m_height};
}

Rect TutorialNode::GetBounds()
{
    if (m_cornerLB) {
        const Vector2 corner = m_cornerLB->Position.Get();
        return Rect(corner.x, corner.y, m_width, m_height);
    }
    return Rect(-m_alignment.x * m_width, -m_alignment.y * m_height, m_width, m_height);
}

void TutorialNode::render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list)
{
    if (!m_built) {
        Build();
        m_built = true;
    }
    if (!m_target.empty()) {
        FollowTarget();
        // Until the target has an object the bubble waits unseen rather
        // than show at its scene position pointing at nothing (the group it
        // names forms as the candies settle and link).
        if (IsWaitingForTarget())
            return;
    }
    Layouter::render(hardware, list);
    if (ClipChildren.Get())
        return; // the clipped render drew the pieces already
    // By index: a render step may change the tree it is walked over.
    const std::vector<Node*>& children = get_children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i] && children[i]->Visibility.Get() && !children[i]->is_culled())
            vexo::lib3d::node::render_subtree(hardware, list, *children[i]);
}

bool TutorialNode::IsWaitingForTarget() const
{
    return !m_target.empty() && !m_placed;
}

Sprite* TutorialNode::GetPiece(const std::string& name) const
{
    if (name == "Fill")
        return m_fill;
    if (name == "CornerLT")
        return m_cornerLT;
    if (name == "CornerLB")
        return m_cornerLB;
    if (name == "CornerRT")
        return m_cornerRT;
    if (name == "CornerRB")
        return m_cornerRB;
    if (name == "SideL")
        return m_sideL;
    if (name == "SideR")
        return m_sideR;
    if (name == "SideB")
        return m_sideB;
    if (name == "SideT")
        return m_sideT;
    if (name == "Arrow")
        return m_arrowPiece;
    return nullptr;
}

Sprite* TutorialNode::AddFramePiece(const char* nodeName, const std::string& frameName)
{
    auto* sprite = new Sprite(vexo::Atom(nodeName), this);
    sprite->set_atlas_frame(vexo::filesystem::String(kFrameAtlas), vexo::Atom(frameName));
    sprite->Anchor.Set({0.0f, 0.0f});
    sprite->set_texture_filter(false);
    m_moved.push_back(sprite);
    return sprite;
}

void TutorialNode::PlaceFramePiece(Sprite* piece, float x, float y, float w, float h)
{
    if (!piece)
        return;
    piece->Position.Set({x, y});
    piece->Z.Set(kPieceZ);
    // A 0 takes the picture's own width or height.
    piece->Size.Set({static_cast<int>(w), static_cast<int>(h)});
}

void TutorialNode::FindPieces()
{
    struct Named {
        const char* name;
        Sprite** piece;
    };
    const Named pieces[] = {{"Fill", &m_fill},         {"CornerLB", &m_cornerLB}, {"CornerLT", &m_cornerLT},
                            {"CornerRB", &m_cornerRB}, {"CornerRT", &m_cornerRT}, {"SideB", &m_sideB},
                            {"SideT", &m_sideT},       {"SideR", &m_sideR},       {"SideL", &m_sideL}};
    for (const Named& named : pieces) {
        *named.piece = dynamic_cast<Sprite*>(find_child(vexo::Atom(named.name), false));
        if (*named.piece)
            m_moved.push_back(*named.piece);
    }
    m_text = dynamic_cast<vexo::lib3d::node::Text*>(find_child(vexo::Atom("Text"), false));
    m_arrowPiece = dynamic_cast<Sprite*>(find_child(vexo::Atom("Arrow"), false));
}

void TutorialNode::MovePieces(float dx, float dy)
{
    for (Node* piece : m_moved) {
        const Vector2 p = piece->Position.Get();
        piece->Position.Set({p.x + dx, p.y + dy});
    }
}

float TutorialNode::Margin() const
{
    if (m_font.empty())
        return kDefaultMargin;
    vexo::lib3d::node::Text probe(vexo::Atom("Margin"), nullptr);
    probe.set_font(vexo::filesystem::String(m_font));
    probe.set_text(L"w", false);
    return std::trunc(static_cast<float>(probe.get_height()));
}

void TutorialNode::Build()
{
    // 1-2.
    m_moved.clear();
    m_margin = Margin();
    const float M = m_margin;
    const Vector2 corner = TutorialFrameAtlas::Instance().CornerSize();
    const float cw = corner.x;
    const float ch = corner.y;

    // 3. The pieces: our own, or those the bubble already has.
    if (!find_child(vexo::Atom("Fill"), false)) {
        m_fill = AddFramePiece("Fill", "fill");
        m_cornerLB = AddFramePiece("CornerLB", "cornerLB");
        m_cornerLT = AddFramePiece("CornerLT", "cornerLT");
        m_cornerRB = AddFramePiece("CornerRB", "cornerRB");
        m_cornerRT = AddFramePiece("CornerRT", "cornerRT");
        m_sideB = AddFramePiece("SideB", "sideB");
        m_sideT = AddFramePiece("SideT", "sideT");
        m_sideR = AddFramePiece("SideR", "sideR");
        m_sideL = AddFramePiece("SideL", "sideL");
        m_text = new vexo::lib3d::node::Text(vexo::Atom("Text"), this);
        m_text->set_font(vexo::filesystem::String(m_font.empty() ? kDefaultFont : m_font));
    } else {
        FindPieces();
    }

    // 4. Content.
    float contentW = 0, contentH = 0;
    m_contentRect = Rect(0, 0, 0, 0);
    if (m_content) {
        m_contentRect = m_content->ChildrenBounds(m_overlay);
        contentW = m_contentRect.width;
        contentH = m_contentRect.height;
        m_moved.push_back(m_content);
        m_content->Z.Set(kFrontZ);
    }

    // 5. Text (placed with the other pieces).
    float textW = 0, textH = 0;
    m_textLaid = false;
    if (m_text && !m_textId.empty()) {
        m_text->set_text(vexo::text::GetText(m_textId), true);
        m_text->set_max_width(static_cast<int>(m_width - 2 * M - 2 * cw));
        m_text->set_alignment(vexo::lib3d::node::text::LEFT);
        m_text->set_valignment(vexo::lib3d::node::text::BOTTOM_BLOCK);
        m_text->Z.Set(kFrontZ);
        const std::string language =
            g_languageOverride.empty() ? EnvironmentImpl::Instance().GetLanguage() : g_languageOverride;
        if (JapaneseRules(language))
            m_text->set_layout_rules(vexo::lib3d::node::text::LR_JAPANESE);
        m_moved.push_back(m_text);
        textW = static_cast<float>(m_text->get_width());
        textH = static_cast<float>(m_text->get_height());
        m_textLaid = true;
    }
    m_textHeight = textH;

    // 6. Size.
    m_width = std::max(textW, contentW) + 2 * M + 2 * cw;
    m_height = textH + contentH + 2 * M + 2 * ch;
    m_width = std::max(m_width, m_minimumSize.x);
    m_height = std::max(m_height, m_minimumSize.y);

    // 7-11.
    Place();

    // 12.
    Scale.Set({m_scale, m_scale});

    // 13. The overlay takes the content's size.
    if (m_overlay && m_content) {
        m_content->SetRect(Rect(0, 0, contentW, contentH));
        if (m_overlay->get_parent() != m_content)
            m_content->add_child(m_overlay, true);
        m_overlay->Z.Set(kOverlayZ);
        m_overlay->SetActive(true);
        m_overlay->Update(true);
    }
}

Vector2 TutorialNode::ArrowShift(const Vector2& A, float arrowX) const
{
    if (m_arrow.Type.empty())
        return {0.0f, 0.0f};
    const Vector2 corner = TutorialFrameAtlas::Instance().CornerSize();
    const float cw = corner.x;
    const float ch = corner.y;
    const Vector2 size = TutorialFrameAtlas::Instance().FrameSize(m_arrow.Type);
    const float aw = size.x;
    const float ah = size.y;
    const float IW = m_width - 2 * cw;
    const float r = aw * m_arrow.Anchor.x;
    const float dx =
        A.x * IW - ((IW - m_arrow.SideWidth) * arrowX - r) - (A.x > 0.5f ? r - cw : m_arrow.SideWidth - r + cw);
    const float dy = A.y < 0.5f ? ah - ch : -(ah - ch);
    return {dx, dy};
}

Rect TutorialNode::BubbleAround(const Vector2& alignment, float arrowX) const
{
    const Vector2 shift = ArrowShift(alignment, arrowX);
    return Rect(-alignment.x * m_width + shift.x, -alignment.y * m_height + shift.y, m_width, m_height);
}

void TutorialNode::Place()
{
    const float M = m_margin;
    const Vector2 corner = TutorialFrameAtlas::Instance().CornerSize();
    const float cw = corner.x;
    const float ch = corner.y;
    const float W = m_width;
    const float H = m_height;

    // 7. Corners.
    PlaceFramePiece(m_cornerLB, 0, 0, 0, 0);
    PlaceFramePiece(m_cornerLT, 0, H - ch, 0, 0);
    PlaceFramePiece(m_cornerRB, W - cw, 0, 0, 0);
    PlaceFramePiece(m_cornerRT, W - cw, H - ch, 0, 0);
    // 8. Fill and sides overlap their neighbours by 1 px on each edge, so
    // that no seam shows between pieces.
    PlaceFramePiece(m_fill, cw - 1, ch - 1, W - 2 * cw + 2, H - 2 * ch + 2);
    PlaceFramePiece(m_sideB, cw - 1, 0, W - 2 * cw + 2, 0);
    PlaceFramePiece(m_sideT, cw - 1, H - ch, W - 2 * cw + 2, 0);
    PlaceFramePiece(m_sideL, 0, ch - 1, 0, H - 2 * ch + 2);
    PlaceFramePiece(m_sideR, W - cw, ch - 1, 0, H - 2 * ch + 2);
    if (m_textLaid)
        m_text->Position.Set({cw + M, ch + M});

    // 9. Alignment.
    const Vector2 A = m_alignment;
    MovePieces(-A.x * W, -A.y * H);

    // 10. Content, centred across and right above the text, inside the
    // margins (the same alignment shift as the other pieces).
    if (m_content)
        m_content->Position.Set({W / 2 - m_contentRect.width / 2 - A.x * W - m_contentRect.x,
                                 ch + M + m_textHeight - m_contentRect.y - A.y * H});

    // 11. The arrow's tip at the origin, the bubble beside it.
    if (!m_arrow.Type.empty()) {
        const Vector2 shift = ArrowShift(A, m_arrow.X);
        MovePieces(shift.x, shift.y);
        if (!m_arrowPiece) {
            m_arrowPiece = AddFramePiece("Arrow", m_arrow.Type);
            // The arrow stays at the tip: the bubble's shifts leave it.
            m_moved.pop_back();
        }
        m_arrowPiece->Position.Set({0.0f, 0.0f});
        m_arrowPiece->Z.Set(kFrontZ);
        m_arrowPiece->Anchor.Set(m_arrow.Anchor);
        m_arrowPiece->Scale.Set({A.x < 0.5f ? -1.0f : 1.0f, A.y > 0.5f ? -1.0f : 1.0f});
        m_arrowPiece->set_texture_filter(false);
    }
}

void TutorialNode::SetTarget(const std::string& name)
{
    m_target = name;
    m_targetNode = nullptr;
}

Node* TutorialNode::FindTargetNode()
{
    if (Node* node = m_targetNode.get())
        return node;
    // The nearest ancestor that holds a node of that name: the hint's own
    // scene, not another hint's under the same layer.
    const vexo::Atom name(m_target);
    for (Node* scope = get_parent(); scope; scope = scope->get_parent())
        if (Node* found = scope->find_child(name, true)) {
            m_targetNode = found;
            return found;
        }
    return nullptr;
}

bool TutorialNode::FindTargetRect(Rect& rect)
{
    std::vector<Rect> parts;
    return FindTargetParts(rect, parts);
}

bool TutorialNode::FindTargetParts(Rect& rect, std::vector<Rect>& parts)
{
    Node* parent = get_parent();
    Node* target = m_target.empty() || !parent ? nullptr : FindTargetNode();
    if (!target)
        return false;
    // Into the bubble's parent's coordinates, where its position lies.
    auto toParent = [parent](const Rect& global) {
        const Vector2 a = parent->world_to_local({global.x, global.y});
        const Vector2 b = parent->world_to_local({global.x + global.width, global.y + global.height});
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    };
    Rect global;
    std::vector<Rect> globalParts;
    if (auto* circle = dynamic_cast<TutorialCircle*>(target)) {
        Rect object;
        if (!circle->GetObjectRect(object))
            return false;
        // The circle follows the object in its parent's coordinates.
        Node* circleParent = circle->get_parent();
        auto toGlobal = [circleParent](const Rect& r) {
            return circleParent ? vexo::math::TransformRect2D(r, circleParent->get_world_transform()) : r;
        };
        global = toGlobal(object);
        for (const Rect& part : circle->GetObjectParts())
            globalParts.push_back(toGlobal(part));
    } else {
        global = target->get_global_bounds();
    }
    if (!(global.width > 0.0f) || !(global.height > 0.0f))
        return false;
    rect = toParent(global);
    parts.clear();
    for (const Rect& part : globalParts)
        if (part.width > 0.0f && part.height > 0.0f)
            parts.push_back(toParent(part));
    return true;
}

void TutorialNode::FollowTarget()
{
    if (!m_built) {
        Build();
        m_built = true;
    }
    if (m_unpointed || m_frozen)
        return;
    Rect object;
    std::vector<Rect> parts;
    const bool found = FindTargetParts(object, parts);
    m_foundNow = found;
    if (m_arrowPiece && m_arrowPiece->Visibility.Get() != found)
        m_arrowPiece->Visibility.Set(found);
    if (!found)
        return;
    if (!m_placed && !ReadyToPlace(object, parts))
        return;

    // The layer in the parent's coordinates, less a margin all round.
    Node* parent = get_parent();
    const Rect layerGlobal = get_top()->GetBounds();
    const Vector2 l0 = parent->world_to_local({layerGlobal.x, layerGlobal.y});
    const Vector2 l1 = parent->world_to_local({layerGlobal.x + layerGlobal.width, layerGlobal.y + layerGlobal.height});
    const float left = std::min(l0.x, l1.x) + kLayerMargin, right = std::max(l0.x, l1.x) - kLayerMargin;
    const float bottom = std::min(l0.y, l1.y) + kLayerMargin, top = std::max(l0.y, l1.y) - kLayerMargin;
    // The bubble at the largest size it takes: the hint's fade springs it
    // open about its tip past its own scale (HintFade).
    const float scale = m_scale * kSpringScale;

    // A side: the alignment and the arrow's place along the bubble, both
    // mirrored across when the bubble changes sides across.
    struct Side {
        Vector2 alignment;
        float arrowX;
    };
    // The tip for a side: on the object's top edge with the bubble above
    // (y < 0.5), on its bottom edge with the bubble below; across, the
    // middle of the edge, or the nearest point of the edge that keeps the
    // bubble on the layer (the end of the edge nearest to that place when
    // no point of it does).
    // The shape the tip went into in the frame before, among the shapes now:
    // the one whose centre lies nearest to where its centre was.
    const Rect* kept = nullptr;
    if (m_hasTipShape) {
        float nearest = 0.0f;
        for (const Rect& part : parts) {
            const float d = std::hypot(part.x + part.width / 2 - m_tipShape.x, part.y + part.height / 2 - m_tipShape.y);
            if (d <= kSameShapeOfWidth * part.width && (!kept || d < nearest)) {
                kept = &part;
                nearest = d;
            }
        }
    }
    // Once the bubble is placed, the tip goes where the arrow reaches from
    // it: near where it first pointed, anywhere along the object.
    auto tipFor = [&](const Side& side, const Rect** into = nullptr, const float* preferX = nullptr) {
        const Rect around = BubbleAround(side.alignment, side.arrowX);
        // Where along x the tip keeps the bubble on the layer.
        float lowest = left - around.x * scale;
        float highest = right - (around.x + around.width) * scale;
        float x = preferX ? *preferX : object.x + object.width / 2;
        if (m_placed) {
            const float reach = std::max(TutorialFrameAtlas::Instance().FrameSize(m_arrow.Type).x,
                                         TutorialFrameAtlas::Instance().FrameSize(m_arrow.Type).y);
            x = std::clamp(m_placedTip.x, object.x, object.x + object.width);
            lowest = x - reach;
            highest = x + reach;
        }
        if (highest < object.x)
            x = object.x;
        else if (lowest > object.x + object.width)
            x = object.x + object.width;
        else if (lowest <= highest)
            x = std::clamp(x, std::max(lowest, object.x), std::min(highest, object.x + object.width));
        const bool above = side.alignment.y < 0.5f;
        Vector2 tip(x, above ? object.y + object.height : object.y);
        // With the object's shapes known, the tip goes into the shape
        // nearest the bubble's side (the highest with the bubble above, the
        // lowest below; of those at about that height the one nearest the
        // edge point) that it can reach with the bubble on the layer: inside
        // that shape by a quarter of its height, so that the arrow ends on
        // a shape of the object and not between shapes, while the bubble,
        // which the arrow holds off past its tip, clears the object.
        const float clearance = std::fabs(ArrowShift(side.alignment, side.arrowX).y) * m_scale;
        const Rect* best = nullptr;
        float bestEdge = 0.0f, bestX = 0.0f;
        for (const Rect& part : parts) {
            const float centreX = part.x + part.width / 2;
            const float from = std::max(lowest, centreX - kTipAcross * part.width);
            const float to = std::min(highest, centreX + kTipAcross * part.width);
            if (from > to)
                continue;
            const float edge = above ? part.y + part.height : part.y;
            const float partX = std::clamp(x, from, to);
            const float slack = kTipDepth * part.height;
            const bool nearer = !best || (above ? edge > bestEdge + slack : edge < bestEdge - slack) ||
                                (std::fabs(edge - bestEdge) <= slack && std::fabs(partX - x) < std::fabs(bestX - x));
            if (nearer) {
                best = &part;
                bestEdge = edge;
                bestX = partX;
            }
        }
        // The shape chosen before stays chosen while the tip reaches it and
        // it lies at about the height of the best: the arrow does not hop
        // between shapes that settle at about one height.
        if (best && kept && kept != best) {
            const float centreX = kept->x + kept->width / 2;
            const float from = std::max(lowest, centreX - kTipAcross * kept->width);
            const float to = std::min(highest, centreX + kTipAcross * kept->width);
            const float edge = above ? kept->y + kept->height : kept->y;
            const float slack = kTipDepth * kept->height;
            if (from <= to && (above ? edge >= bestEdge - slack : edge <= bestEdge + slack)) {
                best = kept;
                bestEdge = edge;
                bestX = std::clamp(x, from, to);
            }
        }
        if (best) {
            const float depth = std::min(kTipDepth * best->height, kTipOfClearance * clearance);
            tip = Vector2(bestX, above ? bestEdge - depth : bestEdge + depth);
        }
        if (into)
            *into = best;
        return tip;
    };
    // Once placed the bubble stays; the arrow follows its object when the
    // object has moved from under its tip.
    if (m_placed) {
        bool under = object.x - 1.0f <= m_aimedTip.x && m_aimedTip.x <= object.x + object.width + 1.0f &&
                     object.y - 1.0f <= m_aimedTip.y && m_aimedTip.y <= object.y + object.height + 1.0f;
        // With the object's shapes known: well inside one of them.
        if (under && !parts.empty())
            under = std::any_of(parts.begin(), parts.end(), [this](const Rect& part) {
                return std::hypot(m_aimedTip.x - (part.x + part.width / 2), m_aimedTip.y - (part.y + part.height / 2)) <=
                       kTipInShape * std::min(part.width, part.height);
            });
        if (!under) {
            const Rect* into = nullptr;
            m_aimedTip = tipFor(Side{m_alignment, m_arrow.X}, &into);
            m_hasTipShape = into != nullptr;
            if (into)
                m_tipShape = Vector2(into->x + into->width / 2, into->y + into->height / 2);
        }
        AimArrow(m_aimedTip);
        return;
    }
    // What of the bubble (area) lies off the layer or over the pieces it
    // keeps clear of, on a side, with the tip there.
    const std::vector<Rect> keepClear = KeepClearRects();
    // The bubble held `lift` further off its tip than its arrow reaches
    // (the arrow stretches to the tip), above or below it.
    auto bubbleAt = [&](const Side& side, const Vector2& tip, float lift) {
        const Rect around = BubbleAround(side.alignment, side.arrowX);
        const float away = side.alignment.y < 0.5f ? lift : -lift;
        return Rect(tip.x + around.x * scale, tip.y + away + around.y * scale, around.width * scale,
                    around.height * scale);
    };
    auto offLayer = [&](const Rect& bubble) {
        const float x0 = bubble.x, x1 = bubble.x + bubble.width;
        const float y0 = bubble.y, y1 = bubble.y + bubble.height;
        const float inside = std::max(0.0f, std::min(x1, right) - std::max(x0, left)) *
                             std::max(0.0f, std::min(y1, top) - std::max(y0, bottom));
        float off = (x1 - x0) * (y1 - y0) - inside;
        for (const Rect& piece : keepClear)
            off += OverlapArea(bubble, piece);
        return off;
    };
    // The shapes the bubble leaves in sight where it can: every shape of
    // the objects the lesson names (its object among them) and the field's
    // lightning bombs, then as many of its candies and monsters as it can,
    // the taps a player looks for whatever the lesson says.
    std::vector<Rect> named;
    std::vector<Rect> bombs;
    std::vector<Rect> characters;
    FindShapesToSpare(named, bombs, characters);
    named.insert(named.end(), parts.begin(), parts.end());

    // The candidates, in the order of preference: the scene's side, then
    // across (Alignment x and the arrow's X mirrored), above or below, and
    // both; on each, the arrow where the scene puts it along the bubble,
    // then further along it either way, and the tip into the middle of the
    // object's edge, then into each of its shapes along that edge; all of
    // them with the bubble where its arrow holds it, then held further off
    // by a longer arrow, a step at a time.
    constexpr float kFits = 0.5f; // square pixels off the layer still counted as on it
    const Vector2& A = m_alignment;
    const float X = m_arrow.X;
    const Side sides[] = {{A, X}, {{1 - A.x, A.y}, 1 - X}, {{A.x, 1 - A.y}, X}, {{1 - A.x, 1 - A.y}, 1 - X}};
    std::vector<float> arrowPlaces{0.0f};
    if (!m_arrow.Type.empty())
        for (float along : kArrowPlaces)
            arrowPlaces.push_back(along);
    std::vector<float> preferred;
    for (const Rect& part : parts)
        preferred.push_back(part.x + part.width / 2);
    struct Cost {
        float off = 0.0f;
        float named = 0.0f;
        float bombs = 0.0f;
        float hidden = 0.0f;
        bool flipped = false;
        bool operator<(const Cost& other) const
        {
            if (off != other.off)
                return off < other.off;
            if (named != other.named)
                return named < other.named;
            if (bombs != other.bombs)
                return bombs < other.bombs;
            if (hidden != other.hidden)
                return hidden < other.hidden;
            return !flipped && other.flipped;
        }
    };
    struct Candidate {
        Side side;
        // The tip's preferred x (into the shape there), or < 0: the middle.
        int part;
        float lift;
        // Across, the bubble moved this far from where its arrow holds it.
        float across = 0.0f;
    };
    std::vector<Candidate> candidates;
    for (const Side& base : sides)
        candidates.push_back({base, -1, 0.0f});
    // A step of lift: a quarter of the bubble's height.
    const float liftStep = m_arrow.Type.empty() ? 0.0f : 0.25f * m_height * m_scale;
    const int lifts = liftStep > 0.0f ? kLiftSteps : 0;
    for (int step = 0; step <= lifts; ++step)
        for (const Side& base : sides)
            for (float along : arrowPlaces) {
                Side side = base;
                // The arrow's place along the bubble: the scene's (0), or one
                // of the others, counted from the end the scene's lies nearer.
                if (along > 0.0f)
                    side.arrowX = base.arrowX <= 0.5f ? along : 1.0f - along;
                if (along > 0.0f && std::fabs(side.arrowX - base.arrowX) < 1e-3f)
                    continue;
                for (int part = along > 0.0f || step > 0 ? -1 : 0; part < static_cast<int>(preferred.size()); ++part)
                    candidates.push_back({side, part, step * liftStep});
            }
    // Then anywhere on the layer above or below its tip, the arrow stretched
    // to reach it, nearest first: the places beside the object may all
    // hide candies the player looks at next.
    if (liftStep > 0.0f) {
        const float stepAcross = kRoamStep * m_width * scale;
        const float stepUp = kRoamStep * m_height * scale;
        const int acrossSteps = static_cast<int>((right - left) / stepAcross) + 1;
        const int upSteps = static_cast<int>((top - bottom) / stepUp) + 1;
        std::vector<Candidate> roaming;
        for (const Side& side : sides)
            for (int up = 0; up <= upSteps; ++up)
                for (int across = -acrossSteps; across <= acrossSteps; ++across)
                    roaming.push_back({side, -1, up * stepUp, across * stepAcross});
        std::stable_sort(roaming.begin(), roaming.end(), [](const Candidate& a, const Candidate& b) {
            return std::hypot(a.lift, a.across) < std::hypot(b.lift, b.across);
        });
        candidates.insert(candidates.end(), roaming.begin(), roaming.end());
    }
    // The first of the least cost.
    Candidate chosenCandidate = candidates.front();
    Cost least;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        const float* preferX = candidate.part < 0 ? nullptr : &preferred[candidate.part];
        const Vector2 tip = tipFor(candidate.side, nullptr, preferX);
        Rect bubble = bubbleAt(candidate.side, tip, candidate.lift);
        bubble.x += candidate.across;
        Cost cost;
        const float off = offLayer(bubble);
        cost.off = off <= kFits ? 0.0f : off;
        cost.named = CoverOf(bubble, named);
        cost.bombs = CoverOf(bubble, bombs);
        cost.hidden = std::round(HiddenOf(bubble, characters) / kHiddenStep) * kHiddenStep;
        cost.flipped = (candidate.side.alignment.y < 0.5f) != (A.y < 0.5f);
        if (i == 0 || cost < least) {
            least = cost;
            chosenCandidate = candidate;
        }
    }
    const Side chosen = chosenCandidate.side;
    const bool chosenPrefers = chosenCandidate.part >= 0;
    const float chosenPreferX = chosenPrefers ? preferred[chosenCandidate.part] : 0.0f;
    const float chosenLift = chosen.alignment.y < 0.5f ? chosenCandidate.lift : -chosenCandidate.lift;
    if (!(chosen.alignment == sides[0].alignment) || chosen.arrowX != sides[0].arrowX) {
        m_alignment = chosen.alignment;
        m_arrow.X = chosen.arrowX;
        Place();
    }
    const Rect* into = nullptr;
    const Vector2 tip = tipFor(chosen, &into, chosenPrefers ? &chosenPreferX : nullptr);
    m_hasTipShape = into != nullptr;
    if (into)
        m_tipShape = Vector2(into->x + into->width / 2, into->y + into->height / 2);
    const Vector2 held(tip.x + chosenCandidate.across, tip.y + chosenLift);
    if (!(Position.Get() == held))
        Position.Set(held);
    m_placed = true;
    m_placedTip = tip;
    AimArrow(tip);
}

void TutorialNode::PlaceUnpointed()
{
    if (!m_built) {
        Build();
        m_built = true;
    }
    m_unpointed = true;
    m_placed = true;
    if (m_arrowPiece)
        m_arrowPiece->Visibility.Set(false);
    // Across the middle of the layer, at the scene's height, whole on the
    // layer at the largest size its fade springs it to.
    if (Node* parent = get_parent()) {
        const Rect layerGlobal = get_top()->GetBounds();
        const Vector2 l0 = parent->world_to_local({layerGlobal.x, layerGlobal.y});
        const Vector2 l1 =
            parent->world_to_local({layerGlobal.x + layerGlobal.width, layerGlobal.y + layerGlobal.height});
        const float left = std::min(l0.x, l1.x) + kLayerMargin, right = std::max(l0.x, l1.x) - kLayerMargin;
        const float bottom = std::min(l0.y, l1.y) + kLayerMargin, top = std::max(l0.y, l1.y) - kLayerMargin;
        const float scale = m_scale * kSpringScale;
        const Rect bubble = GetBounds();
        const Vector2 position = Position.Get();
        const float x = (left + right) / 2 - (bubble.x + bubble.width / 2) * scale;
        const float y0 = position.y + bubble.y * scale, y1 = y0 + bubble.height * scale;
        const float dy = y0 < bottom ? bottom - y0 : (y1 > top ? top - y1 : 0.0f);
        Position.Set({x, position.y + dy});
    }
    if (Node* target = FindTargetNode())
        target->Visibility.Set(false);
}

bool TutorialNode::IsTargetOutOfReach()
{
    const auto* circle = dynamic_cast<const TutorialCircle*>(m_target.empty() ? nullptr : FindTargetNode());
    return circle && circle->IsOutOfReach();
}

bool TutorialNode::HasTargetObject()
{
    Node* target = m_target.empty() ? nullptr : FindTargetNode();
    Rect rect;
    std::vector<Rect> parts;
    if (const auto* circle = dynamic_cast<const TutorialCircle*>(target))
        return circle->FindObject(rect, parts);
    return target && FindTargetParts(rect, parts);
}

void TutorialNode::Nod()
{
    if (m_frozen)
        return;
    get_animations().add_and_start(std::make_unique<BubbleNod>(this, m_scale, kNodSwell, kNodTime), "Nod");
}

void TutorialNode::SetKeepClear(const std::string& names)
{
    m_keepClear = Words(names);
}

void TutorialNode::SetShowAfter(const std::string& names)
{
    m_showAfter = Words(names);
}

Node* TutorialNode::DisplayNode()
{
    auto* circle = m_target.empty() ? nullptr : dynamic_cast<TutorialCircle*>(FindTargetNode());
    Level* level = circle ? circle->GetLevel() : nullptr;
    return level ? level->GetDisplayNode() : nullptr;
}

void TutorialNode::FindShapesToSpare(std::vector<Rect>& named, std::vector<Rect>& bombs, std::vector<Rect>& characters)
{
    named.clear();
    bombs.clear();
    characters.clear();
    auto* circle = m_target.empty() ? nullptr : dynamic_cast<TutorialCircle*>(FindTargetNode());
    Level* level = circle ? circle->GetLevel() : nullptr;
    Node* parent = get_parent();
    if (!level || !parent)
        return;
    // The level answers on the circle's layer, the circle's parent's
    // coordinates; the bubble places itself in its own parent's.
    Node* circleParent = circle->get_parent();
    auto toParent = [&](std::vector<Rect>& rects) {
        for (Rect& rect : rects) {
            const Rect global =
                circleParent ? vexo::math::TransformRect2D(rect, circleParent->get_world_transform()) : rect;
            rect = GlobalToLocal(*parent, global);
        }
    };
    if (!circle->GetBoundsQuery().empty() && level->FindNamedParts(circle->GetBoundsQuery(), named))
        toParent(named);
    else
        named.clear();
    level->FindShapeParts(kShapeBomb, bombs);
    toParent(bombs);
    level->FindShapeParts(kShapeCandy, characters);
    std::vector<Rect> monsters;
    level->FindShapeParts(kShapeMonster, monsters);
    characters.insert(characters.end(), monsters.begin(), monsters.end());
    toParent(characters);
}

std::vector<Rect> TutorialNode::KeepClearRects()
{
    std::vector<Rect> rects;
    Node* display = m_keepClear.empty() ? nullptr : DisplayNode();
    Node* parent = get_parent();
    if (!display || !parent)
        return rects;
    std::vector<Rect> global;
    for (const std::string& name : m_keepClear)
        if (Node* node = display->find_child(vexo::Atom(name), true))
            CollectDrawn(*node, global);
    for (const Rect& rect : global)
        rects.push_back(GlobalToLocal(*parent, rect));
    return rects;
}

bool TutorialNode::IsShowAfterSeen()
{
    Node* display = m_showAfter.empty() ? nullptr : DisplayNode();
    if (!display)
        return false;
    for (const std::string& name : m_showAfter)
        if (Node* node = display->find_child(vexo::Atom(name), true); node && Seen(*node))
            return true;
    return false;
}

bool TutorialNode::ReadyToPlace(const Rect& object, const std::vector<Rect>& parts)
{
    if (!m_foundOnce) {
        m_foundOnce = true;
        m_foundAt = m_time;
    }
    // Still: the centre stays near where it was when it last stopped, by
    // the size of its smallest shape (of the object itself without shapes).
    const Vector2 centre(object.x + object.width / 2, object.y + object.height / 2);
    float side = std::min(object.width, object.height);
    for (const Rect& part : parts)
        side = std::min(side, std::min(part.width, part.height));
    const float still = std::max(kStillLeast, kStillOfSide * side);
    if (!m_stillKnown || std::hypot(centre.x - m_stillCentre.x, centre.y - m_stillCentre.y) > still) {
        m_stillKnown = true;
        m_stillCentre = centre;
        m_stillSince = m_time;
    }
    if (m_time - m_foundAt < kShowAfterLimit && IsShowAfterSeen())
        return false;
    return !(m_settle > 0.0f && m_time - m_stillSince < m_settle && m_time - m_foundAt < kSettleLimit);
}

void TutorialNode::AimArrow(const Vector2& tip)
{
    m_aimedTip = tip;
    if (!m_arrowPiece)
        return;
    const Vector2 mirror(m_alignment.x < 0.5f ? -1.0f : 1.0f, m_alignment.y > 0.5f ? -1.0f : 1.0f);
    // The tip from the bubble's own tip, in the bubble's coordinates (it
    // springs open about its position).
    const Vector2 scale = Scale.Get();
    const Vector2 position = Position.Get();
    Vector2 t(0.0f, 0.0f);
    if (std::fabs(scale.x) > 1e-3f && std::fabs(scale.y) > 1e-3f)
        t = Vector2((tip.x - position.x) / scale.x, (tip.y - position.y) / scale.y);
    // The arrow's far end, where it leaves the bubble: the corner of its
    // picture across from its anchor, mirrored as the arrow is.
    const Vector2 size = TutorialFrameAtlas::Instance().FrameSize(m_arrow.Type);
    const Vector2 anchor = m_arrow.Anchor;
    const Vector2 picture((anchor.x >= 0.5f ? 0.0f : size.x) - anchor.x * size.x,
                          (anchor.y >= 0.5f ? 0.0f : size.y) - anchor.y * size.y);
    const Vector2 base(picture.x * mirror.x, picture.y * mirror.y);
    const Vector2 reach(base.x - t.x, base.y - t.y);
    const float length = std::hypot(base.x, base.y);
    if (std::hypot(t.x, t.y) < 0.01f || length < 0.01f || std::hypot(reach.x, reach.y) < 0.01f) {
        m_arrowPiece->Position.Set({0.0f, 0.0f});
        m_arrowPiece->Rotation.Set(0.0f);
        m_arrowPiece->Scale.Set(mirror);
        return;
    }
    const float reachLength = std::hypot(reach.x, reach.y);
    m_arrowPiece->Position.Set(t);
    if (reachLength <= length) {
        // Nearer than the picture reaches: the whole arrow shrinks.
        const float stretch = reachLength / length;
        m_arrowPiece->Rotation.Set(std::atan2(reach.y, reach.x) - std::atan2(base.y, base.x));
        m_arrowPiece->Scale.Set({mirror.x * stretch, mirror.y * stretch});
        return;
    }
    // Farther: the arrow grows along its length only (the picture's height),
    // keeping its width, so that a far object gets a longer arrow, not a
    // wider one (a picture stretched both ways grows into a wedge whose
    // magnified pixels show as steps).
    const float along = std::fabs(picture.y) > 0.01f
                            ? std::sqrt(reachLength * reachLength - picture.x * picture.x) / std::fabs(picture.y)
                            : reachLength / length;
    const Vector2 grown(base.x, base.y * along);
    m_arrowPiece->Rotation.Set(std::atan2(reach.y, reach.x) - std::atan2(grown.y, grown.x));
    m_arrowPiece->Scale.Set({mirror.x, mirror.y * along});
}

void RegisterTutorialNodeNode()
{
    vexo::lib3d::node::RegisterCreator(
        TutorialNode::class_type_name(),
        [](const vexo::Atom& name, Node* parent) -> Node* { return new TutorialNode(name, parent); });
}
