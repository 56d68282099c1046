#pragma once
// The steps of the gameprobe tool (tools/gameprobe/gameprobe.cpp): the words
// of its command line after the options, parsed into one record each.
//
//   wait:TEXT         until a line printed since the previous step began
//                     (from start-up for the first step; frame number left
//                     out) starts with TEXT
//   frames:K          K frames (K >= 0)
//   tap:X,Y           a touch at client pixel (X, Y), released a frame later
//   press:NODE[#K][@FX,FY] the K-th node of the name (default the first;
//                     depth first, top window and top layer first) touched
//                     at that fraction of its on-screen rectangle (default
//                     0.5,0.5), released a frame later
//   settle            until no picture waits to be precached and every
//                     window over the screen has appeared (pictures load on
//                     background threads: how many frames that takes
//                     depends on the machine)
//   play              taps removable groups every 30 frames until the level
//                     ends
//   play:greedy       the largest removable group every 30 frames until the
//                     level ends
//   play:random       a random live candy every 30 frames until the level
//                     ends (the player's generator seeded with --seed)
//   play:person       taps at a person's pace until the level ends: the
//                     first 1.5 to 4 s after it sees the level running, then
//                     one every 1.0 to 2.5 s, mostly the largest group, and
//                     what a tutorial hint points at once it has read the
//                     hint (gameprobe_play.h; its generator seeded with
//                     --seed);
//                     each play step ends when the level's end sequence has
//                     run and its "finished" line is printed
//   back              the back signal
//   key:NAME          the key of that name (the engine's key table: "Esc",
//                     "Enter", "Space", "A", "F1", ...) pressed in the
//                     window as a person presses it (through the platform's
//                     input hooks, the path of a real key press), released
//                     a frame later
//   exit:NAME         the exit NAME raised on the screen switcher, as the
//                     current screen would raise it
//   shot:FILE         the next presented frame as a binary PPM (the
//                     probe draws only the frames a shot reads, unless
//                     --drawn: the others are walked, gameprobe.cpp)
//   texts             "F text NODE TEXT" for each text node of the screen,
//                     then of its open windows (first opened first), that a
//                     player can read: visible, not faded out, not hidden
//                     under the pictures of a window opened over it
//                     (gameprobe.cpp)
//   state             the running level's field, ground, shapes, drawn
//                     links and collected monsters (gameprobe_state.h)
//   taps:K            K random live candies tapped, one every 20 frames,
//                     until the level ends (gameprobe_state.h)
//   mash:K            an eager player: K removable groups tapped, one
//                     every 15 frames from the level's first running
//                     frame, whatever the tutorial shows, until the level
//                     ends (gameprobe_state.h)
//   next              ends this game as the last step would, and starts
//                     a new one in the same process for the steps after it,
//                     with the seed one higher (gameprobe.cpp)
//
// A kind takes its argument after the first ':'; a new kind joins the table
// in gameprobe_steps.cpp with its parser.
#include <string>
#include <vector>

namespace gameprobe {

struct Step {
    // "wait", "frames", "tap", "press", "play", "back", "exit", "shot",
    // "next", ...
    std::string kind;
    // The text after the first ':' (empty for a kind without argument).
    std::string argument;
    // frames, taps: the count; tap: the client pixel.
    int count = 0;
    int x = 0;
    int y = 0;
    // press: the node's name, which of the nodes of that name (1 the
    // first) and the fraction of its rectangle.
    std::string node;
    int index = 1;
    float fx = 0.5f;
    float fy = 0.5f;
    // The word as given, for messages.
    std::string text;
};

// Parses one word; on failure answers false with the reason in `error`
// ("unknown step ...", "bad step ...").
bool ParseStep(const std::string& word, Step& step, std::string& error);
// Every word in order; stops at the first that fails.
bool ParseSteps(const std::vector<std::string>& words, std::vector<Step>& steps, std::string& error);

} // namespace gameprobe
