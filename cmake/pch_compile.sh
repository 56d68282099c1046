#!/usr/bin/env bash
# pch_compile.sh ROOT [--ccache=CCACHE] COMPILER ARGS...
#
# Compiles a precompiled header (the compiler's command line follows ROOT),
# then writes OUTPUT.sum beside it: a checksum of the compiler, its command
# line and every file the header reads, with ROOT taken out of names and
# text. The compiler's .gch differs from run to run even for the same
# sources, so ccache, told to look for the .sum (pch_external_checksum), keys
# the files built with the header on what the header holds: the same sources
# give the same key in every clone and every run, and a changed byte in any
# header gives a new one.
#
# With --ccache the header itself is compiled through that ccache in its
# depend mode, which keys the result on the bytes of every file the header
# read (never on the preprocessor's output, which drops the comments that the
# compiler checks when it uses the header): another clone, or the same
# sources again, take the header from the cache.
set -euo pipefail
root="$1"
shift
cache=()
case "${1:-}" in
  --ccache=*)
    cache=(env CCACHE_DEPEND=1 "${1#--ccache=}")
    shift
    ;;
esac
"${cache[@]}" "$@"
out=""
depfile=""
prev=""
for arg in "$@"; do
  case "$prev" in
    -o) out="$arg" ;;
    -MF) depfile="$arg" ;;
  esac
  prev="$arg"
done
case "$out" in
  *.gch) ;;
  *) exit 0 ;;
esac
if [ -z "$depfile" ] || [ ! -f "$depfile" ]; then
  rm -f "$out.sum"
  exit 0
fi
mapfile -t files < <(sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile" | tr -s ' \t' '\n\n' | sed '/^$/d')
{
  "${@:1:1}" --version
  printf '%s\n' "$@"
  printf '%s\n' "${files[@]}"
  cat -- "${files[@]}"
} | sed "s#${root}##g" | sha256sum | cut -d' ' -f1 > "$out.sum.tmp"
mv -f "$out.sum.tmp" "$out.sum"
