// The "SwitchTexture" action kind.
#include "vexo/animation/xml/action/switch_texture_loader.h"

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/sprite.h"

namespace vexo::animation::xml::action {

bool SwitchTextureLoader::OnAttribute(const std::string& name, const std::string& value)
{
    if (name == "Atlas") {
        parameters.atlas = value;
        return true;
    }
    if (name == "Texture") {
        parameters.texture = value;
        return true;
    }
    if (name == "Frame") {
        parameters.frame = value;
        return true;
    }
    // An index that does not convert answers false and so falls through to the common attributes,
    // which refuse the name.
    if (name == "Index")
        return converter::ParseInt(value, parameters.index);
    return false;
}

ActionFunction SwitchTextureLoader::create_action()
{
    return [parameters = parameters](lib3d::node::Node* node) { SwitchTexture(node, parameters); };
}

void SwitchTextureLoader::SwitchTexture(lib3d::node::Node* node, const Parameters& parameters)
{
    // The cast gives null for a null node as well as for another node type, which is why the
    // message tests node before it reads the name.
    auto* sprite = dynamic_cast<lib3d::node::Sprite*>(node);
    if (!sprite)
        throw Gluck("vexo\\animation\\xml\\action\\SwitchTextureLoader",
                    "TextureSwitcher cannot be in \"" + (node ? node->Name.Get().GetName() : std::string()) +
                        "\", node should be a Sprite");
    // With "Texture" set, "Atlas", "Frame" and "Index" are ignored. The last argument of each call
    // below is the layer.
    if (!parameters.texture.empty()) {
        sprite->set_image(filesystem::String(parameters.texture), false, 0);
    } else if (!parameters.atlas.empty()) {
        // A frame name beats an index: "Frame" of "open" with "Index" 3 shows "open", and 3 is
        // never read.
        if (parameters.frame.empty())
            sprite->set_atlas_frame_index(filesystem::String(parameters.atlas), parameters.index, 0);
        else
            sprite->set_atlas_frame(filesystem::String(parameters.atlas), Atom(parameters.frame), 0);
    } else if (parameters.frame.empty()) {
        // An element without any attributes of this kind arrives here with index 0 and puts the
        // sprite on frame 0.
        sprite->set_frame_index(parameters.index, 0);
    } else {
        sprite->set_frame(Atom(parameters.frame), 0);
    }
}

} // namespace vexo::animation::xml::action
