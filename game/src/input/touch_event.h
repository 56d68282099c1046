#pragma once
// The touch record handed to controls, the rules by which controls share a
// touch, and the word tables that control elements use for them.
#include <cstdint>
#include <string>

#include "vexo/math/vector.h"

namespace game::input {

// Which of the controls hit by a new touch receive it.
enum InputSharing : std::int32_t {
    INPUT_SHARE_CONTINUE = 0,     // this one and the controls below
    INPUT_SHARE_STOP_DIGGING = 1, // none below this one
    INPUT_SHARE_EXCLUSIVE = 2,    // this one alone
};

enum MultitouchMode : std::int32_t {
    MULTITOUCH_SHARE = 0,
    MULTITOUCH_GRAB = 1,
};

// A control's answer to a touch, and the drag controls' threshold setting.
enum AbortMode : std::int32_t {
    DONT_ABORT = 0,      // nothing
    ABORT_UNDER = 1,     // take the touch from the controls below
    ABORT_EXCLUSIVE = 2, // take it from every other control holding it
};

struct TouchEvent {
    // The touch point in the world space of the control's layer.
    vexo::math::Vector2<float> position;
    // The same point in the local space of the control's node.
    vexo::math::Vector2<float> localPosition;
    std::int32_t touchId = 0;
    AbortMode abort = DONT_ABORT;
};

// One entry of a word table; a table ends with an entry whose text is null.
template <class T>
struct WordEntry {
    const char* text;
    T value;
};

// "INPUT_SHARE_CONTINUE", "CONTINUE", "INPUT_SHARE_STOP_DIGGING", ...
extern const WordEntry<InputSharing> kInputSharingWords[];
// "MULTITOUCH_SHARE", "SHARE", "MULTITOUCH_GRAB", "GRAB".
extern const WordEntry<MultitouchMode> kMultitouchWords[];
// "DONT_ABORT", "ABORT_UNDER", "ABORT_EXCLUSIVE".
extern const WordEntry<AbortMode> kAbortWords[];

// The first entry whose text has exactly the bytes of the word (case
// included) sets out; false, out untouched, when none does.
template <class T>
bool FindWord(const WordEntry<T>* table, const std::string& word, T& out)
{
    for (; table->text; ++table)
        if (word == table->text) {
            out = table->value;
            return true;
        }
    return false;
}

} // namespace game::input
