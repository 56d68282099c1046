# failed_final_save: the data folder on a read-only disk, then on a full one (tmpfs mounts of the
# case's own: skipped, 77, where none can be mounted): the save at the end of a scripted run fails,
# one line names the real cause, and the exit status is 4; a profile made read-only by its user is
# not saved on purpose: a line, and status 0
# ctest: TIMEOUT 480

export VEXO_QUIT_AFTER_FRAMES=20
disk="$work/disk"
mkdir -p "$disk"
trap 'end_jobs "$?"; umount "$disk" 2>/dev/null || true; rm -rf "$run"' EXIT
mount -t tmpfs -o size=256k none "$disk" 2>/dev/null || { echo "skipped: no tmpfs can be mounted"; exit 77; }
umount "$disk"
for kind in read-only full; do
  if [ "$kind" = read-only ]; then
    mount -t tmpfs -o ro,size=256k none "$disk"
    cause="cannot create the folder $disk/TibboLumo: Read-only file system"
  else
    mount -t tmpfs -o size=256k none "$disk"
    mkdir -p "$disk/TibboLumo/tibbolumo"
    dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
    cause="cannot (write|flush) the temporary file( to disk)?: No space left on device"
  fi
  XDG_DATA_HOME="$disk" run_for_status timeout 120 "$program" -nofullscreen 2>"$work/stderr"
  umount "$disk"
  [ "$status" -eq 4 ] || { cat "$work/stderr" >&2; fail "$kind: $outcome, not 4"; }
  grep -Eqx "Profile not saved to $disk/TibboLumo/tibbolumo/profile.dat: $cause" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "$kind: no line names the cause"; }
done
# Read-only by the user's choice: kept as it is, and no failure.
timeout 120 "$program" -nofullscreen 2>"$work/stderr" || { cat "$work/stderr" >&2; fail "a first run failed"; }
chmod a-w "$profile"
cp "$profile" "$work/kept"
run_for_status timeout 120 "$program" -nofullscreen 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "read-only profile: $outcome"; }
grep -qxF "Profile not saved to $profile: the file is read-only" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "read-only profile: no line says so"; }
cmp -s "$profile" "$work/kept" || fail "the read-only profile was written"
