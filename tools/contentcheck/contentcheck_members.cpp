// Which members of the package the content check reads.
#include "contentcheck_members.h"

#include <cctype>
#include <map>

#include "contentcheck_load.h"
#include "contentcheck_names.h"
#include "sources/Game/ResourceLayout.h"
#include "vexo/resource/resource.h"

namespace contentcheck {

namespace {

struct Reading {
    std::set<std::string> read;
    bool paused = false;
};

Reading& State()
{
    static Reading reading;
    return reading;
}

class NotingProvider : public vexo::resource::ResourceProvider {
public:
    explicit NotingProvider(std::unique_ptr<vexo::resource::ResourceProvider> inner) : m_inner(std::move(inner)) {}

    bool List(vexo::resource::ListVisitor& lister, const vexo::filesystem::String& folder) override
    {
        return m_inner->List(lister, folder);
    }
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        std::unique_ptr<vexo::resource::Resource> resource = m_inner->Open(name);
        if (resource)
            NoteRead(name.str());
        return resource;
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return m_inner->Resolve(name); }

private:
    std::unique_ptr<vexo::resource::ResourceProvider> m_inner;
};

} // namespace

void NoteRead(const std::string& name)
{
    if (State().paused || name.empty())
        return;
    State().read.insert(name[0] == '/' ? name.substr(1) : name);
}

void PauseNoting(bool paused)
{
    State().paused = paused;
}

const std::set<std::string>& MembersRead()
{
    return State().read;
}

std::unique_ptr<vexo::resource::ResourceProvider> NotingReads(std::unique_ptr<vexo::resource::ResourceProvider> inner)
{
    return std::make_unique<NotingProvider>(std::move(inner));
}

void CheckLanguageFolders(const std::set<std::string>& members, std::vector<std::string>& faults,
                          std::string& languages)
{
    // The strings files the game file names, the ones the game reads.
    const std::string gameFile = "data/tibbolumo.game";
    std::map<std::string, int> read; // path -> line
    std::string error;
    WalkXml(
        ReadMember(gameFile),
        [&](const Attribute& attribute) {
            if (attribute.parentElement == "Strings" && attribute.element == "Resource" && attribute.name == "Path")
                read.emplace(attribute.value[0] == '/' ? attribute.value.substr(1) : attribute.value, attribute.line);
        },
        error);
    std::string named;
    for (const auto& [path, line] : read)
        named += (named.empty() ? "" : ", ") + path + " at " + gameFile + ":" + std::to_string(line);

    std::set<std::string> misplaced;
    // A folder of another name over the plain files' names ("de_DE/data/...",
    // "DE/data/..."): the game looks a name up in the language's folder,
    // named by its first two letters (ResourceLayout::LanguageFolder), and
    // never in this one.
    for (const std::string& member : members) {
        const std::size_t slash = member.find('/');
        if (slash == std::string::npos || slash == 0)
            continue;
        const std::string folder = member.substr(0, slash);
        const std::string rest = member.substr(slash + 1);
        const bool language = folder.size() == 2 && std::islower(static_cast<unsigned char>(folder[0])) &&
                              std::islower(static_cast<unsigned char>(folder[1]));
        if (language || (!members.count(rest) && !read.count(rest)))
            continue;
        misplaced.insert(member);
        // A language's code ("de_DE", "pt-BR", "DE"): the folder the game
        // reads for it.
        std::string code = folder;
        for (char& c : code)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool codeLike = code.size() >= 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
                              std::isalpha(static_cast<unsigned char>(code[1])) &&
                              (code.size() == 2 || code[2] == '_' || code[2] == '-');
        const std::string instead = codeLike ? ResourceLayout::LanguageFolder(code) : std::string();
        faults.push_back(member + ": the game never reads it: it looks up " + rest +
                         " in the folder of the player's language, named by the language's first two letters (" +
                         (codeLike ? folder + " reads " + instead : std::string("de_DE reads de/")) +
                         "), and in the plain files; no name of the game leads into " + folder + "/" +
                         (codeLike ? ": name it " + instead + rest : std::string()));
    }

    // A strings file outside the language folders that the game file does
    // not name ("data/de/strings/en.strings", "data/strings/de.strings"):
    // the game reads only those it names.
    for (const std::string& member : members) {
        if (!member.ends_with(".strings") || misplaced.count(member) || read.count(member))
            continue;
        if (member.size() > 3 && member[2] == '/' && std::islower(static_cast<unsigned char>(member[0])) &&
            std::islower(static_cast<unsigned char>(member[1])))
            continue; // a language folder's (below)
        faults.push_back(member + ": the game never reads it: it reads the strings files the game file names (" +
                         (named.empty() ? std::string("none") : named) +
                         "), and a language's copies of them in its folder (de/data/strings/en.strings for German)");
    }

    // A language folder: two small letters at the top ("de/").
    std::map<std::string, std::pair<std::size_t, std::string>> folders; // language -> members, strings files
    for (const std::string& member : members) {
        if (member.size() < 4 || member[2] != '/' || !std::islower(static_cast<unsigned char>(member[0])) ||
            !std::islower(static_cast<unsigned char>(member[1])))
            continue;
        const std::string language = member.substr(0, 2);
        auto& folder = folders[language];
        ++folder.first;
        const std::string plain = member.substr(3);
        if (!member.ends_with(".strings")) {
            // Read in the language in place of a plain file of its name:
            // with none, nothing asks for it.
            if (!members.count(plain))
                faults.push_back(member + ": the game never reads it: a language's folder holds the files the game "
                                          "reads in place of plain files of the same name, and the package has no " +
                                 plain);
            continue;
        }
        if (read.count(plain)) {
            folder.second += (folder.second.empty() ? "" : ", ") + member;
            continue;
        }
        std::string instead;
        for (const auto& [path, line] : read)
            instead += (instead.empty() ? "" : " or ") + language + "/" + path;
        faults.push_back(member + ": the game never reads it: in the language \"" + language +
                         "\" it reads the strings files the game file names (" +
                         (named.empty() ? std::string("none") : named) + ") from " + language +
                         "/ in their place" + (instead.empty() ? "" : ": name it " + instead));
    }
    for (const auto& [language, folder] : folders)
        languages += (languages.empty() ? "" : "; ") + language + " (" + std::to_string(folder.first) +
                     (folder.first == 1 ? " member" : " members") +
                     (folder.second.empty() ? ", no strings file of its own" : ", its phrases in " + folder.second) +
                     ")";
}

} // namespace contentcheck
