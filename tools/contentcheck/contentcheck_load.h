#pragma once
// The content check's "load": every file of the package loaded as the game
// loads it, through the game's own loaders and decoders.
#include <map>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace contentcheck {

// A member's bytes as the game reads them through the resource manager ("" when
// it is missing or does not read). Each member is read once a run and kept:
// the checks read most members several times, and the package does not
// change while they run.
const std::string& ReadMember(const std::string& name);

// A picture as the game's loader decodes it (the first file of the endings
// its name is tried with): its size, whether it has alpha (a channel or a
// companion) and whether it is grey (every pixel's red, green and blue
// alike). Each picture is decoded once a run and this kept: the load check
// and the drawing's checks ask for it, and a large one (a 4096 x 4096 atlas)
// costs a good part of a second to decode. None when the loader gives no
// picture. `name` is the picture's name without an ending, as the content
// gives it.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    bool grey = true;
    bool alpha = false;
};
const std::optional<DecodedPicture>& PictureDecoded(const std::string& name);

// An error of a frame an atlas lacks, as the check names it: where it was
// asked for (the animation file's element, when an animation asked), the
// frame and its atlas, with the frames the atlas has ("" for any other
// error): 'data/monsters/monster.anim:7: <Frames>: it shows frame 4, which
// data/monsters/monster_red.atlas lacks (it has 4, 0 to 3)'.
std::string FrameFault(const std::exception& error);

// Loads each member (names below "common/") the way the game does and adds
// one line for each that the game would refuse or play wrongly:
// `FILE[:LINE]: what is wrong`. The package must be the resource manager's.
// `counts` says what was loaded, for the line printed when nothing is wrong.
void CheckLoad(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts);

// A phrase of a strings file: its text and the line of its Name (0: none found).
struct PhraseText {
    std::wstring text;
    int line = 0;
};
using PhraseTexts = std::map<std::string, PhraseText>;

// The phrases of a strings file as the game reads it, by key
// ("Section/Phrase" of each chapter); false when the game does not read it.
bool ReadPhrases(const std::string& member, PhraseTexts& phrases);

} // namespace contentcheck
