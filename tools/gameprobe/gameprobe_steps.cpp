// The gameprobe tool's step words.
#include "gameprobe_steps.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace gameprobe {
namespace {

// A whole decimal number (optional minus) filling the text.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    long result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    value = static_cast<int>(text[0] == '-' ? -result : result);
    return true;
}

// A finite number filling the text.
bool ParseFloat(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// "A,B" into two parts.
bool SplitPair(const std::string& text, std::string& first, std::string& second)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    first = text.substr(0, comma);
    second = text.substr(comma + 1);
    return true;
}

bool ParseNone(Step& step)
{
    return step.argument.empty();
}

bool ParseWait(Step& step)
{
    return !step.argument.empty();
}

bool ParseFrames(Step& step)
{
    return ParseInt(step.argument, step.count) && step.count >= 0;
}

bool ParseTap(Step& step)
{
    std::string x, y;
    return SplitPair(step.argument, x, y) && ParseInt(x, step.x) && ParseInt(y, step.y);
}

bool ParsePress(Step& step)
{
    const std::size_t at = step.argument.find('@');
    step.node = step.argument.substr(0, at);
    const std::size_t hash = step.node.find('#');
    if (hash != std::string::npos) {
        if (!ParseInt(step.node.substr(hash + 1), step.index) || step.index < 1)
            return false;
        step.node.erase(hash);
    }
    if (step.node.empty())
        return false;
    if (at == std::string::npos)
        return true;
    std::string fx, fy;
    return SplitPair(step.argument.substr(at + 1), fx, fy) && ParseFloat(fx, step.fx) && ParseFloat(fy, step.fy);
}

// "play" alone, or with the player "greedy", "random" or "person".
bool ParsePlay(Step& step)
{
    return step.argument == "greedy" || step.argument == "random" || step.argument == "person";
}

bool ParseKey(Step& step)
{
    return !step.argument.empty();
}

bool ParseExit(Step& step)
{
    return !step.argument.empty();
}

bool ParseShot(Step& step)
{
    return !step.argument.empty();
}

bool ParseTaps(Step& step)
{
    return ParseInt(step.argument, step.count) && step.count >= 0;
}

// The kinds and their parsers. A parser checks the argument and fills the
// record's fields.
const std::map<std::string, bool (*)(Step&)>& Parsers()
{
    static const std::map<std::string, bool (*)(Step&)> parsers = {
        {"wait", &ParseWait},   {"frames", &ParseFrames}, {"tap", &ParseTap},   {"press", &ParsePress},
        {"settle", &ParseNone}, {"play", &ParsePlay},     {"back", &ParseNone}, {"shot", &ParseShot},
        {"exit", &ParseExit},   {"texts", &ParseNone},  {"key", &ParseKey},
        // The level as the player sees it (gameprobe_state.h).
        {"state", &ParseNone},  {"taps", &ParseTaps}, {"mash", &ParseTaps},
        // Ends one game and starts the next (gameprobe.cpp).
        {"next", &ParseNone},
        // As settle, and the heads-up display's and every open window's
        // "Show" animation has ended (gameprobe.cpp).
        {"shown", &ParseNone},
    };
    return parsers;
}

} // namespace

bool ParseStep(const std::string& word, Step& step, std::string& error)
{
    step = Step();
    step.text = word;
    const std::size_t colon = word.find(':');
    step.kind = word.substr(0, colon);
    step.argument = colon == std::string::npos ? std::string() : word.substr(colon + 1);
    auto parser = Parsers().find(step.kind);
    if (parser == Parsers().end()) {
        error = "unknown step " + word;
        return false;
    }
    // A kind with an argument needs its ':' even when the argument may be
    // empty; "play" stands alone or takes its player.
    const bool bare = colon == std::string::npos && (parser->second == &ParseNone || parser->second == &ParsePlay);
    const bool parsed = bare ? colon == std::string::npos : parser->second(step);
    if (!parsed || (colon == std::string::npos && !bare)) {
        error = "bad step " + word;
        return false;
    }
    return true;
}

bool ParseSteps(const std::vector<std::string>& words, std::vector<Step>& steps, std::string& error)
{
    steps.clear();
    for (const std::string& word : words) {
        Step step;
        if (!ParseStep(word, step, error))
            return false;
        steps.push_back(step);
    }
    return true;
}

} // namespace gameprobe
