#pragma once
// The sprite of a link: a code-made Sprite that keeps the quad the engine
// computes for any sprite but, instead of joining the sprite batches, hands
// a link record to the LinksRenderer of the render list it is drawn into,
// which draws every link of the list in one call as a strip whose left third
// has colour 0, whose right third has colour 1 and whose middle third blends
// them.
//
// The record points into the node (its quad and colours), so nothing is
// allocated per link and frame; it must stay valid until the list is
// flushed, as sprite models do.
//
// Main thread only.
#include <cstdint>

#include "vexo/color.h"
#include "vexo/lib3d/node/sprite.h"

// What the links renderer reads of one link.
struct LinkRecord {
    // Corners 0 and 1 are the ends of the left edge, corner 2 the right-edge
    // corner in corner 1's row, corner 3 the one in corner 0's row; layer 0's
    // texture coordinates; the world transform (or the identity flag when
    // the corners are already in world space); texture slot 0 the picture,
    // slot 1 its alpha image when it has one.
    const vexo::lib3d::hard::SpriteModel* quad = nullptr;
    // Two ARGB colours: index 0 for the left edge, index 1 for the right.
    const std::uint32_t* colors = nullptr;
    float globalZ = 0.0f;
    bool hasSeparateAlpha = false;
    // Moves on to a number never used before whenever what the strip's
    // vertices are made of may have changed (the quad's corners and texture
    // coordinates, the transform, the colours); 0: not kept, so the strip is
    // always written anew.
    std::uint64_t revision = 0;
};

class LinkNode : public vexo::lib3d::node::Sprite {
public:
    // An empty sprite, the last child of parent; both colours opaque white
    // until SetColors.
    LinkNode(const vexo::Atom& name, Node* parent);
    // A copy with the source's colours; its record points into the copy.
    LinkNode(const LinkNode& source);
    ~LinkNode() override;

    // Colour 0 from a, colour 1 from b, each packed as alpha 255, then red,
    // green and blue: the channel times 255 truncated toward zero, its low 8
    // bits kept. The colours' own alpha is not used.
    void SetColors(const vexo::Color& a, const vexo::Color& b);
    std::uint32_t GetColor(int index) const { return m_colors[index & 1]; }

    const LinkRecord& GetRecord() const { return m_record; }

    // The world transform goes out of date: the record's revision moves on.
    void invalidate_transform() override;

    // ---- Drawing ----
    // The texture slots of the hardware being drawn: slot 0 the frame's
    // texture, and slot 1 its alpha texture when the picture has a separate
    // alpha image (the links renderer makes its own material, so the
    // sprite's is left alone).
    void update_material_opacity(vexo::lib3d::hard::Hardware* hardware) override;
    // The global Z and the world transform into the record, which goes to
    // the list's links renderer while the node's Visibility is set; nothing
    // goes to the sprite batches.
    void fill_render_model(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;
    // A link whose last frame found its picture's texture on the same
    // hardware hands its record on again, after the view test (on its kept
    // view bounds while it has not moved), without looking its slots up
    // anew, while no texture changed (the texture generation stays) and its
    // quad needs no rebuild; anything else takes the sprite's full steps.
    void render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;
    // The sprite's quad anew; the record's revision moves on.
    void rebuild_geometry(vexo::lib3d::hard::Hardware* hardware) override;

private:
    void touch();

    std::uint32_t m_colors[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    LinkRecord m_record;
    // The hardware and texture generation the slots were looked up for;
    // no hardware while they are not to be reused.
    vexo::lib3d::hard::Hardware* m_kept_hardware = nullptr;
    std::uint64_t m_kept_generation = 0;
};

// One colour as the link strip's vertices carry it (see SetColors).
std::uint32_t PackLinkColor(const vexo::Color& color);
