# lock_surroundings: one user's starts with other surroundings share one game: a game started with
# one XDG_RUNTIME_DIR, then a start with another one (and, as root, one without XDG_RUNTIME_DIR, as
# sudo, su, cron and ssh start programs; else that part is left out): the later start ends with 0
# and nothing on stderr, raises the game's window over one that covers it, and no second window
# comes

# The window of the game, found by its process, and what lies on top.
window_of() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "TibboLumo":.*/\1/p' |
    while read -r id; do
      if [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = \([0-9]*\)$/\1/p')" = "$1" ]; then
        echo "$id"
      fi
    done | head -n 1
}
# Game A as one user's session starts it, then a start B with other
# surroundings ("env" arguments), with A's window covered by another.
later_start() {
  local label=$1 game game_window cover cover_name later status
  shift
  "${game_command[@]}" "${first_env[@]}" "$game_program" 2>"$work/first.err" &
  game=$!
  # Shown as it stays (a fresh profile's game fills the desktop), so that
  # nothing of the game's own start lifts it over the cover later.
  has_window() {
    local id
    id=$(window_of "$game")
    [ -n "$id" ] && xwininfo -id "$id" | grep -q "geometry ${desktop_width}x${desktop_height}+0+0"
  }
  wait_until "$label: the game's window" has_window
  game_window=$(window_of "$game")
  cover_name="tibbolumo-cover-$$-$label"
  xev -name "$cover_name" -geometry "${desktop_width}x${desktop_height}+0+0" >/dev/null 2>&1 &
  cover=$!
  top_window() {
    xwininfo -root -children |
      sed -n "s/^ *\\($game_window\\) .*/game/p; s/^ *0x[0-9a-f]* \"$cover_name\".*/cover/p" | head -n 1
  }
  covered() { [ "$(top_window)" = cover ]; }
  wait_until "$label: the covering window to show over the game's" covered
  "${game_command[@]}" "$@" "$game_program" 2>"$work/second.err" &
  later=$!
  # The later start's process is the program (env and setpriv run it in
  # their place): a window of its own is a second game.
  ends_alone() {
    [ -z "$(window_of "$later")" ] || fail "$label: the later start shows a second game window"
    ! kill -0 "$later" 2>/dev/null
  }
  wait_until "$label: the later start to end" ends_alone
  run_for_status wait "$later"
  [ "$status" -eq 0 ] || { cat "$work/second.err" >&2; fail "$label: the later start ended ($outcome)"; }
  [ ! -s "$work/second.err" ] || { cat "$work/second.err" >&2; fail "$label: the later start wrote to stderr"; }
  on_top() { [ "$(top_window)" = game ]; }
  wait_until "$label: the game's window to be raised over the covering one" on_top
  end_helper "$cover" "$label: the covering window (xev)"
  [ "$(xwininfo -root -children | grep -c '"TibboLumo":')" -ge 1 ] || fail "$label: no game window"
  still_running "$game" "$label: the game"
  terminate "$game"
}
mkdir -m 700 "$run/a" "$run/b"
game_command=(env)
game_program=$program
first_env=(XDG_RUNTIME_DIR="$run/a")
later_start other_runtime XDG_RUNTIME_DIR="$run/b"
[ -f "$profile" ] || fail "no profile saved"
if [ "$(id -u)" -eq 0 ]; then
  # As another user, whose folder in /tmp is the case's own.
  stranger_place lock-surroundings
  trap 'end_jobs "$?"; rm -rf "$place" "$run" "/tmp/vexo-windows-$user"' EXIT
  mkdir -m 700 "$place/data"
  chmod 700 "$place/run"
  chown "$user" "$place/data" "$place/run" "$place/cwd"
  game_command=(setpriv --reuid="$user" --regid="$user" --clear-groups env -C "$place/cwd")
  game_program="$place/app/$(basename "$program")"
  first_env=(XDG_RUNTIME_DIR="$place/run" XDG_DATA_HOME="$place/data" HOME="$place/data")
  later_start no_runtime -u XDG_RUNTIME_DIR XDG_DATA_HOME="$place/data" HOME="$place/data"
  [ -f "$place/data/TibboLumo/tibbolumo/profile.dat" ] || fail "no_runtime: no profile saved"
fi
