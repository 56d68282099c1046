// contentcheck [--pak FILE] [--tree DIR] CHECK...   (CHECK: a name below, or
// "all" for every one of them)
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
//             their place ("fresh_beside_levels": every one but the level
//             files, which the balance checks read from content/; not part
//             of "all");
//   levels    data/levels/levels.list names each level once and every level
//             file of data/levels/; every item has a Name, and shapes and
//             decorations a Position and an asset_name; every level loads,
//             and every item of its "Shapes" layer makes a shape (the level
//             made as the game makes it, its shapes matched with the file's
//             items), whose sprites, and the frame animations the game's
//             code gives them, show frames their atlases have;
//   sounds    every sound the game plays by name (SoundManager's effect
//             names) or an animation plays (a "PlaySound" action) is in
//             data/sounds/sounds.xml once, every entry there is played by
//             something and has a sound file;
//   strings   data/tibbolumo.game reads, and every phrase key the content
//             names (TextId) or the code looks up is in its strings files;
//   pictures  every file the content and the code name ("data/...") is in
//             the package, every atlas frame they name is in its atlas, and
//             every decoration's particles are an emitter of the effects
//             file, by its whole name;
//   flow      the screen flow data/tibbolumo.game names: the game reads it,
//             its start entry exists and has a screen, every exit leads to
//             an entry (or "#Pop") through a loading screen it has, and every
//             screen file it names builds a screen class the game registers
//             (RegisterScreenClasses);
//   load      every file loads as the game loads it, through the game's own
//             loaders and decoders: sounds decoded to the end, pictures
//             decoded and each atlas frame inside its picture, font faces
//             and fonts, particle files, scenes, animation files, and each
//             language folder's strings file holding every phrase; and
//             draws as it should (contentcheck_drawn.cpp): an atlas's
//             picture at the atlas's scale, in colour under frames named for
//             colours and of the atlas's own colour, no frame named twice,
//             every opacity and font colour from 0 to 1, every control's
//             node inside its screen's camera, every text over a panel
//             inside it in every language, every symbol atlas with a digit
//             holding all ten;
//   values    the design sizes, every camera's size, the physics world,
//             every duration, colour and balance constant, and every
//             tutorial's hints, as the game reads them: a value it cannot
//             play named with what is allowed;
//   references every flow exit and control the game's code asks for is in
//             the flow and controls files, every listed level has its
//             tutorial, and every shape a tutorial names is in its level;
//   readers   the files the game reads on its way, through its own readers
//             (contentcheck_readers.cpp): the engine's settings, the platform
//             settings and the sound list, each refusal with its line and
//             what is allowed.
//   screens   the content used as the player uses it
//             (contentcheck_screens.cpp): the game file read by the game,
//             every screen of the flow built by the game's classes and
//             loaders, measured at rest and every button of it and of its
//             windows pressed, the game screen's level won and lost and the
//             window that comes used likewise, each fault with its file and
//             line.
//   play      every listed level started on the game screen's own layers
//             and run with the game's physics and animations, without
//             drawing, until its pile rests: it comes alive, its start
//             label comes and goes, every shape rests inside the field's
//             walls (a shared cause, the physics world or the design
//             sizes, named once at its line); then played until its
//             tutorial has shown every hint, each pointing at what it
//             names (a hint never seen is named); the one-time lightning
//             hint comes with the first bomb an action earns and points at
//             it (contentcheck_levels.cpp);
//   listen    every sound decoded by the game's decoders and listened to:
//             silent, without sound (a constant offset), clipped, cut short
//             (a WAVE's data chunk longer than the file), late (a long
//             silence before it), at a rate below any sound is saved at,
//             with 8-bit samples written signed, or an effect far longer
//             than any moment the game plays one for is named
//             (contentcheck_sounds.cpp);
//   members   every member of the package was read by one of the checks
//             above (those not asked for are run unsaid first): a member
//             none reads is named; documents (a license, a read-me) are
//             read as text.
//
// Each fault is one line: the file (and line) and the item that names the
// name, then the name and what is wrong with it. Prints what each check
// read when it finds nothing wrong. Exit status 0 when nothing is wrong, 1
// when something is, 2 for a command line it does not take or a package it
// cannot open.
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "contentcheck_levels.h"
#include "contentcheck_load.h"
#include "contentcheck_members.h"
#include "contentcheck_names.h"
#include "contentcheck_rules.h"
#include "contentcheck_readers.h"
#include "contentcheck_screens.h"
#include "contentcheck_sounds.h"
#include "game/src/flow/flow_manager.h"
#include "game/src/screen_backend.h"
#include "game/src/text_service.h"
#include "platform/magic/magic.h"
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
#include "sources/Game/Screens/ScreenClasses.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/tree_paths.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/frame_animation.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/text/dictionary.h"
#include "vexo/xml/stream.h"

namespace {

using contentcheck::Attribute;
using contentcheck::CodeName;
using contentcheck::Quoted;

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

// The extensions a sound's path is tried with, in the game's order.
const char* const kSoundEndings[] = {".wav", ".mp3", ".xm"};
// The endings a picture's name is tried with (its colour picture).
const char* const kPictureEndings[] = {".bmp", ".ppm", ".jpg", ".gif", ".png", ".pvr"};

// A check's line of what it read, unsaid while "members" runs the checks
// not asked for.
bool unsaid = false;

void Say(const char* format, ...)
{
    if (unsaid)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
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
    const std::vector<std::string>& Lines() const { return m_lines; }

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
            if (name && std::string_view(name).starts_with("common/") && !std::string_view(name).ends_with("/"))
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
        return it != m_members.end() && it->starts_with(prefix);
    }
    std::vector<std::string> Ending(const std::string& end) const
    {
        std::vector<std::string> found;
        for (const std::string& name : m_members)
            if (name.ends_with(end))
                found.push_back(name);
        return found;
    }
    std::vector<std::string> XmlMembers() const
    {
        std::vector<std::string> found;
        for (const std::string& name : m_members)
            for (const char* end : test_support::kPackageXmlEndings)
                if (name.ends_with(end))
                    found.push_back(name);
        return found;
    }
    static const std::string& Read(const std::string& name) { return contentcheck::ReadMember(name); }

private:
    std::set<std::string> m_members;
};

// A member that is no XML document is a fault, named once a run (every
// check that walks the members meets it): true for one.
bool NamedNotXml(const std::string& member, const std::string& error, int line, Faults& faults)
{
    static std::set<std::string> named;
    if (named.count(member))
        return true;
    if (!unsaid)
        named.insert(member);
    faults.Add(member + ":" + std::to_string(line) + ": no XML document: " + error);
    return true;
}

// Walks every XML member; one that is no XML is a fault.
void WalkMembers(const Package& package, Faults& faults,
                 const std::function<void(const std::string& member, const Attribute&)>& visit)
{
    for (const std::string& member : package.XmlMembers()) {
        std::string error;
        int line = 0;
        if (!contentcheck::WalkXml(
                Package::Read(member), [&](const Attribute& attribute) { visit(member, attribute); }, error, &line))
            NamedNotXml(member, error, line, faults);
    }
}

// ---- fresh ----

// The file of content/ a member is copied from, or "" for a member the build
// makes.
std::filesystem::path SourceOf(const std::filesystem::path& tree, const std::string& member)
{
    std::vector<std::filesystem::path> candidates;
    if (member.starts_with("data/fonts/")) {
        candidates = {tree / "content/text" / member.substr(11), tree / "content/fonts" / member.substr(11)};
    } else {
        candidates = {tree / "content" / member};
    }
    for (const auto& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate))
            return candidate;
    return {};
}

// A level file of data/levels/ (not its list).
bool IsLevelFile(const std::string& member)
{
    return member.starts_with("data/levels/") && member.ends_with(".xml") && member.find('/', 12) == std::string::npos;
}

// With `beside`, the level files are left out: the balance checks play each
// level from its file in content/ and read only the rest from the package.
void CheckFresh(const Package& package, const std::filesystem::path& tree, Faults& faults, bool beside = false)
{
    int copied = 0;
    for (const std::string& member : package.Members()) {
        const std::filesystem::path source = SourceOf(tree, member);
        if (source.empty() || (beside && IsLevelFile(member)))
            continue;
        ++copied;
        if (Package::Read(member) != ReadPlainFile(source))
            faults.Add("data.pak: " + member + " differs from " +
                       std::filesystem::relative(source, tree).generic_string() +
                       ": the package is older than its source; build it (the content check reads the package)");
    }
    if (faults.Count() == 0)
        Say("fresh: %d members copied from content/, each as its source is\n", copied);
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

// The frame a sprite's layer or a frame animation shows, looked up in its
// atlas as the drawing looks it up: "" when the atlas has it (or is no atlas
// the game loads: the pictures and load checks name that), else what is
// wrong: 'frame "stone16", which data/monsters/normal.atlas lacks'.
std::string MissingFrame(const vexo::filesystem::String& path, const vexo::Atom& name, int index)
{
    if (path.empty())
        return {};
    std::string atlas = path.str();
    if (!atlas.empty() && atlas[0] == '/')
        atlas.erase(0, 1);
    try {
        vexo::lib3d::material::TextureAtlas handle(path);
        const vexo::lib3d::material::TextureAtlasRep& rep = handle.ensure_loaded();
        const std::size_t frames = rep.get_frames().size();
        if (!(name == vexo::Atom()))
            return rep.find_frame(name) >= 0 ? std::string()
                                             : "frame " + Quoted(name.GetName()) + ", which " + atlas + " lacks";
        if (index >= 0 && static_cast<std::size_t>(index) < frames)
            return {};
        return "frame " + std::to_string(index) + ", which " + atlas + " lacks (it has " + std::to_string(frames) +
               (frames == 0 ? std::string(")") : ", 0 to " + std::to_string(frames - 1) + ")");
    } catch (const vexo::Gluck&) {
        return {};
    }
}

// The frame animations of an animation, in its loops, sequences and groups.
std::vector<const vexo::animation::FrameAnimation*> FrameAnimationsOf(const vexo::animation::AbstractAnimation* animation)
{
    std::vector<const vexo::animation::FrameAnimation*> found;
    if (const auto* frames = dynamic_cast<const vexo::animation::FrameAnimation*>(animation)) {
        found.push_back(frames);
    } else if (const auto* loop = dynamic_cast<const vexo::animation::Loop*>(animation)) {
        found = FrameAnimationsOf(loop->GetChild());
    } else if (const auto* composite = dynamic_cast<const vexo::animation::Composite*>(animation)) {
        for (std::size_t i = 0; i < composite->GetChildCount(); ++i) {
            const auto inner = FrameAnimationsOf(composite->GetChild(i));
            found.insert(found.end(), inner.begin(), inner.end());
        }
    }
    return found;
}

// Every frame a shape's node shows, as the drawing asks for it: each
// sprite's layers and the frames of the frame animations it plays from its
// start. `item`: where the level names the shape. A frame its atlas lacks
// stops the game when it draws the level: named where it is asked for (the
// animation file's element, which the game's code runs on the shape's
// sprite, or the item), once each.
void CheckShapeFrames(Shape& shape, const std::string& item, std::set<std::string>& named, Faults& faults)
{
    vexo::lib3d::node::Node root(vexo::Atom("GameField"), nullptr);
    try {
        shape.SetRootNode(&root);
    } catch (const vexo::Gluck&) {
        return; // the play and screens checks meet the game's error there
    }
    std::function<void(vexo::lib3d::node::Node&)> walk = [&](vexo::lib3d::node::Node& node) {
        if (auto* sprite = dynamic_cast<vexo::lib3d::node::Sprite*>(&node)) {
            for (std::size_t i = 0; i < sprite->get_layer_count(); ++i)
                if (const auto& frame = sprite->get_texture_frame(i)) {
                    const vexo::Atom& name = frame->get_requested_frame_name();
                    const std::string missing = MissingFrame(frame->get_atlas_path(), name,
                                                             name == vexo::Atom() ? frame->get_frame_index() : -1);
                    if (!missing.empty() && named.insert(item + missing).second)
                        faults.Add(item + ": its sprite shows " + missing + ": the game stops when it draws the level");
                }
            // The animations the game's code gave the sprite, each made as
            // it would be started.
            vexo::lib3d::node::NodeAnimations& animations = sprite->get_animations();
            for (const vexo::Atom& animation : animations.get_names()) {
                const vexo::lib3d::node::AnimationDefinition* definition = animations.get_definition(animation);
                std::unique_ptr<vexo::animation::AbstractAnimation> made;
                try {
                    if (definition && definition->factory)
                        made = definition->factory(sprite);
                } catch (const vexo::Gluck&) {
                    continue; // the readers check names an animation the node cannot take
                }
                for (const vexo::animation::FrameAnimation* frames : FrameAnimationsOf(made.get()))
                    for (const vexo::animation::FrameAnimation::Frame& frame : frames->GetFrames()) {
                        if (!frame.picture.empty())
                            continue;
                        const std::string missing = MissingFrame(frame.atlas, frame.name, frame.index);
                        if (missing.empty())
                            continue;
                        const std::string at = frames->GetSource().empty() ? item : frames->GetSource();
                        if (named.insert(at).second)
                            faults.Add(at + ": it shows " + missing + ", on the sprite the game runs it on (" + item +
                                       "): the game stops when it shows that frame");
                        break;
                    }
            }
        }
        for (vexo::lib3d::node::Node* child : node.get_children())
            walk(*child);
    };
    walk(root);
}

// The items of a level file have what the game reads of every item: a
// Name, and for shapes and decorations a Position and an asset_name. False
// when one lacks something: the level is then not made (the game refuses a
// level whose item lacks a Position or an asset_name, and a nameless item
// could not be matched with what the game made of it).
bool CheckLevelItems(const std::string& file, Faults& faults)
{
    std::vector<contentcheck::LevelItem> items;
    std::string error;
    int errorLine = 0;
    if (!contentcheck::LevelItems(Package::Read(file), items, error, errorLine)) {
        faults.Add(file + ":" + std::to_string(errorLine) + ": no XML document: " + error);
        return false;
    }
    bool whole = true;
    for (const contentcheck::LevelItem& item : items) {
        const std::string at = file + ":" + std::to_string(item.line) + ": ";
        if (!item.named) {
            faults.Add(at + "<Item> in Layer " + Quoted(item.layer) + " has no Name");
            whole = false;
            continue;
        }
        if (item.layer != "Shapes" && item.layer != "LandDecorations" && item.layer != "SkyDecorations")
            continue;
        for (const char* needed : {"Position", "asset_name"})
            if (std::find(item.children.begin(), item.children.end(), needed) == item.children.end()) {
                faults.Add(at + "Item " + Quoted(item.name) + " in Layer " + Quoted(item.layer) + " has no " +
                           needed);
                whole = false;
            }
    }
    return whole;
}

void CheckLevels(const Package& package, Faults& faults)
{
    const std::string listName = "data/levels/levels.list";
    // The list as the game's catalogue reads it: entry k is level k.
    std::vector<std::pair<int, std::string>> levels; // line, FileName
    std::vector<LevelManager::ListEntry> entries;
    std::set<std::string> misnamed; // the values of entries without their FileName
    if (Package::Read(listName).empty() || !LevelManager::ReadList(entries)) {
        faults.Add(listName + ": not in the package, no XML document or no level listed");
        return;
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const LevelManager::ListEntry& entry = entries[k];
        std::string unread;
        for (const auto& [name, value] : entry.unread) {
            unread += (unread.empty() ? "" : ", ") + name + "=" + Quoted(value);
            misnamed.insert(value);
        }
        const std::string at = listName + ":" + std::to_string(entry.line) + ": <" + entry.element + ">: ";
        if (!entry.named || entry.fileName.empty())
            faults.Add(at + (entry.named ? "FileName is empty" : "no FileName") +
                       (unread.empty() ? std::string() : " (" + unread + " is not read)") + " (allowed: FileName): level " +
                       std::to_string(k + 1) + " has no level file, and the game stops when it is chosen");
        else if (!unread.empty())
            faults.Add(at + "attribute " + unread + " is not read (allowed: FileName)");
        if (!entry.fileName.empty())
            levels.emplace_back(entry.line, entry.fileName);
    }
    if (levels.empty())
        faults.Add(listName + ": lists no level");
    // Each level once: the catalogue would offer a repeated one twice and
    // count it twice towards the game's end.
    std::map<std::string, int> firstLines;
    for (auto it = levels.begin(); it != levels.end();) {
        const auto [first, fresh] = firstLines.emplace(it->second, it->first);
        if (fresh) {
            ++it;
            continue;
        }
        faults.Add(listName + ":" + std::to_string(it->first) + ": Level " + Quoted(it->second) +
                   " is listed twice (first at line " + std::to_string(first->second) + ")");
        it = levels.erase(it);
    }
    // Every level file is on the list: the game offers no other.
    for (const std::string& member : package.Ending(".xml")) {
        if (!member.starts_with("data/levels/") || member.find('/', 12) != std::string::npos)
            continue;
        const std::string fileName = member.substr(12, member.size() - 12 - 4);
        if (!firstLines.count(fileName) && !misnamed.count(fileName))
            faults.Add(member + ": Level " + Quoted(fileName) + " is not listed in " + listName +
                       ": the game never offers it");
    }

    // The game's services for a level, as the game screen has them.
    LinksRenderer::Register();
    leveltest::QuietServices services;
    LevelServices::Install(&services);
    RegisterTutorialNodeTypes();
    const DecorationConfig decorations(vexo::filesystem::String("data/decorations/decorations.xml"));

    std::size_t items = 0;
    std::size_t shapes = 0;
    std::set<std::string> sharedFaults;
    std::set<std::string> framesNamed;
    for (const auto& [line, fileName] : levels) {
        const std::string file = "data/levels/" + fileName + ".xml";
        if (!package.Has(file)) {
            faults.Add(listName + ":" + std::to_string(line) + ": Level " + Quoted(fileName) + ": " + file +
                       " is not in the package");
            continue;
        }
        if (!CheckLevelItems(file, faults))
            continue;
        try {
            LevelLoader loader{vexo::filesystem::String(file)};
            loader.CheckGoal();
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
                const auto lines = itemLines.find(name);
                const std::string where =
                    lines != itemLines.end() && occurrence < lines->second.size()
                        ? ":" + std::to_string(lines->second[occurrence])
                        : std::string();
                if (next < made.size() && made[next]->GetShapeName() == record.name) {
                    CheckShapeFrames(*made[next], file + where + ": Item " + Quoted(name) + ": asset_name " +
                                                      Quoted(record.assetName),
                                     framesNamed, faults);
                    ++next;
                    continue;
                }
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
        } catch (const vexo::GluckBadResource& error) {
            // A file every level reads (the physics world) is named once,
            // by the values check, not blamed on each level.
            if (error.resource.str() == file || !error.resource.str().starts_with("data/"))
                faults.Add(contentcheck::LoaderFault(file, error));
            else if (sharedFaults.insert(error.resource.str()).second)
                faults.Add(contentcheck::LoaderFault(error.resource.str(), error) + " (every level reads it)");
        } catch (const vexo::Gluck& error) {
            faults.Add(contentcheck::LoaderFault(file, error));
        }
    }
    LevelServices::Install(nullptr);
    UnregisterTutorialNodeTypes();
    if (faults.Count() == 0)
        Say("levels: %zu levels of %s, %zu shape items, %zu shapes made\n", levels.size(), listName.c_str(),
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
                                const auto [before, fresh] = listed.try_emplace(
                                    attribute.value,
                                    Entry{attribute.line,
                                          path == attribute.siblings.end() ? std::string() : path->second});
                                // Two entries of one name: one of them is never played.
                                if (!fresh)
                                    faults.Add(listName + ":" + std::to_string(attribute.line) + ": Sound " +
                                               Quoted(attribute.value) + " is listed twice (first at line " +
                                               std::to_string(before->second.line) + ")");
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
        } else if (file.ends_with(".wav")) {
            const std::string wave = Package::Read(file);
            if (wave.size() <= 44 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0)
                faults.Add(at + file + " is no WAVE file");
        }
    }
    if (faults.Count() == 0)
        Say("sounds: %zu sounds listed in %s, each played and with its file\n", listed.size(),
                    listName.c_str());
}

// ---- strings ----

const char kGameFile[] = "data/tibbolumo.game";

// The game file that did not read: missing, or its XML error at its line.
std::string GameFileFault(const Package& package, const std::string& error, int line)
{
    if (!package.Has(kGameFile))
        return std::string(kGameFile) + ": not in the package";
    return std::string(kGameFile) + ":" + std::to_string(line) + ": no XML document: " + error;
}

void CheckStrings(const Package& package, const std::vector<std::pair<std::string, std::string>>& sources,
                  Faults& faults)
{
    vexo::text::Creator dictionary;
    game::TextServiceImpl texts;
    const std::string gameName = kGameFile;
    std::vector<std::string> files;
    std::string error;
    int errorLine = 0;
    bool loaded = true;
    const bool read = contentcheck::WalkXml(
        Package::Read(gameName),
        [&](const Attribute& attribute) {
            if (attribute.parentElement != "Strings" || attribute.element != "Resource" || attribute.name != "Path")
                return;
            files.push_back(attribute.value);
            if (!texts.Parse(vexo::filesystem::String(attribute.value))) {
                loaded = false;
                // No XML at all: named at its line where the members are
                // walked, not again as what it stops.
                std::string notXml;
                int notXmlLine = 0;
                if (!Package::Read(attribute.value).empty() &&
                    !contentcheck::WalkXml(Package::Read(attribute.value), [](const Attribute&) {}, notXml,
                                           &notXmlLine)) {
                    NamedNotXml(attribute.value, notXml, notXmlLine, faults);
                    return;
                }
                const std::string line = gameName + ":" + std::to_string(attribute.line) + ": Strings Resource " +
                                         Quoted(attribute.value) + " does not load";
                // The strings file's own line where its reader says what it refused.
                const std::string refused = vexo::xml::RefusalText(attribute.value, "");
                faults.Add(refused.empty() ? line : refused + " (" + line + ")");
            }
        },
        error, &errorLine);
    if (!read) {
        faults.Add(GameFileFault(package, error, errorLine));
        return;
    }
    if (files.empty()) {
        faults.Add(gameName + ": names no strings file (Strings/Resource)");
        return;
    }
    // A strings file that does not load is the fault: every phrase key it
    // would hold is not named again.
    if (!loaded)
        return;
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
        Say("strings: %zu phrase keys of the content and the code, each in %s\n", keys, filesText.c_str());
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

// How many frames an atlas member has (its Frame elements, in order: a
// frame's index is its place among them).
std::size_t AtlasFrameCount(const std::string& atlas)
{
    static std::map<std::string, std::size_t> read;
    auto it = read.find(atlas);
    if (it == read.end()) {
        std::size_t frames = 0;
        std::string error;
        contentcheck::WalkXml(
            Package::Read(atlas),
            [&](const Attribute& attribute) {
                if (attribute.element == "Frame" && attribute.name == "Name")
                    ++frames;
            },
            error);
        it = read.emplace(atlas, frames).first;
    }
    return it->second;
}

// The names of the emitters of a particle file; an error text when it does
// not open.
std::set<std::string> EmitterNames(const std::string& bytes, std::string& error)
{
    std::set<std::string> names;
    const HM_FILE file = bytes.empty() ? 0 : Magic_OpenFileInMemory(bytes.data(), bytes.size());
    if (file == 0) {
        error = bytes.empty() ? "not in the package" : std::string("no particle file: ") + Magic_GetLastError();
        return names;
    }
    const int count = Magic_GetEmitterCountInFile(file);
    for (int i = 0; i < count; ++i)
        if (const char* name = Magic_GetEmitterNameInFile(file, i))
            names.insert(name);
    Magic_CloseFile(file);
    return names;
}

bool IsFileName(const std::string& value)
{
    for (const char* top : {"data/", "/data/", "demo/", "animations/"})
        if (value.starts_with(top))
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
        // A frame animation's range or index of an atlas it names (its own
        // Atlas, else its parent Frames element's): each index one of the
        // atlas's frames. (A range over the atlas the sprite shows is
        // judged where the game runs it: the levels check.)
        const bool range = (attribute.element == "Frames" || attribute.element == "FrameRange") &&
                           (attribute.name == "From" || attribute.name == "To");
        const bool index = attribute.element == "Frame" && attribute.name == "Index";
        if (range || index) {
            auto atlas = attribute.siblings.find("Atlas");
            if (atlas == attribute.siblings.end() && attribute.parentElement == "Frames") {
                atlas = attribute.parentAttributes.find("Atlas");
                if (atlas == attribute.parentAttributes.end())
                    return;
            } else if (atlas == attribute.siblings.end()) {
                return;
            }
            std::string path = atlas->second;
            if (!path.empty() && path[0] == '/')
                path.erase(0, 1);
            int value = 0;
            if (!package.Has(path) || !vexo::converter::ParseInt(attribute.value, value))
                return; // a missing atlas is named as such; a value that is no number, by the load check
            const std::size_t count = AtlasFrameCount(path);
            const auto from = attribute.siblings.find("From");
            const auto to = attribute.siblings.find("To");
            int first = 0;
            int last = -1;
            // A range is judged once, at its To (From alone names no range).
            if (range && (attribute.name != "To" ||
                          (from != attribute.siblings.end() && !vexo::converter::ParseInt(from->second, first)) ||
                          !vexo::converter::ParseInt(to->second, last) || first > last))
                return;
            const int wrong = index ? value : (first < 0 ? first : last);
            ++frames;
            if (wrong >= 0 && static_cast<std::size_t>(wrong) < count)
                return;
            faults.Add(at + attribute.name + " " + Quoted(attribute.value) + ": frame " + std::to_string(wrong) +
                       " is no frame of " + path + " (it has " + std::to_string(count) +
                       (count == 0 ? std::string(")") : ", 0 to " + std::to_string(count - 1) + ")") +
                       ": the game stops when it shows that frame");
        }
    });

    for (const CodeName& name : contentcheck::CodeFileNames(sources)) {
        ++files;
        if (name.prefix ? !package.Begins(name.text) : !package.Names(name.text))
            faults.Add(name.place.Where() + ": " + Quoted(name.text) + (name.prefix ? "...: no file begins so" : "") +
                       (name.prefix ? "" : ": no such file") + " in the package");
    }

    // The decorations' particles are emitters of the effects file, by their
    // whole names: the game finds an emitter by its exact name.
    const std::string effectsName = "data/game/fx.ptc";
    const std::string decorationsName = "data/decorations/decorations.xml";
    std::string effectsError;
    const std::set<std::string> emitters = EmitterNames(Package::Read(effectsName), effectsError);
    if (!effectsError.empty())
        faults.Add(effectsName + ": " + effectsError);
    try {
        const DecorationConfig decorations{vexo::filesystem::String(decorationsName)};
        std::string error;
        contentcheck::WalkXml(
            Package::Read(decorationsName),
            [&](const Attribute& attribute) {
                if (attribute.element == "Particles" && attribute.name == "Value" && effectsError.empty() &&
                    !emitters.count(attribute.value))
                    faults.Add(decorationsName + ":" + std::to_string(attribute.line) + ": " + attribute.item +
                               ": Particles " + Quoted(attribute.value) + " is no emitter of " + effectsName);
            },
            error);
    } catch (const vexo::Gluck& error) {
        faults.Add(decorationsName + ": does not load: " + error.place + ": " + error.description);
    }
    if (faults.Count() == 0)
        Say("pictures: %zu files and %zu atlas frames named by the content and the code, each in the "
                    "package\n",
                    files, frames);
}

// ---- flow ----

// The screen file's BackendClass is a class the game registers.
void CheckScreenClass(const Package& package, const game::ScreenBackendFactory& classes, const std::string& at,
                      std::string screen, Faults& faults)
{
    if (!screen.empty() && screen[0] == '/')
        screen.erase(0, 1);
    if (!package.Has(screen)) {
        faults.Add(at + "the screen file " + screen + " is not in the package");
        return;
    }
    std::string error;
    int errorLine = 0;
    const bool read = contentcheck::WalkXml(
        Package::Read(screen),
        [&](const Attribute& attribute) {
            if (attribute.element == "Screen" && attribute.parentElement.empty() &&
                attribute.name == "BackendClass" && !classes.IsRegistered(attribute.value))
                faults.Add(screen + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": BackendClass " +
                           Quoted(attribute.value) + " is no screen class of the game (" + at.substr(0, at.size() - 2) +
                           ")");
        },
        error, &errorLine);
    if (!read)
        faults.Add(screen + ":" + std::to_string(errorLine) + ": no XML document: " + error);
}

void CheckFlow(const Package& package, Faults& faults)
{
    // The flow file: the last one the game file's ScreenFlow names.
    std::string flow;
    int flowLine = 0;
    std::string error;
    int errorLine = 0;
    if (!contentcheck::WalkXml(
            Package::Read(kGameFile),
            [&](const Attribute& attribute) {
                if (attribute.parentElement == "ScreenFlow" && attribute.element == "Resource" &&
                    attribute.name == "Path") {
                    flow = attribute.value;
                    flowLine = attribute.line;
                }
            },
            error, &errorLine)) {
        faults.Add(GameFileFault(package, error, errorLine));
        return;
    }
    if (!flow.empty() && flow[0] == '/')
        flow.erase(0, 1);
    if (flow.empty()) {
        faults.Add(std::string(kGameFile) + ": names no flow file (ScreenFlow/Resource): the game shows nothing");
        return;
    }
    if (!package.Has(flow)) {
        faults.Add(std::string(kGameFile) + ":" + std::to_string(flowLine) + ": ScreenFlow Resource " + Quoted(flow) +
                   ": no such file in the package");
        return;
    }

    // The flow as the game reads it: what it refuses outright.
    game::flow::Manager manager;
    vexo::xml::Root root(manager, "Flow");
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(vexo::filesystem::String(flow)));
    bool accepted = false;
    try {
        accepted = stream.Parse(root);
    } catch (const vexo::Gluck& failure) {
        if (!vexo::xml::IsReaderError(failure))
            throw;
    }

    // Its names and lines, element by element (an entry's elements follow
    // its Name in document order).
    struct Exit {
        std::string at;
        std::string entry;
        std::string loading;
    };
    struct Screen {
        std::string at;
        std::string path;
    };
    std::string start;
    int startLine = 0;
    std::map<std::string, int> entries;
    std::set<std::string> screened;
    std::set<std::string> loadings;
    std::vector<Exit> exits;
    std::vector<Screen> screens;
    std::string current;
    if (!contentcheck::WalkXml(
            Package::Read(flow),
            [&](const Attribute& attribute) {
                const std::string at = flow + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": ";
                if (attribute.element == "Flow" && attribute.name == "Start") {
                    start = attribute.value;
                    startLine = attribute.line;
                } else if (attribute.element == "Entry" && attribute.name == "Name") {
                    current = attribute.value;
                    entries.emplace(current, attribute.line);
                } else if (attribute.element == "Resource" && attribute.parentElement == "Screen" &&
                           attribute.name == "Path") {
                    screened.insert(current);
                    screens.push_back({at, attribute.value});
                } else if (attribute.element == "LoadingScreen" && attribute.name == "Name") {
                    loadings.insert(attribute.value);
                } else if (attribute.element == "LoadingScreen" && attribute.name == "Path") {
                    screens.push_back({at, attribute.value});
                } else if (attribute.element == "Exit" && attribute.name == "Name") {
                    const auto entry = attribute.siblings.find("Entry");
                    const auto loading = attribute.siblings.find("Loading");
                    exits.push_back({flow + ":" + std::to_string(attribute.line) + ": Exit " + Quoted(attribute.value) +
                                         " of Entry " + Quoted(current) + ": ",
                                     entry == attribute.siblings.end() ? std::string() : entry->second,
                                     loading == attribute.siblings.end() ? std::string() : loading->second});
                }
            },
            error, &errorLine)) {
        faults.Add(flow + ":" + std::to_string(errorLine) + ": no XML document: " + error);
        return;
    }
    // What the game refuses, in its words: the line and the attribute,
    // element or name at fault.
    if (!accepted)
        faults.Add(vexo::xml::RefusalText(flow, flow + ": the game refuses it"));

    if (start.empty())
        faults.Add(flow + ":" + std::to_string(startLine ? startLine : 1) +
                   ": <Flow>: no Start entry: the game would show nothing");
    else if (!entries.count(start))
        faults.Add(flow + ":" + std::to_string(startLine) + ": <Flow>: Start " + Quoted(start) +
                   " is no entry of the flow");
    else if (!screened.count(start))
        faults.Add(flow + ":" + std::to_string(entries[start]) + ": Entry " + Quoted(start) +
                   ": the start entry has no Screen");
    for (const Exit& exit : exits) {
        if (exit.entry != "#Pop" && !entries.count(exit.entry))
            faults.Add(exit.at + "Entry " + Quoted(exit.entry) + " is no entry of the flow");
        if (!exit.loading.empty() && !loadings.count(exit.loading))
            faults.Add(exit.at + "Loading " + Quoted(exit.loading) + " is no LoadingScreen of the flow");
    }

    // Every screen file it names builds a screen class the game registers.
    game::ScreenBackendFactory classes;
    RegisterScreenClasses(classes, nullptr);
    for (const Screen& screen : screens)
        CheckScreenClass(package, classes, screen.at, screen.path, faults);

    if (faults.Count() == 0)
        Say("flow: %s (named by %s) starts at %s; %zu entries, %zu exits and %zu screen files, each "
                    "leading somewhere\n",
                    flow.c_str(), kGameFile, Quoted(start).c_str(), entries.size(), exits.size(), screens.size());
}

// ---- load ----

void CheckLoad(const Package& package, Faults& faults)
{
    std::vector<std::string> lines;
    std::string counts;
    contentcheck::CheckLoad(package.Members(), lines, counts);
    for (const std::string& line : lines)
        faults.Add(line);
    if (lines.empty())
        Say("load: %s\n", counts.c_str());
}

// ---- play (contentcheck_levels.cpp) and listen (contentcheck_sounds.cpp) ----

// A line where the game stops at an element of a file ("FILE:LINE: <Element>:
// ... the game stops ...") that a check before named so too: the screens
// check met it first, where the game stops on another way to it.
bool StopNamedBefore(const std::string& line, const std::vector<std::string>& said)
{
    static const std::regex kAt(R"(^([^ :]+:[0-9]+: <[A-Za-z]+>): .*: the game stops)");
    // The earlier line may name the element with more ("<Frames> in
    // XmlAnimation ...").
    static const std::regex kBefore(R"(^([^ :]+:[0-9]+: <[A-Za-z]+>)[: ].*the game stops)");
    std::smatch at;
    if (!std::regex_search(line, at, kAt))
        return false;
    for (const std::string& earlier : said) {
        std::smatch before;
        if (std::regex_search(earlier, before, kBefore) && before[1] == at[1])
            return true;
    }
    return false;
}

void CheckUsed(const Package& package, const std::string& check, const std::vector<std::string>& said,
               Faults& faults)
{
    std::vector<std::string> lines;
    std::string counts;
    if (check == "play")
        contentcheck::CheckPlay(package.Members(), lines, counts);
    else
        contentcheck::CheckListen(package.Members(), lines, counts);
    // A fault a check before named in the same words (a scene the screens
    // check built and the levels are played on), or where the game stops on
    // it another way, is named once.
    std::size_t named = 0;
    for (const std::string& line : lines)
        if (std::find(said.begin(), said.end(), line) == said.end() && !StopNamedBefore(line, said)) {
            faults.Add(line);
            ++named;
        }
    if (lines.empty())
        Say("%s: %s\n", check.c_str(), counts.c_str());
    else if (named == 0)
        Say("%s: %s; the rest stopped by the faults named above\n", check.c_str(), counts.c_str());
}

// ---- readers (contentcheck_readers.cpp) ----

void CheckReaders(const Package& package, const std::filesystem::path& root, Faults& faults)
{
    std::vector<std::string> lines;
    std::string counts;
    contentcheck::CheckReaders(package.Members(), root.string(), lines, counts);
    for (const std::string& line : lines)
        faults.Add(line);
    if (lines.empty())
        Say("readers: %s\n", counts.c_str());
}

// ---- screens (contentcheck_screens.cpp) ----

// A screen whose build stops on a member the game names without a line of
// it, where that member was named as a fault by a check before (a font face no such file, a
// picture that does not decode): a consequence of that fault, not one of its
// own. `said`: the lines of the checks run before in this run.
bool StopsOnANamedFault(const std::string& line, const std::vector<std::string>& said)
{
    static const std::string kStops = ": the game stops: ";
    const std::size_t at = line.find(kStops);
    if (at == std::string::npos)
        return false;
    static const std::regex kMember(R"([A-Za-z0-9_\-]+(/[A-Za-z0-9_.\-]+)+\.[A-Za-z0-9]+)");
    const std::string text = line.substr(at + kStops.size());
    // The game's own words with their file and line, named so by a check
    // before (the load check reads the same file the same way).
    for (const std::string& earlier : said)
        if (earlier.find(text) != std::string::npos)
            return true;
    for (std::sregex_iterator it(text.begin(), text.end(), kMember), end; it != end; ++it) {
        // A member with its line is where the game itself says it stopped:
        // the cause, named here.
        const std::size_t after = static_cast<std::size_t>(it->position() + it->length());
        if (after + 1 < text.size() && text[after] == ':' && std::isdigit(static_cast<unsigned char>(text[after + 1])))
            continue;
        const std::string member = it->str();
        for (const std::string& earlier : said)
            if (earlier.find(member) != std::string::npos)
                return true;
    }
    return false;
}

void CheckScreens(const Package& package, const std::filesystem::path& root,
                  const std::vector<std::pair<std::string, std::string>>& sources, const std::vector<std::string>& said,
                  Faults& faults)
{
    std::vector<std::string> lines;
    std::string counts;
    contentcheck::CheckScreens(package.Members(), root.string(), sources, lines, counts);
    std::size_t named = 0;
    for (const std::string& line : lines)
        if (!StopsOnANamedFault(line, said) && !StopNamedBefore(line, said)) {
            faults.Add(line);
            ++named;
        }
    if (named == 0 && lines.empty())
        Say("screens: %s\n", counts.c_str());
    else if (named == 0)
        Say("screens: %zu %s stopped by the faults named above\n", lines.size(), lines.size() == 1 ? "screen" : "screens");
}

// ---- values and references (contentcheck_rules.cpp) ----

void CheckRules(const Package& package, const std::vector<std::pair<std::string, std::string>>& sources,
                const std::string& check, Faults& faults)
{
    const contentcheck::PackageText text{package.Members(), [](const std::string& name) { return Package::Read(name); }};
    std::vector<std::string> lines;
    if (check == "values")
        contentcheck::CheckValues(text, lines);
    else
        contentcheck::CheckReferences(text, sources, lines);
    for (const std::string& line : lines)
        faults.Add(line);
    if (lines.empty())
        Say("%s: %s\n", check.c_str(),
                    check == "values" ? "the sizes, cameras, physics world, durations, colours, balance constants "
                                        "and tutorials' hints, each within what the game reads and plays"
                                      : "every flow exit and control the code asks for, and every level's tutorial "
                                        "with the shapes it names, in the package");
}

// ---- members ----

// Every member of the package is read by some check: one that none reads
// is of a kind the check does not know, or named by nothing, and nothing
// says whether the game reads it right.
// A document the package carries for people (a license, a read-me): read
// as text here; the game never opens one.
bool IsDocument(const std::string& member)
{
    const std::string name = member.substr(member.rfind('/') + 1);
    return name.ends_with(".md") || name.ends_with(".txt") || name.starts_with("LICENSE") || name.starts_with("README");
}

void CheckMembers(const Package& package, Faults& faults)
{
    std::map<std::string, std::size_t> kinds; // ending -> members read
    std::vector<std::string> lines;
    std::string languages;
    contentcheck::CheckLanguageFolders(package.Members(), lines, languages);
    for (const std::string& line : lines)
        faults.Add(line);
    for (const std::string& member : package.Members())
        if (IsDocument(member) && Package::Read(member).find('\0') != std::string::npos)
            faults.Add(member + ": no text, as a document's name says (a license or read-me is plain text)");
    for (const std::string& member : package.Members()) {
        if (!contentcheck::MembersRead().count(member)) {
            faults.Add(member + ": no check reads it: nothing the checks read names it, and its kind is none the "
                                "check reads by itself (what the game does with it is not known)");
            continue;
        }
        const std::size_t slash = member.rfind('/');
        const std::size_t dot = member.rfind('.');
        ++kinds[IsDocument(member) ? std::string("documents")
                : dot != std::string::npos && (slash == std::string::npos || dot > slash) ? member.substr(dot)
                                                                                          : member.substr(slash + 1)];
    }
    if (faults.Count() != 0)
        return;
    std::string read;
    for (const auto& [kind, count] : kinds)
        read += (read.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    Say("members: each of the %zu members of the package read by a check (%s); languages besides the plain "
        "files: %s\n",
        package.Members().size(), read.c_str(), languages.empty() ? "none" : languages.c_str());
}

// The checks by name, in the order "all" runs them ("fresh" first: a stale
// package would be checked in place of its sources; "members" last: it asks
// what the others read).
const std::string kChecks[] = {"fresh",      "levels",  "sounds",  "strings", "pictures", "flow",   "load",
                               "values",     "references", "readers", "screens", "play",     "listen", "members"};

int Usage()
{
    std::fprintf(stderr,
                 "usage: contentcheck [--pak FILE] [--tree DIR] "
                 "all|fresh|levels|sounds|strings|pictures|flow|load|values|references|readers|screens|play|listen|"
                 "members...\n");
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
        } else if (arg == "all") {
            checks.insert(checks.end(), std::begin(kChecks), std::end(kChecks));
        } else if (arg == "fresh_beside_levels" ||
                   std::find(std::begin(kChecks), std::end(kChecks), arg) != std::end(kChecks)) {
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
    // A check stopped by an error it does not name (the others ran).
    bool stopped = false;
    try {
        vexo::lib3d::Creator scene;
        vexo::resource::Manager::Creator resources(
            [&pak] { return contentcheck::NotingReads(test_support::DataPackageAt(pak)); });
        std::set<std::string> done;
        // Every fault named so far in this run, heard or not.
        std::vector<std::string> said;
        const auto dispatch = [&](const std::string& check, Faults& faults) {
            if (check == "fresh")
                CheckFresh(package, root, faults);
            else if (check == "fresh_beside_levels")
                CheckFresh(package, root, faults, true);
            else if (check == "levels")
                CheckLevels(package, faults);
            else if (check == "sounds")
                CheckSounds(package, faults);
            else if (check == "strings")
                CheckStrings(package, sources, faults);
            else if (check == "pictures")
                CheckPictures(package, sources, faults);
            else if (check == "values" || check == "references")
                CheckRules(package, sources, check, faults);
            else if (check == "flow")
                CheckFlow(package, faults);
            else if (check == "readers")
                CheckReaders(package, root, faults);
            else if (check == "screens")
                CheckScreens(package, root, sources, said, faults);
            else if (check == "play" || check == "listen")
                CheckUsed(package, check, said, faults);
            else
                CheckLoad(package, faults);
        };
        const auto run = [&](const std::string& check, Faults& faults) {
            done.insert(check);
            // The fresh checks compare bytes: they read no member as the game does.
            contentcheck::PauseNoting(check.starts_with("fresh"));
            // An error a check does not name stops that check alone: it is
            // said, and the checks after it run.
            try {
                dispatch(check, faults);
            } catch (const vexo::Gluck& failure) {
                std::fprintf(stderr, "contentcheck: %s: %s\n", failure.place.c_str(), failure.description.c_str());
                stopped = true;
            }
            contentcheck::PauseNoting(false);
            said.insert(said.end(), faults.Lines().begin(), faults.Lines().end());
        };
        for (const std::string& check : checks) {
            Faults faults;
            if (check == "members") {
                // What the other checks read: those not asked for are run
                // unheard.
                for (const std::string& other : kChecks)
                    if (other != "fresh" && other != "members" && !done.count(other)) {
                        Faults unheard;
                        unsaid = true;
                        run(other, unheard);
                        unsaid = false;
                    }
                CheckMembers(package, faults);
            } else {
                run(check, faults);
            }
            faults.Print();
            total += faults.Count();
        }
    } catch (const vexo::Gluck& failure) {
        std::fprintf(stderr, "contentcheck: %s: %s\n", failure.place.c_str(), failure.description.c_str());
        return 2;
    }
    std::fflush(stdout);
    if (stopped)
        return 2;
    if (total != 0) {
        std::fprintf(stderr, "contentcheck: %zu %s in the content of %s\n", total, total == 1 ? "fault" : "faults",
                     pak.c_str());
        return 1;
    }
    return 0;
}
