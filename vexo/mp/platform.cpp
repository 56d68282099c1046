/*
 * Answers the particle library's requests to its host: ticks and file deletion go to the engine,
 * while folders are fixed strings.
 */
#include "vexo/mp/platform.h"

#include "vexo/filesystem/file.h"
#include "vexo/time.h"

namespace mp {

Platform::~Platform() = default;

unsigned long long Platform::GetTick()
{
    return vexo::GetTicks();
}

const char* Platform::GetDataFolder()
{
    return "";
}

const char* Platform::GetTextureFolder()
{
    // The returned pointer refers to the member's text, so it must not be used after this object
    // is gone.
    if (m_texture_folder.empty())
        m_texture_folder = std::string(GetDataFolder()) + "textures\\";
    return m_texture_folder.c_str();
}

const char* Platform::GetTemporaryFolder()
{
    return nullptr;
}

int Platform::RemoveFile(const char* path)
{
    if (!path)
        return 0;
    return vexo::filesystem::DeleteFile(vexo::filesystem::String(path)) ? -1 : 0;
}

} // namespace mp
