# ending_after_quit: the win that completes the game, then the game ended at its finish window (by its
# window's close, Alt+F4, which the window manager (openbox) turns into a request to close, and by
# SIGTERM): status 0, and the next start goes from the main menu to the completion screen, once: back
# from it to the main menu, and the start after that goes from its main menu to the level selection
# without it. On an X server of the case's own (1024 x 768), the game as a player meets it: the main
# menu's play button, level 1's button, a tap on the level's floor; the catalogue holds level 1 alone,
# made to be won by one tap (its floor one red group holding a monster, a goal of one monster), so
# that its first win completes the game. profiledump's "gameCompleted" is 2 while the ending is due,
# 1 once it has shown
# ctest: RESOURCE_LOCK own_x_server
# ctest: TIMEOUT 480

dump="$(dirname "$tests_program")/profiledump"
[ -x "$dump" ] || fail "no profiledump beside $tests_program"
unpack_program
python3 - "$pack/common/data/levels/level1.xml" "$pack/common/data/levels/levels.list" <<'LEVEL' ||
import re, sys
level, catalogue = sys.argv[1], sys.argv[2]
text = open(level).read()
def floor(match):
    number = int(match.group(1))
    if number > 12:
        return match.group(0)
    kind = "Starred" if number == 6 else "Normal"
    return re.sub(r"candy/\w+/\d+<", "candy/%s/0<" % kind, match.group(0))
text, changed = re.subn(r'<Item Name="candy(\d+)">.*?</Item>', floor, text, flags=re.S)
text, goals = re.subn(r'(<Property Name="starCountGoal">\s*<string>)\d+', r"\g<1>1", text)
if changed < 12 or goals != 1:
    sys.exit(1)
open(level, "w").write(text)
listed = open(catalogue).read()
listed, others = re.subn(r'\s*<[A-Za-z]+ [^>]*FileName="(?!level1")[^"]*"[^>]*/>', "", listed)
if others < 1 or 'FileName="level1"' not in listed:
    sys.exit(1)
open(catalogue, "w").write(listed)
LEVEL
  fail "level 1 and the catalogue could not be changed"
repack_program

start_xvfb -screen 0 1024x768x24 || fail "no X server of the case's own"
start_window_manager

# A fresh profile starts fullscreen over the whole screen: the picture's
# design pixels (1024 x 768) are the screen's, y downward.
# start_game [skip]: the game, up to its main menu; "skip" skips the logos
# with the back key (Escape), where no ending can be due.
start_game() {
  rm -f "$work/screens"
  TIBBOLUMO_SCREEN_LOG="$work/screens" "$program" 2>"$work/stderr" &
  pid=$!
  if [ "${1:-}" = skip ]; then
    wait_until "$way: the splash screen" screen_logged "shown SplashScreen"
    while [ "$(tail -n 1 "$work/screens")" = "shown SplashScreen" ]; do
      xdotool key Escape
      sleep 0.5
    done
  fi
  wait_until "$way: the main menu" screen_logged "shown MainMenuScreen"
}
end_game() {
  kill -TERM "$pid"
  run_for_status wait "$pid"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way, $1: $outcome"; }
}
ending_byte() {
  run_for_status "$dump" "$profile" >"$work/profile.txt" 2>&1
  [ "$status" -eq 0 ] || { cat "$work/profile.txt" >&2; fail "$way: the profile does not read (profiledump: $outcome)"; }
  sed -n 's/^gameCompleted //p' "$work/profile.txt"
}
for way in close TERM; do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  start_game skip
  tap_until 512 418 "shown LevelSelectScreen"
  tap_until 287 388 "shown GameScreen"
  # The floor row lies along the bottom of the picture.
  tap_until 512 730 "won 1"
  wait_until "$way: the finish window" screen_logged "window FinishWindow"
  if [ "$way" = close ]; then
    game_window() { id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
    wait_until "$way: the game's window to be found" game_window
    close_by_alt_f4 "$pid" "$way"
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way, the first start: $outcome"; }
  else
    end_game "the first start"
  fi
  [ "$(ending_byte)" = 2 ] || fail "$way: after the quit the profile holds gameCompleted $(ending_byte), not 2 (due)"

  # The next start: the completion screen, then back to the main menu.
  start_game
  tap_until 512 418 "shown GameCompleteScreen" "shown LevelSelectScreen"
  screen_logged "shown GameCompleteScreen" || fail "$way: the next start showed no completion screen ($(tr '\n' ' ' <"$work/screens"))"
  back() { sed -n '/^shown GameCompleteScreen$/,$p' "$work/screens" | grep -qx "shown MainMenuScreen"; }
  until back; do
    xdotool mousemove 512 384 click 1
    sleep 0.5
    screen_logged "shown LevelSelectScreen" && fail "$way: the level selection came before the way back from the completion screen"
  done
  end_game "the start after the quit"
  [ "$(grep -cx "shown GameCompleteScreen" "$work/screens")" = 1 ] || fail "$way: the completion screen came more than once"
  [ "$(ending_byte)" = 1 ] || fail "$way: after the completion screen the profile holds gameCompleted $(ending_byte), not 1"

  # Once: the start after that goes from the main menu to the level selection.
  start_game skip
  tap_until 512 418 "shown LevelSelectScreen" "shown GameCompleteScreen"
  ! screen_logged "shown GameCompleteScreen" || fail "$way: the completion screen came again at a later start"
  end_game "a later start"
done
end_helper "$manager" "the window manager (openbox)"
stop_xvfb
