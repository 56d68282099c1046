# won_level_kept: a level won and the game ended while its end sequence plays (the field clearing,
# before the finish window): the win is kept. On an X server of the case's own (1024 x 768) under a
# window manager (openbox), a fresh profile, the game as a player meets it: the main menu's play
# button, level 1's button, then taps on the level's floor until its goal is reached; level 1 is
# the game's own with its floor made one red group holding a monster and a goal of one monster, so
# that one tap wins it. Once the game notes the goal reached, it is ended by its window's close
# (Alt+F4, which the window manager turns into a request to close) or by SIGTERM: status 0, and
# the profile holds level 1 completed and level 2 opened
# ctest: RESOURCE_LOCK own_x_server
# ctest: TIMEOUT 480

dump="$(dirname "$tests_program")/profiledump"
[ -x "$dump" ] || fail "no profiledump beside $tests_program"
unpack_program
# The floor row (candy1 .. candy12) all red, a monster in its middle, and
# one monster to collect.
python3 - "$pack/common/data/levels/level1.xml" <<'LEVEL' || fail "level 1 could not be changed"
import re, sys
path = sys.argv[1]
text = open(path).read()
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
open(path, "w").write(text)
LEVEL
repack_program

start_xvfb -screen 0 1024x768x24 || fail "no X server of the case's own"
start_window_manager

# A fresh profile starts fullscreen over the whole screen: the picture's
# design pixels (1024 x 768) are the screen's, y downward.
for way in close TERM; do
  rm -rf "$work/data" "$work/screens"
  mkdir -p "$work/data"
  TIBBOLUMO_SCREEN_LOG="$work/screens" "$program" 2>"$work/stderr" &
  pid=$!
  wait_until "$way: the main menu" screen_logged "shown MainMenuScreen"
  tap_until 512 418 "shown LevelSelectScreen"
  tap_until 287 280 "shown GameScreen"
  # The floor row lies along the bottom of the picture.
  tap_until 512 730 "won 1"
  if [ "$way" = close ]; then
    game_window() { id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
    wait_until "$way: the game's window to be found" game_window
    close_by_alt_f4 "$pid" "$way"
  else
    kill -TERM "$pid"
    run_for_status wait "$pid"
  fi
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$way: $outcome"; }
  run_for_status "$dump" "$profile" >"$work/profile.txt" 2>&1
  [ "$status" -eq 0 ] || { cat "$work/profile.txt" >&2; fail "$way: the profile does not read (profiledump: $outcome)"; }
  # "level N TYPE LOCKED FLAGS": completed is bit 1 of the flags.
  read -r locked flags < <(awk '$1 == "level" && $2 == 1 { print $4, $5 }' "$work/profile.txt")
  [ -n "${flags:-}" ] && [ $((flags & 2)) -ne 0 ] ||
    fail "$way: the level won during its end sequence is not kept: $(grep '^level 1 ' "$work/profile.txt")"
  [ "$(awk '$1 == "level" && $2 == 2 { print $4 }' "$work/profile.txt")" = 0 ] ||
    fail "$way: level 2 is not opened: $(grep '^level 2 ' "$work/profile.txt")"
done
end_helper "$manager" "the window manager (openbox)"
stop_xvfb
