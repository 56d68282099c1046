// gameprobe_hintcheck OUTPUT WIDTH HEIGHT MIN_HINTS [MIN_BOMB_HINTS]
//
// Reads a gameprobe run's output (its "state" lines, gameprobe_state.h) and
// checks the tutorial hints as the player sees them, up to the level's end
// ("F finished ..."), in every state:
//   - with a "hint" line (an arrow is drawn):
//     - the hint highlights something: a "highlight" line comes before it in
//       the same state (an arrow points at what its hint talks about);
//     - the arrow's tip lies on the highlighted objects' rectangle or outside
//       it by at most one candy radius (the largest "shape" radius of the
//       state);
//     - the bubble's centre lies on the client area (W x H);
//     - the arrow's tip lies inside a candy of the highlighted group (see
//       below): it ends on what it names, not on the rim between candies;
//   - with a "highlight" line: the rectangle is no larger than the group it
//     stands for: at most one candy diameter (plus a pixel) wider and higher
//     than the circles of that group's candies inside it. The group is the
//     linked group of one colour (live shapes of a colour joined by "link"
//     lines) with the most candies whose centres lie in the rectangle; a
//     rectangle with no candy in it stands for no group and is not checked;
//   - with "glow" lines (the rings of light round the highlighted shapes):
//     each ring is centred on a candy of the highlighted group, is at most
//     kGlowOfRadius times its radius, and reaches no further than a quarter
//     of a radius into a candy outside the group: the light falls on the
//     group, not on its neighbours;
//   - with a "bubble" line: the bubble lies on the client area, and when
//     the hint highlights something the bubble does not cover it (the two
//     rectangles overlap by at most a pixel), arrow drawn or not.
// With MIN_BOMB_HINTS, at least that many states must show a hint whose
// arrow points at a lightning bomb (the highlighted group is a lightning
// shape), so that the bomb's hint is known to point at the bomb.
// At least MIN_HINTS states must show a hint with its arrow, so that a run
// whose hints never showed does not pass. Each fault is printed as
// "F fault: ..."; status 1 when there is one (or too few hints), 0
// otherwise, 2 for bad arguments or an unreadable file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gameprobe_states.h"

namespace {

// Pixels the numbers (one decimal) may be off.
constexpr float kSlack = 1.0f;
// A ring of light at most this many times its candy's radius.
constexpr float kGlowOfRadius = 1.25f;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Shape {
    std::string kind;
    std::string colour;
    float x = 0, y = 0, r = 0;
};

// A state as the checks read it (in float, as they compute).
struct HintState {
    int frame = 0;
    // The largest radius of a shape.
    float radius = 0;
    bool hasHighlight = false;
    Rect highlight;
    // The live shapes ("shape" lines before the first "bar" line) by id.
    std::map<std::string, Shape> shapes;
    // Links between live shapes of one colour.
    std::vector<std::pair<std::string, std::string>> links;
    // The rings of light round the highlighted shapes: x, y, r.
    std::vector<Shape> glows;
    bool checkedGlows = false;
};

float ToFloat(double value)
{
    return static_cast<float>(value);
}

Rect RectOf(const gameprobe::read::Rect& r)
{
    return {ToFloat(r.x), ToFloat(r.y), ToFloat(r.w), ToFloat(r.h)};
}

HintState ViewOf(const gameprobe::read::State& read)
{
    HintState state;
    state.frame = static_cast<int>(read.frame);
    for (const gameprobe::read::Shape& shape : read.shapes) {
        state.radius = std::max(state.radius, ToFloat(shape.r));
        if (shape.live)
            state.shapes[shape.id] =
                Shape{shape.kind, shape.colour, ToFloat(shape.x), ToFloat(shape.y), ToFloat(shape.r)};
    }
    for (const gameprobe::read::Link& link : read.links)
        if (state.shapes.count(link.a) && state.shapes.count(link.b) &&
            state.shapes[link.a].colour == state.shapes[link.b].colour)
            state.links.emplace_back(link.a, link.b);
    if (read.highlight) {
        state.hasHighlight = true;
        state.highlight = RectOf(*read.highlight);
    }
    for (const gameprobe::read::Glow& glow : read.glows)
        state.glows.push_back(Shape{"", "", ToFloat(glow.x), ToFloat(glow.y), ToFloat(glow.r)});
    return state;
}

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

std::string RectText(const Rect& r)
{
    return "(" + Number(r.x) + ", " + Number(r.y) + ", " + Number(r.w) + " x " + Number(r.h) + ")";
}

// How far the point lies outside the rectangle (0 on or inside it).
float DistanceOutside(const Rect& r, float x, float y)
{
    const float dx = std::max({r.x - x, 0.0f, x - (r.x + r.w)});
    const float dy = std::max({r.y - y, 0.0f, y - (r.y + r.h)});
    return std::hypot(dx, dy);
}

bool Inside(const Rect& r, float x, float y)
{
    return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

// The group the highlight stands for: of the linked groups of one colour, the
// one with the most candies whose centres lie in the rectangle; those
// candies' circles bound `extent`. False when no candy lies in it.
bool HighlightedGroup(const HintState& s, Rect& extent, int& count, std::set<std::string>* ids = nullptr)
{
    std::map<std::string, std::string> parent;
    for (const auto& [id, shape] : s.shapes)
        parent[id] = id;
    auto find = [&](std::string id) {
        while (parent[id] != id)
            id = parent[id] = parent[parent[id]];
        return id;
    };
    for (const auto& [a, b] : s.links)
        parent[find(a)] = find(b);
    std::map<std::string, std::vector<const Shape*>> groups;
    std::map<std::string, std::vector<std::string>> groupIds;
    for (const auto& [id, shape] : s.shapes)
        if (shape.colour != "-" && Inside(s.highlight, shape.x, shape.y)) {
            groups[find(id)].push_back(&shape);
            groupIds[find(id)].push_back(id);
        }
    const std::vector<const Shape*>* best = nullptr;
    std::string bestRoot;
    for (const auto& [root, members] : groups)
        if (!best || members.size() > best->size()) {
            best = &members;
            bestRoot = root;
        }
    if (!best)
        return false;
    if (ids)
        ids->insert(groupIds[bestRoot].begin(), groupIds[bestRoot].end());
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const Shape* shape : *best) {
        left = std::min(left, shape->x - shape->r);
        right = std::max(right, shape->x + shape->r);
        top = std::min(top, shape->y - shape->r);
        bottom = std::max(bottom, shape->y + shape->r);
    }
    extent = {left, top, right - left, bottom - top};
    count = static_cast<int>(best->size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: gameprobe_hintcheck OUTPUT WIDTH HEIGHT MIN_HINTS [MIN_BOMB_HINTS]\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    const float width = std::strtof(argv[2], nullptr);
    const float height = std::strtof(argv[3], nullptr);
    const int minimum = std::atoi(argv[4]);
    const int minimumBombs = argc == 6 ? std::atoi(argv[5]) : 0;
    int bombHints = 0;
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
    auto checkGroup = [&](int frame) {
        if (!state.hasHighlight)
            return;
        Rect extent;
        int count = 0;
        if (!HighlightedGroup(state, extent, count))
            return;
        const float diameter = 2 * state.radius;
        if (state.highlight.w > extent.w + diameter + kSlack || state.highlight.h > extent.h + diameter + kSlack)
            fault(frame, "the highlight " + RectText(state.highlight) + " is larger than its group of " +
                             std::to_string(count) + " candies " + RectText(extent) + " by more than a candy (" +
                             Number(diameter) + ")");
    };
    // The rings of light: each on a candy of the highlighted group, not
    // much larger than it, and clear of the candies outside the group.
    auto checkGlows = [&](int frame) {
        if (state.glows.empty() || state.checkedGlows || !state.hasHighlight)
            return;
        state.checkedGlows = true;
        Rect extent;
        int count = 0;
        std::set<std::string> group;
        if (!HighlightedGroup(state, extent, count, &group)) {
            fault(frame, "the highlight lights shapes but holds no candy");
            return;
        }
        for (const Shape& glow : state.glows) {
            const Shape* own = nullptr;
            for (const std::string& id : group) {
                const Shape& member = state.shapes[id];
                if (std::hypot(glow.x - member.x, glow.y - member.y) <= 0.1f * member.r + kSlack)
                    own = &member;
            }
            if (!own) {
                fault(frame, "the glow at " + Point(glow.x, glow.y) + " lies on no candy of the highlighted group");
                continue;
            }
            if (glow.r > kGlowOfRadius * own->r + kSlack)
                fault(frame, "the glow at " + Point(glow.x, glow.y) + " is " + Number(glow.r) +
                                 " px wide of its centre, more than " + Number(kGlowOfRadius) + " radii");
            for (const auto& [id, other] : state.shapes) {
                if (group.count(id) || other.kind == "monster")
                    continue;
                const float reach = glow.r - (std::hypot(glow.x - other.x, glow.y - other.y) - other.r);
                if (reach > 0.25f * other.r + kSlack)
                    fault(frame, "the glow at " + Point(glow.x, glow.y) + " reaches " + Number(reach) +
                                     " px into the " + other.colour + " " + other.kind + " at " +
                                     Point(other.x, other.y) + ", which is not of the highlighted group");
            }
        }
    };
    // The lines of a state that could not be read, of that kind.
    auto unreadable = [&](const gameprobe::read::State& read, const std::string& kind) {
        for (const gameprobe::read::Unreadable& line : read.unreadable)
            if (line.kind == kind)
                fault(state.frame, "unreadable " + kind + " line: " + line.line);
    };
    // The hint's arrow: on what the hint highlights, its bubble on the
    // client area.
    auto checkHint = [&](int frame, float x, float y, float tx, float ty) {
        ++hints;
        if (!state.hasHighlight) {
            fault(frame, "the arrow at " + Point(tx, ty) + " belongs to a hint that highlights nothing");
            return;
        }
        const float off = DistanceOutside(state.highlight, tx, ty);
        if (off > state.radius + kSlack)
            fault(frame, "the arrow's tip " + Point(tx, ty) + " is " + Number(off) +
                             " px from the highlighted objects " + RectText(state.highlight) +
                             ", more than a candy radius (" + Number(state.radius) + ")");
        if (x < -kSlack || y < -kSlack || x > width + kSlack || y > height + kSlack)
            fault(frame, "the bubble's centre " + Point(x, y) + " is off the window");
        checkGlows(frame);
        // The tip ends inside a candy of the highlighted group.
        Rect extent;
        int count = 0;
        std::set<std::string> group;
        if (HighlightedGroup(state, extent, count, &group)) {
            const Shape* nearest = nullptr;
            float nearestDistance = 0;
            bool bomb = false;
            for (const std::string& id : group) {
                const Shape& member = state.shapes[id];
                bomb = bomb || member.kind == "lightning";
                const float d = std::hypot(tx - member.x, ty - member.y);
                if (!nearest || d - member.r < nearestDistance - nearest->r) {
                    nearest = &member;
                    nearestDistance = d;
                }
            }
            if (bomb && group.size() == 1)
                ++bombHints;
            if (nearest && nearestDistance >= nearest->r)
                fault(frame, "the arrow's tip " + Point(tx, ty) +
                                 " lies on no candy of the highlighted group: " + Number(nearestDistance / nearest->r) +
                                 " radii from the centre of the nearest, " + Point(nearest->x, nearest->y));
        }
    };
    // The bubble: on the client area, clear of what the hint highlights.
    auto checkBubble = [&](int frame, const Rect& b) {
        if (b.x < -kSlack || b.y < -kSlack || b.x + b.w > width + kSlack || b.y + b.h > height + kSlack)
            fault(frame, "the bubble " + RectText(b) + " leaves the client area (" + Number(width) + " x " +
                             Number(height) + ")");
        checkGlows(frame);
        if (state.hasHighlight) {
            const Rect& h = state.highlight;
            const float ox = std::min(b.x + b.w, h.x + h.w) - std::max(b.x, h.x);
            const float oy = std::min(b.y + b.h, h.y + h.h) - std::max(b.y, h.y);
            if (ox > kSlack && oy > kSlack)
                fault(frame, "the bubble " + RectText(b) + " covers the highlighted objects " + RectText(h));
        }
    };
    for (const gameprobe::read::State& read : gameprobe::read::States(file, gameprobe::read::Until::LevelEnd)) {
        state = ViewOf(read);
        const int frame = state.frame;
        checkGroup(frame);
        unreadable(read, "glow");
        unreadable(read, "hint");
        if (read.hint)
            checkHint(frame, ToFloat(read.hint->x), ToFloat(read.hint->y), ToFloat(read.hint->tx),
                      ToFloat(read.hint->ty));
        unreadable(read, "bubble");
        if (read.bubble)
            checkBubble(frame, RectOf(*read.bubble));
    }
    std::printf("%d hints checked, %d faults\n", hints, faults);
    if (hints < minimum) {
        std::printf("fault: %d hints with an arrow shown, fewer than %d\n", hints, minimum);
        return 1;
    }
    if (bombHints < minimumBombs) {
        std::printf("fault: %d hints with an arrow on a lightning bomb shown, fewer than %d\n", bombHints,
                    minimumBombs);
        return 1;
    }
    return faults == 0 ? 0 : 1;
}
