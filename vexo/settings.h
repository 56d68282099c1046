#pragma once
// The global engine settings, read once at start-up from "data/settings.xml".
//
// The file's root element is "Settings"; its children are user-property
// elements ("Int", "Float", "Vector2", "Vector3", "String", "Color", "Rect",
// "Bool", each with "Name" and "Value"). The engine reads one of them:
// a "Bool" named "ForceFiltration" (default false): every texture is then
// sampled linearly. The others are read and discarded.
#include <string>

namespace vexo {

class Settings {
public:
    // ForceFiltration false; installs itself as the current settings.
    Settings();
    // Loads the file through the resource system and installs itself as the
    // current settings. A missing file, malformed XML, another root or any
    // element or attribute that is not accepted throws vexo::GluckBadResource
    // (place "vexo::Settings::Settings", "Failed to load Global Settings",
    // followed by ": FILE:LINE: what was refused" where the reader names it).
    explicit Settings(const std::string& fileName);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    virtual ~Settings();

    // The settings installed last, or null once they are destroyed.
    static const Settings* GetCurrent();

    bool ForceFiltration = false;
};

} // namespace vexo
