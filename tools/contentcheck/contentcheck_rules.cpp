// The content check's checks of values and references.
#include "contentcheck_rules.h"

#include <cmath>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "contentcheck_names.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/Balance.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "vexo/converter.h"
#include "vexo/physics/world.h"
#include "vexo/xml/parser/simple_parser.h"

namespace contentcheck {

namespace {

std::string At(const std::string& member, const Attribute& attribute)
{
    return member + ":" + std::to_string(attribute.line) + ": " + attribute.item + ": ";
}

// Every attribute of every member whose name ends so.
void WalkEnding(const PackageText& package, const std::string& ending, std::vector<std::string>& faults,
                const std::function<void(const std::string&, const Attribute&)>& visit)
{
    for (const std::string& member : package.members) {
        if (!member.ends_with(ending))
            continue;
        std::string error;
        int line = 0;
        if (!WalkXml(
                package.read(member), [&](const Attribute& attribute) { visit(member, attribute); }, error, &line))
            faults.push_back(member + ":" + std::to_string(line) + ": no XML document: " + error);
    }
}

// The levels of data/levels/levels.list in order, as the game's catalogue
// reads them: the game numbers them from 1 (an entry without its FileName
// has an empty name, and keeps its number).
std::vector<std::string> ListedLevels(const PackageText& package)
{
    std::vector<std::string> levels;
    std::vector<LevelManager::ListEntry> entries;
    if (package.members.count("data/levels/levels.list") && LevelManager::ReadList(entries))
        for (const LevelManager::ListEntry& entry : entries)
            levels.push_back(entry.fileName);
    return levels;
}

// The names of a level file's shape items.
std::set<std::string> ShapeNames(const PackageText& package, const std::string& file)
{
    std::set<std::string> names;
    std::vector<LevelItem> items;
    std::string error;
    int line = 0;
    if (LevelItems(package.read(file), items, error, line))
        for (const LevelItem& item : items)
            if (item.named && item.layer == "Shapes")
                names.insert(item.name);
    return names;
}

// ---- values ----

void CheckSizes(std::vector<std::string>& faults)
{
    try {
        SizeManager::Check();
    } catch (const vexo::GluckBadResource& error) {
        faults.push_back(LoaderFault(error.resource.str(), error));
    } catch (const vexo::Gluck& error) {
        faults.push_back("data/sizes.xml: does not load: " + error.place + ": " + error.description);
    }
}

// A parallel camera's Width and Height, as the game's camera files refuse
// them (game::CameraDefinition).
void CheckCameras(const PackageText& package, std::vector<std::string>& faults)
{
    WalkEnding(package, ".camera", faults, [&](const std::string& member, const Attribute& attribute) {
        if (attribute.element != "CameraParallel" || (attribute.name != "Width" && attribute.name != "Height"))
            return;
        float size = 0.0f;
        const std::string at = member + ":" + std::to_string(attribute.line) + ": ";
        if (!vexo::converter::ParseFloat(attribute.value, size))
            faults.push_back(at + "<CameraParallel> " + attribute.name + " " + Quoted(attribute.value) +
                             " is no number (allowed: a number above 0)");
        else if (!(size > 0.0f))
            faults.push_back(at + "<CameraParallel> " + attribute.name + " " + vexo::converter::ToString(size) +
                             " is no size (allowed: a number above 0)");
    });
}

// The playing field's physics, named itself (a level made over it would
// otherwise carry its fault).
void CheckWorld(const PackageText& package, std::vector<std::string>& faults)
{
    const std::string file = "data/main.world";
    if (!package.members.count(file)) {
        faults.push_back(file + ": not in the package: no level can be made");
        return;
    }
    try {
        physics::World::CreateFromResource(vexo::filesystem::String(file));
    } catch (const vexo::Gluck& error) {
        faults.push_back(LoaderFault(file, error));
    }
}

// Durations are seconds of 0 or more; colours three or four numbers from 0
// to 1, or a candy colour's word where a link names one.
void CheckAnimationsAndColours(const PackageText& package, std::vector<std::string>& faults)
{
    for (const char* ending : {".anim", ".scene", ".screen"})
        WalkEnding(package, ending, faults, [&](const std::string& member, const Attribute& attribute) {
            if (attribute.name == "Duration") {
                float seconds = 0.0f;
                if (!vexo::converter::ParseFloat(attribute.value, seconds) || !std::isfinite(seconds) ||
                    seconds < 0.0f)
                    // The animation reader's own words.
                    faults.push_back(member + ":" + std::to_string(attribute.line) + ": Duration " +
                                     Quoted(attribute.value) + " is no duration (allowed: a number of seconds from 0)");
            } else if (attribute.name == "Color" || attribute.name == "Colour") {
                vexo::Color colour;
                bool whole = vexo::converter::ParseColor(attribute.value, colour);
                for (const float part : {colour.r, colour.g, colour.b, colour.a})
                    whole = whole && part >= 0.0f && part <= 1.0f;
                if (!whole)
                    faults.push_back(At(member, attribute) + attribute.name + " " + Quoted(attribute.value) +
                                     " is no colour (allowed: three or four numbers from 0 to 1)");
            } else if (attribute.name == "LeftColor" || attribute.name == "RightColor") {
                int colour = -1;
                if (!FindColor(attribute.value, colour) || colour < 0)
                    faults.push_back(At(member, attribute) + attribute.name + " " + Quoted(attribute.value) +
                                     " is no candy colour (allowed: Red, Yellow, Blue, Purple, Orange)");
            }
        });
}

void CheckBalance(const PackageText& package, std::vector<std::string>& faults)
{
    const std::string file = "data/balance.xml";
    std::string names;
    for (int k = 0; k < Balance::KeyCount; ++k)
        names += (names.empty() ? "" : ", ") + std::string(Balance::GetName(static_cast<Balance::Key>(k)));
    WalkEnding(package, file, faults, [&](const std::string& member, const Attribute& attribute) {
        if (member != file || attribute.element != "Property")
            return;
        if (attribute.name == "Name") {
            bool known = false;
            for (int k = 0; k < Balance::KeyCount; ++k)
                known = known || attribute.value == Balance::GetName(static_cast<Balance::Key>(k));
            if (!known)
                faults.push_back(At(member, attribute) + "Name " + Quoted(attribute.value) +
                                 " is no balance constant (they are " + names + ")");
        } else if (attribute.name == "Value") {
            int value = 0;
            if (!vexo::converter::ParseInt(attribute.value, value))
                faults.push_back(At(member, attribute) + "Value " + Quoted(attribute.value) +
                                 " is no number (allowed: an integer)");
        } else {
            faults.push_back(At(member, attribute) + "unknown attribute " + attribute.name + "=" +
                             Quoted(attribute.value) + " (a Property has Name, Value)");
        }
    });
}

// Each tutorial as the game checks it before it makes its hints, with the
// shapes of its level when it is a level's.
void CheckTutorials(const PackageText& package, std::vector<std::string>& faults)
{
    const std::vector<std::string> levels = ListedLevels(package);
    for (const std::string& member : package.members) {
        if (!member.starts_with("data/tutorials/") || !member.ends_with(".tutorial"))
            continue;
        const std::string name = member.substr(15, member.size() - 15 - 9);
        std::unique_ptr<vexo::xml::parser::SimpleParser> parser = vexo::xml::parser::SimpleParser::Create(member);
        if (!parser || !parser->GetRoot()) {
            faults.push_back(member + ": no XML document");
            continue;
        }
        std::set<std::string> shapes;
        const bool numbered = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
        const std::size_t number = numbered && name.size() < 6 ? std::stoul(name) : 0;
        // A level without its file (named by the levels check) has no shapes
        // to hold the tutorial's names against.
        const bool level = number >= 1 && number <= levels.size() && !levels[number - 1].empty() &&
                           package.members.count("data/levels/" + levels[number - 1] + ".xml");
        if (level)
            shapes = ShapeNames(package, "data/levels/" + levels[number - 1] + ".xml");
        try {
            TutorialLoader::CheckHints(parser->GetRoot(), member, level ? &shapes : nullptr);
            TutorialLoader::CheckWords(parser->GetRoot(), member);
        } catch (const vexo::Gluck& error) {
            faults.push_back(LoaderFault(member, error));
        }
    }
}

// ---- references ----

// The names the code hands to the calls that take one, by file.
struct CodeCall {
    CodePlace place;
    std::string name;
};

// What a call's arguments begin with, from just after its "(": the name
// handed on and the place after it, and true; false when the call hands on
// no name the check reads.
using CallArguments = std::function<bool(std::string_view text, std::size_t open, std::string& name, std::size_t& end)>;

// The calls of `words` (a word of them with "(" after it) and the names
// their arguments hand on, file by file in order.
std::vector<CodeCall> CodeCalls(const std::vector<std::pair<std::string, std::string>>& sources,
                                std::span<const std::string_view> words, const CallArguments& arguments)
{
    std::vector<CodeCall> calls;
    for (const auto& [file, text] : sources) {
        const code::Text lines(text);
        std::size_t which = 0;
        std::size_t from = 0;
        for (std::size_t at; (at = lines.FindWord(from, words, which)) != std::string::npos;) {
            // The next call is looked for after the name this one hands on,
            // or from the next character when it hands none.
            const std::size_t open = code::SkipSpace(text, at + words[which].size());
            std::string name;
            from = at + 1;
            if (open < text.size() && text[open] == '(' && arguments(text, open + 1, name, from))
                calls.push_back({{file, lines.LineOf(at)}, name});
        }
    }
    return calls;
}

// A quoted name first: ("exit" ...
bool QuotedFirst(std::string_view text, std::size_t open, std::string& name, std::size_t& end)
{
    return code::Quoted(text, code::SkipSpace(text, open), name, end);
}

// The file's name without its folder and extension ("MainMenuScreen").
std::string Stem(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

void CheckExits(const PackageText& package, const std::vector<std::pair<std::string, std::string>>& sources,
                std::vector<std::string>& faults)
{
    // The flow the game file names, its entries' exits and screen classes.
    std::string flow;
    std::string error;
    WalkXml(
        package.read("data/tibbolumo.game"),
        [&](const Attribute& attribute) {
            if (attribute.parentElement == "ScreenFlow" && attribute.element == "Resource" && attribute.name == "Path")
                flow = attribute.value;
        },
        error);
    if (!flow.empty() && flow[0] == '/')
        flow.erase(0, 1);
    if (flow.empty() || !package.members.count(flow))
        return; // the flow check names it
    struct Entry {
        int line = 0;
        std::set<std::string> exits;
        std::set<std::string> classes;
    };
    std::map<std::string, Entry> entries;
    std::string current;
    WalkXml(
        package.read(flow),
        [&](const Attribute& attribute) {
            if (attribute.element == "Entry" && attribute.name == "Name") {
                current = attribute.value;
                entries[current].line = attribute.line;
            } else if (attribute.element == "Exit" && attribute.name == "Name" && !current.empty()) {
                entries[current].exits.insert(attribute.value);
            } else if (attribute.element == "Resource" && attribute.parentElement == "Screen" &&
                       attribute.name == "Path" && !current.empty()) {
                std::string screen = attribute.value;
                if (!screen.empty() && screen[0] == '/')
                    screen.erase(0, 1);
                std::string ignored;
                WalkXml(
                    package.read(screen),
                    [&](const Attribute& inner) {
                        if (inner.element == "Screen" && inner.parentElement.empty() && inner.name == "BackendClass")
                            entries[current].classes.insert(inner.value);
                    },
                    ignored);
            }
        },
        error);

    // RaiseExit("exit"), HideAndExit("exit"), RaiseScreenExit(screen, "exit").
    static constexpr std::string_view kRaised[] = {"RaiseExit", "HideAndExit"};
    static constexpr std::string_view kSwitched[] = {"RaiseScreenExit"};
    std::vector<CodeCall> calls = CodeCalls(sources, kRaised, QuotedFirst);
    const std::vector<CodeCall> more =
        CodeCalls(sources, kSwitched, [](std::string_view text, std::size_t open, std::string& name, std::size_t& end) {
            // The first argument, up to the first "," (no ";" before it).
            const std::size_t comma = text.find_first_of(",;", open);
            return comma != std::string_view::npos && text[comma] == ',' &&
                   code::Quoted(text, code::SkipSpace(text, comma + 1), name, end);
        });
    calls.insert(calls.end(), more.begin(), more.end());
    for (const CodeCall& call : calls) {
        // The screen class of the code's file raises it from the entries
        // that show it; another file (a window, a base) from any entry.
        const std::string owner = Stem(call.place.file);
        std::vector<std::string> shown;
        bool anywhere = false;
        for (const auto& [name, entry] : entries) {
            if (entry.classes.count(owner))
                shown.push_back(name);
            anywhere = anywhere || entry.exits.count(call.name);
        }
        if (shown.empty()) {
            if (!anywhere)
                faults.push_back(call.place.Where() + ": the flow exit " + Quoted(call.name) +
                                 " the code raises is an exit of no entry of " + flow);
            continue;
        }
        for (const std::string& name : shown)
            if (!entries[name].exits.count(call.name))
                faults.push_back(flow + ":" + std::to_string(entries[name].line) + ": Entry " + Quoted(name) +
                                 " has no Exit " + Quoted(call.name) + ", which its screen class " + owner +
                                 " raises (" + call.place.Where() + ")");
    }
}

void CheckControls(const PackageText& package, const std::vector<std::pair<std::string, std::string>>& sources,
                   std::vector<std::string>& faults)
{
    std::set<std::string> controls;
    for (const char* ending : {".controls", ".screen"})
        WalkEnding(package, ending, faults, [&](const std::string& member, const Attribute& attribute) {
            if (attribute.name == "Name" && (member.ends_with(".controls") || attribute.parentElement == "Controls"))
                controls.insert(attribute.value);
        });
    // FindButton("name") or FindButton(vexo::Atom("name")), and the like.
    static constexpr std::string_view kAsked[] = {"FindControl", "FindCheckButton", "FindButton", "FindSlider"};
    const auto named = [](std::string_view text, std::size_t open, std::string& name, std::size_t& end) {
        std::size_t at = code::SkipSpace(text, open);
        if (text.substr(at, 10) == "vexo::Atom") {
            const std::size_t inner = code::SkipSpace(text, at + 10);
            if (inner < text.size() && text[inner] == '(')
                at = code::SkipSpace(text, inner + 1);
        }
        return code::Quoted(text, at, name, end);
    };
    std::vector<CodeCall> asked = CodeCalls(sources, kAsked, named);
    // The controls of the game's list of the names it looks up
    // (sources/Game/Services/SceneNames.h): "Kind::Control, "name"" in an entry that
    // is not Optional.
    static constexpr std::string_view kListed[] = {"Kind::Control"};
    for (const auto& [file, text] : sources) {
        const code::Text lines(text);
        std::size_t which = 0;
        for (std::size_t at = 0; (at = lines.FindWord(at, kListed, which)) != std::string::npos; ++at) {
            std::size_t after = code::SkipSpace(text, at + kListed[0].size());
            std::string name;
            if (after >= text.size() || text[after] != ',' ||
                !code::Quoted(text, code::SkipSpace(text, after + 1), name, after))
                continue;
            const std::size_t declared = text.rfind("constexpr", at);
            if (declared != std::string::npos &&
                std::string_view(text).substr(code::SkipSpace(text, declared + 9), 8) == "Optional")
                continue;
            asked.push_back({{file, lines.LineOf(at)}, name});
        }
    }
    for (const CodeCall& call : asked)
        if (!controls.count(call.name))
            faults.push_back(call.place.Where() + ": the control " + Quoted(call.name) +
                             " the code asks for is in no controls file of the package");
}

void CheckLevelTutorials(const PackageText& package, std::vector<std::string>& faults)
{
    const std::vector<std::string> levels = ListedLevels(package);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const std::string tutorial = "data/tutorials/" + std::to_string(k + 1) + ".tutorial";
        if (!package.members.count(tutorial))
            faults.push_back("data/levels/levels.list: Level " + Quoted(levels[k]) + " (level " +
                             std::to_string(k + 1) + ") has no tutorial: " + tutorial + " is not in the package");
    }
}

} // namespace

std::string LoaderFault(const std::string& file, const vexo::Gluck& error)
{
    if (error.description.starts_with(file + ":"))
        return error.description;
    return file + ": does not load: " + error.place + ": " + error.description;
}

void CheckValues(const PackageText& package, std::vector<std::string>& faults)
{
    CheckSizes(faults);
    CheckCameras(package, faults);
    CheckWorld(package, faults);
    CheckAnimationsAndColours(package, faults);
    CheckBalance(package, faults);
    CheckTutorials(package, faults);
}

void CheckReferences(const PackageText& package, const std::vector<std::pair<std::string, std::string>>& sources,
                     std::vector<std::string>& faults)
{
    CheckExits(package, sources, faults);
    CheckControls(package, sources, faults);
    CheckLevelTutorials(package, faults);
}

} // namespace contentcheck
