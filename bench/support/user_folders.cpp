/*
 * Creates the folders before exporting their paths; it has to run before the game or SDL reads
 * these variables.
 */
#include "bench/support/user_folders.h"

#include <cstdlib>

namespace bench_support {

void UseUserFolders(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home / "run");
    std::filesystem::create_directories(home / "data");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    // The final 0 keeps a driver that is already set, where 1 overwrites.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VEXO_NO_DIALOGS", "1", 1);
}

} // namespace bench_support
