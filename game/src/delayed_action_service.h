#pragma once
// The delayed-action service the run-time root owns and runs once per frame,
// before the screen switcher.
//
// Run(dt) subtracts dt from every entry's remaining delay in 32-bit floats,
// then takes the whole sequence out and runs, in insertion order, each entry
// whose delay is now at most 0; the others go back in order. An action posted
// while Run works lands behind the entries put back so far and runs at a
// later Run, whatever its delay. So with frames of exactly 0.1 (as floats) a
// delay of 0.2 runs at the second Run and a delay of 0.3 at the fourth (three
// subtractions leave about 1.5e-8).
#include <vector>

#include "game/src/services/delayed_actions.h"

namespace game {

class DelayedActionServiceImpl : public services::DelayedActions {
public:
    DelayedActionServiceImpl();
    ~DelayedActionServiceImpl() override;

    void Post(Action action) override;
    void Post(float delay, Action action) override;

    void Run(float dt);

    // Entries waiting, those posted during the current Run included.
    std::size_t GetPendingCount() const { return m_entries.size(); }

private:
    struct Entry {
        float delay;
        Action action;
    };

    std::vector<Entry> m_entries;
};

} // namespace game
