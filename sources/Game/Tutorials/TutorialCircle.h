#pragma once
// TutorialCircle: the highlight of a tutorial hint. It asks the level every
// drawn frame for the rectangle of the object its BoundsQuery names
// (Level::FindObjectBounds), centres itself on it and sizes itself round it
// with a margin of kMarginOfSide of the object's smaller side; four fade
// bands darken the screen outside the circle up to kBand pixels away.
//
// Scene files: "TutorialCircle" with "Width", "Height" (numbers),
// "BoundsQuery" (a query text) and "Fade" (bool, true by default; false
// builds no sprites, the circle still follows its object). The pieces are
// five Sprite children of size (1, 1), so that each Scale is its extent in
// pixels: "Circle" (data/tutorials/circle, anchor centre), "Left" and three
// named "Right" (right, top, bottom; data/tutorials/fade). A circle that
// already has a child "Circle" (a copy, or a scene that gives them) takes
// its pieces from its own children by name in that order.
//
// Bounds: a zero rectangle until an object was found; then the rectangle
// centred on the node of kBoundsOfInner times the inner size
// (kInnerOfObject times the object). The object's own rectangle is kept for
// the hint's bubble, whose arrow points at it (TutorialNode's "Target"),
// while the query answers with it: when the query answers nothing (the
// object went, or no longer is what the hint points at), the circle draws
// nothing and the bubble has no object to point at, never empty space.
//
// Aim (set by the tutorial loader): a hint that asks for a tap has its
// query answered only with what a tap takes (HintAim, HintQueries.h).
//
// "Spots" (bool, false by default): instead of the veil and its circle the
// highlight lights the object's own shapes, one "Spot" sprite
// (data/tutorials/spot, a ring of light) round each shape of the group or
// pile, kSpotOfPart times its size: the light falls on the group and not on
// its neighbours. The circle still follows the object's rectangle as above.
//
// Main thread only; the level outlives the hint scenes that hold circles.
#include <string>
#include <vector>

#include "sources/Game/Level/HintQueries.h"
#include "vexo/lib3d/node/node.h"

class Level;
namespace vexo::lib3d::node {
class Sprite;
}

class TutorialCircle : public vexo::lib3d::node::Node {
public:
    // The margin round the object, as a part of its smaller side.
    static constexpr float kMarginOfSide = 0.8f;
    // The fade bands reach this far (pixels) past the circle's edge.
    static constexpr float kBand = 3000.0f;
    // The inner size as a part of the object's, and the bounds' size as a
    // multiple of the inner size.
    static constexpr float kInnerOfObject = 0.6f;
    static constexpr float kBoundsOfInner = 1.5f;
    // A spot's size as a multiple of its shape's.
    static constexpr float kSpotOfPart = 1.16f;

    TutorialCircle(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    // Keeps the source's settings, level and Fade flag; its pieces are the
    // copies of the source's children.
    TutorialCircle(const TutorialCircle& source);

    // "TutorialCircle".
    static const vexo::Atom& class_type_name();
    vexo::lib3d::node::Node* clone() const override;

    void SetLevel(Level* level) { m_level = level; }
    Level* GetLevel() const { return m_level; }
    void SetBoundsQuery(const std::string& query) { m_boundsQuery = query; }
    const std::string& GetBoundsQuery() const { return m_boundsQuery; }
    void SetAim(HintAim aim) { m_aim = aim; }
    HintAim GetAim() const { return m_aim; }

    // Asks the level for the object and follows it, then draws as a node;
    // its pieces only while the query answers.
    void render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;
    vexo::math::Rect<float> GetBounds() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;

    // Adds the pieces when missing and places them by Width and Height.
    void Build();
    // Asks the level for the object and follows it; false (nothing moves,
    // the pieces hide) without a query, a level or an answer.
    bool Track();
    // The level's answer to the query now (the rectangle and the shapes'
    // rectangles, as Track follows them); false without one. `byName`:
    // whether the query itself answered (not the group that takes the place
    // of a named one a tap took, which must be as large as the named group
    // was when last found).
    bool FindObject(vexo::math::Rect<float>& rect, std::vector<vexo::math::Rect<float>>& parts,
                    bool* byName = nullptr) const;
    // Follows the rectangle (x, y, w, h) of the display layer, made of the
    // parts (the shapes' rectangles, same coordinates; empty: none known).
    void Follow(const vexo::math::Rect<float>& rect, const std::vector<vexo::math::Rect<float>>& parts = {});

    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    void SetSize(float width, float height);
    vexo::math::Vector2<float> GetInnerSize() const { return {m_innerWidth, m_innerHeight}; }
    bool IsFound() const { return m_found; }
    // The query answered at the last look (Track, or Follow).
    bool IsFoundNow() const { return m_foundNow; }
    // At the last look the query, aimed at taps, had no answer, but named
    // something all the same (a bubbled candy, a monster, none of which a
    // tap takes now): there is nothing to point at, and the hint shows
    // without pointing rather than wait.
    bool IsOutOfReach() const { return m_outOfReach; }
    // The rectangle of the object followed (the display layer's
    // coordinates, as Follow took it); false while the query has no answer.
    bool GetObjectRect(vexo::math::Rect<float>& rect) const
    {
        if (m_foundNow)
            rect = m_object;
        return m_foundNow;
    }
    // The rectangles of the object's shapes as last found (the display
    // layer's coordinates); empty until found.
    const std::vector<vexo::math::Rect<float>>& GetObjectParts() const { return m_parts; }
    bool GetFade() const { return m_fade; }
    bool GetSpots() const { return m_spots; }
    void SetSpots(bool spots) { m_spots = spots; }
    // The spot sprites in use (one a part, while spots are on).
    std::vector<vexo::lib3d::node::Sprite*> GetSpotSprites() const;
    vexo::lib3d::node::Sprite* GetCircleSprite() const { return m_circle; }

private:
    vexo::lib3d::node::Sprite* AddSprite(const char* name, const char* picture,
                                         const vexo::math::Vector2<float>& anchor);
    void PlaceSprite(vexo::lib3d::node::Sprite* sprite, float x, float y, float w, float h);
    // Finds the pieces among the direct children; false without "Circle".
    bool FindPieces();
    // One spot a part, round each part (spots on).
    void PlaceSpots();
    // Hides every piece (the query has no answer).
    void HidePieces();

    float m_innerWidth = 0.0f;
    float m_innerHeight = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    vexo::lib3d::node::Sprite* m_left = nullptr;
    vexo::lib3d::node::Sprite* m_right = nullptr;
    vexo::lib3d::node::Sprite* m_top = nullptr;
    vexo::lib3d::node::Sprite* m_bottom = nullptr;
    vexo::lib3d::node::Sprite* m_circle = nullptr;
    Level* m_level = nullptr;
    std::string m_boundsQuery;
    bool m_fade = true;
    bool m_found = false;
    bool m_foundNow = false;
    bool m_outOfReach = false;
    // The shapes of the named group when the query last found it.
    std::size_t m_namedSize = 0;
    HintAim m_aim = HintAim::Named;
    bool m_spots = false;
    vexo::math::Rect<float> m_object{0, 0, 0, 0};
    std::vector<vexo::math::Rect<float>> m_parts;
};

// Registers the node type "TutorialCircle".
void RegisterTutorialCircleNode();
