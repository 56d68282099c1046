# few_processes: run by a user held to 1, 2 or 4 processes (ulimit -u; only root can act as another
# user, whom the limit holds: else skipped, status 77): each scripted run draws its frames and ends
# by itself with 0, its profile saved, where the renderer waited for ever for the threads it could
# not start

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to run as a user the limit holds"; exit 77; }
stranger_place few-processes
mkdir -p "$place/data"
chmod 700 "$place/run"
chown "$user" "$place/run" "$place/cwd" "$place/data"
for limit in 1 2 4; do
  rm -rf "$place/data/TibboLumo"
  run_for_status env -C "$place/cwd" -u VEXO_NO_DIALOGS VEXO_QUIT_AFTER_FRAMES=60 XDG_RUNTIME_DIR="$place/run" \
    XDG_DATA_HOME="$place/data" timeout -s KILL 120 setpriv --reuid="$user" --regid="$user" --clear-groups \
    bash -c 'ulimit -u "$1" && exec "$2"' limit "$limit" "$place/app/$(basename "$program")" 2>"$work/stderr"
  [ "$status" -ne 137 ] || { cat "$work/stderr" >&2; fail "limit $limit: still running after 120 s"; }
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "limit $limit: $outcome"; }
  [ -f "$place/data/TibboLumo/tibbolumo/profile.dat" ] || fail "limit $limit: no profile saved"
done
