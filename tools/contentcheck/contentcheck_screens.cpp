// The content check's "screens": the game file through the game's reader,
// every screen of the flow built by the game's own classes and loaders and
// used as the player uses it, and what the drawing and the texts need that
// reading alone does not show.
#include "contentcheck_screens.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <typeinfo>

#include "contentcheck_load.h"
#include "contentcheck_lookups.h"
#include "contentcheck_names.h"
#include "contentcheck_shown.h"
#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/slider.h"
#include "game/src/flow/flow_manager.h"
#include "game/src/game_definition.h"
#include "game/src/input/touch_dispatcher.h"
#include "game/src/layer.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/text_service.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Screens/ScreenClasses.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "sources/Game/Services/Balance.h"
#include "sources/Game/Services/LevelKinds.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "tests/support/memory_hardware.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/filesystem/string.h"
#include "vexo/font/abstract_font.h"
#include "vexo/font/generic_font.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/input/events.h"
#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/mp/creator.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/hard/hardware.h"
#include "vexo/mp/particle_system.h"
#include "vexo/pictureformat/resource_loader.h"
#include "vexo/resource/manager.h"
#include "vexo/text/dictionary.h"
#include "unicode/utf8.h"
#include "vexo/xml/stream.h"

namespace contentcheck {

namespace {

using vexo::filesystem::String;
using vexo::lib3d::node::Node;

const char kGameFile[] = "data/tibbolumo.game";

// The largest screens a player has (8K): a window beyond them is never
// shown whole.
constexpr unsigned kLargestScreenWidth = 7680;
constexpr unsigned kLargestScreenHeight = 4320;
// A picture drawn smaller than this (screen pixels, either side) is a dot.
constexpr float kDotPixels = 3.0f;
// A control smaller than this (screen pixels, either side) is no target a
// fingertip or a pointer finds.
constexpr float kSmallestControlPixels = 16.0f;
// Text whose letters are drawn smaller than this (pixels of the font's size
// on the screen) cannot be read.
constexpr float kSmallestTextPixels = 7.0f;
// The time a press is given to lead somewhere: the longest of the flow's
// hide animations is well under it.
constexpr float kPressTime = 8.0f;
// The time a level's end is given to bring its window: the win's sequence
// takes a step for every candy on the field, a few seconds in all.
constexpr float kEndTime = 30.0f;
// The time a screen is given to come to rest after it is built.
constexpr float kRestTime = 3.0f;
constexpr float kFrameTime = 1.0f / 20.0f;
// The steps of a walk that end the level of a game screen (the others are
// buttons pressed): won, and lost for the reason numbered after kLost
// (LossReason).
constexpr char kWon[] = "#won";
constexpr char kLost[] = "#lost";

std::string Strip(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    return path;
}

std::string Pixels(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

// The first line of the member where an element's attribute has the value
// ("" for any element); 0 when none.
int LineOf(const std::string& member, const std::string& element, const std::string& attribute,
           const std::string& value)
{
    int line = 0;
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& found) {
            if (line == 0 && found.name == attribute && found.value == value &&
                (element.empty() || found.element == element))
                line = found.line;
        },
        error);
    return line;
}

std::string At(const std::string& member, int line)
{
    return member + ":" + std::to_string(line > 0 ? line : 1);
}

// ---- the game file ----

struct GameFile {
    bool read = false;
    unsigned width = 0;
    unsigned height = 0;
};

GameFile CheckGameFile(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    GameFile file;
    if (!members.count(kGameFile))
        return file; // the strings and flow checks name it
    game::GameDefinition definition;
    RegisterScreenClasses(definition.GetBackendFactory(), nullptr);
    vexo::xml::Root root(definition, "Game");
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(String(kGameFile)));
    bool parsed = false;
    try {
        parsed = stream.Parse(root);
    } catch (const vexo::Gluck& error) {
        if (vexo::xml::IsReaderError(error))
            return file; // no XML document: the strings check names it
        faults.push_back(std::string(kGameFile) + ": the game refuses it: " + error.description);
        return file;
    }
    if (!parsed) {
        faults.push_back(vexo::xml::RefusalText(kGameFile, std::string(kGameFile) + ": the game refuses it") +
                         ": the game does not start (\"Failed to load root game resource\")");
        return file;
    }
    file.read = true;
    file.width = definition.GetWindowWidth();
    file.height = definition.GetWindowHeight();
    if (file.width > kLargestScreenWidth || file.height > kLargestScreenHeight)
        faults.push_back(At(kGameFile, LineOf(kGameFile, "Window", file.width > kLargestScreenWidth ? "Width" : "Height",
                                              std::to_string(file.width > kLargestScreenWidth ? file.width
                                                                                              : file.height))) +
                         ": <Window>: " + std::to_string(file.width) + " x " + std::to_string(file.height) +
                         " is larger than any screen (the largest: " + std::to_string(kLargestScreenWidth) + " x " +
                         std::to_string(kLargestScreenHeight) +
                         "): the game's window is never shown whole, and its screens are squashed into what the "
                         "desktop gives");
    return file;
}

// ---- atlases: the picture as the game finds it ----

// An atlas whose TextureSrc names a member as it is ("menu.png"): the game
// adds the picture endings to the name, finds none, and stops where the
// atlas is first drawn ("Couldn't load texture").
void CheckAtlasPictureNames(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    for (const std::string& member : members) {
        if (!member.ends_with(".atlas"))
            continue;
        vexo::lib3d::material::AtlasDefinition definition;
        const vexo::xml::DocumentName document(member);
        try {
            if (!vexo::lib3d::material::ParseAtlasDefinition(
                    vexo::resource::Manager::CreateResource(String(member)), definition))
                continue; // the load check names an atlas the game refuses
        } catch (const vexo::Gluck&) {
            continue;
        }
        const std::string texture = Strip(definition.texture_path.str());
        if (texture.empty() || !members.count(texture))
            continue; // a picture named without its ending; one missing is the pictures check's
        const std::string why = vexo::pictureformat::WhyNoPicture(definition.texture_path);
        if (why.empty())
            continue;
        const std::string where = definition.texture_where.empty()
                                      ? At(member, LineOf(member, "Atlas", "TextureSrc", definition.texture_path.str()))
                                      : definition.texture_where;
        faults.push_back(where + ": <Atlas>: TextureSrc " + Quoted(definition.texture_path.str()) + ": " + why +
                         ": the game looks for the name with a picture's ending added (name it " +
                         Quoted(texture.substr(0, texture.rfind('.'))) +
                         ") and stops where the atlas is first drawn (\"Couldn't load texture\")");
    }
}

// ---- files named for a colour ----

const char* const kColours[] = {"red", "orange", "yellow", "green", "blue", "purple", "pink"};

// The colour words of a name, each a word of its own ("normal_red",
// "_normal_blue_000").
std::vector<std::string> ColourWords(const std::string& name)
{
    std::vector<std::string> found;
    std::string word;
    const auto take = [&] {
        for (const char* colour : kColours)
            if (word == colour && std::find(found.begin(), found.end(), word) == found.end())
                found.push_back(word);
        word.clear();
    };
    for (const char c : name) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
            take();
    }
    take();
    return found;
}

// An animation or scene file named for one colour ("normal_red.anim")
// that shows a frame or picture named for another: it draws that colour
// where its own belongs.
void CheckColourFiles(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    for (const std::string& member : members) {
        if (!member.ends_with(".anim") && !member.ends_with(".scene"))
            continue;
        const std::string base = member.substr(member.rfind('/') + 1);
        const std::vector<std::string> own = ColourWords(base.substr(0, base.rfind('.')));
        if (own.size() != 1)
            continue;
        int firstLine = 0;
        std::string other;
        std::vector<std::string> shown;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                const bool frame = (attribute.element == "Frame" && attribute.name == "Name") ||
                                   attribute.name == "Frame" || attribute.name == "Src" || attribute.name == "Atlas";
                if (!frame)
                    return;
                const std::vector<std::string> words = ColourWords(attribute.value.substr(attribute.value.rfind('/') + 1));
                if (words.empty() || std::find(words.begin(), words.end(), own[0]) != words.end())
                    return;
                if (other.empty()) {
                    other = words.front();
                    firstLine = attribute.line;
                }
                if (shown.size() < 3)
                    shown.push_back(attribute.value);
            },
            error);
        if (other.empty())
            continue;
        std::string list;
        for (std::size_t i = 0; i < shown.size() && i < 2; ++i)
            list += (list.empty() ? "" : ", ") + Quoted(shown[i]);
        faults.push_back(At(member, firstLine) + ": a file named for " + own[0] + " shows frames named for " + other +
                         " (" + list + (shown.size() > 2 ? ", ..." : "") + "): it draws " + other + " where " + own[0] +
                         " belongs");
    }
}

// ---- events that start animations ----

// Every word the code gives in quotes, below the tree's sources/, game/src/
// and vexo/: the names of the events it raises among them.
std::set<std::string> CodeWords(const std::string& root)
{
    std::set<std::string> words;
    static const std::regex quoted(R"re("([A-Za-z_][A-Za-z0-9_]*)")re");
    for (const char* top : {"sources", "game/src", "vexo"}) {
        const std::filesystem::path folder = std::filesystem::path(root) / top;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it)
                words.insert((*it)[1].str());
        }
    }
    return words;
}

// Each event an animation starts on (an XmlAnimation's Broadcast) is one
// something raises: an animation's Broadcast action, a control's event, or
// the game's code. One that nothing raises never starts: a misspelt "Hide"
// leaves the screen waiting for a hide that never ends.
void CheckListenedEvents(const std::set<std::string>& members, const std::string& root, std::vector<std::string>& faults)
{
    const std::set<std::string> code = CodeWords(root);
    if (code.empty())
        return; // no tree to read the code from
    std::set<std::string> raised;
    struct Listener {
        std::string member;
        int line;
        std::string item;
        std::string event;
    };
    std::vector<Listener> listeners;
    for (const std::string& member : members) {
        const bool controls = member.ends_with(".controls") || member.ends_with(".screen");
        if (!member.ends_with(".scene") && !member.ends_with(".anim") && !controls)
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                if (controls && attribute.name != "Broadcast") {
                    raised.insert(attribute.value); // a control's events
                    return;
                }
                if (attribute.name != "Broadcast")
                    return;
                // The game's own content (data/); the demo's files serve the tools.
                if (attribute.element == "XmlAnimation" && member.starts_with("data/"))
                    listeners.push_back({member, attribute.line, attribute.item, attribute.value});
                else
                    raised.insert(attribute.value);
            },
            error);
    }
    for (const Listener& listener : listeners)
        if (!raised.count(listener.event) && !code.count(listener.event))
            faults.push_back(At(listener.member, listener.line) + ": " + listener.item + ": Broadcast " +
                             Quoted(listener.event) +
                             ": nothing raises that event (no animation broadcasts it, no control has it, the game's "
                             "code names no such event): the animation never starts");
}

// ---- phrases ----

// The marks the code fills in a phrase ("{level}"): every "{word}" its text
// gives.
std::set<std::string> CodeMarks(const std::vector<std::pair<std::string, std::string>>& sources)
{
    std::set<std::string> marks;
    static const std::regex literal(R"re("([^"\\\n]|\\.)*")re");
    static const std::regex mark(R"(\{[A-Za-z_][A-Za-z0-9_]*\})");
    for (const auto& [path, text] : sources)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
            const std::string quoted = it->str();
            for (auto in = std::sregex_iterator(quoted.begin(), quoted.end(), mark); in != std::sregex_iterator(); ++in)
                marks.insert(in->str());
        }
    return marks;
}

bool Blank(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0xA0; });
}

void CheckPhrases(const std::set<std::string>& members,
                  const std::vector<std::pair<std::string, std::string>>& sources, std::vector<std::string>& faults)
{
    const std::set<std::string> marks = CodeMarks(sources);
    std::string filled;
    for (const std::string& mark : marks)
        filled += (filled.empty() ? "" : ", ") + mark;
    // The keys a text of the content shows.
    std::set<std::string> shown;
    for (const std::string& member : members) {
        if (!member.ends_with(".scene"))
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                if (attribute.name == "TextId")
                    shown.insert(attribute.value);
            },
            error);
    }
    static const std::wregex mark(LR"(\{[^{}\s]*\})");
    for (const std::string& member : members) {
        if (!member.ends_with(".strings"))
            continue;
        PhraseTexts phrases;
        if (!ReadPhrases(member, phrases))
            continue; // the strings and load checks name it
        const bool language = member.size() > 3 && member[2] == '/';
        PhraseTexts plain;
        if (language && members.count(member.substr(3)))
            ReadPhrases(member.substr(3), plain);
        for (const auto& [key, phrase] : phrases) {
            const std::string at = At(member, phrase.line) + ": the phrase " + Quoted(key);
            for (auto it = std::wsregex_iterator(phrase.text.begin(), phrase.text.end(), mark);
                 it != std::wsregex_iterator(); ++it) {
                const std::string found = unicode::WideToUtf8(it->str());
                if (!marks.count(found))
                    faults.push_back(at + " holds " + Quoted(found) + ", a mark the code never fills (it fills " +
                                     (filled.empty() ? std::string("none") : filled) + "): the player reads " +
                                     Quoted(found) + " as it stands");
            }
            if (!Blank(phrase.text))
                continue;
            if (language) {
                const auto base = plain.find(key);
                if (base != plain.end() && !Blank(base->second.text))
                    faults.push_back(at + " is empty, where " + member.substr(3) + ":" +
                                     std::to_string(base->second.line) + " says " +
                                     Quoted(unicode::WideToUtf8(base->second.text)) + ": in the language " +
                                     member.substr(0, 2) + " its text shows nothing (a blank button or label)");
            } else if (shown.count(key)) {
                faults.push_back(at + " is empty: the text that shows it shows nothing (a blank button or label)");
            }
        }
    }
}

// ---- the screens, built and used ----

// Where a control of a screen or window is declared: its controls file
// and line.
struct ControlPlace {
    std::string file;
    int line = 0;
    std::string kind;
    std::string node;
};

// The controls files of the package by control name (the first of each
// name per file), with the element's kind and node.
std::map<std::string, std::vector<ControlPlace>> ControlPlaces(const std::set<std::string>& members)
{
    std::map<std::string, std::vector<ControlPlace>> places;
    for (const std::string& member : members) {
        if (!member.ends_with(".controls") && !member.ends_with(".screen"))
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                if (attribute.name != "Name" || attribute.parentElement != "Controls")
                    return;
                const auto node = attribute.siblings.find("Node");
                places[attribute.value].push_back(
                    {member, attribute.line, attribute.element,
                     node == attribute.siblings.end() ? attribute.value : node->second});
            },
            error);
    }
    return places;
}

// The point of the screen (-1..1 each way, y up, as the touch bus takes
// it) where the camera shows the world point; none when it cannot.
std::optional<vexo::math::Vector2<float>> ScreenPoint(vexo::lib3d::node::Camera& camera,
                                                      const vexo::math::Vector2<float>& world)
{
    const vexo::lib3d::node::Camera::Data& data = camera.update_view();
    const vexo::math::Matrix m = data.view * vexo::math::Matrix::Invert(data.projection);
    // world = A * (x, y, 1) with A the rows and columns 0, 1 and 3 of m (as
    // the touch dispatcher maps a touch): solve for (x, y).
    const double a[3][3] = {{m(0, 0), m(0, 1), m(0, 3)}, {m(1, 0), m(1, 1), m(1, 3)}, {m(3, 0), m(3, 1), m(3, 3)}};
    // (x, y, 1) is proportional to A^-1 (wx, wy, 1).
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (std::fabs(det) < 1e-12)
        return std::nullopt;
    double inv[3][3];
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    const double v[3] = {world.x, world.y, 1.0};
    double p[3];
    for (int r = 0; r < 3; ++r)
        p[r] = inv[r][0] * v[0] + inv[r][1] * v[1] + inv[r][2] * v[2];
    if (std::fabs(p[2]) < 1e-12)
        return std::nullopt;
    return vexo::math::Vector2<float>(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
}

bool Within(Node& node, Node& ancestor)
{
    for (Node* at = &node; at; at = at->get_parent())
        if (at == &ancestor)
            return true;
    return false;
}

// What a node draws: a picture (a sprite or a plane), a text, or nothing
// of its own.
enum class Drawing { None, Picture, Text };

Drawing DrawingOf(Node& node)
{
    if (dynamic_cast<vexo::lib3d::node::Text*>(&node))
        return Drawing::Text;
    if (dynamic_cast<vexo::lib3d::node::Sprite*>(&node) || dynamic_cast<vexo::lib3d::node::Plane*>(&node))
        return Drawing::Picture;
    return Drawing::None;
}

void Walk(Node& node, const std::function<void(Node&)>& visit)
{
    visit(node);
    const std::vector<Node*> children = node.get_children();
    for (Node* child : children)
        Walk(*child, visit);
}

// The hardware the screens are drawn on for the whole check (one that keeps
// its textures in memory and stores a large picture as the game's device
// does), and every picture a build loaded, held until the check ends: the
// builds are many (one for each button pressed), and each picture is
// decoded once a run, not again for each build (a 4096 x 4096 atlas costs
// about a second to decode). A picture that did not load is not held: the
// next build that shows it meets its fault again, as the game would.
class Pictures {
public:
    Pictures() { vexo::lib3d::hard::Manager::add_hardware(&m_hardware); }
    ~Pictures()
    {
        m_held.clear();
        vexo::lib3d::hard::Manager::remove_hardware(&m_hardware);
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    memory_hardware::SkippingHardware& Hardware() { return m_hardware; }
    // Holds each picture loaded now that is not held yet.
    void Hold()
    {
        using Texture = vexo::lib3d::material::TextureSimple;
        const auto* registry = Texture::GetRegistry();
        if (!registry || registry->size() == m_held.size())
            return;
        std::vector<vexo::lib3d::material::TextureSimpleName> names;
        for (const auto& [name, entry] : *registry)
            if (entry.rep && entry.rep->loaded && !m_held.count(name.image.str()))
                names.push_back(name);
        for (const auto& name : names)
            m_held.emplace(name.image.str(), std::make_unique<Texture>(name));
    }

private:
    memory_hardware::SkippingHardware m_hardware;
    std::map<std::string, std::unique_ptr<vexo::lib3d::material::TextureSimple>> m_held;
};

// An animation's node path that leads nowhere told, while it lives.
class NoNodeReport {
public:
    explicit NoNodeReport(vexo::animation::xml::AbstractAnimationLoader::NoNodeReport report)
    {
        vexo::animation::xml::AbstractAnimationLoader::SetNoNodeReport(std::move(report));
    }
    ~NoNodeReport() { vexo::animation::xml::AbstractAnimationLoader::SetNoNodeReport(nullptr); }
    NoNodeReport(const NoNodeReport&) = delete;
    NoNodeReport& operator=(const NoNodeReport&) = delete;
};

// The game's screens from one flow entry on: the game file and flow as
// the game reads them, its back-end classes, its pictures loaded by its
// loaders (into the check's hardware, Pictures), frames of the game's
// order.
class Stage {
public:
    explicit Stage(const std::string& entry, unsigned width, unsigned height, Pictures& pictures)
        : m_width(width ? width : 1024), m_height(height ? height : 768), m_pictures(pictures),
          m_hardware(pictures.Hardware())
    {
        try {
            Build(entry);
        } catch (...) {
            // The destructor does not run for a stage that never was.
            Release();
            throw;
        }
    }
    ~Stage() { Release(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

private:
    void Build(const std::string& entry)
    {
        m_definition = std::make_unique<game::GameDefinition>();
        RegisterScreenClasses(m_definition->GetBackendFactory(), nullptr);
        vexo::xml::Root root(*m_definition, "Game");
        vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(String(kGameFile)));
        if (!stream.Parse(root) || !m_definition->GetFlow())
            throw vexo::Gluck("contentcheck::Stage", "the game file does not read");
        scenetest::NoProvider none;
        m_definition->GetFlow()->OnAttribute(none, "Start", entry);
        m_root = m_definition->CreateRoot(nullptr);
    }
    void Release()
    {
        m_root.reset();
        m_definition.reset();
        vexo::animation::AnimationManager::DeleteInstance();
    }

public:
    void Frame(float dt = kFrameTime)
    {
        vexo::lib3d::material::precache_all();
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Deliver();
        vexo::animation::AnimationManager::Instance().Update(dt);
        m_root->Update(dt);
        vexo::animate::Soul::Creator::Update(dt);
        vexo::lib3d::material::precache_all();
        m_root->Render(m_hardware);
        m_pictures.Hold();
        m_time += dt;
    }
    void Run(float seconds, const std::function<bool()>& until = nullptr)
    {
        for (float t = 0.0f; t < seconds; t += kFrameTime) {
            Frame();
            if (until && until())
                return;
        }
    }

    game::services::ScreenSwitcher& Switcher() { return *m_root->GetService<game::services::ScreenSwitcher>(); }
    vexo::lib3d::hard::Hardware& Hardware() { return m_hardware; }
    float Width() const { return static_cast<float>(m_width); }
    float Height() const { return static_cast<float>(m_height); }
    std::string Entry()
    {
        auto* entry = Switcher().GetCurrentEntry();
        return entry ? entry->GetName() : std::string();
    }
    game::BaseScreen* Screen() { return Switcher().GetCurrentScreen(); }
    // The screen and its open windows: the panels drawn, back to front.
    std::vector<game::Panel*> Panels()
    {
        std::vector<game::Panel*> panels;
        game::BaseScreen* screen = Screen();
        if (!screen)
            return panels;
        panels.push_back(screen);
        if (game::WindowManager* windows = screen->GetWindowManager())
            for (const auto& window : windows->GetOpenWindows())
                panels.push_back(window.get());
        return panels;
    }
    std::vector<std::string> OpenWindows()
    {
        std::vector<std::string> names;
        game::BaseScreen* screen = Screen();
        if (game::WindowManager* windows = screen ? screen->GetWindowManager() : nullptr)
            for (const auto& window : windows->GetOpenWindows())
                names.push_back(window->GetName().GetName());
        return names;
    }
    bool InputEnabled()
    {
        game::BaseScreen* screen = Screen();
        return screen && screen->GetTouchDispatcher().IsEnabled();
    }

    // The camera that draws the node, and the panel it is in.
    vexo::lib3d::node::Camera* CameraOf(Node& node, game::Panel** panelOut = nullptr)
    {
        Node* top = node.get_top();
        for (game::Panel* panel : Panels()) {
            game::LayerSet* layers = panel->GetLayers();
            if (!layers)
                continue;
            const int index = layers->FindLayerIndex(top);
            if (index < 0)
                continue;
            if (panelOut)
                *panelOut = panel;
            vexo::lib3d::node::Camera* camera = layers->GetLayers()[static_cast<std::size_t>(index)]->GetCamera();
            return camera ? camera : panel->GetDefaultCamera();
        }
        return nullptr;
    }
    // The node's global rectangle in screen pixels; none without a camera.
    std::optional<vexo::math::Rect<float>> OnScreen(Node& node)
    {
        vexo::lib3d::node::Camera* camera = CameraOf(node);
        if (!camera)
            return std::nullopt;
        const vexo::math::Rect<float> r = node.get_global_bounds();
        const auto a = ScreenPoint(*camera, {r.x, r.y});
        const auto b = ScreenPoint(*camera, {r.x + r.width, r.y + r.height});
        if (!a || !b)
            return std::nullopt;
        const float x0 = (std::min(a->x, b->x) + 1.0f) * 0.5f * static_cast<float>(m_width);
        const float x1 = (std::max(a->x, b->x) + 1.0f) * 0.5f * static_cast<float>(m_width);
        const float y0 = (std::min(a->y, b->y) + 1.0f) * 0.5f * static_cast<float>(m_height);
        const float y1 = (std::max(a->y, b->y) + 1.0f) * 0.5f * static_cast<float>(m_height);
        return vexo::math::Rect<float>(x0, y0, x1 - x0, y1 - y0);
    }
    // Screen pixels per world unit upwards at the node's camera.
    float PixelsPerUnit(Node& node)
    {
        vexo::lib3d::node::Camera* camera = CameraOf(node);
        if (!camera)
            return 1.0f;
        const auto a = ScreenPoint(*camera, {0.0f, 0.0f});
        const auto b = ScreenPoint(*camera, {0.0f, 100.0f});
        if (!a || !b)
            return 1.0f;
        return std::fabs(b->y - a->y) * 0.5f * static_cast<float>(m_height) / 100.0f;
    }

    // A tap (down, a frame, up) at the middle of the node, as the player
    // makes it.
    bool Tap(Node& node)
    {
        vexo::lib3d::node::Camera* camera = CameraOf(node);
        if (!camera)
            return false;
        const vexo::math::Rect<float> r = node.get_global_bounds();
        const auto point = ScreenPoint(*camera, {r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        if (!point)
            return false;
        vexo::input::TouchEvent event;
        event.x = point->x;
        event.y = -point->y;
        event.id = 1;
        event.phase = vexo::input::TouchEvent::Began;
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Push(event);
        Frame();
        event.phase = vexo::input::TouchEvent::Ended;
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Push(event);
        Frame();
        return true;
    }

private:
    unsigned m_width;
    unsigned m_height;
    float m_time = 0.0f;
    Pictures& m_pictures;
    memory_hardware::SkippingHardware& m_hardware;
    std::unique_ptr<game::GameDefinition> m_definition;
    std::unique_ptr<game::Root> m_root;
};

// An engine error that stops the game, in its words (the file and line
// where it says them, as the game does), after what it stopped.
std::string ErrorText(const vexo::Gluck& error)
{
    std::string text = error.description;
    if (const auto* bad = dynamic_cast<const vexo::GluckBadResource*>(&error))
        if (!bad->resource.empty() && text.find(bad->resource.str()) == std::string::npos)
            text += " (" + bad->resource.str() + ")";
    return text;
}

struct Flow {
    std::string file;
    std::string start;
    struct Entry {
        int line = 0;
        bool screen = false;
    };
    std::map<std::string, Entry> entries;
    std::vector<std::string> order;
    std::map<std::string, std::string> screens; // entry -> screen file
};

Flow ReadFlow()
{
    Flow flow;
    std::string error;
    WalkXml(
        ReadMember(kGameFile),
        [&](const Attribute& attribute) {
            if (attribute.parentElement == "ScreenFlow" && attribute.element == "Resource" && attribute.name == "Path")
                flow.file = Strip(attribute.value);
        },
        error);
    if (flow.file.empty())
        return flow;
    std::string current;
    WalkXml(
        ReadMember(flow.file),
        [&](const Attribute& attribute) {
            if (attribute.element == "Flow" && attribute.name == "Start")
                flow.start = attribute.value;
            else if (attribute.element == "Entry" && attribute.name == "Name") {
                current = attribute.value;
                if (flow.entries.emplace(current, Flow::Entry{attribute.line, false}).second)
                    flow.order.push_back(current);
            } else if (attribute.element == "Resource" && attribute.parentElement == "Screen" &&
                       attribute.name == "Path" && flow.entries.count(current)) {
                flow.entries[current].screen = true;
                flow.screens[current] = Strip(attribute.value);
            }
        },
        error);
    return flow;
}

// An exit of an entry of the flow.
struct FlowExit {
    std::string name;
    std::string target;
    int line = 0;
};

// The exits of each entry of the flow file.
std::map<std::string, std::vector<FlowExit>> ReadFlowExits(const std::string& flow)
{
    std::map<std::string, std::vector<FlowExit>> exits;
    std::string error;
    WalkXml(
        ReadMember(flow),
        [&](const Attribute& attribute) {
            if (attribute.element != "Exit" || attribute.name != "Name" || attribute.parentElement != "Entry")
                return;
            const auto entry = attribute.parentAttributes.find("Name");
            const auto target = attribute.siblings.find("Entry");
            if (entry != attribute.parentAttributes.end() && target != attribute.siblings.end())
                exits[entry->second].push_back({attribute.value, target->second, attribute.line});
        },
        error);
    return exits;
}

class ScreensCheck {
public:
    ScreensCheck(const std::set<std::string>& members, const GameFile& game, std::vector<std::string>& faults)
        : m_members(members), m_game(game), m_faults(faults), m_places(ControlPlaces(members)),
          // A name the code looks up that a screen, a window or the display
          // it builds lacks: named at the file that lacks it.
          m_lookups([this](const scene_names::Missing& missing) { Add(missing.text); })
    {}

    void Run()
    {
        const Flow flow = ReadFlow();
        if (flow.file.empty() || !m_members.count(flow.file))
            return; // the flow check names it
        m_flow = flow.file;
        m_screenFiles = flow.screens;
        m_exits = ReadFlowExits(flow.file);
        for (const auto& [entry, screen] : flow.screens) {
            std::string error;
            m_entryFiles[entry].insert(screen);
            WalkXml(
                ReadMember(screen),
                [&](const Attribute& attribute) {
                    if (attribute.element == "Screen" && attribute.name == "BackendClass" &&
                        attribute.value == "GameScreen")
                        m_levelEntries.insert(entry);
                },
                error);
            WalkXml(
                ReadMember(screen),
                [&](const Attribute& attribute) {
                    if (attribute.element == "Resource" && attribute.parentElement == "Controls" &&
                        attribute.name == "Path")
                        m_entryFiles[entry].insert(Strip(attribute.value));
                },
                error);
        }
        for (const std::string& member : m_members) {
            if (!member.ends_with(".screen"))
                continue;
            std::string error;
            WalkXml(
                ReadMember(member),
                [&](const Attribute& attribute) {
                    if (attribute.element == "ExternalWindow" && attribute.name == "Controls")
                        m_windowFiles[attribute.siblings.count("Name") ? attribute.siblings.at("Name") : ""].insert(
                            Strip(attribute.value));
                },
                error);
        }
        game::controls::ControlCollection::SetKindMismatchObserver(
            [this](const vexo::Atom& name, const char* asked, const std::shared_ptr<game::controls::Control>& found) {
                OnKindMismatch(name.GetName(), asked, found);
            });
        // Every animation started on the way whose node path leads nowhere.
        const NoNodeReport noNode([this](const std::string& where, const vexo::Atom& path, Node& from) {
            m_shown.NoNode(where, path.GetName(), from, m_during);
        });
        try {
            m_catalogue = std::make_unique<LevelManager>(LevelManager::Instance());
        } catch (const vexo::Gluck&) {
            // No level list: the levels check names it; the game screen
            // stops where it is built, and the walk names that.
        }
        for (const std::string& entry : flow.order) {
            if (!flow.entries.at(entry).screen)
                continue;
            m_entryLine = flow.entries.at(entry).line;
            VisitEntry(entry);
        }
        m_during.clear();
        m_shown.Finish();
        game::controls::ControlCollection::SetKindMismatchObserver(nullptr);
    }

    std::size_t screens = 0;
    std::size_t presses = 0;
    // Levels ended, won or lost, as the game ends them.
    std::size_t ends = 0;
    std::size_t measured = 0;

private:
    // A fault is said once: seen again on another way to the same screen
    // or window (after another loss, another press) it is the same fault.
    void Add(const std::string& line)
    {
        std::string fault = line;
        if (!m_during.empty())
            for (std::size_t at = fault.find(m_during); at != std::string::npos; at = fault.find(m_during, at))
                fault.erase(at, m_during.size());
        if (m_said.insert(line).second && m_saidAnywhere.insert(fault).second)
            m_faults.push_back(line);
    }
    // The game stops: named once, where it first stopped (every way to the
    // screen at fault stops there too).
    void Stopped(const vexo::Gluck& error, const std::string& during)
    {
        if (m_lookups.IsHeardRefusal(error))
            return; // named at its file as it was heard
        // A frame an atlas lacks: named where an animation asked for it,
        // else with its atlas.
        const std::string frame = FrameFault(error);
        const auto* missing = dynamic_cast<const vexo::lib3d::material::TextureAtlasFrameException*>(&error);
        if (missing && !missing->source.empty()) {
            if (m_stops.insert(frame).second)
                Add(frame + ": the game stops there (" + during + ")");
            return;
        }
        const std::string text = frame.empty() ? ErrorText(error) : ErrorText(error) + " (" + frame + ")";
        if (m_stops.insert(text).second)
            Add(during + ": the game stops: " + text);
    }

    std::string EntryAt(const std::string& entry) const
    {
        return m_flow + ":" + std::to_string(m_entryLine) + ": Entry " + Quoted(entry);
    }

    // The controls file and line of a control shown now: of the places
    // with its name, the one of its kind on its node, else of its node,
    // else the first.
    std::string ControlAt(const std::string& name, const std::string& nodeName, const std::string& kind = "") const
    {
        const auto found = m_places.find(name);
        if (found == m_places.end())
            return "the control " + Quoted(name);
        const ControlPlace* place = &found->second.front();
        int best = -1;
        for (const ControlPlace& candidate : found->second) {
            const int score = (candidate.node == nodeName ? 1 : 0) + (!kind.empty() && candidate.kind == kind ? 2 : 0) +
                              (m_currentFiles.count(candidate.file) ? 4 : 0) +
                              (m_panelFiles.count(candidate.file) ? 8 : 0);
            if (score > best) {
                best = score;
                place = &candidate;
            }
        }
        return At(place->file, place->line) + ": " + place->kind + " " + Quoted(name);
    }

    static std::string KindOf(const game::controls::Control& control)
    {
        if (dynamic_cast<const game::controls::CheckButton*>(&control))
            return "CheckButton";
        if (dynamic_cast<const game::controls::Button*>(&control))
            return "Button";
        if (dynamic_cast<const game::controls::Slider*>(&control))
            return "Slider";
        return "";
    }

    void OnKindMismatch(const std::string& name, const char* asked, const std::shared_ptr<game::controls::Control>& found)
    {
        Node* node = found ? found->GetNode() : nullptr;
        const std::string at =
            ControlAt(name, node ? node->Name.Get().GetName() : std::string(), found ? KindOf(*found) : std::string());
        if (!m_mismatches.insert(at + "|" + asked).second)
            return;
        Add(at + ": the game's code asks for a " + asked + " of that name (" + m_during +
            "), and finds this one of another kind: it goes without it (a knob that never moves, a button that does "
            "nothing)");
    }

    // Builds the stage at the entry and brings it to rest; null when the
    // game stops (named).
    // The controls files at hand: the entry's screen's and its open
    // windows'.
    void Current(const std::string& entry, Stage* stage)
    {
        m_panelFiles.clear();
        m_currentFiles = m_entryFiles[entry];
        if (stage)
            for (const std::string& window : stage->OpenWindows())
                m_currentFiles.insert(m_windowFiles[window].begin(), m_windowFiles[window].end());
    }

    std::unique_ptr<Stage> Build(const std::string& entry)
    {
        m_during = "building the screen of " + EntryAt(entry);
        Current(entry, nullptr);
        // Each build starts from the same player: the catalogue as it was
        // before the first (a win recorded by one walk does not make the
        // next one's stars held before), and the game screen's level the
        // one the walk plays (level 1 unless it says).
        if (m_catalogue)
            LevelManager::Instance() = *m_catalogue;
        GameScreen::ResetModuleState();
        if (m_gameLevel > 0 && LevelManager::Instance().Exists(m_gameLevel))
            GameScreen::currentLevel = &LevelManager::Instance().GetLevelProfile(m_gameLevel);
        std::unique_ptr<Stage> stage;
        try {
            stage = std::make_unique<Stage>(entry, m_game.width, m_game.height, m_pictures);
            stage->Run(kRestTime);
        } catch (const vexo::Gluck& error) {
            Stopped(error, EntryAt(entry) + ", its screen built");
            return nullptr;
        }
        return stage;
    }

    void VisitEntry(const std::string& entry)
    {
        std::unique_ptr<Stage> stage = Build(entry);
        // A screen that plays a level which the game stops on (a level at
        // fault, named): the rest of the screen is checked on the next
        // level that plays, so that one fault does not hide the others.
        if (!stage && m_levelEntries.count(entry) && m_catalogue)
            for (std::int32_t level = 2; !stage && level <= m_catalogue->Count(); ++level) {
                m_gameLevel = level;
                stage = Build(entry);
            }
        const std::int32_t played = stage ? m_gameLevel : 0;
        struct Back {
            std::int32_t& level;
            ~Back() { level = 0; }
        } back{m_gameLevel};
        if (!stage)
            return;
        ++screens;
        if (stage->Entry() != entry)
            return; // a screen that leads on by itself (the logos): the next entry is built on its own
        Measure(*stage, entry);
        // Every button the player sees, pressed in a stage of its own.
        std::vector<std::string> buttons = Buttons(*stage);
        const std::vector<Unseen> unseen = UnseenButtons(*stage);
        const bool playsLevel = GameOf(*stage) != nullptr;
        stage.reset();
        for (const std::string& button : buttons)
            Press(entry, {button}, 0);
        if (playsLevel)
            EndLevels(entry, played);
        CheckExitsSeen(entry, unseen);
    }

    // played: the level the screen plays, given back to it after the last.
    void EndLevels(const std::string& entry, std::int32_t played)
    {
        // A screen that plays a level: the level ended as the game ends it,
        // won (its goal reached, every star earned) and lost for each
        // reason, each in a stage of its own; the window that comes is
        // measured and its buttons pressed. The finish window of the last
        // level too, where it has no way on to a next level.
        for (const std::string& end : {std::string(kWon), std::string(kLost) + "1", std::string(kLost) + "2",
                                       std::string(kLost) + "3"})
            Press(entry, {end}, 0);
        const std::int32_t last = m_catalogue ? m_catalogue->Count() : 0;
        if (last > 1) {
            m_gameLevel = last;
            Press(entry, {kWon}, 0);
            m_gameLevel = played;
        }
    }

    // The game screen's back end when the stage shows one that plays a
    // level (set up, its level made); null otherwise.
    static GameScreen* GameOf(Stage& stage)
    {
        game::BaseScreen* screen = stage.Screen();
        auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
        return game && game->IsSetUp() && game->GetLevel() ? game : nullptr;
    }

    // The number of the level the stage plays.
    static std::int32_t LevelNumber(Stage& stage)
    {
        GameScreen* game = GameOf(stage);
        const LevelProfile* record = game ? game->GetLevel()->GetLevelProfile() : nullptr;
        return record ? record->number : 0;
    }

    static bool IsEnd(const std::string& step) { return step.starts_with('#'); }

    // A step of a walk as the player meets it: a button pressed, or the
    // level won or lost ("level 1 lost (no move left)").
    static std::string StepText(const std::string& step, std::int32_t level)
    {
        if (!IsEnd(step))
            return step;
        const std::string which = "level " + std::to_string(level);
        if (step == kWon)
            return which + " won (its goal reached)";
        switch (LossOf(step)) {
        case LossReason::MonsterDied:
            return which + " lost (a monster died)";
        case LossReason::NoMoveLeft:
            return which + " lost (no move left)";
        default:
            return which + " lost (the goal out of reach)";
        }
    }

    static LossReason LossOf(const std::string& step)
    {
        const int code = std::atoi(step.c_str() + std::char_traits<char>::length(kLost));
        return code == 1 ? LossReason::MonsterDied
                         : code == 2 ? LossReason::NoMoveLeft : LossReason::GoalOutOfReach;
    }

    // The walk in words: "PauseButton, then Back pressed", "level 1 won
    // (its goal reached), then BackButton pressed".
    static std::string WalkText(const std::vector<std::string>& path, std::int32_t level)
    {
        std::string text;
        for (const std::string& step : path)
            text += (text.empty() ? "" : ", then ") + StepText(step, level);
        if (!path.empty() && !IsEnd(path.back()))
            text += " pressed";
        return text;
    }

    // Ends the stage's level as the game ends it: a win when the goal is
    // reached (the score at the score star's goal, as the taps that reach
    // it add it), a loss with its reason; first the level is let run, as
    // only a running level is won or lost. False when the stage plays no
    // level or it never runs.
    bool EndLevel(Stage& stage, const std::string& step)
    {
        GameScreen* game = GameOf(stage);
        if (!game)
            return false;
        stage.Run(kRestTime, [&] {
            GameScreen* now = GameOf(stage);
            return now != game || game->GetLevel()->IsRunning();
        });
        if (GameOf(stage) != game || !game->GetLevel()->IsRunning())
            return false;
        Level& level = *game->GetLevel();
        if (step == kWon) {
            if (level.GetScore() < level.GetSettings().starScore)
                level.AddScore(level.GetSettings().starScore - level.GetScore());
            level.Win();
        } else {
            level.Lose(LossOf(step));
        }
        return true;
    }

    // The enabled buttons on the screen and its open windows, by name.
    std::vector<std::string> Buttons(Stage& stage)
    {
        std::vector<std::string> names;
        for (game::Panel* panel : stage.Panels()) {
            game::controls::ControlCollection* controls = panel->GetControlCollection();
            if (!controls)
                continue;
            controls->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
                Node* node = control->GetNode();
                if (!node || !control->IsEnabled() || !Shown(*node))
                    return;
                if (!dynamic_cast<game::controls::Button*>(control.get()))
                    return;
                names.push_back(control->GetName().GetName());
            });
        }
        return names;
    }

    // The control of that name on the screen or its open windows (the
    // front one's first); `panelOut` the panel it is in.
    std::shared_ptr<game::controls::Control> FindShown(Stage& stage, const std::string& name,
                                                       game::Panel** panelOut = nullptr)
    {
        std::shared_ptr<game::controls::Control> found;
        for (game::Panel* panel : stage.Panels())
            if (game::controls::ControlCollection* controls = panel->GetControlCollection())
                controls->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
                    if (control->GetName().GetName() == name && control->GetNode()) {
                        found = control;
                        if (panelOut)
                            *panelOut = panel;
                    }
                });
        return found;
    }

    // The files that declare the panel's controls: the entry's screen's
    // for the screen, the window's for a window.
    std::set<std::string> PanelFiles(Stage& stage, const std::string& entry, game::Panel* panel)
    {
        if (!panel || panel == stage.Screen())
            return m_entryFiles[entry];
        for (game::Panel* open : stage.Panels())
            if (open == panel && open != stage.Screen())
                if (auto* window = dynamic_cast<game::windows::WindowBase*>(open))
                    return m_windowFiles[window->GetName().GetName()];
        return {};
    }

    // Presses the buttons of the path in turn, from the entry at rest; a
    // press that opens a window has the window's buttons pressed in turn.
    void Press(const std::string& entry, const std::vector<std::string>& path, int depth)
    {
        std::unique_ptr<Stage> stage = Build(entry);
        if (!stage || stage->Entry() != entry)
            return;
        const std::string walk = WalkText(path, LevelNumber(*stage));
        const std::string what = EntryAt(entry) + ": " + walk;
        m_during = "after " + walk + " on " + EntryAt(entry);
        try {
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (IsEnd(path[i])) {
                    Current(entry, stage.get());
                    const std::vector<std::string> windowsBefore = stage->OpenWindows();
                    game::BaseScreen* screenBefore = stage->Screen();
                    if (!EndLevel(*stage, path[i]))
                        return;
                    ++ends;
                    if (!FollowThrough(stage, entry, path, i, depth, windowsBefore, screenBefore))
                        return;
                    continue;
                }
                game::Panel* holder = nullptr;
                const std::shared_ptr<game::controls::Control> control = FindShown(*stage, path[i], &holder);
                Node* node = control ? control->GetNode() : nullptr;
                if (!node)
                    return;
                Current(entry, stage.get());
                m_panelFiles = PanelFiles(*stage, entry, holder);
                const std::string place = ControlAt(path[i], node->Name.Get().GetName(), KindOf(*control));
                const std::vector<std::string> windowsBefore = stage->OpenWindows();
                game::BaseScreen* screenBefore = stage->Screen();
                bool clicked = false;
                std::vector<std::string> others;
                std::vector<yacsi::Connection> connections;
                for (game::Panel* panel : stage->Panels())
                    if (game::controls::ControlCollection* controls = panel->GetControlCollection())
                        controls->ForEach([&](const std::shared_ptr<game::controls::Control>& any) {
                            auto* button = dynamic_cast<game::controls::Button*>(any.get());
                            if (!button)
                                return;
                            const std::string name = any->GetName().GetName();
                            if (any == control)
                                connections.push_back(button->clickSignal.Connect([&clicked] { clicked = true; }));
                            else
                                connections.push_back(
                                    button->clickSignal.Connect([&others, name] { others.push_back(name); }));
                        });
                ++presses;
                if (!stage->Tap(*node))
                    return;
                for (yacsi::Connection& connection : connections)
                    connection.Disconnect();
                if (!clicked) {
                    std::string taken = others.empty() ? std::string("nothing") : "the control " + Quoted(others.front());
                    Add(place + ": a press where its node " + Quoted(node->Name.Get().GetName()) +
                        " is drawn (" + EntryAt(entry) + ") presses " + taken + ", not it: the button is dead");
                    return;
                }
                // The press runs its course: an exit, a window, or nothing
                // more once its animations end.
                if (!FollowThrough(stage, entry, path, i, depth, windowsBefore, screenBefore)) {
                    // Neither: a screen that took input away to leave (a
                    // hide that never ends) is a press that leads nowhere.
                    if (stage && stage->Screen() == screenBefore && stage->OpenWindows() == windowsBefore &&
                        !stage->InputEnabled())
                        Add(place + ": pressed on " + EntryAt(entry) +
                            ", the screen hides itself and takes input away, and after " + Pixels(kPressTime) +
                            " s still has not left (its hide animation never ends: the event it waits for never "
                            "comes): the player is left on an empty screen");
                    return;
                }
            }
        } catch (const vexo::Gluck& error) {
            Stopped(error, what);
        }
    }

    // A step of the walk runs its course: another screen (an exit
    // followed, the same entry built again too), a window that opens or
    // closes, or nothing more within kPressTime. A window the last step
    // opens is measured and each of its buttons pressed in a walk of its
    // own. True when the walk goes on with its next step.
    bool FollowThrough(std::unique_ptr<Stage>& stage, const std::string& entry, const std::vector<std::string>& path,
                       std::size_t i, int depth, const std::vector<std::string>& windowsBefore,
                       game::BaseScreen* screenBefore)
    {
        const std::string entryBefore = stage->Entry();
        // The old screen lives until its successor is made: a screen
        // built anew has another address.
        const auto moved = [&] { return stage->Entry() != entryBefore || stage->Screen() != screenBefore; };
        const bool end = IsEnd(path[i]);
        stage->Run(end ? kEndTime : kPressTime, [&] { return moved() || stage->OpenWindows() != windowsBefore; });
        if (moved()) {
            m_reached[entryBefore].insert(stage->Entry());
            // The new screen comes to rest.
            stage->Run(kRestTime);
            return false;
        }
        if (stage->OpenWindows() == windowsBefore) {
            if (end)
                Add(EntryAt(entry) + ": " + WalkText(path, LevelNumber(*stage)) + ": no window comes in " +
                    Pixels(kEndTime) + " s (the end of a level opens the finish or the loss window): the player is "
                    "left on the finished level");
            return false;
        }
        stage->Run(kRestTime);
        if (i + 1 < path.size() || depth >= 1 || stage->OpenWindows().size() <= windowsBefore.size())
            return i + 1 < path.size();
        const std::string walked = IsEnd(path[i]) ? " after " + WalkText(path, LevelNumber(*stage)) : "";
        Measure(*stage, entry + walked + " with the window " + stage->OpenWindows().back());
        std::vector<std::string> inside;
        game::WindowManager* windows = stage->Screen()->GetWindowManager();
        game::Panel* window = windows->GetOpenWindows().back().get();
        if (game::controls::ControlCollection* controls = window->GetControlCollection())
            controls->ForEach([&](const std::shared_ptr<game::controls::Control>& any) {
                Node* at = any->GetNode();
                if (at && any->IsEnabled() && Shown(*at) && dynamic_cast<game::controls::Button*>(any.get()))
                    inside.push_back(any->GetName().GetName());
            });
        stage.reset();
        for (const std::string& name : inside) {
            std::vector<std::string> longer = path;
            longer.push_back(name);
            Press(entry, longer, depth + 1);
        }
        return false;
    }

    // The screen or window at rest: every picture against where it is
    // drawn, every text's size, every control against the pictures in front
    // of it and against the other controls.
    void Measure(Stage& stage, const std::string& shown)
    {
        m_during = "on " + shown;
        Current(stage.Entry(), &stage);
        for (game::Panel* panel : stage.Panels()) {
            game::LayerSet* layers = panel->GetLayers();
            if (!layers)
                continue;
            m_panelFiles = PanelFiles(stage, stage.Entry(), panel);
            // The nodes of the controls, and which control is on which.
            std::map<Node*, std::vector<std::shared_ptr<game::controls::Control>>> onNode;
            if (game::controls::ControlCollection* controls = panel->GetControlCollection())
                controls->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
                    if (Node* node = control->GetNode())
                        onNode[node].push_back(control);
                });
            for (Node* root : layers->GetRoots()) {
                if (!root)
                    continue;
                MeasureRoot(stage, *root, onNode);
            }
            for (const auto& [node, controls] : onNode) {
                if (controls.size() < 2)
                    continue;
                const std::string first = controls.front()->GetName().GetName();
                for (std::size_t i = 1; i < controls.size(); ++i)
                    Add(ControlAt(controls[i]->GetName().GetName(), node->Name.Get().GetName()) + " lies on the node " +
                        Quoted(node->Name.Get().GetName()) + ", which the control " + Quoted(first) +
                        " lies on too: a press there presses both, and the control has no place of its own");
            }
        }
        m_panelFiles.clear();
        MeasureShown(stage);
    }

    // What the player is shown (contentcheck_shown.h).
    void MeasureShown(Stage& stage)
    {
        ShownStage shown;
        shown.panels = stage.Panels();
        shown.files.push_back(m_screenFiles[stage.Entry()]);
        shown.hardware = &stage.Hardware();
        shown.width = stage.Width();
        shown.height = stage.Height();
        shown.onScreen = [&stage](Node& node) { return stage.OnScreen(node); };
        shown.run = [&stage](float seconds) { stage.Run(seconds); };
        shown.during = m_during;
        m_shown.Measure(shown);
    }

    void MeasureRoot(Stage& stage, Node& root, std::map<Node*, std::vector<std::shared_ptr<game::controls::Control>>>& onNode)
    {
        std::vector<Node*> pictures;
        std::map<std::string, Node*> byName;
        Walk(root, [&](Node& node) {
            byName.emplace(node.Name.Get().GetName(), &node);
            if (!Shown(node))
                return;
            const Drawing drawing = DrawingOf(node);
            if (drawing == Drawing::Picture)
                pictures.push_back(&node);
            if (drawing != Drawing::None)
                ++measured;
            const std::string where = node.get_defined_at().empty() ? std::string("the node") : node.get_defined_at();
            const std::string named = where + ": " + node.get_type().GetName() + " " + Quoted(node.Name.Get().GetName());
            if (drawing == Drawing::Picture && !onNode.count(&node)) {
                const auto rect = stage.OnScreen(node);
                if (rect && (rect->width < kDotPixels || rect->height < kDotPixels) &&
                    !dynamic_cast<vexo::lib3d::node::Plane*>(&node))
                    Add(named + " is drawn at " + Pixels(rect->width) + " x " + Pixels(rect->height) +
                        " pixels " + m_during + ": a dot, or nothing (its picture or frame at that size, its scale "
                        "and its parents')");
            }
            if (drawing == Drawing::Text)
                MeasureText(stage, static_cast<vexo::lib3d::node::Text&>(node), named);
        });
        // The controls: large enough to press, and not behind a picture.
        std::map<Node*, std::vector<std::string>> hidden;
        for (const auto& [node, controls] : onNode) {
            if (node->get_top() != &root || !Shown(*node))
                continue;
            const std::string name = controls.front()->GetName().GetName();
            const std::string place = ControlAt(name, node->Name.Get().GetName(), KindOf(*controls.front()));
            const std::string nodeName = node->Name.Get().GetName();
            // A node of the control's own name that it does not lie on: the
            // picture drawn for it answers no press.
            for (const auto& control : controls) {
                const std::string itsName = control->GetName().GetName();
                if (nodeName == itsName)
                    continue;
                const auto own = byName.find(itsName);
                if (own != byName.end() && !onNode.count(own->second) && Shown(*own->second) &&
                    DrawingOf(*own->second) != Drawing::None)
                    Add(ControlAt(itsName, nodeName, KindOf(*control)) + " lies on the node " + Quoted(nodeName) +
                        ", not on the node " + Quoted(itsName) + " drawn for it (" +
                        (own->second->get_defined_at().empty() ? std::string("") : own->second->get_defined_at() + ", ") +
                        m_during + "): a press on " + Quoted(itsName) + " does nothing");
            }
            if (DrawingOf(*node) == Drawing::None)
                continue;
            const auto rect = stage.OnScreen(*node);
            if (rect && (rect->width < kSmallestControlPixels || rect->height < kSmallestControlPixels))
                Add(place + ": its node " + Quoted(nodeName) +
                    (node->get_defined_at().empty() ? std::string() : " (" + node->get_defined_at() + ")") +
                    " is drawn at " + Pixels(rect->width) + " x " + Pixels(rect->height) + " pixels " + m_during +
                    " (its picture or frame at that size, its Size, its scale and its parents'): too small to see or "
                    "press (at least " + Pixels(kSmallestControlPixels) + " each way)");
            const vexo::math::Rect<float> bounds = node->get_global_bounds();
            const float cx = bounds.x + bounds.width * 0.5f;
            const float cy = bounds.y + bounds.height * 0.5f;
            const float z = node->get_global_z();
            for (Node* picture : pictures) {
                if (picture == node || Within(*picture, *node) || Within(*node, *picture))
                    continue;
                if (picture->get_global_z() >= z - 1e-4f || picture->get_global_opacity() < 0.5f)
                    continue;
                const vexo::math::Rect<float> over = picture->get_global_bounds();
                if (cx < over.x || cx > over.x + over.width || cy < over.y || cy > over.y + over.height)
                    continue;
                // A label or a mark over a button (a page's dot lit) is its
                // own; a panel twice its size and more hides it.
                if (over.width * over.height < 2.0f * bounds.width * bounds.height)
                    continue;
                hidden[picture].push_back(Quoted(name) + " (Z " + Pixels(z) + ", " + place.substr(0, place.find(": ")) +
                                          ")");
                break;
            }
        }
        for (const auto& [picture, controls] : hidden) {
            std::string list;
            for (const std::string& control : controls)
                list += (list.empty() ? "" : ", ") + control;
            const std::string where =
                picture->get_defined_at().empty() ? std::string("the node") : picture->get_defined_at();
            Add(where + ": " + picture->get_type().GetName() + " " + Quoted(picture->Name.Get().GetName()) + " (Z " +
                Pixels(picture->get_global_z()) + ") is drawn in front of the control" +
                (controls.size() > 1 ? "s " : " ") + list + " " + m_during +
                " (a smaller Z lies in front): the player sees it where they are, and they cannot be seen");
        }
    }

    void MeasureText(Stage& stage, vexo::lib3d::node::Text& text, const std::string& named)
    {
        if (Blank(text.get_text()))
            return;
        vexo::font::GenericFont* font = text.get_font();
        auto* trueType = font ? dynamic_cast<vexo::font::TrueType*>(font->getFont()) : nullptr;
        if (!trueType)
            return;
        const float size = trueType->getParams().size;
        const float pixels = size * std::fabs(text.get_global_scale().y) * stage.PixelsPerUnit(text);
        // A copy of a text (the credits' lines) shares its font without its path.
        const std::string fontName = text.get_font_path().empty() && font->IsBound()
                                         ? font->GetName().path.str()
                                         : text.get_font_path().str();
        if (pixels < kSmallestTextPixels && m_smallTexts.insert(named).second)
            Add(named + " (" + fontName + ", Size " + Pixels(size) + ") is drawn " +
                Pixels(pixels) + " pixels high " + m_during + ": too small to read (at least " +
                Pixels(kSmallestTextPixels) + ")");
    }

    // ---- exits no control the player sees leads to ----

    // A button the player does not see or cannot press, and why.
    struct Unseen {
        std::string name;
        std::string why;
    };

    // The buttons of the screen at rest that the walk passes over: hidden
    // (its node or a parent not visible), faded out, or disabled.
    std::vector<Unseen> UnseenButtons(Stage& stage)
    {
        std::vector<Unseen> unseen;
        game::BaseScreen* screen = stage.Screen();
        game::controls::ControlCollection* controls = screen ? screen->GetControlCollection() : nullptr;
        if (!controls)
            return unseen;
        const std::set<std::string> shown = [&] {
            const std::vector<std::string> names = Buttons(stage);
            return std::set<std::string>(names.begin(), names.end());
        }();
        controls->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
            Node* node = control->GetNode();
            const std::string name = control->GetName().GetName();
            if (!node || !dynamic_cast<game::controls::Button*>(control.get()) || shown.count(name))
                return;
            const std::string place = ControlAt(name, node->Name.Get().GetName(), KindOf(*control));
            const auto named = [](Node& at) {
                return (at.get_defined_at().empty() ? std::string() : at.get_defined_at() + ": ") +
                       at.get_type().GetName() + " " + Quoted(at.Name.Get().GetName());
            };
            std::string why;
            for (Node* at = node; at && why.empty(); at = at->get_parent())
                if (!at->Visibility.Get())
                    why = at == node ? named(*at) + ", the node of " + place + ", is hidden (Visibility false)"
                                     : named(*at) + " is hidden (Visibility false), and with it the node " +
                                           Quoted(node->Name.Get().GetName()) + " of " + place;
            if (why.empty() && !control->IsEnabled())
                why = place + " is disabled";
            if (why.empty())
                why = named(*node) + ", the node of " + place + ", is faded out (opacity " +
                      Pixels(node->get_global_opacity()) + ")";
            unseen.push_back({name, why});
        });
        return unseen;
    }

    // The entry a press of the button leads to, were the player given it
    // ("" when none, or it opens a window or does nothing more).
    std::string ForcedPress(const std::string& entry, const std::string& name)
    {
        std::unique_ptr<Stage> stage = Build(entry);
        if (!stage || stage->Entry() != entry)
            return "";
        try {
            const std::shared_ptr<game::controls::Control> control = FindShown(*stage, name);
            auto* button = dynamic_cast<game::controls::Button*>(control.get());
            if (!button)
                return "";
            game::BaseScreen* before = stage->Screen();
            button->clickSignal(button, nullptr);
            stage->Run(kPressTime, [&] { return stage->Entry() != entry || stage->Screen() != before; });
            return stage->Entry() != entry || stage->Screen() != before ? stage->Entry() : std::string();
        } catch (const vexo::Gluck&) {
            return "";
        }
    }

    // Each exit of the entry that no walk took: when a button the player
    // does not see or cannot press leads there, the player has no way on.
    void CheckExitsSeen(const std::string& entry, const std::vector<Unseen>& unseen)
    {
        std::vector<FlowExit> left;
        for (const FlowExit& exit : m_exits[entry])
            if (!m_reached[entry].count(exit.target))
                left.push_back(exit);
        const std::string saved = m_during;
        for (const Unseen& button : unseen) {
            if (left.empty())
                break;
            m_during = "after " + button.name + " pressed (as it cannot be) on " + EntryAt(entry);
            const std::string target = ForcedPress(entry, button.name);
            for (auto exit = left.begin(); exit != left.end();) {
                if (exit->target != target) {
                    ++exit;
                    continue;
                }
                m_during.clear();
                Add(button.why + " on " + EntryAt(entry) + ": it leads to " + m_flow + ":" +
                    std::to_string(exit->line) + ": Exit " + Quoted(exit->name) + " (to " + Quoted(exit->target) +
                    "), and no control the player sees and can press does: the player has no way on to " +
                    exit->target);
                exit = left.erase(exit);
            }
        }
        m_during = saved;
    }

    const std::set<std::string>& m_members;
    GameFile m_game;
    // The exits of each entry, and the entries the walks reached from it.
    std::map<std::string, std::vector<FlowExit>> m_exits;
    std::map<std::string, std::set<std::string>> m_reached;
    ShownCheck m_shown{m_members, [this](const std::string& line) { Add(line); }};
    // The screen file of each entry.
    std::map<std::string, std::string> m_screenFiles;
    std::vector<std::string>& m_faults;
    std::map<std::string, std::vector<ControlPlace>> m_places;
    LookupsHeard m_lookups;
    std::set<std::string> m_said;
    std::set<std::string> m_saidAnywhere;
    std::set<std::string> m_stops;
    std::set<std::string> m_mismatches;
    std::set<std::string> m_smallTexts;
    // The controls files of the screen and the windows at hand, and of
    // the one panel (the screen or a window) whose control is named.
    std::set<std::string> m_currentFiles;
    std::set<std::string> m_panelFiles;
    std::map<std::string, std::set<std::string>> m_entryFiles;
    std::map<std::string, std::set<std::string>> m_windowFiles;
    std::string m_flow;
    int m_entryLine = 0;
    // The catalogue before the first build, which every build starts from.
    std::unique_ptr<LevelManager> m_catalogue;
    // The level a game screen plays (0: the game's own choice).
    std::int32_t m_gameLevel = 0;
    // The entries whose screen plays a level (back end GameScreen).
    std::set<std::string> m_levelEntries;
    std::string m_during;
    Pictures m_pictures;
};

// The list of sound devices, for the silent one.
struct SoundDevices : public virtual vexo::HardwareManager<vexo::noise::hard::Hardware>::Creator {};

// The player's profile is neither read nor written: the screens run on a
// new profile in a folder of the check's own, which goes at the end.
class OwnProfileFolder {
public:
    OwnProfileFolder()
    {
        char pattern[] = "/tmp/contentcheck-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_folder = made;
        if (const char* before = std::getenv("XDG_DATA_HOME"))
            m_before = before;
        m_had = std::getenv("XDG_DATA_HOME") != nullptr;
        if (!m_folder.empty())
            setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        // The profile's folder is read from the path macros, which the
        // engine filled from the environment when it started.
        m_macroBefore = vexo::filesystem::GetMacroTable().Get(kAppData);
        if (!m_folder.empty())
            vexo::filesystem::GetMacroTable().Set(kAppData, m_folder);
    }
    ~OwnProfileFolder()
    {
        vexo::filesystem::GetMacroTable().Set(kAppData, m_macroBefore);
        if (m_had)
            setenv("XDG_DATA_HOME", m_before.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    OwnProfileFolder(const OwnProfileFolder&) = delete;
    OwnProfileFolder& operator=(const OwnProfileFolder&) = delete;

private:
    static constexpr char kAppData[] = "%local_appdata%";
    std::string m_folder;
    std::string m_before;
    std::string m_macroBefore;
    bool m_had = false;
};

} // namespace

void CheckScreens(const std::set<std::string>& members, const std::string& root,
                  const std::vector<std::pair<std::string, std::string>>& sources, std::vector<std::string>& faults,
                  std::string& counts)
{
    const GameFile game = CheckGameFile(members, faults);
    CheckListenedEvents(members, root, faults);
    CheckAtlasPictureNames(members, faults);
    CheckColourFiles(members, faults);
    CheckPhrases(members, sources, faults);
    CheckKeysAsText(members, faults);
    if (!game.read) {
        counts = "the game file does not read: no screen built";
        return;
    }
    OwnProfileFolder profile;
    // What the game's start makes before any screen: a list it refuses
    // stops the game there (named by the check of its file), and no screen
    // is built.
    try {
        SoundManager::Instance();
        Balance::Instance();
    } catch (const vexo::Gluck& error) {
        counts = "the game stops at its start (" + error.description + "): no screen built";
        return;
    }
    mp::Creator particles;
    vexo::text::Creator dictionary;
    // The game's silent sound back end, which the game always has: a
    // level's end plays its sound through it (nothing heard or decoded).
    std::optional<SoundDevices> devices;
    if (!vexo::noise::hard::Manager::exists())
        devices.emplace();
    std::optional<vexo::noise::hard::null::Hardware> silence;
    if (vexo::noise::hard::Manager::get_hardwares().empty())
        silence.emplace();
    mp::ParticleSystem::create("data/game/");
    // What the game's start registers before it reads a scene.
    RegisterTutorialNodeTypes();
    LinksRenderer::Register();
    // Screens run at once: their pictures are loaded by each frame.
    game::SetPendingPrecacheSource([] { return 0; });
    ScreensCheck check(members, game, faults);
    try {
        check.Run();
    } catch (...) {
        game::SetPendingPrecacheSource(nullptr);
        Preloader::Destroy();
        mp::ParticleSystem::destroy();
        UnregisterTutorialNodeTypes();
        throw;
    }
    game::SetPendingPrecacheSource(nullptr);
    Preloader::Destroy();
    mp::ParticleSystem::destroy();
    UnregisterTutorialNodeTypes();
    counts = std::to_string(check.screens) + " screens of the flow built by the game's classes and loaders, " +
             std::to_string(check.presses) + " presses of their buttons and their windows' run to their end, " +
             std::to_string(check.ends) + " levels won or lost and their windows used, " +
             std::to_string(check.measured) + " pictures and texts measured where they are drawn";
}

} // namespace contentcheck
