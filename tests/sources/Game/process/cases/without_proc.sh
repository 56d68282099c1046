# without_proc: with /proc hidden (a mount namespace of its own, /proc unmounted), the program started
# by its name through PATH from a folder of mode 1777 where another user put a program named as the
# game's own (tibbolumo-game) starts the game beside it, never the one in the working folder: by root,
# by another user, and through an installed link in a bin/ folder (beside which lies another such
# program) to the program; the game then says that its folder is not known (no /proc names it) and
# ends with 1 (needs root to hide /proc and act as other users: else skipped, status 77). On an X
# server of the case's own: a game of another check on the display would be raised by each start, which
# then ends with 0 before it looks for its folder
# ctest: RESOURCE_LOCK own_x_server

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to hide /proc and to act as other users"; exit 77; }
start_xvfb || fail "no X server of the case's own"
stranger_place without-proc
name=$(basename "$program")
chmod 1777 "$place/cwd"
mkdir "$place/bin" "$place/data"
ln -s ../app/"$name" "$place/bin/$name"
chmod 700 "$place/run"
chown "$user" "$place/run" "$place/data"
# The planted programs note who ran them, in the open folder.
plant() {
  printf '#!/bin/sh\ntouch "%s/planted-ran-$(id -u)"\n' "$place/cwd" >"$1/tibbolumo-game"
  chmod 755 "$1/tibbolumo-game"
  chown nobody "$1/tibbolumo-game"
}
plant "$place/cwd"
plant "$place/bin"

# start LABEL FOLDER_ON_PATH [setpriv OPTIONS...]: the program by name, in a namespace without /proc;
# with the data and runtime folders of the user it runs as (root's are the case's own: a runtime
# folder of another user's is not taken, and root's fallback in /tmp is every root game's on the
# machine, whose published windows a start would raise).
start() {
  local label=$1 folder=$2 data=$work/data runtime=$run
  shift 2
  if [ $# -gt 0 ]; then data=$place/data runtime=$place/run; fi
  run_for_status env -C "$place/cwd" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" \
    VEXO_QUIT_AFTER_FRAMES=30 timeout 120 unshare -m bash -c \
    'umount -l /proc && [ ! -e /proc/self ] && PATH="$1:$PATH" exec "${@:3}" "$2"' hide "$folder" "$name" "$@" \
    2>"$work/stderr"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$label: $outcome"; }
  if ls "$place/cwd"/planted-ran-* >/dev/null 2>&1; then
    fail "$label: the program another user put in the working folder ran ($(cd "$place/cwd" && echo planted-ran-*))"
  fi
  grep -q "^Description: The program's folder is not known" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$label: the game beside the program did not run"; }
}
start "root" "$place/app"
start "another user" "$place/app" setpriv --reuid="$user" --regid="$user" --clear-groups
start "root through a link" "$place/bin"
start "another user through a link" "$place/bin" setpriv --reuid="$user" --regid="$user" --clear-groups
stop_xvfb
