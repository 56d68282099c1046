#pragma once
// Cheat words: the game's two words, each with a signal of its own that a
// screen may connect to (the level selection uses the second). No input
// source of this game types into it: the words are held, never matched.
#include <memory>
#include <string>
#include <vector>

#include "vexo/singleton.h"
#include "vexo/yacsi/signal.h"

class CheatsListener : public vexo::Singleton<CheatsListener> {
public:
    struct Entry {
        explicit Entry(const std::string& text);
        std::string word; // lower case
        yacsi::Signal<> signal;
    };

    // The two entries, "zapcloth" then "quixfedar", with empty signals.
    CheatsListener();
    ~CheatsListener() override;

    CheatsListener(const CheatsListener&) = delete;
    CheatsListener& operator=(const CheatsListener&) = delete;

    const std::vector<std::unique_ptr<Entry>>& GetEntries() const { return m_entries; }
    yacsi::Signal<>& GetFirstCheatSignal() { return m_first->signal; }
    // The signal of "quixfedar".
    yacsi::Signal<>& GetSecondCheatSignal() { return m_second->signal; }

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
    Entry* m_first = nullptr;
    Entry* m_second = nullptr;
};
