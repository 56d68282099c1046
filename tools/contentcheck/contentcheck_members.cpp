// Which members of the package the content check reads.
#include "contentcheck_members.h"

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

} // namespace contentcheck
