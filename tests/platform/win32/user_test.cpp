// The Win32 user layer over SDL: windows, the message queue and the
// translation of device events into messages, driven by injected input.
#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/win32/user.h"
#include "platform/win32/private/user_sdl.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/utf8_cases.h"
#include "tests/support/wait.h"

namespace {

namespace hooks = platform::win32_test;

struct SeenMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<SeenMessage> g_seen_messages;
LRESULT g_answer = 0;

LRESULT RecordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen_messages.push_back({message, wParam, lParam});
    if (message == WM_USER + 1)
        return g_answer;
    return DefWindowProcA(window, message, wParam, lParam);
}

class UserLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        hooks::SetRealInputEnabled(false);
        hooks::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordProc;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = "UserLayerTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "UserLayerTest", "Loading...", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        hooks::FlushMessages();
        g_seen_messages.clear();
    }

    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
        hooks::FlushMessages();
        hooks::SetMessageBoxHandler(nullptr);
        // A test asked the program to end and lived on: the watch over that
        // request would end the test program within seconds.
        hooks::ForgetEndRequest();
    }

    // Every message now waiting, translated and dispatched as the main loop does.
    std::vector<SeenMessage> Pump()
    {
        g_seen_messages.clear();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                g_seen_messages.push_back({WM_QUIT, msg.wParam, msg.lParam});
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return g_seen_messages;
    }

    static std::vector<SeenMessage> Only(const std::vector<SeenMessage>& all, std::vector<UINT> kinds)
    {
        std::vector<SeenMessage> out;
        for (const auto& s : all)
            for (UINT k : kinds)
                if (s.message == k)
                    out.push_back(s);
        return out;
    }

    // Pumps until the window is gone and checks that it was closed the usual
    // way, once: one WM_CLOSE, one WM_DESTROY.
    void ExpectClosedOnceAsUsual()
    {
        std::vector<SeenMessage> seen;
        ASSERT_TRUE(vexo_test::WaitFor("the window to close", [&] { return !IsWindow(window); }, [&] {
            const std::vector<SeenMessage> more = Pump();
            seen.insert(seen.end(), more.begin(), more.end());
        }));
        EXPECT_EQ(Only(seen, {WM_CLOSE}).size(), 1u);
        EXPECT_EQ(Only(seen, {WM_DESTROY}).size(), 1u);
    }

    HWND window = nullptr;
};

TEST_F(UserLayer, WindowCarriesClassTitleSizeAndAnOpenGlCapableSdlWindow)
{
    char title[64];
    EXPECT_EQ(GetWindowTextA(window, title, sizeof(title)), 10);
    EXPECT_STREQ(title, "Loading...");
    SetWindowTextA(window, "TibboLumo");
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "TibboLumo");
    EXPECT_EQ(GetWindowTextA(window, title, 4), 3);
    EXPECT_STREQ(title, "Tib");

    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_NE(platform::win32::GetSdlWindow(window), nullptr);
    EXPECT_TRUE(platform::win32::WindowHasOpenGl(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(IsWindowVisible(window));
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));

    // An unknown class makes no window.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(UserLayer, MoveWindowSendsTheSizeBeforeReturningAndTheEchoIsDropped)
{
    ASSERT_TRUE(MoveWindow(window, 10, 20, 640, 480, TRUE));
    ASSERT_EQ(g_seen_messages.size(), 1u);
    EXPECT_EQ(g_seen_messages[0].message, WM_SIZE);
    EXPECT_EQ(LOWORD(g_seen_messages[0].lParam), 640);
    EXPECT_EQ(HIWORD(g_seen_messages[0].lParam), 480);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 650);
    EXPECT_EQ(rect.bottom, 500);
    // Moving without resizing reports the size again; the window system's
    // own report of our size change does not come back as another message.
    g_seen_messages.clear();
    MoveWindow(window, 30, 40, 640, 480, TRUE);
    EXPECT_EQ(Only(g_seen_messages, {WM_SIZE}).size(), 1u);
    EXPECT_TRUE(Only(Pump(), {WM_SIZE}).empty());

    // A resize by the user arrives as a size message.
    hooks::InjectResize(window, 800, 600);
    auto sizes = Only(Pump(), {WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(800, 600));
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
}

TEST_F(UserLayer, KeysBecomeKeyMessagesWithVirtualKeysAndTextBecomesCodePoints)
{
    hooks::InjectKey(window, 'A', true);
    hooks::InjectText(window, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\xAC"); // a, e-acute, euro, candy
    hooks::InjectKey(window, 'A', false);
    hooks::InjectKey(window, VK_F1 + 4, true);
    hooks::InjectKey(window, VK_NUMPAD0 + 7, true);
    hooks::InjectKey(window, 255, true); // no SDL key: passed through as is
    auto seen = Only(Pump(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    struct Expect {
        UINT message;
        WPARAM wParam;
    };
    const Expect expected[] = {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},     {WM_CHAR, 0xE9}, {WM_CHAR, 0x20AC},
                               {WM_CHAR, 0x1F36C}, {WM_KEYUP, 'A'},    {WM_KEYDOWN, VK_F1 + 4},
                               {WM_KEYDOWN, VK_NUMPAD0 + 7},           {WM_KEYDOWN, 255}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, expected[i].message) << i;
        EXPECT_EQ(seen[i].wParam, expected[i].wParam) << i;
    }
    EXPECT_EQ(static_cast<DWORD>(seen[5].lParam) >> 30, 3u); // key up: previous state and transition bits
}

// Typed text and a window's text in wide characters read each ill-formed
// sequence of their bytes as one U+FFFD.
TEST_F(UserLayer, TypedTextAndWindowTextReadEachIllFormedSequenceAsOneReplacement)
{
    for (const auto& c : utf8_cases::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        hooks::InjectText(window, c.bytes);
        std::u32string typed;
        for (const auto& m : Only(Pump(), {WM_CHAR}))
            typed += static_cast<char32_t>(m.wParam);
        EXPECT_EQ(typed, c.codePoints);

        ASSERT_TRUE(SetWindowTextA(window, c.bytes.c_str()));
        wchar_t text[32] = {};
        EXPECT_EQ(GetWindowTextW(window, text, 32), static_cast<int>(c.codePoints.size()));
        EXPECT_EQ(GetWindowTextLengthW(window), static_cast<int>(c.codePoints.size()));
        EXPECT_EQ(std::wstring(text), std::wstring(c.codePoints.begin(), c.codePoints.end()));
    }
}

TEST_F(UserLayer, AltCombinationsAreSystemKeysAndEnterTranslatesToACharacter)
{
    hooks::InjectKey(window, VK_MENU, true);
    hooks::InjectKey(window, VK_RETURN, true);
    hooks::InjectKey(window, VK_RETURN, false);
    hooks::InjectKey(window, VK_MENU, false);
    hooks::InjectKey(window, VK_RETURN, true);
    hooks::InjectKey(window, VK_BACK, true);
    auto seen = Only(Pump(), {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR});
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_RETURN}, {WM_SYSCHAR, '\r'}, {WM_SYSKEYUP, VK_RETURN},
        {WM_SYSKEYUP, VK_MENU},   {WM_KEYDOWN, VK_RETURN},    {WM_CHAR, '\r'},    {WM_KEYDOWN, VK_BACK},
        {WM_CHAR, '\b'}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, expected[i].first) << i;
        EXPECT_EQ(seen[i].wParam, expected[i].second) << i;
    }
}

TEST_F(UserLayer, KeyStateFollowsTheKeysAndIsClearedWhenTheFocusGoes)
{
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    hooks::InjectKey(window, VK_SHIFT, true);
    hooks::InjectKey(window, 'Q', true);
    Pump();
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState('Q') & 0x8000, 0);
    hooks::InjectKey(window, 'Q', false);
    Pump();
    EXPECT_EQ(GetAsyncKeyState('Q'), 0);
    hooks::InjectFocus(window, false);
    auto seen = Only(Pump(), {WM_ACTIVATE});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, WA_INACTIVE);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
}

// Another program's window may take the focus at any moment on a shared
// display: the injected keys held stay down until they are injected up, so
// that an injected Alt+Down stays Alt+Down. Keys of real input go up.
TEST_F(UserLayer, InjectedKeysStayDownWhenAnotherProgramTakesTheFocus)
{
    hooks::InjectKey(window, VK_MENU, true);
    Pump();
    hooks::LoseFocusFromServer(window);
    auto seen = Only(Pump(), {WM_ACTIVATE});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, WA_INACTIVE);
    EXPECT_NE(GetAsyncKeyState(VK_MENU) & 0x8000, 0);
    hooks::InjectKey(window, VK_DOWN, true);
    hooks::InjectKey(window, VK_DOWN, false);
    hooks::InjectKey(window, VK_MENU, false);
    seen = Only(Pump(), {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SYSKEYDOWN, VK_DOWN}, {WM_SYSKEYUP, VK_DOWN}, {WM_SYSKEYUP, VK_MENU}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, expected[i].first) << i;
        EXPECT_EQ(seen[i].wParam, expected[i].second) << i;
    }
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);

    hooks::SetRealInputEnabled(true);
    hooks::InjectKey(window, VK_SHIFT, true);
    Pump();
    hooks::LoseFocusFromServer(window);
    Pump();
    hooks::SetRealInputEnabled(false);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0) << "with real input on, the keys held go with the focus";
}

TEST_F(UserLayer, MouseMovesAndButtonsCarryClientPositions)
{
    hooks::InjectMouseMove(window, 100, 50);
    hooks::InjectMouseButton(window, 0, true);
    hooks::InjectMouseButton(window, 0, false);
    hooks::InjectMouseButton(window, 1, true);
    hooks::InjectMouseButton(window, 1, false);
    hooks::InjectMouseMove(window, -30, 900); // a drag outside: kept on the client area's edge
    auto seen = Pump();
    const std::vector<UINT> expected = {WM_SETCURSOR,   WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,
                                        WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_SETCURSOR,   WM_MOUSEMOVE};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].message, expected[i]) << i;
    EXPECT_EQ(LOWORD(seen[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(seen[0].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(seen[1].lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(seen[2].lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(seen[7].lParam, MAKELPARAM(0, 200));
}

TEST_F(UserLayer, TheInjectedPointerIsWhereGetCursorPosAndScreenToClientFindIt)
{
    MoveWindow(window, 70, 40, 320, 200, TRUE);
    hooks::InjectMouseMove(window, 120, 30);
    Pump();
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 190);
    EXPECT_EQ(at.y, 70);
    ASSERT_TRUE(ScreenToClient(window, &at));
    EXPECT_EQ(at.x, 120);
    EXPECT_EQ(at.y, 30);
    ASSERT_TRUE(ClientToScreen(window, &at));
    EXPECT_EQ(at.x, 190);
    POINT none{};
    EXPECT_FALSE(ScreenToClient(nullptr, &none));
    EXPECT_FALSE(ScreenToClient(window, nullptr));

    // The wheel: 120 a notch away from the user, the pointer on the desktop.
    hooks::InjectMouseWheel(window, -2);
    auto wheel = Only(Pump(), {WM_MOUSEWHEEL});
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(static_cast<std::int16_t>(HIWORD(wheel[0].wParam)), -240);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(190, 70));
}

TEST_F(UserLayer, CloseDestroysThroughTheDefaultProcedureAndPostedQuitStillArrives)
{
    hooks::InjectClose(window);
    auto seen = Pump();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_CLOSE);
    EXPECT_EQ(seen[1].message, WM_DESTROY);
    EXPECT_EQ(seen[2].message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(platform::win32::GetSdlWindow(window), nullptr);

    // A quit posted to a window that is gone meanwhile still ends GetMessage.
    HWND other = CreateWindowExA(0, "UserLayerTest", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(PostMessageA(other, WM_QUIT, 7, 0));
    DestroyWindow(other);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PostMessageA(other, WM_USER, 0, 0));
}

TEST_F(UserLayer, QuitRequestFromOutsideAsksEveryWindowToClose)
{
    hooks::InjectQuit();
    auto seen = Only(Pump(), {WM_CLOSE});
    EXPECT_EQ(seen.size(), 1u);
}

// SIGTERM and SIGHUP (the terminal or the session gone) ask the program to
// end as the quit request does: every window is asked to close, and the
// process lives on to do it. (A signal ignored when the program started,
// as nohup leaves SIGHUP, stays ignored: such a case is skipped.)
TEST_F(UserLayer, TerminationAndHangUpSignalsAskEveryWindowToClose)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        struct sigaction current {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        if (current.sa_handler == SIG_IGN)
            continue;
        ASSERT_NE(current.sa_handler, SIG_DFL) << "no handler: the signal would end the process";
        // The window closed by the case before (its default procedure
        // destroys it) is made again.
        if (!IsWindow(window))
            window = CreateWindowExA(0, "UserLayerTest", "Loading...", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(raise(signal), 0);
        const std::vector<SeenMessage> seen = Pump();
        EXPECT_EQ(Only(seen, {WM_CLOSE}).size(), 1u);
        EXPECT_EQ(Only(seen, {WM_QUIT}).size(), 0u);
    }
}

// Another client destroys the window (a window closer, xdotool windowclose),
// also before the program has shown it, as a closer that finds the window as
// soon as it is made does: showing and hiding it return, and the window is
// asked to close once and closes through its default procedure.
TEST_F(UserLayer, AWindowDestroyedFromOutsideIsShownHiddenAndClosedWithoutWaitingForIt)
{
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "shown first" : "never shown");
        if (!IsWindow(window))
            window = CreateWindowExA(0, "UserLayerTest", "Loading...", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        if (shownFirst)
            ShowWindow(window, SW_SHOWNORMAL);
        if (!hooks::DestroyWindowFromOutside(window))
            GTEST_SKIP() << "the display is not X";
        ShowWindow(window, SW_SHOWNORMAL);
        ShowWindow(window, SW_HIDE);
        ShowWindow(window, SW_SHOWNORMAL);
        ASSERT_NO_FATAL_FAILURE(ExpectClosedOnceAsUsual());
    }
}

// A frame presented into the window after another client destroyed it and
// before the news of its end came: GLX's SwapBuffers fails with GLX's own
// BadDrawable, which closes the window as the news does, where Xlib's
// default ended the program with status 1.
TEST_F(UserLayer, AFramePresentedIntoAWindowDestroyedFromOutsideClosesIt)
{
    if (!hooks::DestroyWindowFromOutside(window) || !hooks::ReportPresentFailureFromServer(window))
        GTEST_SKIP() << "the display is not X or has no GLX";
    ASSERT_NO_FATAL_FAILURE(ExpectClosedOnceAsUsual());
}

// The renderer's probe draws in a hidden helper window of its own, which it
// destroys when done; the OpenGL library's last questions about it may be
// answered with an error after that (BadDrawable to GLX's
// GetDrawableAttributes), where Xlib's default ended the program with status
// 1 as it started. The program and its window go on as they were.
TEST_F(UserLayer, AnErrorAboutAGoneHelperWindowAfterItsWatchLeavesTheProgramAndItsWindow)
{
    if (!hooks::ReportLateErrorOnAGoneHelperWindow())
        GTEST_SKIP() << "the display is not X or has no GLX";
    EXPECT_TRUE(IsWindow(window));
}

// The OpenGL library asks the size of the window it draws into before each
// frame; for a window another client destroyed, the answer is no size at all
// (where Xlib writes nothing, and the library drew frames of whatever size it
// found in its memory).
TEST_F(UserLayer, AWindowDestroyedFromOutsideHasNoSizeForTheLibrariesThatDrawIntoIt)
{
    unsigned width = 0, height = 0;
    if (!hooks::GetWindowGeometryAsLibrariesSeeIt(window, width, height))
        GTEST_SKIP() << "the display is not X";
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 200u);
    ASSERT_TRUE(hooks::DestroyWindowFromOutside(window));
    EXPECT_FALSE(hooks::GetWindowGeometryAsLibrariesSeeIt(window, width, height));
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
}

// The window manager's frame around the window goes as the window does, and
// SDL may still ask where it lies as the program ends: an error about
// another client's window, which Xlib's default answered by ending the
// program with status 1 (a TERM under a window manager on a busy machine).
TEST_F(UserLayer, AskingWhereAnotherClientsGoneWindowLiesLeavesTheProgramAndItsWindow)
{
    if (!hooks::AskWhereAnotherClientsGoneWindowLies(window))
        GTEST_SKIP() << "the display is not X";
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(Only(Pump(), {WM_CLOSE}).empty()) << "the window was asked to close";
}

TEST_F(UserLayer, PeekWithoutRemovingThenGetTakesTheSameMessageAndSendAnswers)
{
    PostMessageA(window, WM_USER, 1, 2);
    PostMessageA(window, WM_USER + 2, 3, 4);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.hwnd, window);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    g_answer = 42;
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(SendMessageA(nullptr, WM_USER + 1, 0, 0), 0);
}

// A loop with nothing to draw waits on the queue: at once when a message is
// waiting (and the message stays queued), else for the time given.
TEST_F(UserLayer, MessageWaitReturnsForAWaitingMessageElseAfterItsTime)
{
    PostMessageA(window, WM_USER, 5, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_ALLINPUT), WAIT_OBJECT_0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);

    const DWORD start = GetTickCount();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - start, 50u);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    // Objects to wait for are not carried out.
    HANDLE none = nullptr;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &none, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(UserLayer, CursorIsHiddenBySettingNoneAndShownByTheClassCursor)
{
    EXPECT_TRUE(hooks::IsCursorShown());
    HCURSOR arrow = SetCursor(nullptr);
    EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(hooks::IsCursorShown());
    EXPECT_EQ(DefWindowProcA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, 0)),
              TRUE);
    EXPECT_TRUE(hooks::IsCursorShown());
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(hooks::IsCursorShown());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(hooks::IsCursorShown());
}

TEST_F(UserLayer, MessageBoxesGoToTheHandlerWithUtf8Texts)
{
    std::string text, caption;
    UINT type = 0;
    hooks::SetMessageBoxHandler([&](const std::string& t, const std::string& c, UINT k) {
        text = t;
        caption = c;
        type = k;
        return IDYES;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Gr\u00fc\u00dfe \u20ac", L"Fatal Error", MB_YESNO | MB_ICONHAND), IDYES);
    EXPECT_EQ(text, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(caption, "Fatal Error");
    EXPECT_EQ(type, MB_YESNO | MB_ICONHAND);
}

TEST_F(UserLayer, DesktopSizeCanBeSetForTests)
{
    hooks::SetDesktopSize(1280, 1024);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &rect));
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 1024);
    hooks::SetDesktopSize(0, 0);
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &rect));
    EXPECT_GT(rect.right, 0);
    EXPECT_GT(rect.bottom, 0);
}

} // namespace
