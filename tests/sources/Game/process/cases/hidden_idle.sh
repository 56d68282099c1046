# hidden_idle: the game's window unmapped by another client (xdotool windowunmap, as a desktop does
# to a window it minimises), once as soon as it shows (while the game starts) and once after the
# game drew into it: it stays unmapped, draws nothing and soon wants under 1 s of processor time a
# second, all its threads together (where it kept more than a core busy); mapped again, SIGTERM ends
# it with 0 (that drawing resumes is the application test's:
# GameApplication.AWindowTheDisplayStops...)

# How long the game's threads (the main loop, and those that draw for it)
# wanted the processor in a second of its life: nanoseconds on it plus
# waiting for it, so that a game starved by a busy machine still counts as
# busy.
wanted_ns() {
  local sum=0 on waiting rest task
  for task in /proc/"$pid"/task/*/schedstat; do
    read -r on waiting rest <"$task" 2>/dev/null || continue
    sum=$((sum + on + waiting))
  done
  echo "$sum"
}
quiet_second() {
  local before after
  before=$(wanted_ns)
  sleep 1
  after=$(wanted_ns)
  # Under a core's worth: a game that draws into its hidden window keeps
  # more than one busy (its own thread and those that draw for it).
  [ $((after - before)) -lt 1000000000 ]
}
# Three quiet seconds in a row (the start's loading may leave the loop
# waiting for pictures for a moment).
quiet() { quiet_second && quiet_second && quiet_second; }
# The window's map state as the server has it (IsViewable, IsUnMapped).
map_state() { xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Map State: *//p'; }
# The game has shown its window: the server maps it (the window exists,
# unmapped, from the start's first steps on).
viewable() { [ "$(map_state)" = IsViewable ]; }
# The game draws into its window: it shows more than one colour.
drawn() {
  local shown
  shown=$(xwd -silent -id "$id" 2>/dev/null | python3 -I -S "$process_dir/xwd_colours.py") &&
    [ "$(wc -l <<<"$shown")" -gt 1 ]
}
# The player hides the window as soon as it shows, while the game starts,
# and once the game has drawn into it: it stays hidden either way (the
# game does not show it again) and the game goes quiet.
for moment in at_once later; do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  "$program" 2>"$work/stderr" &
  pid=$!
  game_window() { id=$(xdotool search --all --pid "$pid" --name '^TibboLumo$' 2>/dev/null | head -n 1) && [ -n "$id" ]; }
  wait_until "$moment: the game's window to be found" game_window
  wait_until "$moment: the game's window to show" viewable
  [ "$moment" = at_once ] || wait_until "$moment: the game to draw into its window" drawn
  xdotool windowunmap "$id"
  wait_until "$moment: three seconds of the hidden game wanting under 1 s of processor time each" quiet
  [ "$(map_state)" = IsUnMapped ] || fail "$moment: the hidden window was shown again ($(map_state))"
  xdotool windowmap "$id"
  still_running "$pid" "$moment: while hidden, the game"
  terminate "$pid"
done
