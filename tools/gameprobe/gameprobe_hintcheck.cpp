// gameprobe_hintcheck OUTPUT WIDTH HEIGHT MIN_HINTS
//
// Reads a gameprobe run's output (its "state" lines, gameprobe_state.h) and
// checks the tutorial hints' arrows as the player sees them, up to the
// level's end ("F finished ..."), in every state with a "hint" line:
//   - the hint highlights something: a "highlight" line comes before it in
//     the same state (an arrow points at what its hint talks about);
//   - the arrow's tip lies on the highlighted objects' rectangle or outside
//     it by at most one candy radius (the largest "shape" radius of the
//     state);
//   - the bubble's centre lies on the client area (W x H).
// At least MIN_HINTS states must show a hint with its arrow, so that a run
// whose hints never showed does not pass. Each fault is printed as
// "F fault: ..."; status 1 when there is one (or too few hints), 0
// otherwise, 2 for bad arguments or an unreadable file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Pixels the numbers (one decimal) may be off.
constexpr float kSlack = 1.0f;

struct HintState {
    int frame = 0;
    float radius = 0;
    bool hasHighlight = false;
    float hx = 0, hy = 0, hw = 0, hh = 0;
};

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

std::string Point(float x, float y)
{
    return "(" + Number(x) + ", " + Number(y) + ")";
}

// How far the point lies outside the rectangle (0 on or inside it).
float DistanceOutside(const HintState& s, float x, float y)
{
    const float dx = std::max({s.hx - x, 0.0f, x - (s.hx + s.hw)});
    const float dy = std::max({s.hy - y, 0.0f, y - (s.hy + s.hh)});
    return std::hypot(dx, dy);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: gameprobe_hintcheck OUTPUT WIDTH HEIGHT MIN_HINTS\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    const float width = std::strtof(argv[2], nullptr);
    const float height = std::strtof(argv[3], nullptr);
    const int minimum = std::atoi(argv[4]);
    if (!file || width <= 0 || height <= 0) {
        std::fprintf(stderr, "gameprobe_hintcheck: cannot read %s\n", argv[1]);
        return 2;
    }
    HintState state;
    int hints = 0;
    int faults = 0;
    auto fault = [&](int frame, const std::string& text) {
        ++faults;
        std::printf("%d fault: %s\n", frame, text.c_str());
    };
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        int frame = 0;
        std::string kind;
        if (!(words >> frame >> kind))
            continue;
        if (kind == "finished")
            break;
        if (kind == "field") {
            state = HintState();
            state.frame = frame;
        } else if (kind == "shape") {
            std::string id, shapeKind, colour;
            float x = 0, y = 0, r = 0;
            if (words >> id >> shapeKind >> colour >> x >> y >> r)
                state.radius = std::max(state.radius, r);
        } else if (kind == "highlight") {
            state.hasHighlight = static_cast<bool>(words >> state.hx >> state.hy >> state.hw >> state.hh);
        } else if (kind == "hint") {
            float x = 0, y = 0, tx = 0, ty = 0;
            if (!(words >> x >> y >> tx >> ty)) {
                fault(frame, "unreadable hint line: " + line);
                continue;
            }
            ++hints;
            if (!state.hasHighlight) {
                fault(frame, "the arrow at " + Point(tx, ty) + " belongs to a hint that highlights nothing");
                continue;
            }
            const float off = DistanceOutside(state, tx, ty);
            if (off > state.radius + kSlack)
                fault(frame, "the arrow's tip " + Point(tx, ty) + " is " + Number(off) +
                                 " px from the highlighted objects (" + Number(state.hx) + ", " + Number(state.hy) +
                                 ", " + Number(state.hw) + " x " + Number(state.hh) + "), more than a candy radius (" +
                                 Number(state.radius) + ")");
            if (x < -kSlack || y < -kSlack || x > width + kSlack || y > height + kSlack)
                fault(frame, "the bubble's centre " + Point(x, y) + " is off the window");
        }
    }
    std::printf("%d hints checked, %d faults\n", hints, faults);
    if (hints < minimum) {
        std::printf("fault: %d hints with an arrow shown, fewer than %d\n", hints, minimum);
        return 1;
    }
    return faults == 0 ? 0 : 1;
}
