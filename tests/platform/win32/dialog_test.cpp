// Modal dialogs: templates registered by the program and built in memory,
// the dialog procedure's messages, the controls' messages, and the dialog
// worked by keys and clicks through the scripted driver; a golden picture of
// a video-settings dialog as its window shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/dialog_resources.h"
#include "platform/win32/dialog_test_hooks.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/render_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/win32/dialog.h"

namespace {

namespace hooks = platform::win32_test;
using platform::win32::DialogItem;
using platform::win32::DialogItemKind;
using platform::win32::DialogResource;

// Every kind of control; a hidden label and button, a disabled list.
constexpr int kAllKinds = 900;
// Differs from the results the tests expect of dialogs that ended by themselves: IDOK, IDCANCEL,
// 42, 7, 0 and -1.
constexpr int kLeftOpen = -77; // the result when a script left its dialog open

struct SeenDialogMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because a dialog procedure is a plain function and cannot capture. SetUp empties it; a
// test that counts from a certain point clears it again itself, otherwise the messages of its
// dialogs add up.
std::vector<SeenDialogMessage> g_seen_dialog_messages;
std::function<void(HWND)> g_init; // extra WM_INITDIALOG work

// Records WM_INITDIALOG and WM_COMMAND before acting on them, so the entry is there even when
// g_init ends the dialog or throws. TRUE from WM_INITDIALOG lets the dialog place the focus
// itself. A WM_COMMAND with IDOK or IDCANCEL ends the dialog with that id as the result, whatever
// its notification code; other commands are just recorded.
INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG || message == WM_COMMAND)
        g_seen_dialog_messages.push_back({message, wParam, lParam});
    if (message == WM_INITDIALOG) {
        if (g_init)
            g_init(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Copies out the recorded WM_COMMAND messages with one notification code, oldest first. Buttons,
// lists and edits number their codes separately and the numbers may coincide, so where it matters
// which control spoke, look at the id in LOWORD(wParam).
std::vector<SeenDialogMessage> Commands(WORD code)
{
    std::vector<SeenDialogMessage> out;
    for (const SeenDialogMessage& s : g_seen_dialog_messages)
        if (s.message == WM_COMMAND && HIWORD(s.wParam) == code)
            out.push_back(s);
    return out;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks::SetRealInputEnabled(false);
        platform::win32::SetDialogFontPath(std::string(test_support::FontsFolder()) + "/DejaVuSans.ttf");
        DialogResource all;
        all.title = "All kinds";
        all.width = 200;
        all.height = 120;
        // Each item gives kind, id, x, y, width, height and text; a last value replaces the
        // default style. The order is also the tab order: 200, 300, 301, 400, 500, IDOK, IDCANCEL,
        // with 301 passed over while disabled and 500 while hidden. A style of 0 lacks WS_VISIBLE
        // but does not cost a control its tab stop: button 500 joins the order once it is shown.
        all.items = {
            {DialogItemKind::Label, 100, 7, 9, 40, 8, "Name:"},
            {DialogItemKind::Edit, 200, 50, 7, 140, 14, ""},
            {DialogItemKind::Label, 101, 7, 27, 40, 8, "Colour"},
            {DialogItemKind::DropDownList, 300, 50, 25, 140, 60, ""},
            {DialogItemKind::DropDownList, 301, 50, 43, 140, 60, "", WS_VISIBLE | WS_DISABLED},
            {DialogItemKind::CheckBox, 400, 50, 61, 140, 10, "Remember"},
            {DialogItemKind::Label, 102, 7, 75, 40, 8, "Hidden", 0},
            {DialogItemKind::PushButton, 500, 7, 99, 40, 14, "Hidden", 0},
            {DialogItemKind::DefaultPushButton, IDOK, 86, 99, 50, 14, "OK"},
            {DialogItemKind::PushButton, IDCANCEL, 143, 99, 50, 14, "Cancel"},
        };
        platform::win32::RegisterDialogResource(kAllKinds, all);
        g_seen_dialog_messages.clear();
        g_init = nullptr;
        hooks::FlushMessages();
    }

    void TearDown() override
    {
        // The script and g_init may hold lambdas that refer to locals of the finished test; a
        // later dialog must not call them.
        hooks::SetDialogScript(nullptr);
        g_init = nullptr;
        hooks::FlushMessages();
    }

    // Runs the dialog with the script; a dialog the script left open is ended
    // so that a failing script cannot hang the test.
    static INT_PTR Run(int id, std::function<void(HWND)> script, LPARAM param = 0, HWND owner = nullptr)
    {
        // The script runs while DialogBoxParamA has not returned yet, so it may capture the test's
        // locals by reference. PumpDialog answers true while the dialog is still open; it is then
        // ended with kLeftOpen, which the caller sees as the result. A failed ASSERT inside a
        // script returns from the script alone and so comes to this same point.
        hooks::SetDialogScript([script](HWND dialog) {
            script(dialog);
            if (hooks::PumpDialog(dialog))
                EndDialog(dialog, kLeftOpen);
        });
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner, RecordingProc, param);
    }
};

TEST_F(Dialogs, InitDialogCarriesTheParamAndTheFocusTakesTheFirstTabStop)
{
    HWND seenDialog = nullptr;
    const INT_PTR result = Run(
        kAllKinds,
        [&](HWND dialog) {
            seenDialog = dialog;
            char title[32];
            GetWindowTextA(dialog, title, sizeof title);
            EXPECT_STREQ(title, "All kinds");
            ASSERT_EQ(g_seen_dialog_messages.size(), 1u);
            EXPECT_EQ(g_seen_dialog_messages[0].message, static_cast<UINT>(WM_INITDIALOG));
            EXPECT_EQ(g_seen_dialog_messages[0].lParam, 0x5EED);
            // wParam names the control about to get the focus. Label 100 comes first in the
            // template but is no tab stop, so it is the edit.
            EXPECT_EQ(reinterpret_cast<HWND>(g_seen_dialog_messages[0].wParam), GetDlgItem(dialog, 200));
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 200));
            EXPECT_TRUE(IsWindowVisible(dialog));
            EXPECT_EQ(GetParent(GetDlgItem(dialog, 300)), dialog);
            EXPECT_EQ(GetDlgItem(dialog, 12345), nullptr);
            EXPECT_EQ(hooks::RunningDialog(), dialog);
            EXPECT_FALSE(hooks::PressKey(dialog, VK_ESCAPE));
        },
        0x5EED);
    EXPECT_EQ(result, IDCANCEL);
    // Escape sends IDCANCEL from the Cancel button; the dialog is gone afterwards.
    ASSERT_EQ(g_seen_dialog_messages.size(), 2u);
    EXPECT_EQ(g_seen_dialog_messages[1].wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_FALSE(IsWindow(seenDialog));
    EXPECT_EQ(hooks::RunningDialog(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Dialogs, TabAndShiftTabSkipHiddenAndDisabledControls)
{
    Run(kAllKinds, [](HWND dialog) {
        auto order = [dialog](int modifiers) {
            std::vector<int> ids;
            for (int i = 0; i < 6; ++i) {
                hooks::PressKey(dialog, VK_TAB, modifiers);
                ids.push_back(GetDlgCtrlID(GetFocus()));
            }
            return ids;
        };
        // The focus starts on 200. Forward it goes to 300, past the disabled 301 to 400, past the
        // hidden 500 to OK and Cancel, then round to 200 and 300. Backward from 300 the same stops
        // come in reverse and end on 200.
        EXPECT_EQ(order(hooks::kNoModifier), (std::vector<int>{300, 400, IDOK, IDCANCEL, 200, 300}));
        EXPECT_EQ(order(hooks::kShift), (std::vector<int>{200, IDCANCEL, IDOK, 400, 300, 200}));
        // Shown and enabled, they join the order.
        EXPECT_TRUE(EnableWindow(GetDlgItem(dialog, 301), TRUE));   // was disabled
        EXPECT_FALSE(ShowWindow(GetDlgItem(dialog, 500), SW_SHOW)); // was hidden
        // From 200 the six steps now end on Cancel instead of going round, and the next step needs
        // the focus there.
        EXPECT_EQ(order(hooks::kNoModifier), (std::vector<int>{300, 301, 400, 500, IDOK, IDCANCEL}));
        // A control hidden while it has the focus: Tab goes on from it.
        ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
        hooks::PressKey(dialog, VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 200);
    });
}

TEST_F(Dialogs, ArrowsChangeAFocusedListsSelectionAndNotifyIt)
{
    g_init = [](HWND dialog) {
        for (const char* colour : {"Red", "Green", "Blue"})
            SendDlgItemMessageA(dialog, 300, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
        SendDlgItemMessageA(dialog, 300, CB_SETCURSEL, 0, 0); // a program's choice is not notified
    };
    Run(kAllKinds, [](HWND dialog) {
        HWND list = GetDlgItem(dialog, 300);
        EXPECT_TRUE(Commands(CBN_SELCHANGE).empty());
        hooks::PressKey(dialog, VK_TAB);
        ASSERT_EQ(GetFocus(), list);
        struct Step {
            int key;
            int modifiers;
            int selection;
            bool notified;
        };
        // Starting from 0 among three entries: Down to 1 and 2, Down again stays at 2, Up to 1,
        // Home to 0, End to 2, Left to 1. G stands for Green, which is entry 1 already.
        // CBN_SELCHANGE comes when the selection moves, so the two keys that leave it alone, the
        // third Down and G, bring none.
        const Step steps[] = {{VK_DOWN, 0, 1, true}, {VK_DOWN, 0, 2, true}, {VK_DOWN, 0, 2, false}, {VK_UP, 0, 1, true},
                              {VK_HOME, 0, 0, true}, {VK_END, 0, 2, true},  {VK_LEFT, 0, 1, true},  {'G', 0, 1, false}};
        for (const Step& step : steps) {
            g_seen_dialog_messages.clear();
            hooks::PressKey(dialog, step.key, step.modifiers);
            EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), step.selection) << step.key;
            const auto changes = Commands(CBN_SELCHANGE);
            ASSERT_EQ(changes.size(), step.notified ? 1u : 0u) << step.key;
            if (step.notified) {
                EXPECT_EQ(LOWORD(changes[0].wParam), 300);
                EXPECT_EQ(reinterpret_cast<HWND>(changes[0].lParam), list);
            }
        }
        // Typing picks the next entry starting with the letter.
        hooks::TypeText(dialog, "b");
        EXPECT_EQ(hooks::DescribeItem(dialog, 300).text, "Blue");

        // Alt+Down drops the list; arrows move its highlight only, Enter
        // chooses, Escape closes it without a choice (and keeps the dialog).
        g_seen_dialog_messages.clear();
        // Blue, entry 2, is selected here. Up moves the highlight to 1 and Escape gives that up,
        // so the selection is still 2. PressKey answering true shows that the dialog is still open
        // and did not take Escape as Cancel.
        hooks::PressKey(dialog, VK_DOWN, hooks::kAlt);
        EXPECT_TRUE(hooks::DescribeItem(dialog, 300).dropped);
        EXPECT_EQ(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0), TRUE);
        EXPECT_EQ(Commands(CBN_DROPDOWN).size(), 1u);
        hooks::PressKey(dialog, VK_UP);
        EXPECT_TRUE(Commands(CBN_SELCHANGE).empty());
        EXPECT_TRUE(hooks::PressKey(dialog, VK_ESCAPE));
        EXPECT_FALSE(hooks::DescribeItem(dialog, 300).dropped);
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2);
        // The second opening ends in a choice: F4 drops the list, Home highlights entry 0, Enter
        // takes it. That makes one CBN_SELCHANGE but two CBN_CLOSEUP, since Escape closed the list
        // once before.
        hooks::PressKey(dialog, VK_F4);
        hooks::PressKey(dialog, VK_HOME);
        hooks::PressKey(dialog, VK_RETURN);
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Commands(CBN_SELCHANGE).size(), 1u);
        EXPECT_EQ(Commands(CBN_CLOSEUP).size(), 2u);
        EXPECT_EQ(Commands(BN_CLICKED).size(), 0u); // neither Enter nor Escape reached the dialog
        // Alt held while another program's window takes the focus (any new
        // window on a display without a window manager takes it): Down is
        // still Alt+Down.
        hooks::InjectKey(dialog, VK_MENU, true);
        hooks::PumpDialog(dialog);
        hooks::LoseFocusFromServer(dialog);
        hooks::PumpDialog(dialog);
        hooks::PressKey(dialog, VK_DOWN);
        EXPECT_TRUE(hooks::DescribeItem(dialog, 300).dropped);
        hooks::InjectKey(dialog, VK_MENU, false);
        EXPECT_TRUE(hooks::PressKey(dialog, VK_ESCAPE));
        EXPECT_FALSE(hooks::DescribeItem(dialog, 300).dropped);

        // A disabled list takes no focus and no input.
        HWND disabled = GetDlgItem(dialog, 301);
        SendMessageA(disabled, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Only"));
        EXPECT_EQ(SetFocus(disabled), nullptr);
        EXPECT_EQ(GetFocus(), list);
        EXPECT_FALSE(IsWindowEnabled(disabled));
        EXPECT_NE(GetWindowLongA(disabled, GWL_STYLE) & static_cast<LONG>(WS_DISABLED), 0);
    });
}

TEST_F(Dialogs, ListMessagesAnswerAsWindowsDoes)
{
    Run(kAllKinds, [](HWND dialog) {
        HWND list = GetDlgItem(dialog, 300);
        // LPARAM carries the text to send as well as the buffer to fill: CB_GETLBTEXT writes
        // through it, so that call must pass a writable array in spite of the const.
        auto send = [list](UINT message, WPARAM w = 0, const char* text = nullptr) {
            return SendMessageA(list, message, w, reinterpret_cast<LPARAM>(text));
        };
        EXPECT_EQ(send(CB_GETCOUNT), 0);
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
        EXPECT_EQ(send(CB_ADDSTRING, 0, "800 x 600"), 0);
        EXPECT_EQ(send(CB_ADDSTRING, 0, "1024 x 768"), 1);
        // Inserting at 0 pushes the others down: 640 x 480 is 0, 800 x 600 is 1, 1024 x 768 is 2.
        // Index 9 lies beyond the end and adds nothing, as the count of 3 shows.
        EXPECT_EQ(send(CB_INSERTSTRING, 0, "640 x 480"), 0);
        EXPECT_EQ(send(CB_INSERTSTRING, 9, "x"), CB_ERR);
        EXPECT_EQ(send(CB_GETCOUNT), 3);
        EXPECT_EQ(send(CB_SETCURSEL, 2), 2);
        EXPECT_EQ(send(CB_GETCURSEL), 2);
        char text[32] = {};
        EXPECT_EQ(GetWindowTextA(list, text, sizeof text), 10); // a drop-down list's text is its selection
        EXPECT_STREQ(text, "1024 x 768");
        EXPECT_EQ(send(CB_GETLBTEXTLEN, 1), 9);
        EXPECT_EQ(send(CB_GETLBTEXT, 1, text), 9);
        EXPECT_STREQ(text, "800 x 600");
        EXPECT_EQ(send(CB_GETLBTEXT, 3, text), CB_ERR);
        EXPECT_EQ(send(CB_GETLBTEXTLEN, -1), CB_ERR);
        // A start of -1 searches from the first entry. The match ignores case, X for x, but takes
        // the whole entry, so "800" finds nothing.
        EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "800 X 600"), 1);
        EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "800"), CB_ERR);
        // Deleting before the selection moves it; deleting it clears it.
        EXPECT_EQ(send(CB_DELETESTRING, 0), 2);
        EXPECT_EQ(send(CB_GETCURSEL), 1);
        EXPECT_EQ(send(CB_DELETESTRING, 1), 1);
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
        // -1 or an index past the end clears the selection and answers CB_ERR.
        EXPECT_EQ(send(CB_SETCURSEL, 0), 0);
        EXPECT_EQ(send(CB_SETCURSEL, 5), CB_ERR);
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
        send(CB_SETCURSEL, 0);
        EXPECT_EQ(send(CB_SETCURSEL, static_cast<WPARAM>(-1)), CB_ERR);
        EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
        EXPECT_EQ(GetWindowTextLengthA(list), 0);
        EXPECT_EQ(send(CB_RESETCONTENT), CB_OKAY);
        EXPECT_EQ(send(CB_GETCOUNT), 0);
        // Other controls ignore list messages.
        EXPECT_EQ(SendDlgItemMessageA(dialog, 200, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 999, CB_GETCOUNT, 0, 0), 0);
    });
}

TEST_F(Dialogs, EnterPressesTheFocusedOrDefaultButtonAndSpacePressesTheFocusedOne)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> before;
        INT_PTR result;
    };
    const Case cases[] = {
        {"from the edit: the default button", [](HWND) {}, IDOK},
        {"from a focused push button: that one", [](HWND d) { SetFocus(GetDlgItem(d, IDCANCEL)); }, IDCANCEL},
        {"from the check box: the default button", [](HWND d) { SetFocus(GetDlgItem(d, 400)); }, IDOK},
        {"a disabled default button: nothing", [](HWND d) { EnableWindow(GetDlgItem(d, IDOK), FALSE); }, kLeftOpen},
    };
    // The before step runs while the focus is on the edit, where it starts. With OK disabled Enter
    // must do nothing, and the dialog still being open afterwards gives kLeftOpen.
    for (const Case& c : cases) {
        g_seen_dialog_messages.clear();
        EXPECT_EQ(Run(kAllKinds,
                      [&](HWND dialog) {
                          c.before(dialog);
                          hooks::PressKey(dialog, VK_RETURN);
                      }),
                  c.result)
            << c.name;
    }

    // Space on the check box turns it over and tells the dialog; on a push
    // button it presses it.
    g_seen_dialog_messages.clear();
    const INT_PTR result = Run(kAllKinds, [](HWND dialog) {
        SetFocus(GetDlgItem(dialog, 400));
        hooks::PressKey(dialog, VK_SPACE);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 400), BST_CHECKED);
        hooks::PressKey(dialog, VK_SPACE);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 400), BST_UNCHECKED);
        EXPECT_EQ(Commands(BN_CLICKED).size(), 2u);
        EXPECT_TRUE(CheckDlgButton(dialog, 400, BST_CHECKED));
        EXPECT_TRUE(hooks::DescribeItem(dialog, 400).checked);
        // From the check box Tab passes the hidden button 500 and lands on OK, so Space presses OK
        // and ends the dialog.
        hooks::PressKey(dialog, VK_TAB);
        hooks::PressKey(dialog, VK_SPACE);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(Dialogs, EndDialogGivesTheResultAndTheWindowsAreGone)
{
    HWND control = nullptr;
    EXPECT_EQ(Run(kAllKinds,
                  [&](HWND dialog) {
                      control = GetDlgItem(dialog, 200);
                      EXPECT_FALSE(EndDialog(control, 5)); // not a dialog
                      EXPECT_TRUE(EndDialog(dialog, 42));
                      EXPECT_FALSE(hooks::PumpDialog(dialog));
                  }),
              42);
    EXPECT_FALSE(IsWindow(control));
    // Ended while it starts: never shown.
    g_init = [](HWND dialog) { EndDialog(dialog, 7); };
    EXPECT_EQ(Run(kAllKinds, [](HWND) { ADD_FAILURE() << "the script of a dialog that never showed ran"; }), 7);
    g_init = nullptr;
    // The frame's close button is Cancel.
    EXPECT_EQ(Run(kAllKinds,
                  [](HWND dialog) {
                      hooks::InjectClose(dialog);
                      hooks::PumpDialog(dialog);
                  }),
              IDCANCEL);
    // No such template, no such owner: no dialog.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(901), nullptr, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kAllKinds), control, RecordingProc, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, nullptr, RecordingProc, 0), -1);
}

TEST_F(Dialogs, AProcedureThatThrowsLeavesNoDialogBehind)
{
    HWND made = nullptr;
    // The exception passes from g_init through RecordingProc and DialogBoxParamA to the caller. On
    // the way the dialog has to be destroyed and must stop counting as the running one.
    g_init = [&made](HWND dialog) {
        made = dialog;
        throw std::runtime_error("bad settings");
    };
    EXPECT_THROW(Run(kAllKinds, [](HWND) {}), std::runtime_error);
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(hooks::RunningDialog(), nullptr);
    // Without this the next dialog would throw as well; its normal end shows that nothing of the
    // failed one is in the way.
    g_init = nullptr;
    EXPECT_EQ(Run(kAllKinds, [](HWND dialog) { hooks::PressKey(dialog, VK_RETURN); }), IDOK);
}

TEST_F(Dialogs, WithoutAFontTheDialogWorksAndShowsNoText)
{
    platform::win32::SetDialogFontPath("/nonexistent/DejaVuSans.ttf");
    const INT_PTR result = Run(kAllKinds, [](HWND dialog) {
        const hooks::DialogPixels shown = hooks::ReadDialogPixels(dialog);
        EXPECT_GT(shown.width, 200);
        const RECT label = hooks::DescribeItem(dialog, 100).rect;
        // Each pixel of the label must be the plain background 0xF0F0F0; the mask drops the alpha
        // byte. The pixels lie row by row, so (x, y) is at y * width + x.
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                ASSERT_EQ(shown.argb[static_cast<std::size_t>(y) * shown.width + x] & 0xFFFFFF, 0xF0F0F0u);
        hooks::TypeText(dialog, "typed");
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "typed");
        hooks::PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(Dialogs, OtherWindowsGetMessagesButNoInputAndAQuitEndsTheDialog)
{
    // Static so that the window procedure, a lambda without captures, can reach it.
    static std::vector<UINT> ownerSaw;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        ownerSaw.push_back(message);
        return DefWindowProcA(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = "DialogOwner";
    RegisterClassA(&windowClass);
    HWND owner = CreateWindowExA(0, "DialogOwner", "Owner", WS_OVERLAPPEDWINDOW, 40, 30, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ShowWindow(owner, SW_SHOW);
    hooks::FlushMessages();
    ownerSaw.clear();
    const INT_PTR result = Run(
        kAllKinds,
        [owner](HWND dialog) {
            EXPECT_EQ(GetParent(dialog), owner);
            // The move and the click go to the owner while the dialog is modal and must be lost,
            // but the posted WM_USER + 5 must arrive in the same pump. The range from WM_KEYDOWN
            // to WM_MOUSEWHEEL takes in the key and mouse messages, and also WM_COMMAND and
            // WM_TIMER, which lie between them.
            hooks::InjectMouseMove(owner, 5, 5);
            hooks::InjectMouseButton(owner, 0, true);
            hooks::InjectMouseButton(owner, 0, false);
            PostMessageA(owner, WM_USER + 5, 0, 0);
            hooks::PumpDialog(dialog);
            EXPECT_NE(std::find(ownerSaw.begin(), ownerSaw.end(), WM_USER + 5), ownerSaw.end());
            for (UINT message : ownerSaw)
                EXPECT_TRUE(message < WM_KEYDOWN || message > WM_MOUSEWHEEL) << message;
            PostQuitMessage(9);
            EXPECT_FALSE(hooks::PumpDialog(dialog));
        },
        0, owner);
    EXPECT_EQ(result, 0);
    // The quit is posted again for the program's own loop.
    MSG msg{};
    // Taking the message out also keeps it from ending the message loop of a later test.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    DestroyWindow(owner);
}

TEST_F(Dialogs, EditTakesTypedTextUpToItsLimitInUtf16Units)
{
    g_init = [](HWND dialog) { SendDlgItemMessageA(dialog, 200, EM_LIMITTEXT, 5, 0); };
    Run(kAllKinds, [](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 200);
        EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 5);
        // Five of the seven letters fit. After Backspace four units are left and the two of the
        // next character would make 6; after another Backspace 3 + 2 = 5 fits exactly.
        hooks::TypeText(dialog, "abcdefg");
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "abcde");
        EXPECT_EQ(Commands(EN_MAXTEXT).size(), 2u); // f and g did not fit
        hooks::PressKey(dialog, VK_BACK);
        // A character beyond U+FFFF takes two units: it does not fit in one.
        hooks::TypeText(dialog, "\xF0\x9F\x8D\xAC");
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "abcd");
        hooks::PressKey(dialog, VK_BACK);
        hooks::TypeText(dialog, "\xF0\x9F\x8D\xAC");
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "abc\xF0\x9F\x8D\xAC");
        // wchar_t holds a whole code point here, so the length is 4 although the limit counted 5
        // UTF-16 units. A buffer of 3 takes two characters and the terminator.
        EXPECT_EQ(GetWindowTextLengthW(edit), 4);
        wchar_t wide[8] = {};
        EXPECT_EQ(GetWindowTextW(edit, wide, 8), 4);
        EXPECT_EQ(std::wstring(wide), L"abc\U0001F36C");
        EXPECT_EQ(GetWindowTextW(edit, wide, 3), 2);
        EXPECT_EQ(std::wstring(wide), L"ab");

        // Editing keys; a text set by the program is not cut to the limit.
        EXPECT_TRUE(SetWindowTextA(edit, "hello world"));
        hooks::PressKey(dialog, VK_HOME);
        hooks::PressKey(dialog, VK_DELETE);
        hooks::PressKey(dialog, VK_END);
        hooks::PressKey(dialog, VK_LEFT, hooks::kShift);
        hooks::PressKey(dialog, VK_LEFT, hooks::kShift);
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "ello world");
        SendMessageA(edit, EM_LIMITTEXT, 0, 0); // no limit
        hooks::TypeText(dialog, "k!");          // replaces the selection "ld"
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "ello work!");
        DWORD from = 0, to = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, 10u);
        EXPECT_EQ(to, 10u);
        hooks::PressKey(dialog, 'A', hooks::kControl);
        hooks::TypeText(dialog, "\xC3\xA9");
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "\xC3\xA9");
        EXPECT_GT(Commands(EN_CHANGE).size(), 3u);
        // Tabbing into an edit selects its whole text.
        hooks::PressKey(dialog, VK_TAB, hooks::kShift);
        hooks::PressKey(dialog, VK_TAB);
        hooks::TypeText(dialog, "new");
        EXPECT_EQ(hooks::DescribeItem(dialog, 200).text, "new");
    });
}

TEST_F(Dialogs, TextsAreUtf8ForTheNarrowFunctionsAndCodePointsForTheWideOnes)
{
    Run(kAllKinds, [](HWND dialog) {
        HWND label = GetDlgItem(dialog, 100);
        // The literal is split because e is a hexadecimal digit and would otherwise join the
        // escape before it. In bytes the text is 1 + 1 + 2 + 2 + 1 + 1 + 3 = 11 long, in code
        // points 7.
        EXPECT_TRUE(SetWindowTextA(label, "Gr\xC3\xBC\xC3\x9F"
                                          "e \xE2\x9C\x93"));
        wchar_t wide[16] = {};
        GetWindowTextW(label, wide, 16);
        EXPECT_EQ(std::wstring(wide), L"Gr\u00FC\u00DFe \u2713");
        EXPECT_EQ(GetWindowTextLengthA(label), 11);
        EXPECT_EQ(GetWindowTextLengthW(label), 7);
        EXPECT_TRUE(SetWindowTextW(label, L"\U0001F36Cx"));
        char narrow[16] = {};
        EXPECT_EQ(GetDlgItemTextA(dialog, 100, narrow, sizeof narrow), 5u);
        EXPECT_STREQ(narrow, "\xF0\x9F\x8D\xAC"
                             "x");
        // Bytes are kept as given; the wide form shows what does not decode as U+FFFD.
        EXPECT_TRUE(SetDlgItemTextA(dialog, 100, "a\xFF"));
        GetWindowTextA(label, narrow, sizeof narrow);
        EXPECT_STREQ(narrow, "a\xFF");
        GetWindowTextW(label, wide, 16);
        EXPECT_EQ(std::wstring(wide), L"a\uFFFD");
        // The dialog's title too.
        EXPECT_TRUE(SetWindowTextW(dialog, L"R\u00E9glages"));
        GetWindowTextA(dialog, narrow, sizeof narrow);
        EXPECT_STREQ(narrow, "R\xC3\xA9glages");
    });
}

TEST_F(Dialogs, ControlsArePlacedInTheDialogsClientAreaAndWorkedByTheMouse)
{
    // Forty entries give the list something to scroll. c_str() points into a temporary that lives
    // until SendDlgItemMessageA returns, so the list has to copy the text while it handles the
    // message.
    g_init = [](HWND dialog) {
        for (int i = 0; i < 40; ++i)
            SendDlgItemMessageA(dialog, 300, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(("Entry " + std::to_string(i)).c_str()));
    };
    const INT_PTR result = Run(kAllKinds, [](HWND dialog) {
        HWND box = GetDlgItem(dialog, 400);
        RECT onScreen{}, client{};
        ASSERT_TRUE(GetWindowRect(box, &onScreen));
        GetClientRect(box, &client);
        // GetWindowRect answers in screen coordinates and DescribeItem in the dialog's client
        // coordinates, so the corner is converted before they are compared; ClientToScreen must
        // then undo the conversion.
        POINT corner{onScreen.left, onScreen.top};
        ASSERT_TRUE(ScreenToClient(dialog, &corner));
        const RECT placed = hooks::DescribeItem(dialog, 400).rect;
        EXPECT_EQ(corner.x, placed.left);
        EXPECT_EQ(corner.y, placed.top);
        EXPECT_EQ(client.right, placed.right - placed.left);
        POINT back = corner;
        ClientToScreen(dialog, &back);
        EXPECT_EQ(back.x, onScreen.left);

        hooks::ClickItem(dialog, 400);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 400), BST_CHECKED);
        EXPECT_EQ(GetFocus(), box);
        // Pressed, then released elsewhere: no click.
        hooks::InjectMouseMove(dialog, (placed.left + placed.right) / 2, placed.top + 2);
        hooks::InjectMouseButton(dialog, 0, true);
        hooks::InjectMouseMove(dialog, 1, 1);
        hooks::InjectMouseButton(dialog, 0, false);
        hooks::PumpDialog(dialog);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 400), BST_CHECKED);
        // A disabled list takes no click.
        hooks::ClickItem(dialog, 301);
        EXPECT_EQ(GetFocus(), box);

        // A click drops the list below its field; the wheel and the keys
        // scroll it; a click on an entry chooses it.
        g_seen_dialog_messages.clear();
        hooks::ClickItem(dialog, 300);
        auto list = hooks::DescribeItem(dialog, 300);
        ASSERT_TRUE(list.dropped);
        EXPECT_EQ(Commands(CBN_DROPDOWN).size(), 1u);
        // End and Home undo this first turn of the wheel: Home brings entry 0 back to the top, so
        // the next turn starts from a known place. Two notches of three rows each make six. The
        // click then aims at the middle of the first row: one pixel below the field, then half of
        // 16. Nothing before the click changes the selection, hence one CBN_SELCHANGE.
        hooks::TurnWheel(dialog, -1);
        hooks::PressKey(dialog, VK_END);
        hooks::PressKey(dialog, VK_HOME);
        hooks::TurnWheel(dialog, -2); // six entries down: the first row shows entry 6
        const int rowHeight = 16;     // the font's line height and a pixel above and below
        hooks::Click(dialog, list.rect.left + 20, list.rect.bottom + 1 + rowHeight / 2);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 300, CB_GETCURSEL, 0, 0), 6);
        EXPECT_FALSE(hooks::DescribeItem(dialog, 300).dropped);
        EXPECT_EQ(Commands(CBN_SELCHANGE).size(), 1u);
        // A press outside a dropped list only closes it.
        hooks::ClickItem(dialog, 300);
        hooks::Click(dialog, 2, 2);
        EXPECT_FALSE(hooks::DescribeItem(dialog, 300).dropped);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 300, CB_GETCURSEL, 0, 0), 6);
        hooks::ClickItem(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// The template the framework's text-entry dialog builds in memory.
vexo::win32::DialogTemplate::Words InputTemplate(const std::wstring& text)
{
    using vexo::win32::DialogTemplate;
    // The header of an extended dialog template in 16-bit words, low word first: version 1 and the
    // mark 0xFFFF, two words each for help id and extended style, the style 0x90CC00C0, the item
    // count, then x, y, width and height, and two zeros for no menu and the default class. The
    // count 3 has to match the WriteItem calls below. The style includes DS_SETFONT (0x40), which
    // announces the font fields after the title.
    DialogTemplate::Words words = {1, 0xFFFF, 0, 0, 0, 0, 0x00C0, 0x90CC, 3, 0, 0, 180, 50, 0, 0};
    DialogTemplate::WriteString(words, L"Input Dialog");
    words.insert(words.end(), {8, 400, 0x0100}); // point size, weight, italic 0 and character set 1
    DialogTemplate::WriteString(words, L"MS Sans Serif");
    // Ids 1 and 2 are IDOK and IDCANCEL, which InputProc looks for. The order of the items is the
    // tab order, so Ok takes the first focus and the edit, 200, comes last.
    DialogTemplate::WriteItem(words, 0, 0, 0x50010001, 60, 30, 50, 14, 1, L"button", L"Ok");
    DialogTemplate::WriteItem(words, 0, 0, 0x50010000, 120, 30, 50, 14, 2, L"button", L"Cancel");
    DialogTemplate::WriteItem(words, 0, 0x200, 0x50010080, 10, 10, 160, 14, 200, L"edit", text);
    return words;
}

// Belongs to the caller of the dialog and must live until the dialog returns. set stays false
// unless OK was chosen, which tells an empty confirmed text from a cancelled dialog.
struct EntryState {
    std::wstring confirmed;
    bool set = false;
};

INT_PTR InputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The state comes in as the dialog's parameter and is kept in the window's user data,
        // where the later WM_COMMAND finds it.
        SetWindowLongPtrA(dialog, GWL_USERDATA, lParam);
        // Posted rather than sent: the key waits in the queue until the first focus has been
        // placed, and so moves the focus on from there.
        PostMessageA(dialog, WM_KEYDOWN, VK_TAB, 0);
        SendDlgItemMessageA(dialog, 200, EM_LIMITTEXT, 8, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        if (LOWORD(wParam) == IDOK) {
            auto* state = reinterpret_cast<EntryState*>(GetWindowLongPtrA(dialog, GWL_USERDATA));
            HWND edit = GetDlgItem(dialog, 200);
            // One more than the length, for the terminator. GetWindowTextW answers the number of
            // characters without it, and the resize cuts the string to that.
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            state->confirmed = text;
            state->set = true;
        }
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialogs, AnInMemoryTemplateMakesTheTextEntryDialog)
{
    const auto words = InputTemplate(L"h\u00E9llo");
    EntryState state;
    // Run always passes RecordingProc and a registered template, so the script is set directly
    // here. Run's closing guard does not apply then, and the scripts have to end the dialog
    // themselves: with Enter here, with Escape below.
    hooks::SetDialogScript([](HWND dialog) {
        char title[32];
        GetWindowTextA(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Input Dialog");
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_GT(client.right, 250); // 180 dialog units of an 8-point font
        EXPECT_GT(client.bottom, 70);
        const auto items = hooks::DescribeDialog(dialog);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].kind, "button");
        EXPECT_EQ(items[0].text, "Ok");
        EXPECT_EQ(items[2].kind, "edit");
        EXPECT_EQ(items[2].text, "h\xC3\xA9llo");
        // As on Windows, the focus starts on the first tab stop (Ok), and
        // the Tab posted from WM_INITDIALOG moves it on to Cancel.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
        hooks::PumpDialog(dialog);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
        hooks::PressKey(dialog, VK_TAB);
        ASSERT_EQ(GetDlgCtrlID(GetFocus()), 200);
        // Tabbing in has selected the text; End drops the selection, so the typing is appended.
        // The 5 units and " w" make 7, the candy would make 9, and "!" makes 8.
        hooks::PressKey(dialog, VK_END);
        hooks::TypeText(dialog, " w\xF0\x9F\x8D\xAC!"); // 8 units: no room for the candy's two, for "!" yes
        hooks::PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), nullptr, InputProc,
                                      reinterpret_cast<LPARAM>(&state)),
              IDOK);
    ASSERT_TRUE(state.set);
    EXPECT_EQ(state.confirmed, L"h\u00E9llo w!");

    // A procedure that wants the edit to start with the focus says so.
    hooks::SetDialogScript([](HWND dialog) {
        SetFocus(GetDlgItem(dialog, 200));
        hooks::TypeText(dialog, "X");
        hooks::PressKey(dialog, VK_ESCAPE);
    });
    EntryState cancelled;
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), nullptr, InputProc,
                                      reinterpret_cast<LPARAM>(&cancelled)),
              IDCANCEL);
    EXPECT_FALSE(cancelled.set);
}

// A dialog laid out like the engine's start-up video settings: an adapter
// row, attribute rows (two shown, the rest hidden), OK and Cancel.
DialogResource VideoSettingsTemplate()
{
    DialogResource r;
    r.title = "Video settings";
    r.width = 220;
    r.height = 110;
    r.items.push_back({DialogItemKind::Label, 1101, 8, 10, 70, 8, "Adapter"});
    r.items.push_back({DialogItemKind::DropDownList, 1001, 80, 8, 132, 80, ""});
    // Row n has label 1101 + n and list 1001 + n, both hidden by the style 0 until the program
    // shows them. y runs from 24 to 104 in steps of 16, so row 5 at 88 shares its place with the
    // buttons; the layout holds as long as the rows down there stay hidden.
    for (int row = 1; row <= 6; ++row) {
        const int y = 8 + row * 16;
        r.items.push_back({DialogItemKind::Label, 1101 + row, 8, y + 2, 70, 8, "", 0});
        r.items.push_back({DialogItemKind::DropDownList, 1001 + row, 80, y, 132, 80, "", 0});
    }
    r.items.push_back({DialogItemKind::DefaultPushButton, IDOK, 108, 88, 50, 14, "OK"});
    r.items.push_back({DialogItemKind::PushButton, IDCANCEL, 162, 88, 50, 14, "Cancel"});
    return r;
}

TEST_F(Dialogs, VideoSettingsDialogAsDrawnOnScreen)
{
    constexpr int kVideo = 903;
    platform::win32::RegisterDialogResource(kVideo, VideoSettingsTemplate());
    // This runs within WM_INITDIALOG, and the focus is settled after it: list 1001 is the first
    // tab stop in the template, yet list 1002, shown here, ends up with the focus.
    g_init = [](HWND dialog) {
        // A list with a single entry offers no choice and is disabled, so it also drops out of the
        // tab order.
        auto fill = [dialog](int id, std::vector<const char*> entries, int selection) {
            for (const char* e : entries)
                SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
            EnableWindow(GetDlgItem(dialog, id), entries.size() > 1);
        };
        SetWindowTextA(dialog, "R\xC3\xA9glages vid\xC3\xA9o");
        fill(1001, {"1: DirectX8 on Mesa llvmpipe"}, 0);
        const char* labels[] = {"Fullscreen", "Resolution"};
        for (int row = 0; row < 2; ++row) {
            SetDlgItemTextA(dialog, 1102 + row, labels[row]);
            ShowWindow(GetDlgItem(dialog, 1102 + row), SW_SHOW);
            ShowWindow(GetDlgItem(dialog, 1002 + row), SW_SHOW);
        }
        fill(1002, {"No (Window mode)", "Yes"}, 0);
        fill(1003, {"640 x 480", "800 x 600", "1024 x 768"}, 1);
    };
    const INT_PTR result = Run(kVideo, [](HWND dialog) {
        char title[64];
        GetWindowTextA(dialog, title, sizeof title);
        EXPECT_STREQ(title, "R\xC3\xA9glages vid\xC3\xA9o");
        // The single adapter's list is disabled: the focus starts on the first attribute row.
        EXPECT_FALSE(hooks::DescribeItem(dialog, 1001).enabled);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1002);
        hooks::PressKey(dialog, VK_TAB);
        hooks::PressKey(dialog, VK_DOWN); // 1024 x 768
        const hooks::DialogPixels shown = hooks::ReadDialogPixels(dialog);
        render_support::Pixels pixels;
        pixels.width = shown.width;
        pixels.height = shown.height;
        pixels.values = shown.argb;
        EXPECT_EQ(render_support::CompareGolden(pixels, "dialog_video_settings"), "");
        // Dark text where the labels are, nothing where the hidden rows are.
        auto darkIn = [&](const RECT& r) {
            int dark = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    dark += (pixels.At(x, y) & 0xFF) < 0x60;
            return dark;
        };
        EXPECT_GT(darkIn(hooks::DescribeItem(dialog, 1101).rect), 20);
        EXPECT_EQ(darkIn(hooks::DescribeItem(dialog, 1105).rect), 0);
        hooks::PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
    // The selections set by fill are not notified; the one message comes from the Down key, which
    // moved the resolution from entry 1 to entry 2.
    EXPECT_EQ(Commands(CBN_SELCHANGE).size(), 1u);
}

} // namespace
