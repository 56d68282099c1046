# lock_places: two starts 0.05 s apart give one game (the second ends with 0, the first runs) where
# the instance lock's place (the profile's folder in the data folder) and the folder of the
# published windows are spoilt by the user's own leftovers: made 0775 or 0755 (made private then),
# TibboLumo.lock a dangling link, a folder

# The case's processes, marked by their environment (one_game).
mark="TIBBOLUMO_CASE=$run"
# The lock's place (the profile's folder in the data folder) and the
# folder of the published windows, spoilt alike.
app="$XDG_DATA_HOME/TibboLumo/tibbolumo"
for spoilt in open_folder dangling_link lock_folder; do
  XDG_RUNTIME_DIR="$run/$spoilt"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  rm -rf "$XDG_DATA_HOME/TibboLumo"
  mkdir -m 700 "$XDG_DATA_HOME/TibboLumo"
  for place in "$XDG_RUNTIME_DIR/vexo-windows" "$app"; do
    case $spoilt in
    open_folder) mkdir -m 775 "$place" ;;
    dangling_link)
      mkdir -m 700 "$place"
      ln -s "$run/followed" "$place/TibboLumo.lock"
      ;;
    lock_folder) mkdir -m 700 -p "$place/TibboLumo.lock/kept" ;;
    esac
  done
  [ "$spoilt" != open_folder ] || chmod 755 "$XDG_RUNTIME_DIR/vexo-windows"
  one_game "$spoilt" env "$mark" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
  for place in "$XDG_RUNTIME_DIR/vexo-windows" "$app"; do
    [ "$(stat -c %a "$place")" = 700 ] || fail "$spoilt: $place is not made private"
  done
  [ -f "$app/TibboLumo.lock" ] && [ ! -L "$app/TibboLumo.lock" ] || fail "$spoilt: no lock file in $app"
  [ ! -e "$run/followed" ] || fail "$spoilt: the link was followed"
  if [ $spoilt = lock_folder ]; then
    ls -d "$app"/TibboLumo.lock.bad-*/kept >/dev/null || fail "the folder in the lock's place is not kept aside"
  fi
done
