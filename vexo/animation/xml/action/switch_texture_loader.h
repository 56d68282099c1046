#pragma once
// The "SwitchTexture" action kind: changes what layer 0 of the target sprite
// shows, first match wins:
//   "Texture" given: that picture;
//   "Atlas" given: the frame named "Frame" of that atlas, else the frame at
//                  "Index";
//   neither: the frame named "Frame" of the atlas the sprite shows, else the
//            frame at "Index" of it.
// "Index" is 0 when not given. Pictures and atlases are loaded at once when
// they are not loaded yet; a frame the loaded atlas lacks throws
// material::TextureAtlasFrameException.
//
// Run on a node that is not a sprite the action throws vexo::Gluck
// ("vexo\animation\xml\action\SwitchTextureLoader", "TextureSwitcher cannot
// be in \"<Name>\", node should be a Sprite").
//
// Attributes: "Texture", "Atlas" (paths), "Frame" (name), "Index" (integer;
// a value that is not one is refused).
#include <string>

#include "vexo/animation/xml/action/abstract_loader.h"

namespace vexo::animation::xml::action {

class SwitchTextureLoader : public AbstractLoader {
public:
    struct Parameters {
        std::string atlas;
        std::string frame;
        int index = 0;
        std::string texture;
    };

    bool OnAttribute(const std::string& name, const std::string& value) override;
    ActionFunction create_action() override;

    static void SwitchTexture(lib3d::node::Node* node, const Parameters& parameters);

    Parameters parameters;
};

} // namespace vexo::animation::xml::action
