#pragma once
// Hotkeys: one signal for the back action that menu screens and windows hang
// their back handlers on. A handler that acts on the key marks the event
// handled. No input source of this game emits it yet; a source makes a fresh
// HotkeyEvent and emits backSignal with it, and the slots run in connection
// order (plain slots before callable ones).
#include "vexo/singleton.h"
#include "vexo/yacsi/signal.h"

// The record passed to back handlers.
struct HotkeyEvent {
    bool handled = false;
    void SetHandled() { handled = true; }
};

class HotkeyManager : public vexo::Singleton<HotkeyManager> {
public:
    HotkeyManager() = default;
    ~HotkeyManager() override { backSignal.DisconnectAll(); }

    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    // Makes a fresh event, emits backSignal with it and answers whether a
    // handler consumed it.
    bool EmitBack();

    yacsi::Signal<HotkeyEvent*> backSignal;
};
