// The content check's "readers": files the game reads at start-up through
// its own readers, their refusals in the game's words.
#include "contentcheck_readers.h"

#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <memory>

#include "contentcheck_load.h"
#include "contentcheck_names.h"
#include "platform/magic/magic.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/xml/lerp_value_loader.h"
#include "vexo/atom.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/video_settings.h"
#include "vexo/noise/sounds.h"
#include "vexo/settings.h"
#include "vexo/xml/parser/simple_parser.h"
#include "vexo/xml/stream.h"

namespace contentcheck {

namespace {

using vexo::filesystem::String;

const char kSettingsFile[] = "data/settings.xml";
const char kPlatformFile[] = "data/platform_specific.xml";
const char kSoundList[] = "data/sounds/sounds.xml";
// Properties of the engine's nodes an animation drives, named among what a
// node allows where one names a property it lacks.
const char* const kDrivenProperties[] = {"Position", "X", "Y", "Z", "Position3D", "Rotation", "Scale", "ScaleX",
                                         "ScaleY", "Opacity", "Color", "Size", "Width", "Height"};

// The reader's refusal of the file at its line, else the error's words.
std::string Refusal(const std::string& file, const vexo::Gluck& error, const std::string& consequence)
{
    std::string text = vexo::xml::RefusalText(file, "");
    if (text.empty() || text.rfind(file + ":", 0) != 0)
        text = file + ": " + error.description + (text.empty() ? "" : " (" + text + ")");
    return text + ": " + consequence;
}

// The engine's settings: read as the game reads them before its window
// opens (vexo::Settings), which ends the game when they do not load.
void CheckSettings(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    if (!members.count(kSettingsFile)) {
        faults.push_back(std::string(kSettingsFile) + ": not in the package: the game does not start");
        return;
    }
    try {
        vexo::Settings settings(kSettingsFile);
    } catch (const vexo::Gluck& error) {
        faults.push_back(Refusal(kSettingsFile, error, "the game does not start (Failed to load Global Settings)"));
    }
}

// The sound list: read as the game's sound list reads it, which ends the
// game when it does not load.
void CheckSoundList(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    if (!members.count(kSoundList))
        return; // the sounds check names it
    try {
        vexo::noise::read_sound_list(String(kSoundList), [](const vexo::Atom&, const String&, bool, bool) {});
    } catch (const vexo::Gluck& error) {
        faults.push_back(Refusal(kSoundList, error, "the game does not start"));
    }
}

std::string SettingsAllowed()
{
    std::string text;
    for (const PlatformSpecific::Setting& setting : PlatformSpecific::kSettings)
        text += (text.empty() ? "" : ", ") + std::string(setting.element);
    return text;
}

// The platform settings: the game reads the root's children it knows and
// passes over the rest without a word, and gives every default for a file
// that does not parse; the check names each.
void CheckPlatformSettings(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    if (!members.count(kPlatformFile)) {
        faults.push_back(std::string(kPlatformFile) +
                         ": not in the package: the game has no store link, copyright notice or remote settings");
        return;
    }
    const std::string& text = ReadMember(kPlatformFile);
    const vexo::xml::parser::SimpleParser parser(text.data(), static_cast<int>(text.size()));
    const vexo::xml::parser::Node root = parser.GetRoot();
    if (!root) {
        faults.push_back(std::string(kPlatformFile) +
                         ": no XML document the game reads: it takes every default (no store link, copyright "
                         "notice or remote settings)");
        return;
    }
    const std::string file = kPlatformFile;
    for (const vexo::xml::parser::Node& child : root.GetChildren()) {
        const std::string at = file + ":" + std::to_string(child.GetLine()) + ": <" + child.GetName() + ">";
        const PlatformSpecific::Setting* known = nullptr;
        for (const PlatformSpecific::Setting& setting : PlatformSpecific::kSettings)
            if (child.GetName() == setting.element)
                known = &setting;
        if (!known) {
            faults.push_back(at + " is no setting the game reads (allowed: " + SettingsAllowed() + ")");
            continue;
        }
        for (const xmlAttr* attribute = child.GetHandle()->properties; attribute; attribute = attribute->next) {
            const std::string name = reinterpret_cast<const char*>(attribute->name);
            if (!known->attribute || name != known->attribute)
                faults.push_back(at + ": attribute " + name + " is not read (allowed: " +
                                 (known->attribute ? std::string(known->attribute) : std::string("none")) + ")");
        }
        const std::string url = known->attribute && std::string(known->attribute) == "Url"
                                    ? child.GetAttribute("Url")
                                    : std::string("https://");
        if (!url.empty() && url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
            faults.push_back(at + ": Url \"" + url + "\" is no web address (allowed: http:// or https://, or empty)");
    }
}

// Every animation of every node of a scene made for its node, as the game
// makes it when it starts: a value the animation cannot take for the
// property it drives (a scale's To of one number) is named with its file
// and line, where the game would stop when the animation first plays. A
// scene that does not load is the load check's.
void CheckSceneAnimations(const std::set<std::string>& members, std::vector<std::string>& faults,
                          std::size_t& made)
{
    std::set<std::string> said;
    // An interpolation of a property its node lacks makes no animation. A
    // file of animations serves nodes of several kinds (a press animation
    // of colour on a panel that is never pressed): a property no node of
    // any scene can drive is the fault named, where the game passes over it.
    using vexo::animation::xml::LerpValueLoader;
    std::map<std::string, std::pair<std::string, std::string>> missing; // element -> property, allowed
    std::vector<std::unique_ptr<vexo::lib3d::node::Node>> scenes;
    LerpValueLoader::SetNoPropertyReport(
        [&](const std::string& element, const vexo::Atom& property, vexo::lib3d::node::Node& target) {
            std::string allowed;
            for (const char* name : kDrivenProperties)
                if (const auto* found = target.FindProperty(vexo::Atom(name));
                    found && LerpValueLoader::Drivable(found->GetType()))
                    allowed += (allowed.empty() ? "" : ", ") + std::string(name);
            missing.emplace(element, std::make_pair(property.GetName(), target.Name.Get().GetName() + "\" (allowed: " +
                                                                            allowed + ")"));
        });
    RegisterTutorialNodeTypes();
    for (const std::string& member : members) {
        if (!member.ends_with(".scene"))
            continue;
        std::unique_ptr<vexo::lib3d::node::Node> scene;
        try {
            scene.reset(vexo::lib3d::node::CreateFromResource(vexo::Atom("contentcheck"), nullptr, String(member)));
        } catch (const vexo::Gluck&) {
            continue;
        }
        std::function<void(vexo::lib3d::node::Node&)> walk = [&](vexo::lib3d::node::Node& node) {
            vexo::lib3d::node::NodeAnimations& set = node.get_animations();
            for (const vexo::Atom& name : set.get_names()) {
                const vexo::lib3d::node::AnimationDefinition* definition = set.get_definition(name);
                if (!definition || !definition->factory)
                    continue;
                try {
                    ++made;
                    definition->factory(&node);
                } catch (const vexo::Gluck& error) {
                    std::string line = error.description;
                    if (line.find(".scene:") == std::string::npos && line.find(".anim:") == std::string::npos)
                        line = member + ": XmlAnimation \"" + name.GetName() + "\" of node \"" +
                               node.Name.Get().GetName() + "\": " + line;
                    if (said.insert(line).second)
                        faults.push_back(line);
                }
            }
            for (vexo::lib3d::node::Node* child : node.get_children())
                walk(*child);
        };
        walk(*scene);
        scenes.push_back(std::move(scene));
    }
    LerpValueLoader::SetNoPropertyReport(nullptr);
    // A property some node of the package drives is no misspelt name.
    std::function<bool(vexo::lib3d::node::Node&, const vexo::Atom&)> drives = [&](vexo::lib3d::node::Node& node,
                                                                                 const vexo::Atom& property) {
        if (const auto* found = node.FindProperty(property); found && LerpValueLoader::Drivable(found->GetType()))
            return true;
        for (vexo::lib3d::node::Node* child : node.get_children())
            if (drives(*child, property))
                return true;
        return false;
    };
    for (const auto& [element, what] : missing) {
        const vexo::Atom property(what.first);
        bool driven = false;
        for (const auto& scene : scenes)
            driven = driven || drives(*scene, property);
        if (!driven && said.insert(element).second)
            faults.push_back(element + " is no property an animation can drive on any node of the package: none on "
                                       "node \"" + what.second);
    }
    scenes.clear();
    UnregisterTutorialNodeTypes();
}

// A quoted text the code gives: its file, its line and the call it is the
// first argument of (the word before the parenthesis, "" when none).
struct CodeLiteral {
    std::string file;
    int line = 0;
    std::string call;
    std::string text;
};

// Every text the code gives in quotes, read from the code below the tree's
// sources/, game/src/ and vexo/ ("" pieces too).
std::set<std::string> CodeLiterals(const std::string& root, std::vector<CodeLiteral>* calls = nullptr)
{
    std::set<std::string> literals;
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
            for (std::size_t at = text.find('"'); at != std::string::npos;) {
                std::string contents;
                std::size_t after = 0;
                if (!code::Quoted(text, at, contents, after)) {
                    at = text.find('"', at + 1);
                    continue;
                }
                literals.insert(contents);
                if (calls && at > 0 && text[at - 1] == '(') {
                    std::size_t word = at - 1;
                    while (word > 0 && code::IsWordCharacter(text[word - 1]))
                        --word;
                    calls->push_back({std::filesystem::relative(entry.path(), root).generic_string(),
                                      1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')),
                                      text.substr(word, at - 1 - word), contents});
                }
                at = text.find('"', after);
            }
        }
    }
    return literals;
}

// The particle effects the code spawns by name are emitters of the effects
// file: a renamed emitter is an effect that never shows.
void CheckCodeEmitters(const std::vector<CodeLiteral>& calls, std::vector<std::string>& faults, std::size_t& named)
{
    const std::string file = "data/game/fx.ptc";
    const std::string& bytes = ReadMember(file);
    const HM_FILE handle = bytes.empty() ? 0 : Magic_OpenFileInMemory(bytes.data(), bytes.size());
    if (handle == 0)
        return; // the load and pictures checks name a particle file that does not open
    std::set<std::string> emitters;
    const int count = Magic_GetEmitterCountInFile(handle);
    for (int i = 0; i < count; ++i)
        if (const char* name = Magic_GetEmitterNameInFile(handle, i))
            emitters.insert(name);
    Magic_CloseFile(handle);
    for (const CodeLiteral& call : calls) {
        if (call.call != "SpawnParticleEffect")
            continue;
        ++named;
        if (!emitters.count(call.text))
            faults.push_back(call.file + ":" + std::to_string(call.line) + ": SpawnParticleEffect(\"" + call.text +
                             "\"): no emitter of " + file + " has that name: the effect never shows");
    }
}

// Each event an animation broadcasts ("Broadcast" action) is one something
// listens for: an animation that starts on it (XmlAnimation's Broadcast) or
// the game's code, which names the events it waits for as text. A misspelt
// event is a wait that never ends (a window's hide that never finishes).
void CheckBroadcasts(const std::set<std::string>& members, const std::string& root, std::vector<std::string>& faults,
                     std::size_t& broadcasts, std::size_t& emitters)
{
    std::vector<CodeLiteral> calls;
    const std::set<std::string> literals = CodeLiterals(root, &calls);
    CheckCodeEmitters(calls, faults, emitters);
    std::set<std::string> listened;
    struct Sent {
        std::string member;
        int line;
        std::string name;
    };
    std::vector<Sent> sent;
    for (const std::string& member : members) {
        if (!member.ends_with(".scene") && !member.ends_with(".anim") && !member.ends_with(".screen"))
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                if (attribute.name != "Broadcast")
                    return;
                const auto type = attribute.siblings.find("Type");
                if (attribute.element == "Action" && type != attribute.siblings.end() && type->second == "Broadcast")
                    sent.push_back({member, attribute.line, attribute.value});
                else
                    listened.insert(attribute.value);
            },
            error);
    }
    for (const Sent& event : sent) {
        ++broadcasts;
        if (!listened.count(event.name) && !literals.count(event.name))
            faults.push_back(event.member + ":" + std::to_string(event.line) + ": <Action> Broadcast \"" + event.name +
                             "\": nothing listens for it (no animation starts on it and the game's code names no "
                             "such event)");
    }
}

// The video-settings dialog's words (starter.ini): each key one the dialog
// asks for, or the dialog shows the key itself where its text belongs.
void CheckStarter(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    const std::string file = "starter.ini";
    if (!members.count(file))
        return;
    std::string allowed;
    std::string columns;
    for (int i = 0; i < static_cast<int>(std::size(vexo::lib3d::kDialogTextKeys)); ++i) {
        allowed += (allowed.empty() ? "" : ", ") + std::string(vexo::lib3d::kDialogTextKeys[i]);
        if (i >= vexo::lib3d::kDialogOwnTexts)
            columns += (columns.empty() ? "" : ", ") + std::string(vexo::lib3d::kDialogTextKeys[i]);
    }
    std::string error;
    int errorLine = 0;
    if (!WalkXml(
            ReadMember(file),
            [&](const Attribute& attribute) {
                const bool dictionary = attribute.element == "dictionary";
                if (!dictionary && attribute.element != "filter" && attribute.element != "hide")
                    return;
                const auto* const begin = std::begin(vexo::lib3d::kDialogTextKeys) +
                                          (dictionary ? 0 : vexo::lib3d::kDialogOwnTexts);
                const auto* const end = std::end(vexo::lib3d::kDialogTextKeys);
                if (std::find_if(begin, end, [&](const char* key) { return attribute.name == key; }) == end)
                    faults.push_back(file + ":" + std::to_string(attribute.line) + ": <" + attribute.element + ">: " +
                                     attribute.name + " is no " + (dictionary ? "text of the dialog" : "column") +
                                     " (allowed: " + (dictionary ? allowed : columns) + ")");
            },
            error, &errorLine)) {
        faults.push_back(file + ":" + std::to_string(errorLine) + ": no XML document: " + error);
        return;
    }
    // Every text the dialog asks for is in the dictionary, as the game's
    // reader reads it: a key it lacks shows as itself ("btnCancel" on the
    // button). A column the "hide" element hides asks for none.
    vexo::lib3d::StarterXML& starter = vexo::lib3d::StarterXML::instance();
    if (!starter.read(vexo::filesystem::String(file)))
        return; // refused: named above, in the reader's words
    int line = 0;
    WalkXml(
        ReadMember(file),
        [&](const Attribute& attribute) {
            if (line == 0 && attribute.element == "dictionary")
                line = attribute.line;
        },
        error);
    for (int i = 0; i < static_cast<int>(std::size(vexo::lib3d::kDialogTextKeys)); ++i) {
        const std::string key = vexo::lib3d::kDialogTextKeys[i];
        const auto hidden = starter.hide.find(key);
        if (i >= vexo::lib3d::kDialogOwnTexts && hidden != starter.hide.end() && hidden->second != key)
            continue;
        const auto text = starter.dictionary.find(key);
        if (text == starter.dictionary.end())
            faults.push_back(file + ":" + std::to_string(line ? line : 1) + ": <dictionary>: no " + key +
                             ": the video-settings dialog shows \"" + key + "\" where its text belongs (it asks for " +
                             allowed + ")");
        else if (text->second.find_first_not_of(" \t\r\n") == std::string::npos)
            faults.push_back(file + ":" + std::to_string(line ? line : 1) + ": <dictionary>: " + key +
                             " is empty: the video-settings dialog shows nothing where its text belongs");
    }
    starter.clear();
}

// The decorations' colours, as the game's table reads them: one it does not
// take keeps the colour it had.
void CheckDecorations(const std::set<std::string>& members, std::vector<std::string>& faults)
{
    const std::string file = "data/decorations/decorations.xml";
    if (!members.count(file))
        return;
    try {
        const DecorationConfig decorations{vexo::filesystem::String(file)};
        for (const std::string& refusal : decorations.GetRefusals())
            faults.push_back(refusal);
    } catch (const vexo::Gluck&) {
        // A file that does not load is named by the pictures check.
        return;
    }
    // A text colour that draws clear: the level buttons' numbers vanish.
    std::string error;
    WalkXml(
        ReadMember(file),
        [&](const Attribute& attribute) {
            if (attribute.name != "Value" || !attribute.element.ends_with("TextColor"))
                return;
            vexo::Color colour;
            if (vexo::converter::ParseColor(attribute.value, colour) && colour.a < 0.1f)
                faults.push_back(file + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": Value " +
                                 "\"" + attribute.value + "\" has an alpha of " + std::to_string(colour.a).substr(0, 4) +
                                 ": the level buttons' numbers it colours draw clear (allowed: an alpha from 0.1)");
        },
        error);
}

} // namespace

void CheckReaders(const std::set<std::string>& members, const std::string& root, std::vector<std::string>& faults,
                  std::string& counts)
{
    CheckSettings(members, faults);
    CheckPlatformSettings(members, faults);
    CheckSoundList(members, faults);
    std::size_t animations = 0;
    CheckSceneAnimations(members, faults, animations);
    std::size_t broadcasts = 0;
    std::size_t emitters = 0;
    CheckBroadcasts(members, root, faults, broadcasts, emitters);
    CheckStarter(members, faults);
    CheckDecorations(members, faults);
    counts = std::string(kSettingsFile) + ", " + kPlatformFile + ", " + kSoundList + " and starter.ini" +
             " read by the game's readers; " + std::to_string(animations) +
             " animations of the scenes' nodes made for their nodes; " + std::to_string(broadcasts) +
             " events broadcast by animations, each listened for; " + std::to_string(emitters) +
             " particle effects the code spawns, each an emitter of data/game/fx.ptc";
}

} // namespace contentcheck
