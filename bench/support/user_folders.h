#pragma once
// The user folders of a benchmark that starts the whole game.
#include <filesystem>

namespace bench_support {

// Makes home's "run" (the runtime folder, the owner's alone) and "data"
// folders and points the game there (XDG_RUNTIME_DIR, XDG_DATA_HOME); sound
// on SDL's dummy driver unless one is chosen, and no message boxes.
void UseUserFolders(const std::filesystem::path& home);

} // namespace bench_support
