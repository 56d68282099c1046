/*
 * Turns the text of a run into a list of states in a single pass. States splits each line into a
 * frame number and a kind, opens a state at a "field" line, and hands later lines of the same
 * frame to ReadLine, which parses them into that state. The open state is the last element of the
 * list, and the two flags beside it carry what earlier lines decided.
 */
#include "gameprobe_states.h"

#include <sstream>
#include <utility>

namespace gameprobe::read {

namespace {

bool ReadRect(std::istream& words, Rect& rect)
{
    return static_cast<bool>(words >> rect.x >> rect.y >> rect.w >> rect.h);
}

// Reads the rest of a line of that kind into the state; false when its
// numbers cannot be read, or for a kind a state does not hold.
bool ReadLine(const std::string& kind, std::istream& words, bool pastBars, State& state, bool& known)
{
    // Set first and cleared only at the end, so a false return with known still true means bad
    // numbers, and with known false a line to pass over.
    known = true;
    if (kind == "ground") {
        // Read into a local first, so a failed read leaves the optional empty.
        double y = 0;
        if (!(words >> y))
            return false;
        state.ground = y;
        return true;
    }
    if (kind == "shape") {
        Shape shape;
        int visible = 0;
        if (!(words >> shape.id >> shape.kind >> shape.colour >> shape.x >> shape.y >> shape.r >> visible))
            return false;
        shape.visible = visible != 0;
        shape.live = !pastBars;
        state.shapes.push_back(std::move(shape));
        return true;
    }
    if (kind == "bar") {
        Bar bar;
        if (!(words >> bar.name) || !ReadRect(words, bar.rect))
            return false;
        state.bars.push_back(std::move(bar));
        return true;
    }
    if (kind == "link") {
        Link link;
        if (!(words >> link.a >> link.b >> link.x1 >> link.y1 >> link.x2 >> link.y2))
            return false;
        state.links.push_back(std::move(link));
        return true;
    }
    if (kind == "highlight" || kind == "bubble") {
        Rect rect;
        if (!ReadRect(words, rect))
            return false;
        (kind == "highlight" ? state.highlight : state.bubble) = rect;
        return true;
    }
    if (kind == "glow") {
        Glow glow;
        if (!(words >> glow.x >> glow.y >> glow.r))
            return false;
        state.glows.push_back(glow);
        return true;
    }
    if (kind == "hint") {
        Hint hint;
        if (!(words >> hint.x >> hint.y >> hint.tx >> hint.ty))
            return false;
        state.hint = hint;
        return true;
    }
    if (kind == "collected") {
        // Set before the count is read: a "collected" line with a bad count still closes the
        // state.
        state.complete = true;
        return static_cast<bool>(words >> state.collected);
    }
    known = false;
    return false;
}

} // namespace

std::vector<State> States(std::istream& output, Until until)
{
    std::vector<State> states;
    // A state is open from its "field" line to its "collected" line.
    bool open = false;
    bool pastBars = false;
    std::string line;
    while (std::getline(output, line)) {
        std::istringstream words(line);
        long frame = 0;
        std::string kind;
        if (!(words >> frame >> kind))
            continue;
        // Tested before the open and frame checks, so it stops the reading whatever frame it
        // carries.
        if (kind == "finished" && until == Until::LevelEnd)
            break;
        // A second "field" line before "collected" starts a new state; the earlier one stays
        // incomplete.
        if (kind == "field") {
            State& state = states.emplace_back();
            state.frame = frame;
            if (!ReadRect(words, state.field))
                state.unreadable.push_back({kind, line});
            open = true;
            pastBars = false;
            continue;
        }
        // Testing open first keeps back() off an empty list.
        if (!open || states.back().frame != frame)
            continue;
        State& state = states.back();
        bool known = false;
        if (!ReadLine(kind, words, pastBars, state, known) && known)
            state.unreadable.push_back({kind, line});
        // Updated after the line is read, and even an unreadable "bar" line counts, so shapes
        // after it are not live.
        pastBars = pastBars || kind == "bar";
        open = !state.complete;
    }
    return states;
}

} // namespace gameprobe::read
