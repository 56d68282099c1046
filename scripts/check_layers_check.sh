#!/usr/bin/env bash
# Checks of scripts/check_layers.py that need more than one run over a tree:
#   check_layers_check.sh CASE WORK_FOLDER BUILD
# CASE:
#   shadowed  a header of the tree that appears beside the file that includes
#             it, where a system header of the same name was found before
#             (vexo/zip.h beside the system's zip.h), is judged at the next
#             run: nothing of the first run's reading stands for the second.
#   recorded  a tree built by ninja is judged from what the compiler recorded
#             of each object (no preprocessor run for a clean object), and
#             still named: an include that now leads elsewhere than the
#             compiler went (a shadowing header, not yet built), a POSIX
#             header a header of tools/ includes, one included through a
#             macro.
# BUILD is the project's build folder (its commands compile the planted
# sources of "shadowed"). Exits 0 when the check holds, 1 naming what did not.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case_name=$1
work=$2
build=$3
check="$root/scripts/check_layers.py"
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS REGEX ROOT BUILD: runs the check and requires its exit status
# and a line of its output (stdout and stderr).
expect() {
  local want=$1 pattern=$2 status=0
  python3 "$check" "$3" "$4" >"$work/out" 2>&1 || status=$?
  cat "$work/out"
  [ "$status" -eq "$want" ] || fail "the check ended with status $status, not $want"
  grep -Eq -- "$pattern" "$work/out" || fail "no line of the check's output matches: $pattern"
}

posix=': a POSIX header \(/[^)]*/unistd.h\)$'
case "$case_name" in
  shadowed)
    tree="$work/tree"
    mkdir -p "$tree/vexo"
    printf '#include "zip.h"\n' >"$tree/vexo/planted.cpp"
    echo "== the system's zip.h"
    expect 0 '^1 files of .* 1 objects as the compiler reads them' "$tree" "$build"
    echo "== vexo/zip.h beside the file, including <unistd.h> through a macro"
    printf '#pragma once\n#define PLANTED_SYSTEM <unistd.h>\n#include PLANTED_SYSTEM\n' >"$tree/vexo/zip.h"
    expect 1 "^vexo/planted.cpp:1 -> vexo/zip.h:3 includes <unistd.h>$posix" "$tree" "$build"
    ;;
  recorded)
    tree="$work/tree"
    own="$work/build"
    mkdir -p "$tree/vexo" "$tree/tools"
    cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(planted CXX)
set(CMAKE_CXX_STANDARD 20)
add_library(vexo STATIC vexo/planted.cpp)
EOF
    printf '#include <cstdio>\n#include "zip.h"\n#include "../tools/helper.h"\nint planted() { return 0; }\n' \
      >"$tree/vexo/planted.cpp"
    printf '#pragma once\n#include <cstdint>\n' >"$tree/tools/helper.h"
    build_tree() {
      cmake --build "$own" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the planted tree does not build"; }
    }
    cmake -S "$tree" -B "$own" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/configure.log" 2>&1 ||
      { cat "$work/configure.log"; fail "the planted tree does not configure"; }
    build_tree
    echo "== built, clean: judged from the record"
    expect 0 '\(1 objects judged from what the build recorded of them, 0 read by the preprocessor\)$' "$tree" "$own"
    echo "== vexo/zip.h appears beside the file (no build since)"
    printf '#pragma once\n#define PLANTED_SYSTEM <unistd.h>\n#include PLANTED_SYSTEM\n' >"$tree/vexo/zip.h"
    expect 1 "^vexo/planted.cpp:2 -> vexo/zip.h:3 includes <unistd.h>$posix" "$tree" "$own"
    rm "$tree/vexo/zip.h"
    echo "== tools/helper.h includes <unistd.h>, built"
    printf '#pragma once\n#include <cstdint>\n#include <unistd.h>\n' >"$tree/tools/helper.h"
    build_tree
    expect 1 "^vexo/planted.cpp:3 -> tools/helper.h:3 includes <unistd.h>$posix" "$tree" "$own"
    echo "== the source includes <unistd.h> through a macro, built"
    printf '#pragma once\n#include <cstdint>\n' >"$tree/tools/helper.h"
    printf '#include <cstdio>\n#define PLANTED_SYSTEM <unistd.h>\n#include PLANTED_SYSTEM\nint planted() { return 0; }\n' \
      >"$tree/vexo/planted.cpp"
    build_tree
    expect 1 "^vexo/planted.cpp:3 includes <unistd.h>$posix" "$tree" "$own"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "check_layers_check: $case_name holds"
