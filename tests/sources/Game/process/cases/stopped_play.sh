# stopped_play: the game stopped (SIGSTOP) for 30 s and continued: the play time saved is at most
# the time it ran less the stop

# Stopped (SIGSTOP) for 30 s while it runs, then continued: the stop is
# no play. The play time saved is at most the time the game ran, less the
# stop.
begin=$(date +%s%N)
TIBBOLUMO_SCREEN_LOG="$work/screens" "$program" -nofullscreen 2>"$work/stderr" &
pid=$!
# Stopped in its main loop (which notes the screens shown), not before.
looping() { [ -s "$work/screens" ]; }
wait_until "the game's main loop to show a screen" looping
kill -STOP "$pid"
stopped=$(date +%s%N)
sleep 30
# The main thread's processor time (clock ticks).
main_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat"; }
ticks=$(main_ticks)
kill -CONT "$pid"
continued=$(date +%s%N)
# Frames after the continue: the main thread has run on for 0.2 s.
ran_on() { [ $(($(main_ticks) - ticks)) -ge 20 ]; }
wait_until "the game to run on after the continue" ran_on
terminate "$pid"
ended=$(date +%s%N)
read -r version seconds <<<"$(profile_fields "$profile")"
[ "$version" = 3 ] || fail "no profile saved"
most=$((((ended - begin) - (continued - stopped)) / 1000000000 + 1))
[ "$seconds" -le "$most" ] ||
  fail "a play time of $seconds s, over a run of $(((ended - begin) / 1000000000)) s with $(((continued - stopped) / 1000000000)) s stopped"
