# root_in_her_home: root's game started with another user's HOME (as sudo without -H leaves it), her
# data folder there or not yet: it makes, changes and writes nothing in her home, plays on a fresh
# profile and ends with 0; one line says that it saves no progress and one that it has no instance
# lock, each naming her folder (only root can act as two users: else skipped, status 77)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to act as two users"; exit 77; }
stranger_place root-in-her-home
home="$place/her"
for made in share none; do
  rm -rf "$home"
  mkdir -m 755 "$home"
  [ $made = none ] || mkdir -p -m 755 "$home/.local/share"
  chown -R "$user" "$home"
  before=$(find "$home" -printf '%p %m %u\n' | sort)
  run_for_status env -u XDG_DATA_HOME HOME="$home" VEXO_QUIT_AFTER_FRAMES=30 timeout 180 "$program" 2>"$work/stderr"
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$made: exit status $status"; }
  after=$(find "$home" -printf '%p %m %u\n' | sort)
  [ "$after" = "$before" ] || { cat "$work/stderr" >&2; fail "$made: her home was: $before; is: $after"; }
  folder="$home/.local/share"
  [ $made = share ] || folder="$home"
  grep -q "^Profile $home/.local/share/TibboLumo/tibbolumo/profile.dat .*: the game plays on a fresh profile, .* and saves no progress$" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$made: no line says that the game saves no progress"; }
  grep -q "^TibboLumo has no instance lock: no folder of the user's own where the data it guards lies (.*$folder, a folder of another user.*): a second start will not be caught$" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$made: no line names her folder"; }
done
