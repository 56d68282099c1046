#pragma once
// The particle library's platform adapter: the engine's tick counter, the
// folders the library asks for, and file deletion through the engine.
#include <string>

#include "platform/magic/mp.h"

namespace mp {

class Platform : public MP_Platform {
public:
    Platform() = default;
    ~Platform() override;

    // vexo::GetTicks.
    unsigned long long GetTick() override;
    // "": particle files are resource names.
    const char* GetDataFolder() override;
    // The data folder followed by "textures" and a backslash, made on the
    // first call and kept.
    const char* GetTextureFolder() override;
    // None.
    const char* GetTemporaryFolder() override;
    // -1 when vexo::filesystem::DeleteFile deleted the file, 0 otherwise.
    int RemoveFile(const char* path) override;

private:
    std::string m_texture_folder;
};

} // namespace mp
