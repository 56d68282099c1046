// LoadLibraryA, GetProcAddress and FreeLibrary of the kernel stand-in: a
// table of the modules built into the platform layer.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

#include "platform/dsound/dsound.h"
#include "platform/win32/kernel.h"

namespace {

struct Export {
    const char* name;
    FARPROC address;
};

// The address of a record is the HMODULE given to callers, so records must stay in place while the
// program runs.
struct Module {
    const char* name; // upper case, with ".DLL"
    const Export* exports;
    std::size_t exportCount;
    bool available;
};

const Export kDsoundExports[] = {
    {"DirectSoundCreate8", reinterpret_cast<FARPROC>(&DirectSoundCreate8)},
};

// Not const, because the test hook switches available.
Module g_modules[] = {
    {"DSOUND.DLL", kDsoundExports, std::size(kDsoundExports), true},
};

// Guards the available flags. It is not recursive, so the helpers below leave locking to the
// public functions.
std::mutex g_lock;

std::string Upper(const char* text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

// The module of a name as LoadLibraryA takes it: ".DLL" is implied when the
// name has no extension.
Module* FindModule(const char* name)
{
    if (!name)
        return nullptr;
    // "dsound" becomes "DSOUND.DLL", whereas a name with a dot, such as "dsound.drv", is compared
    // as it stands.
    std::string key = Upper(name);
    if (key.find('.') == std::string::npos)
        key += ".DLL";
    for (Module& module : g_modules)
        if (key == module.name)
            return &module;
    return nullptr;
}

// Compares addresses without reading through the handle, so null or a foreign pointer simply finds
// nothing.
Module* FromHandle(HMODULE handle)
{
    for (Module& module : g_modules)
        if (handle == static_cast<HMODULE>(&module))
            return &module;
    return nullptr;
}

} // namespace

HMODULE LoadLibraryA(const char* name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    Module* module = FindModule(name);
    return module && module->available ? static_cast<HMODULE>(module) : nullptr;
}

// Export names are case-sensitive, unlike module names. The available flag is not consulted, so a
// handle obtained earlier keeps working after the module is switched off.
FARPROC GetProcAddress(HMODULE handle, const char* name)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const Module* module = FromHandle(handle);
    if (!module || !name)
        return nullptr;
    for (std::size_t i = 0; i < module->exportCount; ++i)
        if (std::string(module->exports[i].name) == name)
            return module->exports[i].address;
    return nullptr;
}

// Only checks the handle: nothing is counted or unloaded, and the handle remains usable.
BOOL FreeLibrary(HMODULE handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return FromHandle(handle) ? TRUE : FALSE;
}

namespace platform::kernel_test {

// Takes names by the same rules as LoadLibraryA; an unknown one is ignored.
void SetBuiltinModuleAvailable(const char* name, bool available)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (Module* module = FindModule(name))
        module->available = available;
}

} // namespace platform::kernel_test
