#pragma once
// TutorialNode: the text bubble of a tutorial hint. A nine-piece frame from
// the frame atlas "data/tutorials/frame.atlas" around a phrase of the text
// dictionary and optional content (pictures of the hint scene, with an
// overlay panel scaled to them), and an optional arrow from the bubble to
// what the hint talks about. Hint scenes place it as "Frame"; the tutorial
// gives it its phrase id and closes the hint on a tap inside its bounds.
//
// Scene files: "TutorialNode" with the attributes "TextId", "Font" (a font
// resource: it measures the margin and draws the text; without one the text
// draws in data/tutorials/tutorial.font and the margin is kDefaultMargin
// pixels), "Width" (kDefaultWidth), "FixPosition" (false) and "Scale" (1);
// the elements "MinimumSize" and "Alignment" (attribute "Value": two
// numbers), "Arrow" ("Type": a frame of the atlas, "SideWidth", "X",
// "Anchor"), "Content" (a ContentNode child) and "ContentOverlay" (a
// ContentOverlayPanel under the content).
//
// Arrange (the layout pass): Width, MinimumSize and, unless FixPosition, the
// position scale from the kDesignWidth x kDesignHeight design screen to the
// layer's size, always from the loaded values, so that a second pass changes
// nothing.
//
// Build (first render, once): the pieces, the text and the content are
// placed; Width and Height become the bubble's size (text and content plus
// margins and corners, at least MinimumSize; the content sits above the
// text, centred across); Alignment picks the point of
// the bubble at the node's position; an arrow moves the bubble beside its
// tip. A bubble that already has a direct child "Fill" (a copy, or a scene
// that gives the pieces) takes its pieces from its own children by name.
//
// Target (attribute "Target": the name of a node of the hint scene, found
// in the nearest ancestor that holds one): the arrow points at that node's
// object, wherever the object is. Every drawn frame the bubble's tip (its
// position) goes to the object's top edge with the bubble above it, or to
// its bottom edge with the bubble below it: to the edge's middle, or to the
// point of the edge nearest to it that keeps the bubble on the layer. The
// scene's Alignment (and the arrow's X) is the side taken first. Where the
// bubble goes is weighed, in this order: whole on the layer (and clear of
// the KeepClear pieces); over none of the shapes of the objects its lesson
// names (every object the target circle's query matches, its own object
// among them: the words are about all of them); over none of the field's
// lightning bombs; over the fewest of its candies and monsters (the taps a
// player looks for whatever the lesson says), each weighed by how much of
// it the bubble covers past its rim, in tenths of a candy; on the scene's
// side, above or below. The places weighed, in order of preference (the
// nearest to the object first): the scene's side, across (Alignment x and
// the arrow's X mirrored), above or below, and both; then on each the arrow
// moved along the bubble (kArrowPlaces) and the tip into each shape along
// the object's edge; then all of them with the bubble held further off its
// tip, a step at a time (kLiftSteps), its arrow stretched to reach; then,
// nearest first, the bubble anywhere on the layer beyond its tip, moved
// across and further off in steps of an eighth of its size. The first
// place of the least weight is taken: with nothing in the way, the scene's
// side as it stands. "On the layer" keeps a margin
// from its edges, and every place is weighed at the largest size the hint's
// fade springs the bubble to. A
// TutorialCircle target gives the rectangle of the object it follows, once
// it has found one; another node its global bounds. When the circle knows the
// shapes that make its object, the tip goes inside the shape nearest the
// bubble (not onto the rim between shapes), and stays in that shape while
// it remains one of the object's shapes and the tip can reach it with the
// bubble on the layer: it does not hop between shapes that settle at about
// one height. While the target has
// no object (none found yet, or no node of that name) the bubble draws
// nothing, however long that takes (a group forms as its candies settle; a
// monster's group once a candy of its colour links to it): a bubble that
// points at something is never seen pointing at nothing or standing at its
// scene position, and never jumps from there to its object. Once found, it
// keeps the object's last place when the object goes (the arrow hidden
// while the target has none). Without a Target the position is the scene's, scaled as above.
//
// Placed once: the side and the place are chosen when the bubble first
// shows and kept while its hint shows; the bubble never moves after that
// (its position is its tip's, or that held further off).
// When its object moves away from under the arrow's tip, the arrow alone
// turns and stretches from where it leaves the bubble to the object's new
// place (its tip into the shape nearest to where it pointed): nearer, the
// whole arrow shrinks; farther, it grows along its length only, keeping its
// width. A frozen bubble (Freeze: its hint is leaving) follows nothing. Before it is
// placed the bubble waits unseen (IsWaitingForTarget) until its object has
// been found, every node named by "ShowAfter" has gone from the screen (the
// level's title), and, with "Settle" seconds, the object has held still that
// long (its centre within kStillOfSide of its smallest shape, at most
// kSettleLimit seconds after it was found: a pile that never rests still
// gets its hint), by the time AddTime gives it. The wait for "ShowAfter" is
// bounded too: kShowAfterLimit seconds after the object was found.
//
// "KeepClear" (names of nodes under the level's display node, found through
// the target circle's level: the heads-up display's bars and buttons) and
// "ShowAfter" (the same, for what the bubble waits for) are words separated
// by spaces. A place of the bubble fits when the bubble at its sprung size
// lies on the layer and covers none of the drawn pieces (sprites and texts
// seen on the screen) of those nodes; the least covering place is taken
// when none fits.
//
// Main thread only.
#include <string>
#include <vector>

#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/layout/panel.h"

namespace vexo::lib3d::node {
class Sprite;
class Text;
} // namespace vexo::lib3d::node

// The frame pieces' sizes from "data/tutorials/frame.atlas": one table per
// process, read the first time a bubble is made with a parent.
class TutorialFrameAtlas {
public:
    struct Entry {
        std::string name;
        float width = 0.0f;
        float height = 0.0f;
    };
    static TutorialFrameAtlas& Instance();
    // Rereads the file (tests change the resources).
    void Reload();
    // The first entry of that name; (0, 0) without one.
    vexo::math::Vector2<float> FrameSize(const std::string& name) const;
    // The size of "cornerLB".
    vexo::math::Vector2<float> CornerSize() const { return FrameSize("cornerLB"); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    TutorialFrameAtlas();
    std::vector<Entry> m_entries;
};

// The bubble's content: its bounds are an explicit rectangle (0 at first;
// the bubble sets its size).
class ContentNode : public vexo::lib3d::node::Bounds {
public:
    ContentNode(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    ContentNode(const ContentNode& source);
    static const vexo::Atom& class_type_name();
    vexo::lib3d::node::Node* clone() const override;
    vexo::math::Rect<float> GetBounds() override { return m_rect; }
    // The union of the visible children but the one left out.
    vexo::math::Rect<float> ChildrenBounds(vexo::lib3d::node::Node* leftOut);
    void SetRect(const vexo::math::Rect<float>& rect) { m_rect = rect; }

private:
    vexo::math::Rect<float> m_rect{0, 0, 0, 0};
};

// The overlay over the content: a panel that arranges only once active.
class ContentOverlayPanel : public vexo::lib3d::node::layout::Panel {
public:
    ContentOverlayPanel(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    ContentOverlayPanel(const ContentOverlayPanel& source);
    static const vexo::Atom& class_type_name();
    vexo::lib3d::node::Node* clone() const override;
    void Arrange() override;
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    bool m_active = false;
};

class TutorialNode : public vexo::lib3d::node::layout::Layouter {
public:
    using Vector2 = vexo::math::Vector2<float>;
    // The design screen the bubbles are laid out on.
    static constexpr float kDesignWidth = 960.0f;
    static constexpr float kDesignHeight = 640.0f;
    // The margin round the text when no font gives one, and the width when
    // the scene gives none (pixels).
    static constexpr float kDefaultMargin = 12.0f;
    static constexpr float kDefaultWidth = 400.0f;
    // Settling: the object holds still while its centre stays within this
    // part of the smaller side of its smallest shape (of the object without
    // shapes; at least kStillLeast pixels) of where it was; a bubble waits
    // for that at most kSettleLimit seconds after its object was found.
    static constexpr float kStillOfSide = 0.15f;
    static constexpr float kStillLeast = 3.0f;
    static constexpr float kSettleLimit = 4.0f;
    // A bubble waits for its "ShowAfter" nodes to leave the screen at most
    // this long after its object was found (a title is read in about two
    // seconds; one that stays must not hold the hint for ever).
    static constexpr float kShowAfterLimit = 8.0f;
    // The places along the bubble (its X, from the end the scene's lies
    // nearer) that the arrow may take besides the scene's own, when there
    // the bubble would cover what its lesson is about.
    static constexpr float kArrowPlaces[] = {0.5f, 0.05f, 0.95f};
    // How many steps (each a quarter of its height) a bubble may be held
    // further off its tip, its arrow stretched, to leave that in sight.
    static constexpr int kLiftSteps = 6;
    struct Arrow {
        std::string Type;
        float SideWidth = 0.0f;
        float X = 0.5f;
        Vector2 Anchor{1.0f, 0.0f};
    };

    TutorialNode(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    // Takes the source's settings, unbuilt; its pieces are its own copied
    // children, found by name at its build.
    TutorialNode(const TutorialNode& source);

    // "TutorialNode".
    static const vexo::Atom& class_type_name();
    vexo::lib3d::node::Node* clone() const override;

    void SetTextId(const std::string& id) { m_textId = id; }
    const std::string& GetTextId() const { return m_textId; }
    void SetFont(const std::string& font) { m_font = font; }
    const std::string& GetFont() const { return m_font; }
    void SetAlignment(const Vector2& alignment) { m_alignment = alignment; }
    const Vector2& GetAlignment() const { return m_alignment; }
    void SetMinimumSize(const Vector2& size);
    const Vector2& GetMinimumSize() const { return m_minimumSize; }
    void SetWidth(float width);
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    bool IsBuilt() const { return m_built; }
    void SetFixPosition(bool fix) { m_fixPosition = fix; }
    void SetArrow(const Arrow& arrow) { m_arrow = arrow; }
    const Arrow& GetArrow() const { return m_arrow; }
    void SetBubbleScale(float scale) { m_scale = scale; }
    void SetTarget(const std::string& name);
    const std::string& GetTarget() const { return m_target; }
    // The target's object in the coordinates of the bubble's parent; false
    // without a target node or while it has no object.
    bool FindTargetRect(vexo::math::Rect<float>& rect);
    // The same with the rectangles of the object's shapes (a TutorialCircle
    // target's parts; none for another node), same coordinates.
    bool FindTargetParts(vexo::math::Rect<float>& rect, std::vector<vexo::math::Rect<float>>& parts);
    // True while the bubble has a target that has had no object yet: it
    // draws nothing then.
    bool IsWaitingForTarget() const;
    // Moves the tip to the target's object and the bubble to a side where
    // it stays on the layer (see Target above); builds first when needed.
    // Once placed, the bubble stays and only the arrow follows its object.
    void FollowTarget();
    // Game time for the settling wait (seconds).
    void AddTime(float dt) { m_time += dt; }
    // The bubble has its object but waits unseen before it is placed: for
    // the title to go or for its object to hold still. An object that has
    // gone again (taken by a tap before the bubble was placed) ends the
    // settling: the bubble waits for its target as before it was found.
    bool IsSettling() const { return !m_target.empty() && !m_placed && m_foundOnce && m_foundNow; }
    bool IsPlaced() const { return m_placed; }
    // The target had an object once and has none now (it went before the
    // bubble was placed: a tap took it).
    bool HasLostTarget() const { return m_foundOnce && !m_foundNow; }
    // The target is a highlight whose object is there but out of a tap's
    // reach (TutorialCircle::IsOutOfReach).
    bool IsTargetOutOfReach();
    // The target's object is there now (asked now, drawn or not: a
    // highlight's query answered by the level, another node's bounds).
    bool HasTargetObject();
    // Places the bubble where its scene puts it, without its arrow and with
    // its target's highlight hidden, and keeps it there: a lesson whose
    // object has gone is read all the same, pointing at nothing.
    void PlaceUnpointed();
    bool IsUnpointed() const { return m_unpointed; }
    // The hint is leaving: the bubble and its arrow stay as they are while
    // it fades out, not reaching for another object its query finds once
    // the tap that closed it took this one.
    void Freeze() { m_frozen = true; }
    // Answers a tap its hint keeps from the game while it is read: the
    // bubble swells by kNodSwell of its scale and back over kNodTime
    // seconds (a tap during a nod starts it again).
    void Nod();
    static constexpr float kNodSwell = 0.06f;
    static constexpr float kNodTime = 0.2f;
    void SetKeepClear(const std::string& names);
    void SetShowAfter(const std::string& names);
    void SetSettle(float seconds) { m_settle = seconds; }
    // The drawn pieces of the "KeepClear" nodes (the bubble's parent's
    // coordinates); empty without a level to find them through.
    std::vector<vexo::math::Rect<float>> KeepClearRects();
    // What the bubble leaves in sight where it can (the bubble's parent's
    // coordinates), through the target circle's level: the shapes of every
    // object the circle's query names, the field's lightning bombs, and its
    // candies and monsters. All empty without a level.
    void FindShapesToSpare(std::vector<vexo::math::Rect<float>>& named, std::vector<vexo::math::Rect<float>>& bombs,
                           std::vector<vexo::math::Rect<float>>& characters);
    // A "ShowAfter" node is seen on the screen.
    bool IsShowAfterSeen();
    // The language code whose line-breaking rules the text takes; the
    // environment's when empty (tests set it).
    static void SetLanguageOverride(const std::string& language);

    vexo::lib3d::node::Sprite* GetPiece(const std::string& name) const;
    vexo::lib3d::node::Text* GetText() const { return m_text; }
    ContentNode* GetContent() const { return m_content; }
    ContentOverlayPanel* GetContentOverlay() const { return m_overlay; }
    const std::vector<vexo::lib3d::node::Node*>& GetMovedPieces() const { return m_moved; }

    // The layout pass (see above).
    void Arrange() override;
    std::unique_ptr<vexo::lib3d::node::layout::Properties> CreateChildProperties(
        vexo::lib3d::node::Node& child) override;
    // The bubble's rectangle: CornerLB's corner and the size; before the
    // build the rectangle that Alignment places round the origin.
    vexo::math::Rect<float> GetBounds() override;
    // (Width, Height).
    vexo::math::Vector2<float> GetDesiredSize() override;
    // Builds on the first render.
    void render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;
    void Build();
    // The bubble's rectangle round its tip (the origin) for an alignment and
    // the arrow's place along it (Arrow X), before the bubble's Scale: the
    // pieces' places after the build with them.
    vexo::math::Rect<float> BubbleAround(const Vector2& alignment, float arrowX) const;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    vexo::lib3d::node::Sprite* AddFramePiece(const char* nodeName, const std::string& frameName);
    void PlaceFramePiece(vexo::lib3d::node::Sprite* piece, float x, float y, float w, float h);
    void FindPieces();
    void MovePieces(float dx, float dy);
    float Margin() const;
    // Places the built pieces for the alignment (steps 7 to 11 of the build).
    void Place();
    // The shift the arrow gives the pieces for an alignment and the arrow's
    // place along the bubble; (0, 0) without an arrow.
    Vector2 ArrowShift(const Vector2& alignment, float arrowX) const;
    vexo::lib3d::node::Node* FindTargetNode();
    // The level's display node, through the target circle's level.
    vexo::lib3d::node::Node* DisplayNode();
    // Whether the bubble may be placed now (see Placed once above).
    bool ReadyToPlace(const vexo::math::Rect<float>& object, const std::vector<vexo::math::Rect<float>>& parts);
    // The arrow from its place on the placed bubble to a tip (the bubble's
    // parent's coordinates).
    void AimArrow(const Vector2& tip);

    std::string m_textId;
    std::string m_font;
    Vector2 m_alignment{0.0f, 0.0f};
    Vector2 m_minimumSize{0.0f, 0.0f};
    float m_width = kDefaultWidth;
    float m_height = 300.0f;
    bool m_built = false;
    bool m_fixPosition = false;
    Arrow m_arrow;
    vexo::lib3d::node::Sprite* m_fill = nullptr;
    vexo::lib3d::node::Sprite* m_cornerLT = nullptr;
    vexo::lib3d::node::Sprite* m_cornerLB = nullptr;
    vexo::lib3d::node::Sprite* m_cornerRT = nullptr;
    vexo::lib3d::node::Sprite* m_cornerRB = nullptr;
    vexo::lib3d::node::Sprite* m_sideL = nullptr;
    vexo::lib3d::node::Sprite* m_sideR = nullptr;
    vexo::lib3d::node::Sprite* m_sideB = nullptr;
    vexo::lib3d::node::Sprite* m_sideT = nullptr;
    vexo::lib3d::node::Sprite* m_arrowPiece = nullptr;
    vexo::lib3d::node::Text* m_text = nullptr;
    ContentNode* m_content = nullptr;
    ContentOverlayPanel* m_overlay = nullptr;
    float m_scale = 1.0f;
    std::vector<vexo::lib3d::node::Node*> m_moved;
    // What Arrange scales from: the loaded values, and the position the
    // first arrangement found.
    float m_loadedWidth = kDefaultWidth;
    Vector2 m_loadedMinimumSize{0.0f, 0.0f};
    bool m_positionCaptured = false;
    Vector2 m_loadedPosition{0.0f, 0.0f};
    // What the build measured, for placing the pieces again.
    float m_margin = kDefaultMargin;
    bool m_textLaid = false;
    float m_textHeight = 0.0f;
    vexo::math::Rect<float> m_contentRect{0, 0, 0, 0};
    // "Target", its node once found, and whether the tip follows it.
    std::string m_target;
    vexo::WowPtr<vexo::lib3d::node::Node> m_targetNode;
    // Placing once: whether it is placed, the object's centre the stillness
    // is measured from and since when (m_time), when the object was first
    // found, and the display's nodes to keep clear of and to wait for.
    bool m_placed = false;
    bool m_unpointed = false;
    bool m_frozen = false;
    bool m_foundOnce = false;
    // The target had an object at the last FollowTarget.
    bool m_foundNow = false;
    float m_time = 0.0f;
    float m_foundAt = 0.0f;
    float m_settle = 0.0f;
    bool m_stillKnown = false;
    Vector2 m_stillCentre{0.0f, 0.0f};
    float m_stillSince = 0.0f;
    Vector2 m_placedTip{0.0f, 0.0f};
    Vector2 m_aimedTip{0.0f, 0.0f};
    std::vector<std::string> m_keepClear;
    std::vector<std::string> m_showAfter;
    // The centre of the shape the tip went into in the last frame (the
    // parent's coordinates), kept while that shape stays the target's.
    bool m_hasTipShape = false;
    Vector2 m_tipShape{0.0f, 0.0f};
};

// Registers the node type "TutorialNode".
void RegisterTutorialNodeNode();
