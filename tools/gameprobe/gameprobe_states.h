#pragma once
// A gameprobe run's output read back: its "state" lines (gameprobe_state.h)
// gathered state by state, for the programs that check what the states show
// (gameprobe_fieldcheck, gameprobe_hintcheck, gameprobe_restcheck).
//
// Every line of the output is "FRAME KIND ...". A state is the lines from
// its "field" line to its "collected" line that carry the field line's
// frame. Lines of other kinds, within a state or between states (the steps'
// own lines), are passed over, and so are lines of a known kind that come
// outside a state or carry another frame.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace gameprobe::read {

// A rectangle in client pixels: top-left corner and size.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// "shape ID KIND COLOUR X Y R VISIBLE ...".
struct Shape {
    std::string id;
    std::string kind;
    std::string colour;
    double x = 0, y = 0, r = 0;
    bool visible = true;
    // Listed before the first "bar" line: a shape alive in the level. The
    // shapes after it are monsters no longer alive whose sprites are drawn
    // (flying to the bar or dying).
    bool live = true;
};

// "bar NAME X Y W H".
struct Bar {
    std::string name;
    Rect rect;
};

// "link ID_A ID_B X1 Y1 X2 Y2": the ends at A and at B ("-" for a shape no
// longer alive).
struct Link {
    std::string a, b;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// "glow X Y R".
struct Glow {
    double x = 0, y = 0, r = 0;
};

// "hint X Y TX TY": the bubble's centre and the arrow's tip.
struct Hint {
    double x = 0, y = 0, tx = 0, ty = 0;
};

// A line of a known kind whose numbers could not be read; it adds nothing
// to its state.
struct Unreadable {
    std::string kind;
    std::string line;
};

struct State {
    long frame = 0;
    Rect field;
    std::optional<double> ground;
    // In the order printed: the live shapes, then the others.
    std::vector<Shape> shapes;
    std::vector<Bar> bars;
    std::vector<Link> links;
    std::optional<Rect> highlight;
    std::vector<Glow> glows;
    std::optional<Hint> hint;
    std::optional<Rect> bubble;
    int collected = 0;
    // Ended by its "collected" line (the last state of a run may be cut
    // short).
    bool complete = false;
    std::vector<Unreadable> unreadable;
};

enum class Until {
    // Up to the level's end ("FRAME finished ..."); a state cut short by it
    // is kept, not complete.
    LevelEnd,
    // Up to the end of the output.
    OutputEnd,
};

// The states of the output in the order printed.
std::vector<State> States(std::istream& output, Until until);

} // namespace gameprobe::read
