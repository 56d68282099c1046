// contentcheck [--pak FILE] [--tree DIR] CHECK...
//
// Checks the content of the game's data package (the build's data.pak, or
// FILE) against what the game and the content ask of it, where a fault would
// otherwise pass unseen: the game skips a level item of a kind it does not
// know, plays nothing for a sound name its list lacks, shows "--- Not Found
// ---" for a phrase key and nothing for a picture that is missing. The code's
// names are read from the tree at DIR (default: this tree), the content's
// from the package. The checks:
//
//   fresh     every member the build copies from content/ has its source's
//             bytes: a package older than its sources would be checked in
//             their place;
//   levels    every level of data/levels/levels.list loads, and every item of
//             its "Shapes" layer makes a shape (the level made as the game
//             makes it, its shapes matched with the file's items);
//   sounds    every sound the game plays by name (SoundManager's effect
//             names) or an animation plays (a "PlaySound" action) is in
//             data/sounds/sounds.xml, every entry there is played by
//             something and has a sound file;
//   strings   every phrase key the content names (TextId) or the code looks
//             up is in the strings files of data/tibbolumo.game;
//   pictures  every file the content and the code name ("data/...") is in
//             the package, every atlas frame they name is in its atlas, and
//             every decoration's particles are in the effects file.
//
// Each fault is one line: the file (and line) and the item that names the
// name, then the name and what is wrong with it. Prints what each check
// read when it finds nothing wrong. Exit status 0 when nothing is wrong, 1
// when something is, 2 for a command line it does not take or a package it
// cannot open.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contentcheck_names.h"
#include "game/src/text_service.h"
#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Level/EndAnimations.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Screens/CreditsScreen.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/tree_paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/text/dictionary.h"

namespace {

using contentcheck::Attribute;
using contentcheck::CodeName;

// The phrase keys the code builds from a literal and a number, and how many
// it builds: the number comes from the code's own constant, the literal from
// the code itself (a family the code builds that is missing here, or one
// listed here that the code no longer builds, is a fault of its own).
struct KeyFamily {
    const char* prefix;
    int count;
    const char* counter;
};
const KeyFamily kKeyFamilies[] = {
    {"win_label", EndAnimation::kWinLabelVariants, "EndAnimation::kWinLabelVariants"},
    {"credits", CreditsScreen::kCreditTexts, "CreditsScreen::kCreditTexts"},
};

// The extensions of the package's XML members.
const char* const kXmlEndings[] = {".scene", ".screen", ".controls", ".tutorial", ".anim",   ".xml",     ".list",
                                   ".flow",  ".game",   ".world",    ".camera",   ".atlas", ".font",    ".symdict",
                                   ".strings"};
// The extensions a sound's path is tried with, in the game's order.
const char* const kSoundEndings[] = {".wav", ".mp3", ".xm"};
// The endings a picture's name is tried with (its colour picture).
const char* const kPictureEndings[] = {".bmp", ".ppm", ".jpg", ".gif", ".png", ".pvr"};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string ReadPlainFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class Faults {
public:
    void Add(const std::string& line) { m_lines.push_back(line); }
    std::size_t Count() const { return m_lines.size(); }
    void Print() const
    {
        for (const std::string& line : m_lines)
            std::printf("%s\n", line.c_str());
    }

private:
    std::vector<std::string> m_lines;
};

// The package: its member names (below "common/") from the ZIP directory,
// its members' bytes as the game reads them (the resource manager over it).
class Package {
public:
    bool Open(const std::string& path, std::string& error)
    {
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (!archive) {
            zip_error_t reason;
            zip_error_init_with_code(&reason, code);
            error = zip_error_strerror(&reason);
            zip_error_fini(&reason);
            return false;
        }
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
            if (name && StartsWith(name, "common/") && !EndsWith(name, "/"))
                m_members.insert(std::string(name).substr(7));
        }
        zip_close(archive);
        if (m_members.empty()) {
            error = "no member under common/";
            return false;
        }
        return true;
    }

    const std::set<std::string>& Members() const { return m_members; }
    bool Has(std::string name) const
    {
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        return m_members.count(name) != 0;
    }
    // A name as the content gives files: the member itself when the name
    // has an extension, else a picture or a sound of that name (they are
    // named without one: the game tries each picture and sound ending).
    bool Names(std::string name) const
    {
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        if (name.find('.', name.rfind('/') + 1) != std::string::npos)
            return m_members.count(name) != 0;
        for (const char* end : kPictureEndings)
            if (m_members.count(name + end))
                return true;
        for (const char* end : kSoundEndings)
            if (m_members.count(name + end))
                return true;
        return false;
    }
    // Some member begins so.
    bool Begins(const std::string& prefix) const
    {
        const auto it = m_members.lower_bound(prefix);
        return it != m_members.end() && StartsWith(*it, prefix);
    }
    std::vector<std::string> Ending(const std::string& end) const
    {
        std::vector<std::string> found;
        for (const std::string& name : m_members)
            if (EndsWith(name, end))
                found.push_back(name);
        return found;
    }
    std::vector<std::string> XmlMembers() const
    {
        std::vector<std::string> found;
        for (const std::string& name : m_members)
            for (const char* end : kXmlEndings)
                if (EndsWith(name, end))
                    found.push_back(name);
        return found;
    }
    static std::string Read(const std::string& name)
    {
        std::unique_ptr<vexo::resource::Resource> resource =
            vexo::resource::Manager::CreateResource(vexo::filesystem::String(name));
        std::vector<std::uint8_t> bytes;
        if (!resource || !vexo::resource::ReadAll(*resource, bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }

private:
    std::set<std::string> m_members;
};

// Walks every XML member; one that is no XML is a fault.
void WalkMembers(const Package& package, Faults& faults,
                 const std::function<void(const std::string& member, const Attribute&)>& visit)
{
    for (const std::string& member : package.XmlMembers()) {
        std::string error;
        if (!contentcheck::WalkXml(
                Package::Read(member), [&](const Attribute& attribute) { visit(member, attribute); }, error))
            faults.Add(member + ": no XML document: " + error);
    }
}

// ---- fresh ----

// The file of content/ a member is copied from, or "" for a member the build
// makes.
std::filesystem::path SourceOf(const std::filesystem::path& tree, const std::string& member)
{
    std::vector<std::filesystem::path> candidates;
    if (StartsWith(member, "data/fonts/")) {
        candidates = {tree / "content/text" / member.substr(11), tree / "content/fonts" / member.substr(11)};
    } else {
        candidates = {tree / "content" / member};
    }
    for (const auto& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate))
            return candidate;
    return {};
}

void CheckFresh(const Package& package, const std::filesystem::path& tree, Faults& faults)
{
    int copied = 0;
    for (const std::string& member : package.Members()) {
        const std::filesystem::path source = SourceOf(tree, member);
        if (source.empty())
            continue;
        ++copied;
        if (Package::Read(member) != ReadPlainFile(source))
            faults.Add("data.pak: " + member + " differs from " +
                       std::filesystem::relative(source, tree).generic_string() +
                       ": the package is older than its source; build it (the content check reads the package)");
    }
    if (faults.Count() == 0)
        std::printf("fresh: %d members copied from content/, each as its source is\n", copied);
}

// ---- levels ----

// The lines of a level file's Item elements by Name, in file order.
std::map<std::string, std::vector<int>> ItemLines(const std::string& text)
{
    std::map<std::string, std::vector<int>> lines;
    std::string error;
    contentcheck::WalkXml(
        text,
        [&](const Attribute& attribute) {
            if (attribute.element == "Item" && attribute.name == "Name")
                lines[attribute.value].push_back(attribute.line);
        },
        error);
    return lines;
}

std::string WhyNoShape(const std::string& assetName)
{
    const ShapeAsset asset = ReadShapeAsset(assetName);
    switch (asset.kind) {
    case ShapeAsset::Kind::Unreadable:
        return "the game cannot read it";
    case ShapeAsset::Kind::Unknown:
        return std::count(assetName.begin(), assetName.end(), '/') >= 5
                   ? "the game knows no special word " + Quoted(asset.word) +
                         " (land, indestructible, rock)"
                   : "the game knows no kind " + Quoted(asset.word) +
                         " (Normal, Starred, IceCubePowerup, SoapBubblePowerup, DoubleSoapBubblePowerup, "
                         "LightningPowerup)";
    default:
        return "the game made none of it";
    }
}

void CheckLevels(const Package& package, Faults& faults)
{
    const std::string listName = "data/levels/levels.list";
    const std::string list = Package::Read(listName);
    std::vector<std::pair<int, std::string>> levels; // line, FileName
    std::string error;
    if (list.empty() ||
        !contentcheck::WalkXml(
            list,
            [&](const Attribute& attribute) {
                if (attribute.name == "FileName")
                    levels.emplace_back(attribute.line, attribute.value);
            },
            error)) {
        faults.Add(listName + ": not in the package or no XML document " + error);
        return;
    }
    if (levels.empty())
        faults.Add(listName + ": lists no level");

    // The game's services for a level, as the game screen has them.
    LinksRenderer::Register();
    leveltest::QuietServices services;
    LevelServices::Install(&services);
    RegisterTutorialNodeTypes();
    const DecorationConfig decorations(vexo::filesystem::String("data/decorations/decorations.xml"));

    std::size_t items = 0;
    std::size_t shapes = 0;
    for (const auto& [line, fileName] : levels) {
        const std::string file = "data/levels/" + fileName + ".xml";
        if (!package.Has(file)) {
            faults.Add(listName + ":" + std::to_string(line) + ": Level " + Quoted(fileName) + ": " + file +
                       " is not in the package");
            continue;
        }
        try {
            LevelLoader loader{vexo::filesystem::String(file)};
            const std::vector<ShapeRecord> records = loader.GetShapes();
            const int levelType = static_cast<int>(loader.GetSettings().levelType);
            const std::unique_ptr<Level> level = loader.CreateLevel();
            // The level's shapes are the made items in file order: match
            // them with the records by name.
            const std::map<std::string, std::vector<int>> itemLines = ItemLines(Package::Read(file));
            std::map<std::string, std::size_t> seen;
            std::size_t next = 0;
            const auto& made = level->GetShapes();
            for (const ShapeRecord& record : records) {
                const std::string name = record.name.GetName();
                const std::size_t occurrence = seen[name]++;
                if (next < made.size() && made[next]->GetShapeName() == record.name) {
                    ++next;
                    continue;
                }
                const auto lines = itemLines.find(name);
                const std::string where =
                    lines != itemLines.end() && occurrence < lines->second.size()
                        ? ":" + std::to_string(lines->second[occurrence])
                        : std::string();
                faults.Add(file + where + ": Item " + Quoted(name) + ": asset_name " + Quoted(record.assetName) +
                           " makes no shape: " + WhyNoShape(record.assetName));
            }
            if (next != made.size())
                faults.Add(file + ": the level holds " + std::to_string(made.size()) + " shapes, " +
                           std::to_string(next) + " of them matched with the file's " +
                           std::to_string(records.size()) + " items");
            items += records.size();
            shapes += made.size();
            const std::optional<std::string> environment = FindEnvironmentIndex(levelType);
            if (!environment || !decorations.GetDefinitions().count(vexo::Atom(*environment)))
                faults.Add(file + ": levelType " + std::to_string(levelType) + " (" +
                           (environment ? *environment : std::string("no environment")) +
                           ") has no decoration in data/decorations/decorations.xml");
        } catch (const vexo::Gluck& error) {
            faults.Add(file + ": does not load: " + error.place + ": " + error.description);
        }
    }
    LevelServices::Install(nullptr);
    UnregisterTutorialNodeTypes();
    if (faults.Count() == 0)
        std::printf("levels: %zu levels of %s, %zu shape items, %zu shapes made\n", levels.size(), listName.c_str(),
                    items, shapes);
}

// ---- sounds ----

void CheckSounds(const Package& package, Faults& faults)
{
    const std::string listName = "data/sounds/sounds.xml";
    struct Entry {
        int line;
        std::string path;
    };
    std::map<std::string, Entry> listed;
    std::string error;
    const std::string list = Package::Read(listName);
    if (list.empty() || !contentcheck::WalkXml(
                            list,
                            [&](const Attribute& attribute) {
                                if (attribute.element != "Sound" || attribute.name != "Name")
                                    return;
                                const auto path = attribute.siblings.find("Path");
                                listed[attribute.value] = {attribute.line, path == attribute.siblings.end()
                                                                               ? std::string()
                                                                               : path->second};
                            },
                            error)) {
        faults.Add(listName + ": not in the package or no XML document " + error);
        return;
    }

    // What plays a sound by name: the game's code, and the animations'
    // "PlaySound" actions.
    std::multimap<std::string, std::string> played;
    for (const vexo::Atom& name : SoundManager::EffectNames())
        played.emplace(name.GetName(), "the game (SoundManager::" + name.GetName() + "())");
    WalkMembers(package, faults, [&](const std::string& member, const Attribute& attribute) {
        if (attribute.element != "Action" || attribute.name != "Type" || attribute.value != "PlaySound")
            return;
        // "Name" is a synonym of "Sound", the later one winning: as
        // attributes come in any order here, a sound named both ways must
        // be listed both ways.
        for (const char* key : {"Sound", "Name"}) {
            const auto sound = attribute.siblings.find(key);
            if (sound != attribute.siblings.end())
                played.emplace(sound->second, member + ":" + std::to_string(attribute.line) + " (" + attribute.item +
                                                  ", a PlaySound action)");
        }
    });

    for (const auto& [name, where] : played)
        if (!listed.count(name))
            faults.Add(listName + ": no Sound " + Quoted(name) + ", which " + where + " plays");
    for (const auto& [name, entry] : listed) {
        const std::string at = listName + ":" + std::to_string(entry.line) + ": Sound " + Quoted(name) + ": ";
        if (!played.count(name))
            faults.Add(at + "nothing plays it (the game plays SoundManager's effect names, animations their "
                            "PlaySound actions)");
        std::string file;
        for (const char* end : kSoundEndings)
            if (file.empty() && package.Has(entry.path + end))
                file = entry.path + end;
        if (file.empty()) {
            faults.Add(at + "no sound file " + entry.path + ".wav, .mp3 or .xm in the package");
        } else if (EndsWith(file, ".wav")) {
            const std::string wave = Package::Read(file);
            if (wave.size() <= 44 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0)
                faults.Add(at + file + " is no WAVE file");
        }
    }
    if (faults.Count() == 0)
        std::printf("sounds: %zu sounds listed in %s, each played and with its file\n", listed.size(),
                    listName.c_str());
}

// ---- strings ----

void CheckStrings(const Package& package, const std::vector<std::pair<std::string, std::string>>& sources,
                  Faults& faults)
{
    vexo::text::Creator dictionary;
    game::TextServiceImpl texts;
    const std::string gameName = "data/tibbolumo.game";
    std::vector<std::string> files;
    std::string error;
    contentcheck::WalkXml(
        Package::Read(gameName),
        [&](const Attribute& attribute) {
            if (attribute.parentElement != "Strings" || attribute.element != "Resource" || attribute.name != "Path")
                return;
            files.push_back(attribute.value);
            if (!texts.Parse(vexo::filesystem::String(attribute.value)))
                faults.Add(gameName + ":" + std::to_string(attribute.line) + ": Strings Resource " +
                           Quoted(attribute.value) + " does not load");
        },
        error);
    if (files.empty()) {
        faults.Add(gameName + ": names no strings file (Strings/Resource)");
        return;
    }
    std::string filesText;
    for (const std::string& file : files)
        filesText += (filesText.empty() ? "" : ", ") + file;
    const std::wstring& notFound = vexo::text::GetNotFoundText();
    const auto resolves = [&](const std::string& key) { return vexo::text::GetText(key) != notFound; };

    std::size_t keys = 0;
    WalkMembers(package, faults, [&](const std::string& member, const Attribute& attribute) {
        if (attribute.name != "TextId")
            return;
        ++keys;
        if (!resolves(attribute.value))
            faults.Add(member + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": TextId " +
                       Quoted(attribute.value) + " is in none of " + filesText);
    });

    std::vector<CodeName> unread;
    std::set<std::string> families;
    for (const CodeName& key : contentcheck::CodePhraseKeys(sources, unread)) {
        if (!key.prefix) {
            ++keys;
            if (!resolves(key.text))
                faults.Add(key.place.Where() + ": the phrase key " + Quoted(key.text) + " is in none of " +
                           filesText);
            continue;
        }
        families.insert(key.text);
        const KeyFamily* family = nullptr;
        for (const KeyFamily& known : kKeyFamilies)
            if (key.text == known.prefix)
                family = &known;
        if (!family) {
            faults.Add(key.place.Where() + ": phrase keys " + Quoted(key.text) +
                       " + a number: the content check does not know how many (kKeyFamilies, "
                       "tools/contentcheck/contentcheck.cpp)");
            continue;
        }
        for (int k = 1; k <= family->count; ++k) {
            ++keys;
            const std::string numbered = key.text + std::to_string(k);
            if (!resolves(numbered))
                faults.Add(key.place.Where() + ": the phrase key " + Quoted(numbered) + " (of 1 to " +
                           family->counter + " = " + std::to_string(family->count) + ") is in none of " + filesText);
        }
    }
    for (const KeyFamily& known : kKeyFamilies)
        if (!families.count(known.prefix))
            faults.Add(std::string("tools/contentcheck/contentcheck.cpp: kKeyFamilies lists phrase keys ") +
                       Quoted(known.prefix) + " + a number, which the game's code no longer builds");
    for (const CodeName& key : unread)
        faults.Add(key.place.Where() + ": a phrase key the content check cannot read: " + key.text);
    if (faults.Count() == 0)
        std::printf("strings: %zu phrase keys of the content and the code, each in %s\n", keys, filesText.c_str());
}

// ---- pictures ----

// The frame names of an atlas member.
const std::set<std::string>& AtlasFrames(const std::string& atlas)
{
    static std::map<std::string, std::set<std::string>> read;
    auto it = read.find(atlas);
    if (it == read.end()) {
        std::set<std::string> frames;
        std::string error;
        contentcheck::WalkXml(
            Package::Read(atlas),
            [&](const Attribute& attribute) {
                if (attribute.element == "Frame" && attribute.name == "Name")
                    frames.insert(attribute.value);
            },
            error);
        it = read.emplace(atlas, std::move(frames)).first;
    }
    return it->second;
}

bool IsFileName(const std::string& value)
{
    for (const char* top : {"data/", "/data/", "demo/", "animations/"})
        if (StartsWith(value, top))
            return value.find_first_of(" \t\n*<>%") == std::string::npos;
    return false;
}

void CheckPictures(const Package& package, const std::vector<std::pair<std::string, std::string>>& sources,
                   Faults& faults)
{
    std::size_t files = 0;
    std::size_t frames = 0;
    const auto checkFrame = [&](const std::string& at, std::string atlas, const std::string& frame) {
        if (!atlas.empty() && atlas[0] == '/')
            atlas.erase(0, 1);
        ++frames;
        if (!package.Has(atlas))
            return; // the atlas itself is named as missing
        if (!AtlasFrames(atlas).count(frame))
            faults.Add(at + "Frame " + Quoted(frame) + " is no frame of " + atlas);
    };
    WalkMembers(package, faults, [&](const std::string& member, const Attribute& attribute) {
        const std::string at = member + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": ";
        // A sound list's paths are the sounds check's.
        if (attribute.element == "Sound" && member == "data/sounds/sounds.xml")
            return;
        if (IsFileName(attribute.value)) {
            ++files;
            if (!package.Names(attribute.value))
                faults.Add(at + attribute.name + " " + Quoted(attribute.value) + ": no such file in the package");
        }
        if (attribute.name == "Frame") {
            const auto atlas = attribute.siblings.find("Atlas");
            if (atlas != attribute.siblings.end())
                checkFrame(at, atlas->second, attribute.value);
        }
        if (attribute.element == "Frame" && attribute.name == "Name" && attribute.parentElement == "Frames") {
            const auto atlas = attribute.parentAttributes.find("Atlas");
            if (atlas != attribute.parentAttributes.end())
                checkFrame(at, atlas->second, attribute.value);
        }
    });

    for (const CodeName& name : contentcheck::CodeFileNames(sources)) {
        ++files;
        if (name.prefix ? !package.Begins(name.text) : !package.Names(name.text))
            faults.Add(name.place.Where() + ": " + Quoted(name.text) + (name.prefix ? "...: no file begins so" : "") +
                       (name.prefix ? "" : ": no such file") + " in the package");
    }

    // The decorations' particles are emitters of the effects file.
    const std::string effects = Package::Read("data/game/fx.ptc");
    try {
        const DecorationConfig decorations(vexo::filesystem::String("data/decorations/decorations.xml"));
        for (const auto& [name, definition] : decorations.GetDefinitions())
            if (effects.find(definition.particles) == std::string::npos)
                faults.Add("data/decorations/decorations.xml: Decoration " + Quoted(name.GetName()) +
                           ": Particles " + Quoted(definition.particles) + " is no emitter of data/game/fx.ptc");
    } catch (const vexo::Gluck& error) {
        faults.Add("data/decorations/decorations.xml: does not load: " + error.place + ": " + error.description);
    }
    if (faults.Count() == 0)
        std::printf("pictures: %zu files and %zu atlas frames named by the content and the code, each in the "
                    "package\n",
                    files, frames);
}

int Usage()
{
    std::fprintf(stderr, "usage: contentcheck [--pak FILE] [--tree DIR] fresh|levels|sounds|strings|pictures...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string pak = test_support::DataPackagePath();
    std::string tree = std::string(test_support::TestDataFolder()) + "/../..";
    std::vector<std::string> checks;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pak" && i + 1 < argc) {
            pak = argv[++i];
        } else if (arg == "--tree" && i + 1 < argc) {
            tree = argv[++i];
        } else if (arg == "fresh" || arg == "levels" || arg == "sounds" || arg == "strings" || arg == "pictures") {
            checks.push_back(arg);
        } else {
            return Usage();
        }
    }
    if (checks.empty())
        return Usage();

    Package package;
    std::string error;
    if (!package.Open(pak, error)) {
        std::fprintf(stderr, "contentcheck: cannot read the package %s: %s\n", pak.c_str(), error.c_str());
        return 2;
    }
    const std::filesystem::path root = std::filesystem::weakly_canonical(tree);
    const auto sources = contentcheck::GameSources(root.string());
    if (sources.empty()) {
        std::fprintf(stderr, "contentcheck: no game sources below %s/sources\n", root.string().c_str());
        return 2;
    }

    std::size_t total = 0;
    try {
        vexo::lib3d::Creator scene;
        vexo::resource::Manager::Creator resources([&pak] { return test_support::DataPackageAt(pak); });
        for (const std::string& check : checks) {
            Faults faults;
            if (check == "fresh")
                CheckFresh(package, root, faults);
            else if (check == "levels")
                CheckLevels(package, faults);
            else if (check == "sounds")
                CheckSounds(package, faults);
            else if (check == "strings")
                CheckStrings(package, sources, faults);
            else
                CheckPictures(package, sources, faults);
            faults.Print();
            total += faults.Count();
        }
    } catch (const vexo::Gluck& failure) {
        std::fprintf(stderr, "contentcheck: %s: %s\n", failure.place.c_str(), failure.description.c_str());
        return 2;
    }
    std::fflush(stdout);
    if (total != 0) {
        std::fprintf(stderr, "contentcheck: %zu %s in the content of %s\n", total, total == 1 ? "fault" : "faults",
                     pak.c_str());
        return 1;
    }
    return 0;
}
