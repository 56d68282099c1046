# second_profile: one game per user and profile, not per user: while a game runs on one data folder, a
# start on another one (another XDG_DATA_HOME and HOME, the same folder of published windows, as every
# start of root's shares /tmp/vexo-windows-0) runs a game of its own beside it, nothing on stderr about
# the first; then a later start on either data folder raises that folder's game (the topmost of the two
# windows then) and ends with 0 and nothing on stderr, no third window; both games end with 0, each
# profile saved in its own folder

mkdir -p -m 700 "$work/a" "$work/b" "$work/home-a" "$work/home-b"
environment_a=(TIBBOLUMO_GAME=a XDG_DATA_HOME="$work/a" HOME="$work/home-a")
environment_b=(TIBBOLUMO_GAME=b XDG_DATA_HOME="$work/b" HOME="$work/home-b")
# The window of the game marked with the letter given ("" while it has none).
window_of() { mark="TIBBOLUMO_GAME=$1" marked_windows | head -n 1; }
# The letter of the topmost of the two games' windows: xwininfo lists the
# root's children top first.
topmost() {
  local a b
  a=$(window_of a) b=$(window_of b)
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
    awk -v a="$a" -v b="$b" '!top && $1 == a { top = "a" } !top && $1 == b { top = "b" } END { print top }'
}
env "${environment_a[@]}" "$program" 2>"$work/a.err" &
game_a=$!
shown_a() { kill -0 "$game_a" 2>/dev/null || fail "the first game ended"; [ -n "$(window_of a)" ]; }
wait_until "the first game's window" shown_a
env "${environment_b[@]}" "$program" 2>"$work/b.err" &
game_b=$!
shown_b() {
  kill -0 "$game_b" 2>/dev/null || { cat "$work/b.err" >&2; fail "the start on another profile ended"; }
  [ -n "$(window_of b)" ]
}
wait_until "the second profile's game's window" shown_b
[ "$(windows | wc -l)" -eq 2 ] || fail "$(windows | wc -l) windows with two games"
! grep -q . "$work/b.err" || { cat "$work/b.err" >&2; fail "the second profile's game wrote to stderr"; }
# Each later start raises its own profile's game: the other one's first.
for letter in a b a; do
  if [ $letter = a ]; then later_environment=("${environment_a[@]}"); else later_environment=("${environment_b[@]}"); fi
  env "${later_environment[@]}" "$program" 2>"$work/later.err" &
  later=$!
  later_ends() {
    [ "$(windows | wc -l)" -le 2 ] || { cat "$work/later.err" >&2; fail "later start on $letter: three games run"; }
    ! kill -0 "$later" 2>/dev/null
  }
  wait_until "the later start on $letter to end" later_ends
  run_for_status wait "$later"
  [ "$status" -eq 0 ] || { cat "$work/later.err" >&2; fail "the later start on $letter ended with $status"; }
  [ ! -s "$work/later.err" ] || { cat "$work/later.err" >&2; fail "the later start on $letter wrote to stderr"; }
  raised() { [ "$(topmost)" = $letter ]; }
  wait_until "$letter's game to be raised" raised
done
terminate "$game_a"
terminate "$game_b"
for letter in a b; do
  [ "$(profile_fields "$work/$letter/TibboLumo/tibbolumo/profile.dat")" != none ] || fail "no profile saved on $letter"
done
