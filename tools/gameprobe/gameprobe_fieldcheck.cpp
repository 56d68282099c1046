// gameprobe_fieldcheck OUTPUT WIDTH HEIGHT
//
// Reads a gameprobe run's output (its "state" lines, gameprobe_state.h)
// and checks that the level stays where the player can see and tap it, up
// to the level's end ("F finished ..."):
//   - the field's rectangle lies on the client area (W x H);
//   - a live shape's centre lies inside the field's rectangle, or outside
//     by at most its radius (a monster flying to the bar may leave it), and
//     no shape is below the ground;
//   - each drawn link's ends lie within one radius of the centres of the
//     shapes it joins; a link sprite of a gone shape ("-") is not drawn at
//     the same place in the next state;
//   - a shape is not invisible for more than 2 s (120 frames);
//   - a monster collected (the count rose) has left the field 3 s (180
//     frames) later: some monster of the state before the rise is gone;
//   - no live shape is drawn under the heads-up display: its circle does
//     not overlap the rectangle of a "bar" line (the live shapes are the
//     "shape" lines before the first "bar" line; those after it are
//     monsters flying to the bar or dying, drawn over it);
//   - every line of the state reads whole (a line cut short is no shape,
//     link or piece of the display at (0, 0)).
// Each fault is printed as "F fault: ..."; status 1 when there is one, 0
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

// A frame of the game is 1/60 s.
constexpr int kInvisibleFrames = 120;
constexpr int kCollectFrames = 180;
// Pixels the client edges, the ground and a stale link's place may be off.
constexpr float kSlack = 1.0f;

struct ShapeLine {
    std::string kind;
    float x = 0, y = 0, r = 0;
    bool visible = true;
};

struct BarLine {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
};

struct LinkLine {
    std::string a, b;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A state as the checks read it (in float, as they compute).
struct State {
    int frame = 0;
    float fx = 0, fy = 0, fw = 0, fh = 0;
    bool hasGround = false;
    float ground = 0;
    std::map<std::string, ShapeLine> shapes;
    // The live shapes: those before the first bar line.
    std::set<std::string> live;
    std::vector<BarLine> bars;
    std::vector<LinkLine> links;
    int collected = 0;
};

State ViewOf(const gameprobe::read::State& read)
{
    const auto f = [](double value) { return static_cast<float>(value); };
    State state;
    state.frame = static_cast<int>(read.frame);
    state.fx = f(read.field.x);
    state.fy = f(read.field.y);
    state.fw = f(read.field.w);
    state.fh = f(read.field.h);
    state.hasGround = read.ground.has_value();
    state.ground = f(read.ground.value_or(0));
    for (const gameprobe::read::Shape& shape : read.shapes) {
        state.shapes[shape.id] = ShapeLine{shape.kind, f(shape.x), f(shape.y), f(shape.r), shape.visible};
        if (shape.live)
            state.live.insert(shape.id);
    }
    for (const gameprobe::read::Bar& bar : read.bars)
        state.bars.push_back(BarLine{bar.name, f(bar.rect.x), f(bar.rect.y), f(bar.rect.w), f(bar.rect.h)});
    for (const gameprobe::read::Link& link : read.links)
        state.links.push_back(LinkLine{link.a, link.b, f(link.x1), f(link.y1), f(link.x2), f(link.y2)});
    state.collected = read.collected;
    return state;
}

class Checker {
public:
    Checker(float width, float height) : m_width(width), m_height(height) {}

    // A line of the state that the checks read and that cannot be read is
    // a fault of its own.
    void Check(const gameprobe::read::State& read)
    {
        static const std::set<std::string> kRead = {"field", "ground", "shape", "bar", "link", "collected"};
        m_frame = static_cast<int>(read.frame);
        for (const gameprobe::read::Unreadable& line : read.unreadable)
            if (kRead.count(line.kind))
                Fault("unreadable " + line.kind + " line: " + line.line);
        Check(ViewOf(read));
    }

    void Check(const State& state)
    {
        m_frame = state.frame;
        if (state.fx < -kSlack || state.fy < -kSlack || state.fx + state.fw > m_width + kSlack ||
            state.fy + state.fh > m_height + kSlack)
            Fault("the field " + Rect(state) + " leaves the client area");
        for (const auto& [id, shape] : state.shapes) {
            const float left = state.fx - shape.r, right = state.fx + state.fw + shape.r;
            const float top = state.fy - shape.r, bottom = state.fy + state.fh + shape.r;
            // A monster flying to the bar (listed after it) leaves the field
            // on purpose.
            const bool live = state.live.count(id) != 0;
            if (live && (shape.x < left || shape.x > right || shape.y < top || shape.y > bottom))
                Fault("shape " + id + " at " + Point(shape.x, shape.y) + " is outside the field " + Rect(state));
            if (state.hasGround && shape.y > state.ground + kSlack)
                Fault("shape " + id + " at " + Point(shape.x, shape.y) + " is below the ground");
            if (shape.visible) {
                m_invisibleSince.erase(id);
            } else {
                auto since = m_invisibleSince.emplace(id, state.frame).first->second;
                if (state.frame - since > kInvisibleFrames)
                    Fault("shape " + id + " is alive but not drawn since frame " + std::to_string(since));
            }
        }
        for (const std::string& id : state.live) {
            const ShapeLine& shape = state.shapes.at(id);
            if (!shape.visible)
                continue;
            for (const BarLine& bar : state.bars) {
                // The circle's distance from the rectangle, less a pixel of
                // rounding.
                const float dx = std::max({bar.x - shape.x, 0.0f, shape.x - (bar.x + bar.w)});
                const float dy = std::max({bar.y - shape.y, 0.0f, shape.y - (bar.y + bar.h)});
                if (std::hypot(dx, dy) < shape.r - kSlack)
                    Fault("shape " + id + " at " + Point(shape.x, shape.y) + " (radius " + Number(shape.r) +
                          ") is drawn under the heads-up display's " + bar.name + " (" + Number(bar.x) + ", " +
                          Number(bar.y) + ", " + Number(bar.w) + " x " + Number(bar.h) + ")");
            }
        }
        for (auto it = m_invisibleSince.begin(); it != m_invisibleSince.end();)
            it = state.shapes.count(it->first) ? std::next(it) : m_invisibleSince.erase(it);
        for (const LinkLine& link : state.links) {
            CheckEnd(state, link.a, link.x1, link.y1);
            CheckEnd(state, link.b, link.x2, link.y2);
            if (link.a == "-" || link.b == "-")
                for (const LinkLine& old : m_previous.links)
                    if ((old.a == "-" || old.b == "-") && Near(old, link))
                        Fault("a link sprite of a gone shape stays at " + Point(link.x1, link.y1) + " - " +
                              Point(link.x2, link.y2));
        }
        CheckCollected(state);
        m_previous = state;
    }

    int Faults() const { return m_faults; }

private:
    void CheckEnd(const State& state, const std::string& id, float x, float y)
    {
        if (id == "-")
            return;
        auto shape = state.shapes.find(id);
        if (shape == state.shapes.end()) {
            Fault("a link joins shape " + id + ", which is not in the field");
            return;
        }
        const float d = std::hypot(x - shape->second.x, y - shape->second.y);
        if (d > shape->second.r + kSlack)
            Fault("a link's end " + Point(x, y) + " lies " + Number(d) + " from shape " + id + " at " +
                  Point(shape->second.x, shape->second.y));
    }

    void CheckCollected(const State& state)
    {
        if (state.collected > m_previous.collected && m_previous.frame > 0) {
            std::set<std::string> monsters;
            for (const auto& [id, shape] : m_previous.shapes)
                if (shape.kind == "monster")
                    monsters.insert(id);
            if (!monsters.empty())
                m_pending.push_back({state.frame, monsters});
        }
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (state.frame - it->frame < kCollectFrames) {
                ++it;
                continue;
            }
            bool gone = false;
            for (const std::string& id : it->monsters)
                gone = gone || !state.shapes.count(id);
            if (!gone)
                Fault("a monster collected by frame " + std::to_string(it->frame) + " is still in the field");
            it = m_pending.erase(it);
        }
    }

    static bool Near(const LinkLine& a, const LinkLine& b)
    {
        return std::fabs(a.x1 - b.x1) <= kSlack && std::fabs(a.y1 - b.y1) <= kSlack &&
               std::fabs(a.x2 - b.x2) <= kSlack && std::fabs(a.y2 - b.y2) <= kSlack;
    }

    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
        return text;
    }
    static std::string Point(float x, float y) { return "(" + Number(x) + ", " + Number(y) + ")"; }
    static std::string Rect(const State& s)
    {
        return "(" + Number(s.fx) + ", " + Number(s.fy) + ", " + Number(s.fw) + " x " + Number(s.fh) + ")";
    }

    void Fault(const std::string& text)
    {
        ++m_faults;
        std::printf("%d fault: %s\n", m_frame, text.c_str());
    }

    struct Pending {
        int frame;
        std::set<std::string> monsters;
    };

    float m_width;
    float m_height;
    int m_frame = 0;
    int m_faults = 0;
    State m_previous;
    std::map<std::string, int> m_invisibleSince;
    std::vector<Pending> m_pending;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: gameprobe_fieldcheck OUTPUT WIDTH HEIGHT\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    const float width = std::strtof(argv[2], nullptr);
    const float height = std::strtof(argv[3], nullptr);
    if (!file || width <= 0 || height <= 0) {
        std::fprintf(stderr, "gameprobe_fieldcheck: cannot read %s\n", argv[1]);
        return 2;
    }
    Checker checker(width, height);
    int states = 0;
    for (const gameprobe::read::State& state : gameprobe::read::States(file, gameprobe::read::Until::LevelEnd))
        if (state.complete) {
            checker.Check(state);
            ++states;
        }
    std::printf("%d states checked, %d faults\n", states, checker.Faults());
    if (states == 0)
        return 1;
    return checker.Faults() == 0 ? 0 : 1;
}
