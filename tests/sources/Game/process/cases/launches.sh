# launches: after a scripted run (VEXO_QUIT_AFTER_FRAMES) the program folder's play.url is opened
# with xdg-open (a recording one first on PATH); fscommand/wgame.exe never runs

mkdir -p "$work/app/fscommand" "$work/bin"
cp "${program_files[@]}" "$(dirname "$program")/data.pak" "$work/app/"
printf '[InternetShortcut]\r\nURL=https://example.org/play?a=1;b $(x)\r\n' >"$work/app/play.url"
printf '#!/bin/sh\ntouch "%s/wgame_ran"\n' "$work" >"$work/app/fscommand/wgame.exe"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >>"%s/xdg_open.log"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/app/fscommand/wgame.exe" "$work/bin/xdg-open"
PATH="$work/bin:$PATH" VEXO_QUIT_AFTER_FRAMES=5 run_for_status "$work/app/tibbolumo" 2>"$work/stderr"
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$outcome"; }
# xdg-open runs as a child of its own, perhaps still after the game ended.
wait_until "xdg-open to run" test -f "$work/xdg_open.log"
[ "$(cat "$work/xdg_open.log" 2>/dev/null)" = $'1\nhttps://example.org/play?a=1;b $(x)' ] ||
  fail "xdg-open got: $(cat "$work/xdg_open.log" 2>/dev/null)"
[ ! -e "$work/wgame_ran" ] || fail "wgame.exe ran"
[ -f "$profile" ] || fail "no profile saved"
