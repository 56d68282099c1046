# package_not_a_file: data.pak a FIFO (which no one writes to: its open must not wait), a folder, a
# link to /dev/zero, or a package whose settings file is in it twice with the first copy damaged: the
# start ends by itself with 1, naming the package and the remedy, "reinstall the game"

pak="$(dirname "$program")/data.pak"
mkdir -p "$work/app"
cp "${program_files[@]}" "$work/app/"
for kind in fifo folder zero twice; do
  rm -rf "$work/app/data.pak"
  case $kind in
  fifo) mkfifo "$work/app/data.pak" ;;
  folder) mkdir "$work/app/data.pak" ;;
  zero) ln -s /dev/zero "$work/app/data.pak" ;;
  twice)
    # The first copy's bytes changed under a checksum of the right ones.
    python3 - "$pak" "$work/app/data.pak" <<'PY'
import struct, sys, warnings, zipfile, zlib
warnings.simplefilter("ignore")
name = "common/data/settings.xml"
source = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], "w") as out:
    for info in source.infolist():
        data = source.read(info.filename)
        if info.filename == name:
            bad = bytearray(data)
            bad[len(bad) // 2] ^= 0x55
            first = zipfile.ZipInfo(name)
            out.writestr(first, bytes(bad))
            offset = out.infolist()[-1].header_offset
            crc = zlib.crc32(data) & 0xFFFFFFFF
        out.writestr(info, data)
package = bytearray(open(sys.argv[2], "rb").read())
struct.pack_into("<I", package, offset + 14, crc)
entry = package.find(b"PK\x01\x02")
while entry != -1:
    if struct.unpack_from("<I", package, entry + 42)[0] == offset:
        struct.pack_into("<I", package, entry + 16, crc)
    entry = package.find(b"PK\x01\x02", entry + 4)
open(sys.argv[2], "wb").write(package)
PY
    ;;
  esac
  run_for_status timeout 120 "$work/app/tibbolumo" 2>"$work/stderr"
  [ "$status" -ne 124 ] || fail "$kind: the start did not end by itself"
  [ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "$kind: $outcome"; }
  grep -q ': reinstall the game$' "$work/stderr" || { cat "$work/stderr" >&2; fail "$kind: no remedy"; }
  grep -q 'data\.pak' "$work/stderr" || { cat "$work/stderr" >&2; fail "$kind: the package is not named"; }
done
[ "$(windows | wc -l)" -eq 0 ] || fail "a window was made"
