// The back-key signal and the cheat words: handlers run once each in
// connection order and report a consumed key; the words are held in lower
// case with signals that nothing in the game emits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/Game/Services/CheatsListener.h"
#include "sources/Game/Services/HotkeyManager.h"

namespace {

// Notes its runs in a vector that belongs to the test, so several handlers share one list and
// their order can be read from it. The vector has to outlive the handler's last call.
struct BackHandler {
    std::vector<std::string>* calls;
    std::string name;
    bool consume;
    void OnBack(HotkeyEvent* event)
    {
        // Noted before this handler consumes the event, so "(handled)" always means that an
        // earlier handler did.
        calls->push_back(name + (event->handled ? "(handled)" : ""));
        if (consume)
            event->SetHandled();
    }
};

TEST(HotkeyManager, EveryBackHandlerRunsOnceInConnectionOrder)
{
    HotkeyManager hotkeys;
    std::vector<std::string> calls;
    EXPECT_FALSE(hotkeys.EmitBack()) << "no handler";
    // Kept because this handler is disconnected further down. The other results are dropped, and
    // their handlers stay connected all the same.
    yacsi::Connection first = hotkeys.backSignal.Connect([&](HotkeyEvent*) { calls.push_back("first"); });
    BackHandler window{&calls, "window", true};
    // The lambda refers to window itself, so changing window.consume later takes effect without
    // connecting again.
    hotkeys.backSignal.Connect([&](HotkeyEvent* event) { window.OnBack(event); });
    BackHandler screen{&calls, "screen", false};
    hotkeys.backSignal.Connect([&](HotkeyEvent* event) { screen.OnBack(event); });

    EXPECT_TRUE(hotkeys.EmitBack()) << "one handler consumed it";
    // The screen handler still runs after window consumed the key: the flag is information for
    // later handlers and does not stop the signal.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "window", "screen(handled)"}));

    calls.clear();
    window.consume = false;
    EXPECT_FALSE(hotkeys.EmitBack()) << "a fresh event each time";
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "window", "screen"}));

    calls.clear();
    first.Disconnect();
    // Emitting the signal directly, without EmitBack, lets the test look at the event afterwards.
    HotkeyEvent event;
    hotkeys.backSignal(&event);
    EXPECT_EQ(calls, (std::vector<std::string>{"window", "screen"}));
    EXPECT_FALSE(event.handled);
}

TEST(HotkeyManager, PlainHandlersRunInConnectionOrderBeforeCallables)
{
    HotkeyManager hotkeys;
    std::vector<std::string> calls;
    BackHandler a{&calls, "a", false}, b{&calls, "b", true}, c{&calls, "c", false};
    hotkeys.backSignal.Connect([&](HotkeyEvent*) { calls.push_back("callable"); });
    // Connected after the callable above, yet expected to run before it: connection order holds
    // within each of the two groups. Since b consumes the key, c sees it as handled while a does
    // not.
    hotkeys.backSignal.ConnectPlain(&a, &BackHandler::OnBack);
    hotkeys.backSignal.ConnectPlain(&b, &BackHandler::OnBack);
    hotkeys.backSignal.ConnectPlain(&c, &BackHandler::OnBack);
    EXPECT_TRUE(hotkeys.EmitBack());
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c(handled)", "callable"}));
}

TEST(CheatsListener, HoldsTheTwoWordsInLowerCaseWithEmptySignals)
{
    // The process-wide object: a test that left a handler connected to it would break the check
    // for empty signals below.
    CheatsListener& cheats = CheatsListener::Instance();
    ASSERT_EQ(cheats.GetEntries().size(), 2u);
    EXPECT_EQ(cheats.GetEntries()[0]->word, "zapcloth");
    EXPECT_EQ(cheats.GetEntries()[1]->word, "quixfedar");
    // Addresses are compared, so the accessors have to return the entry's own signal and not a
    // copy, or handlers would connect to a signal that the entry does not hold.
    EXPECT_EQ(&cheats.GetSecondCheatSignal(), &cheats.GetEntries()[1]->signal);
    EXPECT_EQ(&cheats.GetFirstCheatSignal(), &cheats.GetEntries()[0]->signal);
    for (const auto& entry : cheats.GetEntries())
        EXPECT_TRUE(entry->signal.empty()) << entry->word;
    EXPECT_EQ(CheatsListener::Entry("QuiXFeDar").word, "quixfedar");
}

TEST(CheatsListener, TheSecondWordsSignalReachesItsHandler)
{
    // A listener of its own, so the process-wide one keeps its signals empty for the test above.
    CheatsListener cheats;
    int calls = 0;
    // Declared last and so destroyed first: the handler is disconnected while both the counter it
    // changes and the signal it hangs on still exist.
    yacsi::ScopedConnection connection(cheats.GetSecondCheatSignal().Connect([&] { ++calls; }));
    cheats.GetFirstCheatSignal()();
    EXPECT_EQ(calls, 0);
    cheats.GetSecondCheatSignal()();
    EXPECT_EQ(calls, 1);
}

} // namespace
