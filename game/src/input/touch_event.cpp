// The word tables of the sharing, multitouch and abort rules.
#include "game/src/input/touch_event.h"

namespace game::input {

// Ties the words of control elements to enum values for FindWord, which walks a table until it
// meets a null text. Both "EXCLUSIVE" and "INPUT_SHARE_EXCLUSIVE" give 2. The closing entry's
// value is never copied out.
const WordEntry<InputSharing> kInputSharingWords[] = {
    {"INPUT_SHARE_CONTINUE", INPUT_SHARE_CONTINUE},
    {"CONTINUE", INPUT_SHARE_CONTINUE},
    {"INPUT_SHARE_STOP_DIGGING", INPUT_SHARE_STOP_DIGGING},
    {"STOP_DIGGING", INPUT_SHARE_STOP_DIGGING},
    {"INPUT_SHARE_EXCLUSIVE", INPUT_SHARE_EXCLUSIVE},
    {"EXCLUSIVE", INPUT_SHARE_EXCLUSIVE},
    {nullptr, INPUT_SHARE_CONTINUE},
};

const WordEntry<MultitouchMode> kMultitouchWords[] = {
    {"MULTITOUCH_SHARE", MULTITOUCH_SHARE},
    {"SHARE", MULTITOUCH_SHARE},
    {"MULTITOUCH_GRAB", MULTITOUCH_GRAB},
    {"GRAB", MULTITOUCH_GRAB},
    {nullptr, MULTITOUCH_SHARE},
};

// One spelling per value here, so "UNDER" alone is not found.
const WordEntry<AbortMode> kAbortWords[] = {
    {"DONT_ABORT", DONT_ABORT},
    {"ABORT_UNDER", ABORT_UNDER},
    {"ABORT_EXCLUSIVE", ABORT_EXCLUSIVE},
    {nullptr, DONT_ABORT},
};

} // namespace game::input
