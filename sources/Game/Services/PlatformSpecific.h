#pragma once
// The build's platform and distribution settings, read once from
// "data/platform_specific.xml": the store page link, the remote settings
// address, the copyright notice and whether this is the publisher's build.
#include <memory>
#include <string>

namespace vexo::filesystem {
class String;
}

class PlatformSpecificImpl;

class PlatformSpecific {
public:
    // What the file may hold: each child element of its root and the one
    // attribute read of it (null for an element read by its presence).
    struct Setting {
        const char* element;
        const char* attribute;
    };
    static constexpr Setting kSettings[] = {
        {"StoreLink", "Url"}, {"ZephBuild", nullptr}, {"CopyrightNotice", "String"}, {"WebConf", "Url"}};

    // The process-wide settings (main thread); the first call reads
    // "data/platform_specific.xml" through the resource manager (a plain
    // file when there is no resource service). Never destroyed.
    static PlatformSpecific& Instance();

    // Empty unless the file gives them.
    const std::string& GetStoreLinkUrl() const;
    const std::string& GetWebConfUrl() const;
    const std::wstring& GetCopyrightNotice() const;
    bool IsZephBuild() const;

    // Replace every setting by those of another platform file (tests and
    // tools). A file that is missing or does not parse gives the defaults,
    // as for the file of Instance().
    void Load(const vexo::filesystem::String& name);
    // The same over a document in memory.
    void LoadText(const std::string& text);

    PlatformSpecific(const PlatformSpecific&) = delete;
    PlatformSpecific& operator=(const PlatformSpecific&) = delete;

private:
    PlatformSpecific();
    ~PlatformSpecific();

    std::unique_ptr<PlatformSpecificImpl> m_impl;
};
