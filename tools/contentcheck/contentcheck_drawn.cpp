// The content check's reading of what is drawn: files that load and yet draw
// wrong, each named with its file (and line) and what is wrong.
#include "contentcheck_drawn.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "contentcheck_load.h"
#include "contentcheck_names.h"
#include "game/src/text_service.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/resource/manager.h"
#include "vexo/text/dictionary.h"

namespace contentcheck {

namespace {

using vexo::filesystem::String;

// Drops one leading slash, so that a path written "/data/a.scene" in an XML file equals the member
// name "data/a.scene" that the sets of members and faults are searched by. An empty path comes
// back empty, and a second slash would stay.
std::string Plain(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    return path;
}

// Four significant digits without trailing zeros: 0.5 gives "0.5", 1234.56 gives "1235". From
// 10000 up the format turns to an exponent, so 20000 reads "2e+04".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// A file's name without its folder and extension.
std::string Stem(const std::string& path)
{
    // A path without a slash is all name. The name is then cut at its first dot, not its last:
    // "ui/button_red.big.atlas" gives "button_red".
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

// The candy colours' words (sources/Game/Level: Red, Yellow, Blue, Purple,
// Orange) and green, which the windows' buttons wear, among the words of a
// name ("monster_red", "_normal_red_000", "button_purple").
const char* const kColourWords[] = {"red", "yellow", "blue", "purple", "orange", "green"};

// Splits the name at whatever is not a letter or digit and keeps the whole words that are colours,
// in lower case. "Monster_Red" gives red; "bored" and "red2" give nothing, since a word must match
// entirely.
std::set<std::string> ColoursOf(const std::string& name)
{
    std::set<std::string> colours;
    std::string word;
    // The loop runs one step past the end, so that a colour standing last in the name
    // ("monster_red") is still compared after its last letter.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        // The bound is tested before the character is read, because the last step has none. The
        // casts matter too: isalnum and tolower are undefined for a negative char, which a byte of
        // a non-ASCII name can be.
        if (i < name.size() && std::isalnum(static_cast<unsigned char>(name[i]))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            continue;
        }
        for (const char* colour : kColourWords)
            if (word == colour)
                colours.insert(word);
        word.clear();
    }
    return colours;
}

// The set is sorted, so the words come out in alphabetical order whatever order the name had them
// in: "blue, red".
std::string Joined(const std::set<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// ---- atlases over their pictures ----

const char* const kPictureEndings[] = {".png", ".jpg", ".gif", ".bmp", ".ppm", ".pvr"};

struct Picture {
    int width = 0;
    int height = 0;
    bool grey = true;   // every pixel's red, green and blue alike
    bool alpha = false; // an alpha channel or an alpha companion
};

// The picture as the game's loader decodes it; none when it does not (the
// load check names it).
std::optional<Picture> Decode(const std::string& texture, bool readPixels)
{
    const std::optional<DecodedPicture>& decoded = PictureDecoded(texture);
    if (!decoded)
        return std::nullopt;
    Picture picture;
    picture.width = decoded->width;
    picture.height = decoded->height;
    picture.alpha = decoded->alpha;
    if (readPixels)
        picture.grey = decoded->grey;
    return picture;
}

// Works in two passes. The first walks the XML for names and lines and compares the colours in the
// file names; the second takes the frames' rectangles from the engine's parser and holds them
// against the decoded picture. The early returns between the steps keep the faults already added,
// so a doubled frame name is still reported when the picture cannot be judged.
void CheckAtlasPicture(const std::string& atlas, const std::set<std::string>& members,
                       const std::set<std::string>& atFault, std::vector<std::string>& faults)
{
    // Its frames' names and lines, and its picture's line.
    std::string texture;
    // Stands at 1 until TextureSrc is met, so that the later messages have a line to show.
    int textureLine = 1;
    std::map<std::string, int> firstLines;
    std::vector<std::string> coloured; // frames named for colours, in order
    std::set<std::string> frameColours;
    std::string error;
    WalkXml(
        ReadMember(atlas),
        [&](const Attribute& attribute) {
            if (attribute.element == "Atlas" && attribute.name == "TextureSrc") {
                texture = Plain(attribute.value);
                textureLine = attribute.line;
            } else if (attribute.element == "Frame" && attribute.name == "Name") {
                const auto [first, fresh] = firstLines.emplace(attribute.value, attribute.line);
                // The game finds a frame by the first of its name: the
                // second is never drawn.
                if (!fresh)
                    faults.push_back(atlas + ":" + std::to_string(attribute.line) + ": Frame " +
                                     Quoted(attribute.value) + " is named twice (first at line " +
                                     std::to_string(first->second) + "): the game draws only the first");
                // Gathered for repeated names as well; one frame with a colour word is enough to
                // make this a colour atlas further down.
                const std::set<std::string> colours = ColoursOf(attribute.value);
                if (!colours.empty()) {
                    coloured.push_back(attribute.value);
                    frameColours.insert(colours.begin(), colours.end());
                }
            }
        },
        error);
    if (!error.empty() || texture.empty())
        return; // the load check names an atlas the game does not read

    // An atlas of one colour over another colour's picture ("monster_red"
    // over "monster_blue"): its frames draw in the other colour.
    const std::set<std::string> atlasColours = ColoursOf(Stem(atlas));
    const std::set<std::string> textureColours = ColoursOf(Stem(texture));
    // Both names must hold a colour word before they can disagree: "monster_red" over "monsters"
    // passes. One colour in common is enough, so "button_red" over "red_blue" passes too.
    if (!atlasColours.empty() && !textureColours.empty()) {
        bool shared = false;
        for (const std::string& colour : atlasColours)
            shared = shared || textureColours.count(colour);
        if (!shared)
            faults.push_back(atlas + ":" + std::to_string(textureLine) + ": <Atlas>: TextureSrc " + Quoted(texture) +
                             " is a " + Joined(textureColours) + " picture, and the atlas is the " +
                             Joined(atlasColours) + " one's: its frames draw " + Joined(textureColours) +
                             " (allowed: a picture of the atlas's own colour)");
    }

    vexo::lib3d::material::AtlasDefinition definition;
    // The parser can refuse an atlas in two ways, by returning false or by throwing; both end the
    // check here without a fault of its own.
    try {
        if (!vexo::lib3d::material::ParseAtlasDefinition(vexo::resource::Manager::CreateResource(String(atlas)),
                                                          definition))
            return;
    } catch (const vexo::Gluck&) {
        return;
    }
    // TextureSrc names the picture without its extension, so the endings are tried in the order of
    // kPictureEndings and the first one among the members is taken. With both "a.png" and "a.jpg"
    // present, the messages name "a.png".
    std::string picture;
    for (const char* end : kPictureEndings)
        if (picture.empty() && members.count(texture + end))
            picture = texture + end;
    // A picture that is not among the members, or has been named already, is left alone, so that
    // one broken file does not give a second fault here.
    if (picture.empty() || atFault.count(picture))
        return;
    // Either the atlas's own name or at least one of its frames' names holds a colour word.
    const bool colourAtlas = !atlasColours.empty() || !coloured.empty();
    const std::optional<Picture> decoded = Decode(texture, colourAtlas && !picture.ends_with(".pvr"));
    if (!decoded)
        return;
    const std::string from = " (" + atlas + ":" + std::to_string(textureLine) + " TextureSrc)";

    // A picture saved at another scale than the atlas's rectangles: its
    // frames reach a part of it the same number of times smaller both ways.
    double needWidth = 0.0;
    double needHeight = 0.0;
    // Finds the farthest right and far edges that the frames reach, in picture pixels. Frames with
    // no size or a negative corner are passed over, since they say nothing of the size the picture
    // should have.
    for (const vexo::lib3d::material::AtlasFrame& frame : definition.frames) {
        // A missing or non-positive scale counts as 1; taken as it stands, it would shrink the
        // frame's reach to nothing or below.
        const double scale = frame.scale > 0.0f ? frame.scale : 1.0;
        if (frame.width > 0.0f && frame.height > 0.0f && frame.x >= 0.0f && frame.y >= 0.0f) {
            // The rectangle is in frame units and the scale turns it into pixels: x 100, width 50
            // and scale 2 reach to pixel 300.
            needWidth = std::max(needWidth, (static_cast<double>(frame.x) + frame.width) * scale);
            needHeight = std::max(needHeight, (static_cast<double>(frame.y) + frame.height) * scale);
        }
    }
    // Without a usable frame there is nothing to compare, and the divisions below would be by
    // zero.
    if (needWidth > 0.0 && needHeight > 0.0) {
        const double across = decoded->width / needWidth;
        const double down = decoded->height / needHeight;
        // Frames reaching 512 x 256 on a 1024 x 512 picture give 2 and 2: a fault. On 1024 x 256
        // they give 2 and 1, which is spare room on one side and passes. The two ratios may differ
        // by a tenth of the larger, so 2 and 1.9 still count as one scale while 2 and 1.7 do not.
        // Pictures smaller than the frames' reach are not judged here.
        if (across >= 1.5 && down >= 1.5 && std::fabs(across - down) <= 0.1 * std::max(across, down))
            faults.push_back(picture + ": " + std::to_string(decoded->width) + " x " +
                             std::to_string(decoded->height) + " pixels, " + Number((across + down) / 2) +
                             " times the " + Number(needWidth) + " x " + Number(needHeight) + " that the frames of " +
                             atlas + " reach" + from +
                             ": a picture saved at another scale than the atlas, each frame draws a part of "
                             "another (allowed: the picture at the atlas's size, or the atlas's Scale set to the "
                             "picture's pixels a frame unit)");
    }

    // A grey picture under frames named for colours: they draw grey, and
    // without alpha on opaque squares where they should be clear.
    if (colourAtlas && decoded->grey) {
        std::string named;
        // Two frame names are enough to recognise the atlas by; when there are more, dots stand
        // for the rest and the line stays short.
        for (std::size_t k = 0; k < coloured.size() && k < 2; ++k)
            named += (named.empty() ? "" : ", ") + Quoted(coloured[k]);
        if (coloured.size() > 2)
            named += ", ...";
        faults.push_back(picture + ": a grey picture" + (decoded->alpha ? "" : " without alpha") + from +
                         ", for " + atlas + ", whose " +
                         (coloured.empty() ? "name says " + Joined(atlasColours)
                                           : "frames are named for colours (" + named + ")") +
                         ": its frames draw grey" +
                         (decoded->alpha ? "" : ", on black squares where they should be clear") +
                         " (allowed: a colour picture, with alpha)");
    }
}

// ---- values the drawing takes ----

bool IsColourName(const std::string& name)
{
    // The ending is matched with its capital C, so "TextColor" counts and "color" does not.
    return name.ends_with("Color") || name.ends_with("Colour");
}

// Picks the files by their extension and judges single attributes as the walk meets them; nothing
// is loaded. It takes no set of faulty members, so files named by other checks are walked as well.
// A file is either of the node kind or of the font kind, and the opacity and colour tests do not
// overlap.
void CheckRanges(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    for (const std::string& member : members) {
        const bool nodes = member.ends_with(".scene") || member.ends_with(".screen") || member.ends_with(".anim");
        const bool font = member.ends_with(".font") || member.ends_with(".symdict");
        if (!nodes && !font)
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                const std::string at = member + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": ";
                if (nodes) {
                    // A node's opacity, and the values an animation gives it.
                    const auto property = attribute.siblings.find("Property");
                    // An animation names the property it changes in one attribute and gives the
                    // numbers in others, so the sibling Property decides whether From, To or Value
                    // is an opacity. With Property "Opacity" and To "1.5", the fault reads:
                    // Opacity To "1.5".
                    const bool opacity =
                        attribute.name == "Opacity" ||
                        (property != attribute.siblings.end() && property->second == "Opacity" &&
                         (attribute.name == "From" || attribute.name == "To" || attribute.name == "Value"));
                    float value = 0.0f;
                    // A value that does not parse as a number is passed over here; only a number
                    // outside 0 to 1 is a fault. The range is tested in the negated form so that
                    // NaN, which fails both comparisons, is caught as well.
                    if (opacity && vexo::converter::ParseFloat(attribute.value, value) && !(value >= 0.0f && value <= 1.0f))
                        faults.push_back(at + (attribute.name == "Opacity" ? "Opacity" : "Opacity " + attribute.name) +
                                         " " + Quoted(attribute.value) +
                                         " is no opacity (allowed: a number from 0, clear, to 1, opaque)");
                } else if (IsColourName(attribute.name)) {
                    vexo::Color colour;
                    // Unlike an opacity, a colour that cannot be parsed is itself a fault. The
                    // parts are then looked at only while the parse holds.
                    bool whole = vexo::converter::ParseColor(attribute.value, colour);
                    for (const float part : {colour.r, colour.g, colour.b, colour.a})
                        whole = whole && part >= 0.0f && part <= 1.0f;
                    if (!whole)
                        faults.push_back(at + attribute.name + " " + Quoted(attribute.value) +
                                         " is no colour (allowed: three or four numbers from 0 to 1)");
                }
                // A symbol atlas that draws digits draws numbers: every one
                // of the ten, or a number loses the digits it lacks.
                if (font && attribute.element == "Dictionary" && attribute.name == "Value") {
                    // The ten digits are looked for one by one. "0123456789" lacks none and "+-x"
                    // holds none, so both pass; "012345678" holds some and lacks the 9, which is a
                    // fault.
                    std::string lacking;
                    bool digits = false;
                    for (char digit = '0'; digit <= '9'; ++digit) {
                        const bool held = attribute.value.find(digit) != std::string::npos;
                        digits = digits || held;
                        if (!held)
                            lacking += std::string(lacking.empty() ? "" : ", ") + Quoted(std::string(1, digit));
                    }
                    if (digits && !lacking.empty())
                        faults.push_back(at + "Value " + Quoted(attribute.value) + " lacks the digit" +
                                         (lacking.size() > 3 ? "s " : " ") + lacking +
                                         ": a number drawn in it loses them (allowed: all ten digits, or none)");
                }
            },
            error);
    }
}

// ---- places: controls inside their screens, texts inside their panels ----

struct View {
    std::string camera; // the camera file
    // World coordinates with y growing upwards, so bottom is less than top.
    double left = 0, bottom = 0, right = 0, top = 0;
};

// A camera file's view: Width x Height centred on its Position.
std::optional<View> ViewOf(const std::string& camera)
{
    View view;
    view.camera = camera;
    float width = 0, height = 0;
    // A camera without a Position is taken as centred on the origin.
    vexo::math::Vector2<float> position{0.0f, 0.0f};
    std::string error;
    WalkXml(
        ReadMember(camera),
        [&](const Attribute& attribute) {
            if (attribute.element != "CameraParallel")
                return;
            if (attribute.name == "Width")
                vexo::converter::ParseFloat(attribute.value, width);
            else if (attribute.name == "Height")
                vexo::converter::ParseFloat(attribute.value, height);
            else if (attribute.name == "Position")
                vexo::converter::ParseVector2(attribute.value, position);
        },
        error);
    // A width or height that is absent or zero gives no view, and the control check then passes
    // over the scenes drawn under this camera. The negated tests turn away NaN too.
    if (!(width > 0.0f) || !(height > 0.0f))
        return std::nullopt;
    // With Width 800 and Position x 400 the view runs from 0 to 800; with Position x 0 it runs
    // from -400 to 400.
    view.left = position.x - width / 2.0;
    view.right = position.x + width / 2.0;
    view.bottom = position.y - height / 2.0;
    view.top = position.y + height / 2.0;
    return view;
}

// The line of the element of that Name in an XML member (1 when none).
int LineOfName(const std::string& member, const std::string& name)
{
    int line = 0;
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& attribute) {
            // Zero marks "not found yet", so the first element of that name wins although the walk
            // goes on to the end of the file.
            if (line == 0 && attribute.name == "Name" && attribute.value == name)
                line = attribute.line;
        },
        error);
    return line > 0 ? line : 1;
}

// The rectangle holds one corner and a size; the second corner is their sum. Corner (10, 20) with
// size 30 x 40 reads "(10, 20) to (40, 60)".
std::string Corners(const vexo::math::Rect<float>& box)
{
    return "(" + Number(box.x) + ", " + Number(box.y) + ") to (" + Number(box.x + box.width) + ", " +
           Number(box.y + box.height) + ")";
}

// A scene as the game reads it, with the view it is drawn in.
struct DrawnScene {
    std::string file;
    // Owns the whole tree. The panels, texts and control nodes found in it are plain pointers,
    // valid only as long as this is.
    std::unique_ptr<vexo::lib3d::node::Node> root;
    // Empty when the camera cannot be used. The scene's controls are then not judged, but its
    // panels still are, since these need no camera.
    std::optional<View> view;
};

// A control and the place that names it.
struct ControlNode {
    // The control's Name, or its node's name when it has none; it serves the messages only.
    std::string control;
    // The name searched for in the scenes.
    std::string node;
    std::string at; // "FILE:LINE"
};

// Visits a node before its children, depth first. The node must not be null: it is read without a
// test, so callers pass only scenes that did load.
void Walk(vexo::lib3d::node::Node* node, const std::function<void(vexo::lib3d::node::Node*)>& visit)
{
    visit(node);
    for (vexo::lib3d::node::Node* child : node->get_children())
        Walk(child, visit);
}

// The phrases of every strings file, by key ("Section/Phrase").
using Phrases = std::map<std::string, std::map<std::string, std::wstring>>; // file -> key -> text

// Keeps the files apart instead of merging them, since a text has to fit its panel in each
// language. A strings file that does not parse gets no entry.
Phrases ReadAllPhrases(const std::set<std::string>& members)
{
    Phrases all;
    for (const std::string& member : members) {
        if (!member.ends_with(".strings"))
            continue;
        // The dictionary and the service are made anew for each file; shared ones would mix the
        // phrases of one language with those of another.
        vexo::text::Creator dictionary;
        game::TextServiceImpl texts;
        if (!texts.Parse(String(member)))
            continue;
        auto& phrases = all[member];
        // The chapter is left out of the key: section "Menu" and phrase "Play" give "Menu/Play",
        // the form that CheckPanels looks a TextId up by. If two chapters hold the same key, the
        // first one met stays, as emplace does not overwrite.
        for (const auto& [chapter, sections] : texts.GetTable())
            for (const auto& [section, entries] : sections)
                for (const auto& [phrase, text] : entries)
                    phrases.emplace(section.GetName() + "/" + phrase.GetName(), text);
    }
    return all;
}

// Every text of the scene over a panel (a node named "...Panel") lies inside
// it across, in every language.
void CheckPanels(const DrawnScene& scene, const Phrases& phrases, std::vector<std::string>& faults,
                 std::size_t& checked)
{
    std::vector<vexo::lib3d::node::Node*> panels;
    std::vector<vexo::lib3d::node::Text*> texts;
    Walk(scene.root.get(), [&](vexo::lib3d::node::Node* node) {
        // The name is tested first, so a text node whose own name ends in "Panel" counts as a
        // panel and is not measured as a text.
        if (node->Name.Get().GetName().ends_with("Panel"))
            panels.push_back(node);
        else if (auto* text = dynamic_cast<vexo::lib3d::node::Text*>(node))
            texts.push_back(text);
    });
    for (vexo::lib3d::node::Text* text : texts) {
        const vexo::math::Vector2<float> anchor = text->get_global_position();
        vexo::lib3d::node::Node* panel = nullptr;
        vexo::math::Rect<float> area;
        // Among the panels that hold the text's position, the smallest by area is taken, so that a
        // text on a small panel lying over a large one is held to the small one. Panels without a
        // size cannot hold anything and are skipped.
        for (vexo::lib3d::node::Node* candidate : panels) {
            const vexo::math::Rect<float> box = candidate->get_global_bounds();
            if (box.width > 0 && box.height > 0 && anchor.x >= box.x && anchor.x <= box.x + box.width &&
                anchor.y >= box.y && anchor.y <= box.y + box.height &&
                (!panel || box.width * box.height < area.width * area.height)) {
                panel = candidate;
                area = box;
            }
        }
        // A text whose position lies over no panel has no edge to keep to, so it is neither
        // counted nor judged.
        if (!panel)
            continue;
        // The text's own words, or its phrase in each strings file.
        std::vector<std::pair<std::string, std::wstring>> shown; // where, text
        // An empty key means that the words stand in the scene itself: they are measured once, and
        // no strings file is named in the message.
        const std::string key = text->TextId.Get();
        if (key.empty()) {
            shown.emplace_back("", text->get_text());
        } else {
            // A file that lacks the phrase is passed over, so the text is measured as many times
            // as there are files that hold it.
            for (const auto& [file, texts] : phrases) {
                const auto phrase = texts.find(key);
                if (phrase != texts.end())
                    shown.emplace_back(file, phrase->second);
            }
        }
        const std::string name = text->Name.Get().GetName();
        for (const auto& [file, words] : shown) {
            ++checked;
            // Puts the words into the node itself so that its bounds are those of this language.
            // They are not put back: after the loop the text holds the phrase of the last file.
            if (!key.empty())
                text->set_text(words, true);
            const vexo::math::Rect<float> box = text->get_global_bounds();
            // Half a pixel of overrun is let go on either side. On a panel from x 100 to 300, a
            // text from 99.6 to 300.4 passes and one from 99 to 300 does not. Texts of no width
            // pass, and the height is not looked at.
            if (box.width <= 0 || (box.x >= area.x - 0.5f && box.x + box.width <= area.x + area.width + 0.5f))
                continue;
            faults.push_back(scene.file + ":" + std::to_string(LineOfName(scene.file, name)) + ": Text " +
                             Quoted(name) + (key.empty() ? "" : " (" + Quoted(key) + " of " + file + ")") +
                             " is " + Number(box.width) + " pixels wide, from x " + Number(box.x) + " to " +
                             Number(box.x + box.width) + ", past its panel " +
                             Quoted(panel->Name.Get().GetName()) + " (x " + Number(area.x) + " to " +
                             Number(area.x + area.width) + "): it runs over the panel's edge (allowed: a shorter "
                             "text, or a smaller Scale)");
        }
    }
}

// A control's node lies, at least in part, inside the view of its scene.
void CheckControlPlaces(const std::vector<DrawnScene*>& scenes, const std::vector<ControlNode>& controls,
                        std::vector<std::string>& faults, std::size_t& checked)
{
    for (const ControlNode& control : controls) {
        for (DrawnScene* scene : scenes) {
            // The scenes are tried in order. One that lacks the node, or has no view, gives way to
            // the next; a control that no scene can answer for is neither counted nor named here.
            vexo::lib3d::node::Node* node = scene->root->find_child(vexo::Atom(control.node), true);
            if (!node || !scene->view)
                continue;
            ++checked;
            const View& view = *scene->view;
            const vexo::math::Rect<float> box = node->get_global_bounds();
            // A fault needs the box to lie wholly beyond one side. With a view from 0 to 800, a
            // box at x 790 and 50 wide still shows in part and passes; one at x 801 does not.
            if (box.x > view.right || box.x + box.width < view.left || box.y > view.top ||
                box.y + box.height < view.bottom)
                faults.push_back(scene->file + ":" + std::to_string(LineOfName(scene->file, control.node)) +
                                 ": the node " + Quoted(control.node) + " of the control " +
                                 Quoted(control.control) + " (" + control.at + ") lies at " + Corners(box) +
                                 ", outside the screen: " + view.camera + " shows " + Number(view.left) + ".." +
                                 Number(view.right) + " x " + Number(view.bottom) + ".." + Number(view.top) +
                                 ", and the player cannot reach it");
            // The first scene that can answer settles the control, so a node name found again in a
            // later scene gives no second count or fault.
            break;
        }
    }
}

std::unique_ptr<vexo::lib3d::node::Node> LoadScene(const std::string& file)
{
    // Only the engine's own error is turned into "no scene"; other exceptions pass on to the
    // caller. The tree returned is taken over by the unique_ptr at once.
    try {
        return std::unique_ptr<vexo::lib3d::node::Node>(
            vexo::lib3d::node::CreateFromResource(vexo::Atom("Default"), nullptr, String(file)));
    } catch (const vexo::Gluck&) {
        return nullptr; // the load check names it
    }
}

// The controls of a controls file, or of a screen's own <Controls>.
void ReadControls(const std::string& member, bool inScreen, std::vector<ControlNode>& controls)
{
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& attribute) {
            // In a screen file other elements may have a Node attribute too, so only the direct
            // children of <Controls> count. In a controls file the attribute is taken wherever it
            // stands.
            if (attribute.name != "Node" || (inScreen && attribute.parentElement != "Controls"))
                return;
            const auto name = attribute.siblings.find("Name");
            controls.push_back({name == attribute.siblings.end() ? attribute.value : name->second, attribute.value,
                                member + ":" + std::to_string(attribute.line)});
        },
        error);
}

// First gathers the names of cameras, scenes, controls and windows, and loads nothing until the
// walk is over, because a layer may name a camera that stands later in the file. Then it loads the
// scenes, places the controls in them, does the same for the windows, and measures the texts last.
void CheckScreenPlaces(const std::string& screen, const std::set<std::string>& members,
                       const std::set<std::string>& atFault, const Phrases& phrases, std::vector<std::string>& faults,
                       std::size_t& checked)
{
    struct Window {
        std::string scene;
        std::string controls;
    };
    std::string defaultCamera;
    std::map<std::string, std::string> namedCameras;
    std::vector<std::pair<std::string, std::string>> sceneFiles; // scene, camera name ("" the default)
    std::vector<std::string> controlFiles;
    std::vector<Window> windows;
    std::string error;
    WalkXml(
        ReadMember(screen),
        [&](const Attribute& attribute) {
            if (attribute.element == "Resource" && attribute.name == "Path" && attribute.parentElement == "Cameras") {
                // A camera with a Name goes into the map, where a later one of the same name
                // replaces it. Among those without a Name, the first becomes the default and the
                // others are ignored.
                const auto name = attribute.siblings.find("Name");
                if (name != attribute.siblings.end())
                    namedCameras[name->second] = Plain(attribute.value);
                else if (defaultCamera.empty())
                    defaultCamera = Plain(attribute.value);
            } else if (attribute.element == "Resource" && attribute.name == "Path" &&
                       attribute.parentElement == "Scene") {
                sceneFiles.emplace_back(Plain(attribute.value), "");
            } else if (attribute.element == "Layer" && attribute.name == "Scene") {
                const auto camera = attribute.siblings.find("Camera");
                sceneFiles.emplace_back(Plain(attribute.value),
                                        camera == attribute.siblings.end() ? std::string() : camera->second);
            } else if (attribute.element == "Resource" && attribute.name == "Path" &&
                       attribute.parentElement == "Controls") {
                controlFiles.push_back(Plain(attribute.value));
            } else if (attribute.element == "ExternalWindow" && attribute.name == "Scene") {
                // Controls is optional; without it the window's scene is still loaded for its
                // panels.
                const auto controls = attribute.siblings.find("Controls");
                windows.push_back(
                    {Plain(attribute.value), controls == attribute.siblings.end() ? std::string() : Plain(controls->second)});
            }
        },
        error);
    // Asking the map for an unknown name gives an empty path, so a layer with a camera that the
    // screen does not list ends up without a view, just like one whose camera is missing or
    // already at fault.
    const auto viewOf = [&](const std::string& name) -> std::optional<View> {
        const std::string camera = name.empty() ? defaultCamera : namedCameras[name];
        if (camera.empty() || !members.count(camera) || atFault.count(camera))
            return std::nullopt;
        return ViewOf(camera);
    };
    const auto usable = [&](const std::string& file) { return members.count(file) && !atFault.count(file); };

    // The screen's scenes, and its controls over them.
    std::vector<std::unique_ptr<DrawnScene>> drawn;
    // Plain pointers to the scenes owned by "drawn". They stay good while that vector grows, since
    // it moves the unique_ptrs and not the scenes.
    std::vector<DrawnScene*> screenScenes;
    for (const auto& [file, camera] : sceneFiles) {
        if (!usable(file))
            continue;
        auto scene = std::make_unique<DrawnScene>(DrawnScene{file, LoadScene(file), viewOf(camera)});
        if (!scene->root)
            continue;
        // The pointer has to be taken before the next line moves the owner away.
        screenScenes.push_back(scene.get());
        drawn.push_back(std::move(scene));
    }
    std::vector<ControlNode> controls;
    ReadControls(screen, true, controls);
    for (const std::string& file : controlFiles)
        if (usable(file))
            ReadControls(file, false, controls);
    CheckControlPlaces(screenScenes, controls, faults, checked);
    // Each window's scene, drawn under the screen's camera, with its controls.
    for (const Window& window : windows) {
        if (!usable(window.scene))
            continue;
        auto scene = std::make_unique<DrawnScene>(DrawnScene{window.scene, LoadScene(window.scene), viewOf("")});
        if (!scene->root)
            continue;
        // A window's controls are kept apart from the screen's and searched for in the window's
        // own scene alone, so equal node names in the two cannot be confused.
        std::vector<ControlNode> windowControls;
        if (!window.controls.empty() && usable(window.controls))
            ReadControls(window.controls, false, windowControls);
        CheckControlPlaces({scene.get()}, windowControls, faults, checked);
        drawn.push_back(std::move(scene));
    }
    // Comes last because CheckPanels leaves other words in the texts; the controls above are
    // thereby measured on the scenes as they were loaded.
    for (const auto& scene : drawn)
        CheckPanels(*scene, phrases, faults, checked);
}

} // namespace

void CheckAtlasPictures(const std::set<std::string>& members, const std::set<std::string>& atFault,
                        std::vector<std::string>& faults, std::size_t& checked)
{
    for (const std::string& member : members)
        if (member.ends_with(".atlas") && !atFault.count(member)) {
            // Counted before the check, so an atlas that the check gives up on early is in the
            // number as well.
            ++checked;
            CheckAtlasPicture(member, members, atFault, faults);
        }
}

void CheckDrawn(const std::set<std::string>& members, const std::set<std::string>& atFault,
                std::vector<std::string>& faults, std::size_t& checked)
{
    // Runs over the plain files and adds nothing to the count; "checked" grows only with the
    // control places and texts judged below.
    CheckRanges(members, faults);
    // Done before the dictionary below is made: ReadAllPhrases makes and drops one for each
    // strings file, so its dictionaries and this one do not exist at the same time.
    const Phrases phrases = ReadAllPhrases(members);
    // The scenes are read with the game's phrases, as the game shows them.
    vexo::text::Creator dictionary;
    // One service takes in all the strings files the game file lists, unlike the separate ones
    // above. It and the dictionary are declared in this scope so that they last through the loop
    // that loads the scenes.
    game::TextServiceImpl texts;
    std::string error;
    WalkXml(
        ReadMember("data/tibbolumo.game"),
        [&](const Attribute& attribute) {
            if (attribute.parentElement == "Strings" && attribute.element == "Resource" && attribute.name == "Path")
                texts.Parse(String(attribute.value));
        },
        error);
    // The places are reached through the screens, so a scene that no screen names as its own, as a
    // layer or as a window has no camera to be judged by and is not loaded here.
    for (const std::string& member : members)
        if (member.ends_with(".screen") && !atFault.count(member))
            CheckScreenPlaces(member, members, atFault, phrases, faults, checked);
}

} // namespace contentcheck
