#pragma once
// levelstep's taps: the steps "N:tap:X,Y" (a tap at the field point (X, Y),
// handed to Level::OnTouch through the field camera's FieldToScreen before
// frame N; ParsePoint reads "X,Y") and the lines that follow what taps do:
//   "N action COLLECTED BORN STRIKES REMOVED COMBO"  a finished action: the
//       monsters it collected, the monsters born, the lightning power-ups
//       set off, the shapes removed and its combo multiplier
//   "N score S"   the score changed
//   "N grant X Y" a lightning power-up was granted at (X, Y)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/src/input/touch_event.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelStatistics.h"

namespace levelstep_taps {

// A finite number that fills the whole text.
inline bool ParseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(parsed) || std::fabs(parsed) > 1e9)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// A tap step's argument "X,Y".
inline bool ParsePoint(const std::string& text, float& x, float& y)
{
    const std::string::size_type comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), x) &&
           ParseNumber(text.substr(comma + 1), y);
}

// The tap at the field point.
inline void Tap(Level& level, float x, float y)
{
    game::input::TouchEvent touch;
    touch.position = level.GetField() ? level.GetField()->FieldToScreen({x, y}) : vexo::math::Vector2<float>{x, y};
    touch.localPosition = touch.position;
    level.OnTouch(touch);
}

// The combo multiplier the action at history index i finished with.
inline int ComboOf(const std::deque<ActionRecord>& history, std::size_t i)
{
    if (history[i].monstersCollected == 0)
        return 1;
    int combo = 0;
    for (; i < history.size() && history[i].monstersCollected != 0; ++i)
        combo += history[i].monstersCollected;
    return combo;
}

// Prints the lines above for what changed since the last call.
class ActionReport {
public:
    void Print(const Level& level, int frame)
    {
        const std::deque<ActionRecord>& history = level.GetStatistics().GetHistory();
        // The history grows at its front: the new actions, oldest first.
        for (std::size_t i = history.size() - m_actions; i-- > 0;) {
            const ActionRecord& a = history[i];
            std::printf("%d action %d %d %d %zu %d\n", frame, a.monstersCollected, a.monstersBorn, a.strikes,
                        a.removed.size(), ComboOf(history, i));
        }
        m_actions = history.size();
        if (level.GetScore() != m_score) {
            m_score = level.GetScore();
            std::printf("%d score %d\n", frame, m_score);
        }
        if (level.GetLightningGrants() != m_grants) {
            m_grants = level.GetLightningGrants();
            std::printf("%d grant %.9g %.9g\n", frame, static_cast<double>(level.GetLastGrant().x),
                        static_cast<double>(level.GetLastGrant().y));
        }
    }

private:
    std::size_t m_actions = 0;
    std::int32_t m_score = 0;
    int m_grants = 0;
};

} // namespace levelstep_taps
