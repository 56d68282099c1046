// The platform settings: reading data/platform_specific.xml.
#include "sources/Game/Services/PlatformSpecific.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "sources/Game/Services/GameDocument.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/parser/simple_parser.h"

// The settings themselves; the holder swaps a whole new one in when a file
// is read, so a reading never leaves a mix of two files.
class PlatformSpecificImpl {
public:
    // Reads the direct children of the root element, whatever its name. Each
    // element is optional and counts at its first occurrence; an absent
    // attribute gives the empty text. No root (a missing or broken file)
    // leaves every default.
    explicit PlatformSpecificImpl(const vexo::xml::parser::SimpleParser& parser)
    {
        const vexo::xml::parser::Node root = parser.GetRoot();
        if (!root)
            return;
        if (const auto node = First(root, "StoreLink"))
            storeLink = node.GetAttribute("Url");
        zephBuild = static_cast<bool>(First(root, "ZephBuild"));
        if (const auto node = First(root, "CopyrightNotice"))
            copyrightNotice = node.GetAttributeW("String");
        if (const auto node = First(root, "WebConf"))
            webConfUrl = node.GetAttribute("Url");
    }

    std::string storeLink;
    std::string webConfUrl;
    bool zephBuild = false;
    std::wstring copyrightNotice;

private:
    // Element children only: a comment or processing instruction of the
    // same name is not a setting.
    static vexo::xml::parser::Node First(const vexo::xml::parser::Node& root, const char* name)
    {
        const auto children = root.GetChildren(name);
        return children.empty() ? vexo::xml::parser::Node() : children.front();
    }
};

PlatformSpecific& PlatformSpecific::Instance()
{
    static PlatformSpecific* instance = [] {
        auto* created = new PlatformSpecific;
        created->Load(vexo::filesystem::String("data/platform_specific.xml"));
        return created;
    }();
    return *instance;
}

PlatformSpecific::PlatformSpecific() = default;
PlatformSpecific::~PlatformSpecific() = default;

const std::string& PlatformSpecific::GetStoreLinkUrl() const
{
    return m_impl->storeLink;
}

const std::string& PlatformSpecific::GetWebConfUrl() const
{
    return m_impl->webConfUrl;
}

const std::wstring& PlatformSpecific::GetCopyrightNotice() const
{
    return m_impl->copyrightNotice;
}

bool PlatformSpecific::IsZephBuild() const
{
    return m_impl->zephBuild;
}

void PlatformSpecific::Load(const vexo::filesystem::String& name)
{
    if (vexo::resource::Manager::GetRootProvider()) {
        m_impl = std::make_unique<PlatformSpecificImpl>(*GameDocument::Parse(name));
        return;
    }
    // Tools and tests without a resource service read the plain file.
    std::vector<std::uint8_t> bytes;
    if (const auto resource = vexo::resource::ProviderFile::Create()->Open(name))
        if (!vexo::resource::ReadAll(*resource, bytes))
            bytes.clear();
    LoadText(std::string(bytes.begin(), bytes.end()));
}

void PlatformSpecific::LoadText(const std::string& text)
{
    // A text beyond what the parser takes counts as a broken document.
    const int length = text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())
                           ? static_cast<int>(text.size())
                           : 0;
    const vexo::xml::parser::SimpleParser parser(text.data(), length);
    m_impl = std::make_unique<PlatformSpecificImpl>(parser);
}
