# fullscreen_round: a fresh profile starts fullscreen; SIGTERM exits 0 and saves it; the application
# test toggles it with Alt+Enter (TESTS_PROGRAM); the next start is a centred 1024 x 768 window, and
# SIGTERM keeps fullscreen 0

[ -n "$tests_program" ] || fail "the application tests are needed"
"$program" &
pid=$!
wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
terminate "$pid"
[ -f "$profile" ] || fail "no profile saved"
[ "$(fullscreen_byte)" = 1 ] || fail "fullscreen $(fullscreen_byte) after a fullscreen run"
# Through the runner of the test programs' suites, which fails when the case
# is no longer there (a bare --gtest_filter passes with no case).
TIBBOLUMO_TEST_DATA_HOME="$work/data" bash "$process_dir/../../../support/gtest_suite.sh" "$tests_program" \
  'Application.AFreshProfileStartsFullscreenOnTheSplashScreenAndAltEnterGivesACentredWindow' 120 >"$work/toggle.log" 2>&1 ||
  { cat "$work/toggle.log" >&2; fail "the Alt+Enter run failed"; }
[ "$(fullscreen_byte)" = 0 ] || fail "fullscreen $(fullscreen_byte) after Alt+Enter"
"$program" &
pid=$!
# Centred: the frame's left and top are (desktop - window) / 2 with the frame.
wait_window "1024x768\\+[0-9]+\\+[0-9]+"
geometry=$(windows | head -n 1)
x=${geometry#*+}
x=${x%%+*}
[ $((x - (desktop_width - 1024) / 2)) -le 8 ] && [ $(((desktop_width - 1024) / 2 - x)) -le 8 ] ||
  fail "window at $geometry is not centred"
terminate "$pid"
[ "$(fullscreen_byte)" = 0 ] || fail "fullscreen $(fullscreen_byte) after a windowed run"
