// The content check's "screens", what the player is shown
// (contentcheck_shown.h).
#include "contentcheck_shown.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "contentcheck_load.h"
#include "contentcheck_names.h"
#include "game/src/controls/control.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/scroll.h"
#include "game/src/controls/zoom.h"
#include "game/src/layer.h"
#include "game/src/panel.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "tests/support/memory_hardware.h"
#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/animation/xml/paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/pictureformat/format.h"
#include "vexo/wow_ptr.h"
#include "vexo/xml/parser/simple_parser.h"

namespace contentcheck {

using vexo::lib3d::node::Node;
using Rect = vexo::math::Rect<float>;

bool Shown(Node& node)
{
    for (Node* at = &node; at; at = at->get_parent())
        if (!at->Visibility.Get())
            return false;
    return node.get_global_opacity() > 0.05f;
}

namespace {

// Below this the player sees nothing of a node: its opacity, a picture's
// alpha (of 255).
constexpr float kClearOpacity = 0.01f;
// At or above this a picture hides what lies behind it.
constexpr float kOpaqueOpacity = 0.99f;
// A rectangle is within another when no edge of it lies more than this
// many screen pixels beyond the other's (the rounding of a layout).
constexpr float kEdgePixels = 1.0f;
// A finding that may be on its way is looked at again this much later; a
// rectangle that moved less than kStillPixels in that time stands still.
constexpr float kSecondLook = 0.5f;
constexpr float kStillPixels = 0.5f;

std::string Pixels(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
}

std::string Corners(const Rect& r)
{
    return "(" + Pixels(r.x) + ", " + Pixels(r.y) + ") to (" + Pixels(r.x + r.width) + ", " +
           Pixels(r.y + r.height) + ")";
}

std::string Strip(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    return path;
}

bool Blank(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0xA0; });
}

bool VisibleChain(Node& node)
{
    for (Node* at = &node; at; at = at->get_parent())
        if (!at->Visibility.Get())
            return false;
    return true;
}

// "data/...scene:12: Sprite "Panel"", or the node's type and name alone
// for a node the code made.
std::string NodeText(Node& node)
{
    const std::string named = node.get_type().GetName() + " " + Quoted(node.Name.Get().GetName());
    return node.get_defined_at().empty() ? named : node.get_defined_at() + ": " + named;
}

// What a node draws.
enum class Drawing { None, Picture, Colour, Text, Particles };

Drawing DrawingOf(Node& node)
{
    if (auto* text = dynamic_cast<vexo::lib3d::node::Text*>(&node))
        return Blank(text->get_text()) ? Drawing::None : Drawing::Text;
    if (dynamic_cast<vexo::lib3d::node::Sprite*>(&node))
        return Drawing::Picture;
    if (dynamic_cast<vexo::lib3d::node::Plane*>(&node))
        return Drawing::Colour;
    if (auto* emitter = dynamic_cast<mp::node::Emitter*>(&node))
        return emitter->get_emitter() && emitter->is_running() ? Drawing::Particles : Drawing::None;
    return Drawing::None;
}

// "the text is", "the particles are": what is drawn, in the words of a fault.
const char* DrawingIs(Drawing drawing)
{
    switch (drawing) {
    case Drawing::Text:
        return "the text is";
    case Drawing::Particles:
        return "the particles are";
    default:
        return "the picture is";
    }
}

void Walk(Node& node, const std::function<void(Node&)>& visit)
{
    visit(node);
    const std::vector<Node*> children = node.get_children();
    for (Node* child : children)
        if (child)
            Walk(*child, visit);
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x - kEdgePixels && inner.y >= outer.y - kEdgePixels &&
           inner.x + inner.width <= outer.x + outer.width + kEdgePixels &&
           inner.y + inner.height <= outer.y + outer.height + kEdgePixels;
}

bool Still(const Rect& a, const Rect& b)
{
    return std::fabs(a.x - b.x) < kStillPixels && std::fabs(a.y - b.y) < kStillPixels &&
           std::fabs(a.width - b.width) < kStillPixels && std::fabs(a.height - b.height) < kStillPixels;
}

// ---- the pixels a sprite shows ----

// The alpha of the pixels of a part of a picture: none clear, all clear,
// all opaque.
struct Alpha {
    bool known = false;
    bool clear = true;  // every pixel's alpha 0
    bool opaque = true; // every pixel's alpha full
};

// The alpha (0..255) of the pixel at `at` of a row in `format`.
int AlphaOf(vexo::pictureformat::Format format, const std::uint8_t* at)
{
    using namespace vexo::pictureformat;
    switch (format) {
    case BGRA:
    case RGBA:
        return at[3];
    case BGRKeyed:
        return at[0] == 0 && at[1] == 0 && at[2] == 0 ? 0 : 255;
    case X1R5G5B5:
        return (at[1] & 0x80) ? 255 : 0;
    case A4R4G4B4:
        return (at[1] >> 4) * 17;
    case R5G6B5Keyed:
        return at[0] == 0 && at[1] == 0 ? 0 : 255;
    case A8:
        return at[0];
    default:
        return 255;
    }
}

// The alpha of the columns x0..x1 and rows y0..y1 (rows counted from the
// picture's bottom, as they are stored) of a texture the memory hardware
// holds; unknown for any other.
Alpha AlphaOfTexture(vexo::lib3d::hard::TextureBase* base, int x0, int y0, int x1, int y1)
{
    Alpha alpha;
    auto* texture = dynamic_cast<memory_hardware::PixelTexture*>(base);
    if (!texture || !texture->loaded || texture->pixels.empty())
        return alpha;
    const vexo::pictureformat::Format format = texture->get_picture_format();
    const int bytes = vexo::pictureformat::BytesPerPixel(format);
    const int width = texture->get_content_width();
    const int height = texture->get_content_height();
    const int pitch = std::max(1, texture->get_storage_width()) * 4;
    if (bytes <= 0 || format == vexo::pictureformat::Other32)
        return alpha;
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height);
    y1 = std::clamp(y1, 0, height);
    if (x0 >= x1 || y0 >= y1 || static_cast<std::size_t>(pitch) * static_cast<std::size_t>(y1) > texture->pixels.size())
        return alpha;
    alpha.known = true;
    for (int y = y0; y < y1 && (alpha.clear || alpha.opaque); ++y) {
        const std::uint8_t* row = texture->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = x0; x < x1; ++x) {
            const int a = AlphaOf(format, row + static_cast<std::ptrdiff_t>(x) * bytes);
            alpha.clear = alpha.clear && a == 0;
            alpha.opaque = alpha.opaque && a == 255;
        }
    }
    return alpha;
}

// What a sprite's picture (its atlas frame, or the whole picture) is: the
// picture's file, the atlas and frame (when one), and its pixels' alpha.
struct Shows {
    std::string picture; // the picture's member ("data/windows/windows.png"), or its name without an ending
    std::string atlas;   // the atlas file, "" for a whole picture
    std::string frame;   // the frame's name
    Alpha alpha;         // of the part shown
    Alpha whole;         // of the whole picture
};

std::optional<Shows> ShowsOf(vexo::lib3d::node::Sprite& sprite, vexo::lib3d::hard::Hardware& hardware)
{
    if (sprite.get_layer_count() == 0)
        return std::nullopt;
    const std::shared_ptr<vexo::lib3d::material::TextureFrame>& frame = sprite.get_texture_frame(0);
    if (!frame || !frame->is_loaded())
        return std::nullopt;
    vexo::lib3d::hard::TextureSlot slot;
    frame->get_texture(&hardware, slot);
    if (!slot.texture)
        return std::nullopt;
    Shows shows;
    const int width = slot.texture->get_content_width();
    const int height = slot.texture->get_content_height();
    int x0 = 0, y0 = 0, x1 = width, y1 = height;
    const vexo::lib3d::material::AtlasFrame* atlasFrame = nullptr;
    try {
        atlasFrame = frame->get_frame();
    } catch (...) {
        return std::nullopt; // a frame the atlas lacks: the pictures check names it
    }
    if (atlasFrame) {
        shows.atlas = Strip(frame->get_atlas_path().str());
        shows.frame = atlasFrame->name.GetName();
        const float s = atlasFrame->scale > 0.0f ? atlasFrame->scale : 1.0f;
        x0 = static_cast<int>(std::floor(atlasFrame->x * s));
        x1 = static_cast<int>(std::ceil((atlasFrame->x + atlasFrame->width) * s));
        // Frames count rows from the top; the texture holds the bottom row first.
        y0 = height - static_cast<int>(std::ceil((atlasFrame->y + atlasFrame->height) * s));
        y1 = height - static_cast<int>(std::floor(atlasFrame->y * s));
    } else {
        shows.picture = Strip(frame->get_image_path().str());
    }
    vexo::lib3d::hard::TextureBase* alphaTexture = frame->get_alpha_texture(&hardware);
    vexo::lib3d::hard::TextureBase* source = alphaTexture ? alphaTexture : slot.texture;
    shows.alpha = AlphaOfTexture(source, x0, y0, x1, y1);
    // The whole picture only where its part is clear: is all of it?
    if (shows.alpha.known && shows.alpha.clear)
        shows.whole = AlphaOfTexture(source, 0, 0, width, height);
    return shows;
}

// The member of a picture named without its ending.
std::string PictureMember(const std::string& name)
{
    static const char* const kEndings[] = {".png", ".jpg", ".gif", ".bmp", ".ppm", ".pvr"};
    for (const char* ending : kEndings)
        if (!ReadMember(name + ending).empty())
            return name + ending;
    return name;
}

// The place ("FILE:LINE") of each phrase of the strings files the game
// file names, by key ("Section/Phrase"; a phrase of the section "default"
// by its name alone too). Read from the files' text: the game's reader of
// strings files takes the text service the screens read their texts from.
std::map<std::string, std::string> GamePhrasePlaces()
{
    std::map<std::string, std::string> places;
    std::vector<std::string> files;
    std::string error;
    WalkXml(
        ReadMember("data/tibbolumo.game"),
        [&](const Attribute& attribute) {
            if (attribute.parentElement == "Strings" && attribute.element == "Resource" && attribute.name == "Path")
                files.push_back(Strip(attribute.value));
        },
        error);
    for (const std::string& file : files) {
        std::string section;
        WalkXml(
            ReadMember(file),
            [&](const Attribute& attribute) {
                if (attribute.name != "Name")
                    return;
                if (attribute.element == "Section") {
                    section = attribute.value;
                } else if (attribute.element == "Phrase") {
                    const std::string place = file + ":" + std::to_string(attribute.line);
                    places.emplace(section + "/" + attribute.value, place);
                    if (section == "default")
                        places.emplace(attribute.value, place);
                }
            },
            error);
    }
    return places;
}

// ---- what a stage draws ----

// The animations file a node's element names ("Animations"), "" when none.
std::string AnimationsFileOf(Node& node)
{
    const std::string& place = node.get_defined_at();
    const std::size_t colon = place.rfind(':');
    if (place.empty() || colon == std::string::npos)
        return "";
    const int line = std::atoi(place.c_str() + colon + 1);
    std::string file;
    int best = 0;
    std::string error;
    WalkXml(
        ReadMember(place.substr(0, colon)),
        [&](const Attribute& attribute) {
            if (attribute.name != "Animations" || attribute.line > line || attribute.line < best)
                return;
            const auto name = attribute.siblings.find("Name");
            if (name != attribute.siblings.end() && name->second == node.Name.Get().GetName()) {
                best = attribute.line;
                file = Strip(attribute.value);
            }
        },
        error);
    return file;
}

// Within a node a scroll or a zoom moves: the player brings it in.
bool Scrolled(Node& node, const std::set<Node*>& targets)
{
    for (Node* at = &node; at; at = at->get_parent())
        if (targets.count(at))
            return true;
    return false;
}


// A finding on a node, as it stands when measured.
struct Finding {
    enum Kind { Clear, Hidden, Outside } kind;
    vexo::WowPtr<Node> node;
    Rect rect;
    std::string text;
};

} // namespace

struct ShownCheck::Impl {
    void Measure(const ShownStage& stage);
    void CheckLayers(const ShownStage& stage);
    void MeasureBubbles(const ShownStage& stage, Node& layer);
    std::vector<Finding> Look(const ShownStage& stage);
    void LookOutside(const ShownStage& stage, Node& node, Drawing drawing, const Rect& rect, const std::string& control,
                     std::vector<Finding>& findings);
    const std::optional<Shows>& ShowsFor(vexo::lib3d::node::Sprite& sprite, vexo::lib3d::hard::Hardware& hardware);
    float FileOpacity(Node& node);

    std::set<std::string> members;
    std::function<void(const std::string&)> add;
    // The place of each phrase of the game's strings files ("FILE:LINE").
    std::map<std::string, std::string> phrasePlaces;
    // The tutorials' bubbles are made once, on the first stage with the
    // lessons' layer.
    bool bubblesMeasured = false;
    // Sprites found showing a clear picture or frame: by picture, the frames
    // and the first few sprites of each.
    struct ClearPicture {
        bool whole = false;
        std::string atlas;
        std::map<std::string, std::vector<std::string>> frames; // frame -> sprites
    };
    std::map<std::string, ClearPicture> clearPictures;
    // The alpha of each part of a picture read so far.
    std::map<std::string, std::optional<Shows>> shows;
    // The opacity each node of a scene file has as the file gives it: file
    // -> node's place -> opacity.
    std::map<std::string, std::map<std::string, float>> fileOpacities;
    // The node paths named ("FILE:LINE|PATH").
    std::set<std::string> pathsNamed;
};

// The opacity a node's file gives it (the scene read alone), 1 for a node
// the code made.
float ShownCheck::Impl::FileOpacity(Node& node)
{
    auto& files = fileOpacities;
    const std::string& place = node.get_defined_at();
    const std::size_t colon = place.rfind(':');
    if (place.empty() || colon == std::string::npos)
        return 1.0f;
    const std::string file = place.substr(0, colon);
    auto found = files.find(file);
    if (found == files.end()) {
        found = files.emplace(file, std::map<std::string, float>()).first;
        try {
            std::unique_ptr<Node> scene(vexo::lib3d::node::CreateFromResource(vexo::Atom("contentcheck"), nullptr,
                                                                              vexo::filesystem::String(file)));
            if (scene)
                Walk(*scene, [&](Node& read) { found->second.emplace(read.get_defined_at(), read.Opacity.Get()); });
        } catch (const vexo::Gluck&) {
        }
    }
    const auto opacity = found->second.find(place);
    return opacity == found->second.end() ? 1.0f : opacity->second;
}

ShownCheck::ShownCheck(const std::set<std::string>& members, std::function<void(const std::string&)> add)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->members = members;
    m_impl->add = std::move(add);
    m_impl->phrasePlaces = GamePhrasePlaces();
}

ShownCheck::~ShownCheck() = default;

void ShownCheck::Measure(const ShownStage& stage)
{
    m_impl->Measure(stage);
}

void ShownCheck::Impl::Measure(const ShownStage& stage)
{
    CheckLayers(stage);
    for (game::Panel* panel : stage.panels) {
        game::LayerSet* layers = panel->GetLayers();
        Node* lessons = layers ? layers->FindRoot("Tutorial") : nullptr;
        if (lessons && !bubblesMeasured) {
            bubblesMeasured = true;
            MeasureBubbles(stage, *lessons);
        }
    }
    const std::vector<Finding> first = Look(stage);
    if (first.empty())
        return;
    // A moment later: a finding that stays (beyond the edge, on a node
    // standing still: a text rolling past is on its way).
    stage.run(kSecondLook);
    const std::vector<Finding> second = Look(stage);
    for (const Finding& found : second) {
        const auto before = std::find_if(first.begin(), first.end(), [&](const Finding& earlier) {
            return earlier.node.get() == found.node.get() && earlier.kind == found.kind &&
                   (found.kind != Finding::Outside || Still(earlier.rect, found.rect));
        });
        if (before != first.end())
            add(found.text);
    }
}

const std::optional<Shows>& ShownCheck::Impl::ShowsFor(vexo::lib3d::node::Sprite& sprite,
                                                       vexo::lib3d::hard::Hardware& hardware)
{
    const std::string key = sprite.get_atlas(0).str() + "|" + sprite.get_frame(0).GetName() + "|" +
                            sprite.get_image(0).str();
    const auto found = shows.find(key);
    if (found != shows.end())
        return found->second;
    return shows[key] = ShowsOf(sprite, hardware);
}

// What the stage draws where it cannot be seen.
std::vector<Finding> ShownCheck::Impl::Look(const ShownStage& stage)
{
    std::vector<Finding> findings;
    const Rect screen(0.0f, 0.0f, stage.width, stage.height);
    for (std::size_t p = 0; p < stage.panels.size(); ++p) {
        game::Panel* panel = stage.panels[p];
        game::LayerSet* layers = panel->GetLayers();
        if (!layers)
            continue;
        // The controls' nodes, by node, and what the scrolls move.
        std::map<Node*, std::string> controls;
        std::set<Node*> scrolled;
        if (game::controls::ControlCollection* collection = panel->GetControlCollection())
            collection->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
                if (Node* node = control->GetNode())
                    controls.emplace(node, control->GetName().GetName());
                if (auto* scroll = dynamic_cast<game::controls::Scroll*>(control.get()); scroll && scroll->GetTarget())
                    scrolled.insert(scroll->GetTarget());
                if (auto* zoom = dynamic_cast<game::controls::Zoom*>(control.get()); zoom && zoom->GetTarget())
                    scrolled.insert(zoom->GetTarget());
            });
        for (Node* root : layers->GetRoots()) {
            if (!root)
                continue;
            // What the layer draws that is shown, and the opaque pictures
            // among it.
            struct Drawn {
                Node* node;
                Drawing drawing;
                Rect rect;
            };
            std::vector<Drawn> drawn;
            std::vector<Drawn> opaque;
            Walk(*root, [&](Node& node) {
                const Drawing drawing = DrawingOf(node);
                if (drawing == Drawing::None || !VisibleChain(node))
                    return;
                const std::optional<Rect> rect = stage.onScreen(node);
                const bool control = controls.count(&node) > 0;
                const std::string what =
                    NodeText(node) + (control ? " (the node of the control " + Quoted(controls.at(&node)) + ")" : "");
                // Clear: visible, at the opacity its file gives it, and
                // nothing of it drawn. (A plane drawn clear is a place to
                // touch, and a node the game faded out has its file's
                // opacity no more.)
                const float opacity = node.get_global_opacity();
                if (opacity < kClearOpacity) {
                    Node* faded = nullptr;
                    for (Node* at = &node; at && !faded; at = at->get_parent())
                        if (at->Opacity.Get() < kClearOpacity)
                            faded = at;
                    if (drawing != Drawing::Colour && faded && FileOpacity(*faded) < kClearOpacity)
                        findings.push_back(
                            {Finding::Clear, vexo::WowPtr<Node>(&node), rect.value_or(Rect()),
                             what + " is visible and drawn clear " + stage.during + " (" +
                                 (faded == &node ? std::string("its Opacity ") + Pixels(faded->Opacity.Get())
                                                 : "the Opacity " + Pixels(faded->Opacity.Get()) + " of " +
                                                       NodeText(*faded)) +
                                 ", as its file gives it): " + DrawingIs(drawing) +
                                 " drawn as nothing, and nothing brings it in"});
                    return;
                }
                if (opacity <= 0.05f || !rect)
                    return;
                Drawn item{&node, drawing, *rect};
                if (drawing == Drawing::Picture) {
                    auto& sprite = static_cast<vexo::lib3d::node::Sprite&>(node);
                    const std::optional<Shows>& shows = ShowsFor(sprite, *stage.hardware);
                    if (shows && shows->alpha.known && shows->alpha.clear) {
                        const std::string picture =
                            shows->atlas.empty() ? PictureMember(shows->picture) : std::string();
                        const std::string key = picture.empty() ? shows->atlas : picture;
                        ClearPicture& clear = clearPictures[key];
                        clear.whole = shows->whole.known && shows->whole.clear;
                        clear.atlas = shows->atlas;
                        auto& sprites = clear.frames[shows->frame];
                        if (sprites.size() < 3 && std::find(sprites.begin(), sprites.end(), NodeText(node)) ==
                                                       sprites.end())
                            sprites.push_back(NodeText(node));
                        return;
                    }
                    if (shows && shows->alpha.known && shows->alpha.opaque && opacity >= kOpaqueOpacity &&
                        sprite.get_material_color().a >= kOpaqueOpacity)
                        opaque.push_back(item);
                } else if (drawing == Drawing::Colour) {
                    if (opacity >= kOpaqueOpacity &&
                        static_cast<vexo::lib3d::node::Plane&>(node).get_material_color().a >= kOpaqueOpacity)
                        opaque.push_back(item);
                }
                if ((control || drawing == Drawing::Text) && !Scrolled(node, scrolled))
                    LookOutside(stage, node, drawing, *rect, control ? controls.at(&node) : std::string(), findings);
                drawn.push_back(item);
            });
            // Behind an opaque picture: wholly within it, further back.
            for (const Drawn& item : drawn) {
                const float z = item.node->get_global_z();
                for (const Drawn& cover : opaque) {
                    if (cover.node == item.node || cover.node->get_global_z() >= z - 1e-4f ||
                        !Inside(item.rect, cover.rect))
                        continue;
                    const std::string what = NodeText(*item.node) +
                                             (controls.count(item.node) ? " (the node of the control " +
                                                                              Quoted(controls.at(item.node)) + ")"
                                                                        : std::string());
                    findings.push_back({Finding::Hidden, vexo::WowPtr<Node>(item.node), item.rect,
                                        what + " (Z " + Pixels(z) + ") lies behind " + NodeText(*cover.node) +
                                            " (Z " + Pixels(cover.node->get_global_z()) +
                                            "), an opaque picture over the whole of it " + stage.during +
                                            " (a larger Z lies further back): " + DrawingIs(item.drawing) +
                                            " never seen"});
                    break;
                }
            }
        }
    }
    return findings;
}

// A control or a text beyond the screen's edge (a text's box holds the
// space of its line: its letters may reach a little less far). A text the
// game shows one of a numbered family of phrases on ("win_label1" to
// "win_label4") is measured with each of them.
void ShownCheck::Impl::LookOutside(const ShownStage& stage, Node& node, Drawing drawing, const Rect& rect,
                                   const std::string& control, std::vector<Finding>& findings)
{
    const Rect screen(0.0f, 0.0f, stage.width, stage.height);
    const auto outside = [&](const Rect& r) {
        const float slack = drawing == Drawing::Text ? std::min(r.height * 0.25f, 16.0f) : 0.0f;
        const Rect within(screen.x - slack, screen.y - slack, screen.width + 2 * slack, screen.height + 2 * slack);
        return r.width > 0.0f && r.height > 0.0f && !Inside(r, within);
    };
    const auto add = [&](const Rect& r, const std::string& phrase) {
        const std::string animations = AnimationsFileOf(node);
        findings.push_back({Finding::Outside, vexo::WowPtr<Node>(&node), r,
                            NodeText(node) +
                                (control.empty() ? std::string() : " (the node of the control " + Quoted(control) + ")") +
                                phrase + " is drawn at " + Corners(r) +
                                (animations.empty() ? std::string() : " after its animations (" + animations + ")") +
                                " " + stage.during + ", past the edge of the screen (0, 0) to (" + Pixels(stage.width) +
                                ", " + Pixels(stage.height) + ")" +
                                (control.empty() ? ": the player cannot read all of it"
                                                 : ": the player cannot see all of it, nor press it there")});
    };
    // A tutorial's bubble is measured whole where its hint is made
    // (MeasureBubbles), and the game keeps one that fits on the screen.
    for (Node* at = node.get_parent(); at; at = at->get_parent())
        if (dynamic_cast<TutorialNode*>(at))
            return;
    auto* text = drawing == Drawing::Text ? dynamic_cast<vexo::lib3d::node::Text*>(&node) : nullptr;
    const std::string key = text ? text->TextId.Get() : std::string();
    const auto phrase = [&](const std::string& which) {
        const auto place = phrasePlaces.find(which);
        return place == phrasePlaces.end() || which.empty()
                   ? std::string()
                   : " with the phrase " + Quoted(which) + " (" + place->second + ")";
    };
    if (outside(rect))
        add(rect, phrase(key));
    // The other phrases of its family.
    std::size_t digits = key.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(key[digits - 1])))
        --digits;
    if (!text || digits == key.size() || digits == 0)
        return;
    const std::string family = key.substr(0, digits);
    std::vector<std::string> others;
    for (const auto& [known, place] : phrasePlaces)
        if (known != key && known.size() > family.size() && known.starts_with(family) &&
            std::all_of(known.begin() + static_cast<std::ptrdiff_t>(family.size()), known.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            others.push_back(known);
    if (others.empty())
        return;
    for (const std::string& other : others) {
        text->TextId.Set(other);
        if (const std::optional<Rect> r = stage.onScreen(node); r && outside(*r))
            add(*r, phrase(other));
    }
    text->TextId.Set(key);
}

void ShownCheck::Finish()
{
    for (const auto& [picture, clear] : m_impl->clearPictures) {
        std::string sprites;
        std::size_t count = 0;
        for (const auto& [frame, nodes] : clear.frames)
            for (const std::string& node : nodes)
                if (count++ < 3)
                    sprites += (sprites.empty() ? "" : "; ") + node;
        if (count > 3)
            sprites += "; ...";
        if (clear.atlas.empty()) {
            m_impl->add(picture + ": every pixel is clear (alpha 0): the sprites that show it (" + sprites +
                        ") show nothing");
            continue;
        }
        if (clear.whole) {
            std::string texture;
            std::string error;
            WalkXml(
                ReadMember(clear.atlas),
                [&](const Attribute& attribute) {
                    if (attribute.element == "Atlas" && attribute.name == "TextureSrc" && texture.empty())
                        texture = Strip(attribute.value);
                },
                error);
            std::string frames;
            for (const auto& [frame, nodes] : clear.frames)
                frames += (frames.empty() ? "" : ", ") + Quoted(frame);
            m_impl->add(PictureMember(texture) + ": every pixel is clear (alpha 0): the frames of " + clear.atlas +
                        " drawn from it (" + frames + ") show nothing, nor the sprites that show them (" + sprites +
                        ")");
            continue;
        }
        for (const auto& [frame, nodes] : clear.frames) {
            int line = 0;
            std::string error;
            WalkXml(
                ReadMember(clear.atlas),
                [&](const Attribute& attribute) {
                    if (line == 0 && attribute.element == "Frame" && attribute.name == "Name" && attribute.value == frame)
                        line = attribute.line;
                },
                error);
            std::string shown;
            for (const std::string& node : nodes)
                shown += (shown.empty() ? "" : "; ") + node;
            m_impl->add(clear.atlas + ":" + std::to_string(line > 0 ? line : 1) + ": Frame " + Quoted(frame) +
                        ": every pixel of it in its picture is clear (alpha 0): the sprites that show it (" + shown +
                        ") show nothing");
        }
    }
    m_impl->clearPictures.clear();
}

// ---- the layers ----

// The game screen's lessons are drawn in the layer "Tutorial" over the
// level's field ("GameField") and its background ("Background"), which the
// game finds by those names: listed before either, the lessons are drawn
// under the field, and a lesson that holds the field waits unseen.
void ShownCheck::Impl::CheckLayers(const ShownStage& stage)
{
    for (std::size_t p = 0; p < stage.panels.size() && p < stage.files.size(); ++p) {
        game::LayerSet* layers = stage.panels[p]->GetLayers();
        if (!layers)
            continue;
        const auto& list = layers->GetLayers();
        const auto indexOf = [&](const std::string& name) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i] && list[i]->GetName() == name)
                    return static_cast<int>(i);
            return -1;
        };
        const int lessons = indexOf("Tutorial");
        if (lessons < 0)
            continue;
        for (const char* under : {"GameField", "Background"}) {
            const int index = indexOf(under);
            if (index < 0 || index < lessons)
                continue;
            const std::string& file = stage.files[p];
            int line = 0;
            std::string error;
            WalkXml(
                ReadMember(file),
                [&](const Attribute& attribute) {
                    if (line == 0 && attribute.element == "Layer" && attribute.name == "Name" &&
                        attribute.value == "Tutorial")
                        line = attribute.line;
                },
                error);
            add(file + ":" + std::to_string(line > 0 ? line : 1) + ": Layer \"Tutorial\" is listed before Layer " +
                Quoted(under) + " (layers are drawn in the order listed, the first at the bottom): the lessons are "
                "drawn under the level's " + (std::string(under) == "GameField" ? "field" : "background") +
                ", and a lesson that holds the field waits where nobody sees it");
            break;
        }
    }
}

// ---- the animations' node paths ----

void ShownCheck::NoNode(const std::string& where, const std::string& path, Node& from, const std::string& during)
{
    // Named once, at the first node it fails on: a file of animations
    // fails alike on every node that plays it.
    if (!where.empty() && !m_impl->pathsNamed.insert(where + "|" + path).second)
        return;
    // The step where the path leads nowhere.
    std::string reached = NodeText(from);
    std::string step;
    std::string walked;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t bar = path.find('|', at);
        const std::string segment = path.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        const std::string longer = at == 0 ? segment : walked + "|" + segment;
        Node* next = vexo::animation::xml::ResolveNodePath(&from, vexo::Atom(longer));
        if (!next) {
            step = segment == "#parent#" ? reached + " has no parent" : reached + " has no child " + Quoted(segment);
            break;
        }
        reached = NodeText(*next);
        walked = longer;
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
    m_impl->add((where.empty() ? NodeText(from) : where) + ": Child " + Quoted(path) + " leads to no node from " +
                NodeText(from) + " when an animation of it starts (" + during + ")" +
                (step.empty() ? std::string() : ": " + step) +
                ", and the game makes no animation there: nothing of it is seen");
}

// ---- texts that show a key ----

void CheckKeysAsText(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    const std::map<std::string, std::string> keys = GamePhrasePlaces();
    if (keys.empty())
        return;
    for (const std::string& member : members) {
        if (!member.ends_with(".scene"))
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                if (attribute.name != "Text" || attribute.siblings.count("TextId"))
                    return;
                const auto key = keys.find(attribute.value);
                if (key == keys.end() || attribute.value.find('/') == std::string::npos)
                    return;
                faults.push_back(member + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": Text " +
                                 Quoted(attribute.value) + " is the key of a phrase (" + key->second +
                                 "): the player reads the key as it stands, where TextId=" + Quoted(attribute.value) +
                                 " shows the phrase");
            },
            error);
    }
}

// ---- the tutorials' bubbles ----

// Every hint of every tutorial made under the screen's lessons' layer as a
// level makes it, laid out and its bubble built with its phrase: a bubble
// larger than the layer runs off the screen wherever it stands (the game
// keeps a bubble that fits on the screen).
void ShownCheck::Impl::MeasureBubbles(const ShownStage& stage, Node& layer)
{
    const Rect area = layer.GetBounds();
    if (!(area.width > 0.0f) || !(area.height > 0.0f))
        return;
    for (const std::string& member : members) {
        if (!member.starts_with("data/tutorials/") || !member.ends_with(".tutorial"))
            continue;
        const std::string name = member.substr(15, member.size() - 15 - 9);
        std::unique_ptr<vexo::xml::parser::SimpleParser> parser = vexo::xml::parser::SimpleParser::Create(member);
        if (!parser || !parser->GetRoot())
            continue; // the load check names it
        std::unique_ptr<Tutorial> tutorial;
        try {
            tutorial = TutorialLoader::Load(nullptr, &layer, name, true);
        } catch (const vexo::Gluck&) {
            continue; // the values and references checks name it
        }
        if (!tutorial)
            continue;
        const std::vector<vexo::xml::parser::Node> elements = parser->GetRoot().GetChildren("Hint");
        const auto& hints = tutorial->GetHints();
        for (std::size_t i = 0; i < hints.size() && i < elements.size(); ++i) {
            Node* scene = hints[i]->GetScene();
            auto* bubble = scene ? dynamic_cast<TutorialNode*>(scene->find_child(vexo::Atom("Frame"), true)) : nullptr;
            if (!bubble)
                continue;
            try {
                bubble->Build();
            } catch (const vexo::Gluck&) {
                continue;
            }
            const vexo::math::Vector2<float> scale = bubble->get_global_scale();
            const float width = bubble->GetWidth() * std::fabs(scale.x);
            const float height = bubble->GetHeight() * std::fabs(scale.y);
            if (width <= area.width + kEdgePixels && height <= area.height + kEdgePixels)
                continue;
            const std::string key = elements[i].GetAttribute("TextId");
            const auto place = phrasePlaces.find(key);
            add(member + ":" + std::to_string(elements[i].GetLine()) + ": <Hint> TextId " + Quoted(key) +
                (place == phrasePlaces.end() ? std::string() : " (" + place->second + ")") + ": its bubble (" +
                elements[i].GetAttribute("Scene") + ") is " + Pixels(width) + " x " + Pixels(height) +
                " with the phrase, " + (height > area.height + kEdgePixels ? "taller" : "wider") + " than the screen (" +
                Pixels(area.width) + " x " + Pixels(area.height) + " " + stage.during +
                "): it runs off the screen wherever it stands, and the player cannot read all of it");
        }
    }
}

} // namespace contentcheck
