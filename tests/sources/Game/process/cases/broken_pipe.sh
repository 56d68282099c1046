# broken_pipe: a damaged profile, and standard output and error going to a pipe whose reader has
# gone (from the start, or after the first byte it read): a scripted run ends by itself with 0, the
# damaged file kept and the profile saved (not killed by SIGPIPE, status 141)

# A damaged profile (kept aside at the save, with a line on stderr), and
# the game's output and error going to a pipe whose reader has gone: from
# the start, and after the first byte it read (a sound library that
# complains of its device writes early). Each run ends by itself, with 0,
# and saves.
for reader in gone_at_start gone_after_a_byte; do
  rm -rf "$work/data"
  mkdir -p "$(dirname "$profile")"
  printf 'xx' >"$profile"
  case $reader in
  gone_at_start)
    # (Python ignores SIGPIPE for itself: the game gets the default back.)
    run_for_status python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
r, w = os.pipe()
os.close(r)
os.dup2(w, 1)
os.dup2(w, 2)
os.execvp(sys.argv[1], sys.argv[1:])' env VEXO_QUIT_AFTER_FRAMES=60 timeout 180 "$program"
    ;;
  gone_after_a_byte)
    # The game's output and error go to the pipe; the shell's own words (a
    # death of the game told by bash) to a file, never to a pipe gone.
    (
      exec 3>&1 2>"$work/shell.err"
      run_for_status errors_to 3 env SDL_AUDIODRIVER=alsa AUDIODEV=tibbolumo_no_such_device VEXO_QUIT_AFTER_FRAMES=60 \
        timeout 180 "$program"
      echo "$status" >"$work/status"
    ) | head -c 1 >/dev/null
    status=$(cat "$work/status")
    outcome=$(how_ended "$status")
    rm -f "$work/status"
    ;;
  esac
  [ "$status" -eq 0 ] || fail "$reader: $outcome"
  [ "$(profile_fields "$profile")" != none ] || fail "$reader: no profile saved"
  [ "$(cat "$profile.bad")" = xx ] || fail "$reader: the damaged profile is not kept"
done
