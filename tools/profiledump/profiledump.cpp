// profiledump [--levels N] [--rewrite COUNT] FILE
//
// Loads a profile file against a catalogue of N levels (default 3, named
// level1 ... levelN, with no level files behind them; a missing FILE gives a
// new profile when it is to be saved), then COUNT times adds 1 to
// bombHintCount and saves to FILE, and prints the stored fields as "FIELD
// VALUE" (name bytes outside 0x21-0x7E as \xHH, one-byte flags as the stored
// byte) and one line "level K TYPE LOCKED FLAGS" per level. FILE is a path as
// it stands (a "%" in it is part of a name, not a path macro). Exit 0; 1 when
// a save failed, or when FILE does not exist and nothing is to be saved
// (said on stderr, nothing printed); 2 for a bad command line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Profile.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

// No resource opens: the catalogue's levels have no files.
class NoResources : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String&) override { return nullptr; }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

int Usage()
{
    std::fprintf(stderr, "usage: profiledump [--levels N] [--rewrite COUNT] FILE\n");
    return 2;
}

// A whole non-negative decimal number.
bool ParseCount(const char* text, long& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return *end == '\0' && errno == 0 && value >= 0 && value <= 1000000000L && text[0] != '-' && text[0] != '+';
}

std::string Escaped(const std::string& bytes)
{
    std::string text;
    for (const unsigned char byte : bytes) {
        if (byte >= 0x21 && byte <= 0x7E) {
            text += static_cast<char>(byte);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            text += hex;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    long levelCount = 3;
    long rewrites = 0;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--levels" && i + 1 < argc) {
            if (!ParseCount(argv[++i], levelCount) || levelCount > 100000)
                return Usage();
        } else if (arg == "--rewrite" && i + 1 < argc) {
            if (!ParseCount(argv[++i], rewrites))
                return Usage();
        } else if (!file && !arg.empty() && arg[0] != '-') {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (!file)
        return Usage();

    // Nothing to show of a file that is not there (a typing error in its
    // name), unless it is to be made.
    struct stat seen {};
    if (rewrites == 0 && stat(file, &seen) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        std::fprintf(stderr, "profiledump: %s: the file does not exist (%s)\n", file, std::strerror(errno));
        return 1;
    }

    vexo::resource::Manager::Creator resources([] { return std::make_unique<NoResources>(); });
    std::vector<std::string> names;
    for (long k = 1; k <= levelCount; ++k)
        names.push_back("level" + std::to_string(k));
    try {
        Profile profile(file, LevelManager(names), Profile::PathText::AsItStands);
        profile.SetSaveOnDestroy(false);
        int status = 0;
        for (long k = 0; k < rewrites; ++k) {
            ++profile.bombHintCount;
            if (!profile.Save()) {
                status = 1;
                break;
            }
        }
        std::printf("name %s\n", Escaped(profile.name).c_str());
        std::printf("gameCompleted %u\n", profile.gameCompleted);
        std::printf("reserved %u\n", profile.reserved);
        std::printf("soundOn %u\n", profile.soundOn);
        std::printf("musicOn %u\n", profile.musicOn);
        std::printf("bombHintCount %d\n", profile.bombHintCount);
        std::printf("fullscreen %u\n", profile.fullscreen);
        std::printf("playTime %llu\n", static_cast<unsigned long long>(profile.playTime));
        std::printf("musicVolume %u\n", profile.musicVolume);
        std::printf("soundVolume %u\n", profile.soundVolume);
        std::printf("ratePromptDisabled %d\n", profile.ratePromptDisabled);
        std::printf("lastRatePromptProgress %d\n", profile.lastRatePromptProgress);
        std::printf("rated %u\n", profile.rated);
        for (const LevelProfile& level : profile.levels.GetLevels())
            std::printf("level %d %d %u %d\n", level.number, level.levelType, level.locked, level.flags);
        return status;
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "profiledump: %s: %s\n", error.place.c_str(), error.description.c_str());
        return 1;
    }
}
