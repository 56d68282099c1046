# one_profile: one profile, one game, whatever path leads to it: a game runs, then a later start
# whose data folder reaches the same profile by another path, with a runtime folder of its own (it
# finds the game's window only through the instance lock), ends with 0 and nothing on stderr, the
# game's window the only one: the application's folder the user's link to another one, and its
# target; XDG_DATA_HOME a link to the data folder; profile.dat in two data folders a link to one
# file; the lock file removed while the game runs; and, with one runtime folder, the folder of the
# published windows removed, or moved away, while the game runs

# The case's processes, marked by their environment.
mark="TIBBOLUMO_CASE=$run"
# The game started with first_env, then, once its window shows and the
# function `between` has run, a later start with second_env.
later_start_ends() {
  local label=$1 game later
  env "$mark" "${first_env[@]}" "$program" 2>"$work/first.err" &
  game=$!
  shown() { [ "$(marked_windows | wc -l)" -ge 1 ]; }
  wait_until "$label: the game's window" shown
  "$between"
  env "$mark" "${second_env[@]}" "$program" 2>"$work/second.err" &
  later=$!
  ends_alone() {
    [ "$(marked_windows | wc -l)" -lt 2 ] || { cat "$work"/*.err >&2; fail "$label: two games run"; }
    ! kill -0 "$later" 2>/dev/null
  }
  wait_until "$label: the later start to end" ends_alone
  run_for_status wait "$later"
  [ "$status" -eq 0 ] || { cat "$work/second.err" >&2; fail "$label: the later start ended ($outcome)"; }
  [ ! -s "$work/second.err" ] || { cat "$work/second.err" >&2; fail "$label: the later start wrote to stderr"; }
  still_running "$game" "$label: the game"
  [ "$(marked_windows | wc -l)" -eq 1 ] || fail "$label: $(marked_windows | wc -l) windows"
  terminate "$game"
}
nothing() { :; }
remove_lock_file() {
  rm "$work/own/TibboLumo/tibbolumo/TibboLumo.lock" || fail "no lock file to remove"
}
remove_windows_folder() {
  [ -d "$run/a/vexo-windows" ] || fail "no folder of published windows to remove"
  rm -rf "$run/a/vexo-windows"
}
move_windows_folder() {
  [ -d "$run/a/vexo-windows" ] || fail "no folder of published windows to move"
  rm -rf "$run/a/moved"
  mv "$run/a/vexo-windows" "$run/a/moved"
}
mkdir -m 700 "$run/a" "$run/b"
for path in application_link data_link profile_link lock_removed windows_removed windows_moved; do
  rm -rf "$work/own" "$work/other" "$work/linked" "$work/shared"
  mkdir -p -m 700 "$work/own/TibboLumo" "$work/other"
  first_env=(XDG_DATA_HOME="$work/own" XDG_RUNTIME_DIR="$run/a")
  second_env=(XDG_DATA_HOME="$work/other" XDG_RUNTIME_DIR="$run/b")
  between=nothing
  case $path in
  application_link) ln -s "$work/own/TibboLumo" "$work/other/TibboLumo" ;;
  data_link) second_env=(XDG_DATA_HOME="$work/linked" XDG_RUNTIME_DIR="$run/b"); ln -s "$work/own" "$work/linked" ;;
  profile_link)
    mkdir -m 700 "$work/shared"
    mkdir -p -m 700 "$work/own/TibboLumo/tibbolumo" "$work/other/TibboLumo/tibbolumo"
    ln -s "$work/shared/profile.dat" "$work/own/TibboLumo/tibbolumo/profile.dat"
    ln -s "$work/shared/profile.dat" "$work/other/TibboLumo/tibbolumo/profile.dat"
    ;;
  lock_removed) second_env=(XDG_DATA_HOME="$work/own" XDG_RUNTIME_DIR="$run/b"); between=remove_lock_file ;;
  windows_removed) second_env=("${first_env[@]}"); between=remove_windows_folder ;;
  windows_moved) second_env=("${first_env[@]}"); between=move_windows_folder ;;
  esac
  later_start_ends "$path"
done
