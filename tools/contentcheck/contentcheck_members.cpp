// Which members of the package the content check reads.
#include "contentcheck_members.h"

#include <cctype>
#include <map>

#include "contentcheck_load.h"
#include "contentcheck_names.h"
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

    // A language folder: two small letters at the top ("de/").
    std::map<std::string, std::pair<std::size_t, std::string>> folders; // language -> members, strings files
    for (const std::string& member : members) {
        if (member.size() < 4 || member[2] != '/' || !std::islower(static_cast<unsigned char>(member[0])) ||
            !std::islower(static_cast<unsigned char>(member[1])))
            continue;
        const std::string language = member.substr(0, 2);
        auto& folder = folders[language];
        ++folder.first;
        if (!member.ends_with(".strings"))
            continue;
        const std::string plain = member.substr(3);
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
