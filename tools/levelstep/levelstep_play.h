#pragma once
// levelstep --play LEVEL: the level file's bytes played in a 1024 x 768
// window over the data package, tapped with the left mouse button, until
// the window closes or Escape is pressed (or after VEXO_QUIT_AFTER_FRAMES
// frames). Frames follow the clock (60 a second, steps of at most 0.05 s);
// sounds, actions, scores, grants and the end of play are printed as the
// steps print them. Answers the exit status: 0, or 1 when the window, the
// hardware or the level fails (the reason on stderr).
#include <string>

namespace levelstep_play {

int Play(const std::string& bytes, const std::string& pak, unsigned seed, int number);

} // namespace levelstep_play
