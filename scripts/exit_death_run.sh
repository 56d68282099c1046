#!/usr/bin/env bash
# Runs the checks that start the tree's programs with those programs made to
# die by SIGSEGV at their exit (build/tests/libdie_at_exit.so, from
# tests/sources/Game/process/die_at_exit.cpp): each check in which a program
# died must fail, and its output (or ctest's line for it) must name the death
# ("signal 11", "SIGSEGV", "Segmentation fault"). A check that passes read
# no status of a program it started; one that fails without naming the death
# hides why it failed.
#
#   bash scripts/exit_death_run.sh [--tests REGEX] [--exclude REGEX] [--jobs N] [--spare N] [--all-starts]
#
# after scripts/build.sh. By default every start of the tree's programs dies
# at its exit, so that each check fails at its first one. --spare N lets the
# first N starts under each check end as they would: the check fails at its
# start N + 1. --all-starts runs rounds with N = 0, 1, 2 ...: each round runs
# the checks in which a program died in the round before, until no check
# starts more programs, so that every start of every check is shown to be
# read.
#
# By default it runs every check but the GoogleTest programs' own (their
# runner names a crash at a program's exit: gtest_suite.failures_outside_cases)
# and the checks that start no program of the tree (the naming and layers'
# rules, the X server helper, the reaper, the test runs' environment, the
# runner's planted cases, the
# readers of xwd dumps). Each program file under the build folder is named,
# but the reaper, which runs ctest here. Prints a line per check that did not
# fail naming the death, and the counts of each round; exits 0 when every
# check in which a program died failed naming it. The logs stay in
# build/exit_death/round-N/ (ctest's logs, junit.xml, table.txt).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
tests=""
exclude='^(unicode|platform|vexo|game|quillet|tibbolumo|bench_support)_tests\.|^whole\.|^(house|layers|xvfb|reaper|gtest_suite|test_env)\.|^tibbolumo\.xwd_|^tibbolumo\.process_planted\.'
jobs=2
spare=0
all_starts=false
usage="usage: $(basename "$0") [--tests REGEX] [--exclude REGEX] [--jobs N] [--spare N] [--all-starts]"
while [ $# -gt 0 ]; do
  case "$1" in
  --tests) tests=$2; shift 2 ;;
  --exclude) exclude=$2; shift 2 ;;
  --jobs) jobs=$2; shift 2 ;;
  --spare) spare=$2; shift 2 ;;
  --all-starts) all_starts=true; shift ;;
  *) echo "$usage" >&2; exit 2 ;;
  esac
done
library="$build/tests/libdie_at_exit.so"
[ -f "$library" ] || { echo "no $library (run scripts/build.sh first)" >&2; exit 2; }
logs="$build/exit_death"
rm -rf "$logs"
mkdir -p "$logs"

# The tree's programs, by the names of their files.
names=$(find "$build" -path "$build/exit_death" -prune -o -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print 2>/dev/null |
  while read -r file; do
    [ "$(head -c 4 "$file" 2>/dev/null | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    case "$file" in *.so | */reaper) continue ;; esac
    basename "$file"
  done | sort -u | paste -sd:)

. "$root/scripts/xvfb.sh"
. "$root/scripts/test_env.sh"
test_environment
start_xvfb
# The counts of each check's starts, where the programs write them: also
# those run as another user.
counts=$(mktemp -d)
chmod 1777 "$counts"
trap 'stop_xvfb; rm -rf "$counts"' EXIT
mapfile -t schedule < <(ctest_schedule "$build" "$jobs")
ctest --test-dir "$build" --show-only=json-v1 >"$logs/tests.json"

# Runs one round (the first SPARE starts of each check spared) over the
# checks REGEX picks: its logs and table go to round-SPARE/, and the checks
# in which a program died to round-SPARE/died.txt.
#   round SPARE REGEX EXCLUDE
round() {
  local spare=$1 regex=$2 exclude=$3 folder="$logs/round-$1" setups t0=$EPOCHSECONDS
  mkdir -p "$folder"
  rm -rf "${counts:?}"/*
  local selection=()
  [ -n "$regex" ] && selection+=(-R "$regex")
  # The checks that others wait for (a fixture's set-up, content.fresh) fail
  # here too, and their fixtures' checks would then not run: they run first,
  # on their own, and the rest without them.
  setups=$(ctest --test-dir "$build" --show-only=json-v1 "${selection[@]}" ${exclude:+-E "$exclude"} | python3 -c '
import json, re, sys
names = [t["name"] for t in json.load(sys.stdin)["tests"]
         if any(p["name"] == "FIXTURES_SETUP" for p in t.get("properties", []))]
print("|".join("^" + re.escape(n) + "$" for n in names))')
  run() {
    LD_PRELOAD="$library" DIE_AT_EXIT="$names" DIE_AT_EXIT_SPARE="$spare" DIE_AT_EXIT_COUNTS="$counts" \
      run_reaped "$build" ctest --test-dir "$build" "${schedule[@]}" --output-junit "$folder/junit-$1.xml" "${@:2}" \
      >"$folder/ctest-$1.log" 2>&1
  }
  if [ -n "$setups" ]; then
    run setups -R "$setups"
    run checks "${selection[@]}" -FA '.*' -E "${exclude:+$exclude|}$setups"
  else
    run checks "${selection[@]}" ${exclude:+-E "$exclude"}
  fi
  cp -r "$counts" "$folder/counts"
  python3 - "$folder" "$logs/tests.json" "$spare" "$((EPOCHSECONDS - t0))" <<'TABLE'
import glob, json, os, re, sys, xml.etree.ElementTree as tree
folder, tests_json, spare, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
death = re.compile(r"signal\s+11\b|SIGSEGV|Segmentation\s+fault|SegFault", re.I)
# A test's process is its command, argv[0] perhaps resolved another way (a
# shim that starts the interpreter): the arguments after it tell it too.
tests = [t for t in json.load(open(tests_json))["tests"] if t.get("command")]
commands = {"\0".join(t["command"]): t["name"] for t in tests}
arguments = {"\0".join(t["command"][1:]): t["name"] for t in tests if len(t["command"]) > 1}
# Each test's starts of the tree's programs and its deaths, from the records
# the programs wrote (the test's command line beside its count).
starts, died, unmapped = {}, set(), []
for record in glob.glob(folder + "/counts/*.command"):
    base = record[:-len(".command")]
    command = open(record, "rb").read().decode(errors="replace").rstrip("\0")
    if not command and os.path.islink(base + ".link"):
        # Written where no file could grow (ulimit -f 0): a link's target.
        command = os.readlink(base + ".link").replace("\x1f", "\0").rstrip("\0")
    name = commands.get(command) or arguments.get(command.split("\0", 1)[1] if "\0" in command else "")
    if name is None:
        unmapped.append(command.replace("\0", " ")[:160])
        continue
    starts[name] = starts.get(name, 0) + int((open(base).read().split() or ["1"])[0])
    if os.path.exists(base + ".died"):
        died.add(name)
# ctest's own line for a test that died itself: "***Exception: SegFault".
ctest_named = set()
for log in glob.glob(folder + "/ctest-*.log"):
    for line in open(log, errors="replace"):
        m = re.search(r"Test +#\d+: (\S+) .*\*\*\*Exception: SegFault", line)
        if m:
            ctest_named.add(m.group(1))
rows = {"named": [], "unseen": [], "unnamed": [], "spared": [], "none": [], "other": []}
for junit in sorted(glob.glob(folder + "/junit-*.xml")):
    for case in tree.parse(junit).getroot().iter("testcase"):
        name, status = case.get("name"), case.get("status")
        text = "".join(e.text or "" for e in case.iter() if e.tag in ("system-out", "failure", "error"))
        first = next((l for l in text.splitlines() if l.strip()), "")[:160]
        if name not in died:
            if status == "fail":
                rows["other"].append(f"{name}: {first}")
            else:
                rows["spared" if starts.get(name) else "none"].append(name)
        elif status == "run" or status != "fail":
            rows["unseen"].append(f"{name} ({status})")
        elif name in ctest_named or death.search(text):
            rows["named"].append(name)
        else:
            rows["unnamed"].append(f"{name}: {first}")
with open(folder + "/died.txt", "w") as out:
    out.write("".join(n + "\n" for n in sorted(died)))
with open(folder + "/table.txt", "w") as out:
    for key, words in (("unseen", "a program died, and it passed"), ("unnamed", "failed without naming the death"),
                       ("other", "failed with no program dead (a fault of its own)")):
        for line in rows[key]:
            out.write(f"round {spare}: {words}: {line}\n")
    for command in unmapped:
        out.write(f"round {spare}: starts under no test of the run: {command}\n")
    total = sum(len(v) for v in rows.values())
    out.write(f"round {spare} (the first {spare} starts of each check spared, {seconds} s): {total} checks: "
              f"{len(rows['named'])} failed naming the death, {len(rows['unnamed'])} failed without naming it, "
              f"{len(rows['unseen'])} passed though a program died, {len(rows['spared'])} passed with every start "
              f"spared, {len(rows['none'])} started none of the tree's programs to its end, "
              f"{len(rows['other'])} failed with no program dead\n")
print(open(folder + "/table.txt").read(), end="")
sys.exit(1 if rows["unseen"] or rows["unnamed"] else 0)
TABLE
}

status=0
round "$spare" "$tests" "$exclude" || status=1
if $all_starts; then
  while [ -s "$logs/round-$spare/died.txt" ]; do
    picked=$(python3 -c 'import re, sys; print("|".join("^" + re.escape(l.strip()) + "$" for l in open(sys.argv[1]) if l.strip()))' \
      "$logs/round-$spare/died.txt")
    spare=$((spare + 1))
    round "$spare" "$picked" "" || status=1
  done
fi
exit $status
