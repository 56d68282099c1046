#pragma once
// FragmentSprite: a sprite that shows only a rectangle of layer 0's frame,
// in place, so a bar can grow or shrink over a fixed background (the loading
// screen's progress fill sets it with set_fragment). Batched like a plain
// sprite. Scene files make it as "FragmentSprite".
//
// Properties, after the sprite's: "Fragment" (rectangle x y width height,
// default 0 0 1 1): the part to show, in units of the whole frame, or, with
// "AbsoluteFragment" (bool, default false) set, in pixels of the sprite's
// width and height. Both mark the quad for a rebuild; neither is saved.
//
// The quad lies where that part lies in the whole picture, shifted by the
// sprite's anchor offset; Size gives the anchor offset but does not stretch
// the quad, and Tile, TileOffset and a second layer are not used. The flips
// mirror the texture coordinates only.
#include "vexo/lib3d/node/sprite.h"

namespace vexo::lib3d::node {

class FragmentSprite : public Sprite {
public:
    FragmentSprite(const Atom& name, Node* parent);
    FragmentSprite(const FragmentSprite& source);
    ~FragmentSprite() override;

    // The registry and type name: "FragmentSprite".
    static const Atom& class_type_name();

    properties::DependencyProperty<math::Rect<float>, 1> Fragment;
    properties::DependencyProperty<bool, 1> AbsoluteFragment;

    // Sets "Fragment" (the quad is rebuilt before the next draw).
    void set_fragment(const math::Rect<float>& fragment) { Fragment.Set(fragment); }

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    // The quad of the fragment into the sprite model.
    void rebuild_geometry(hard::Hardware* hardware) override;
    // "Fragment" and "AbsoluteFragment" from text; anything else as a sprite.
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void connect();
};

} // namespace vexo::lib3d::node
