# What the test runs share, so that they give the same result wherever they
# run (sourced by scripts/test.sh and scripts/soak.sh, not run):
#
#   . scripts/test_env.sh
#   test_environment                 # before the tests start
#   run_reaped "$build" ctest ...    # ctest, failing on what it leaves running
#   ctest_schedule "$build" JOBS     # ctest's options for JOBS processors
#   skipped_cases WHOLE...           # the cases the programs' whole runs skipped
#   selects_tests BUILD REGEX        # each alternative of a ctest -R selection picks a test
#
# test_environment clears what steers SDL, Mesa, sound and the desktop from
# outside (a desktop session's Wayland display, video or audio driver, D-Bus
# session, input method, a forced GL driver), the game's own variables
# (VEXO_*, TIBBOLUMO_*) and GoogleTest's (GTEST_*, TESTBRIDGE_*,
# TEST_PREMATURE_EXIT_FILE, XML_OUTPUT_FILE, TEST_TMPDIR: a filter, a shard of
# the cases, fail-fast, output elsewhere would leave cases out unseen;
# GTEST_WHOLE_SEED, which only the runner of the test programs reads, stays):
# a test that wants one sets it itself. The D-Bus
# session is named as one that cannot be reached, so that no library starts a
# bus of its own (dbus-launch, where it is installed) that would outlive the
# tests. Mesa draws in software (LIBGL_ALWAYS_SOFTWARE=1).
# GoogleTest's variables are every one its installed source reads
# (tests/support/googletest_variables.py; tests/support/gtest_suite.sh clears
# the same, and gtest_suite.googletest_environment holds both to the source).
test_environment() {
  local name
  for name in $(compgen -e); do
    case "$name" in
    SDL_* | WAYLAND_* | XDG_SESSION_* | XDG_CURRENT_DESKTOP | XDG_SEAT | XDG_VTNR | DESKTOP_SESSION | \
      GDK_* | GTK_* | QT_* | XMODIFIERS | XCURSOR_* | AUDIODEV | PULSE_* | PIPEWIRE_* | ALSA_* | \
      MESA_* | GALLIUM_* | LIBGL_* | __GLX_* | __EGL_* | EGL_* | DBUS_* | VEXO_* | TIBBOLUMO_* | \
      GTEST_* | TESTBRIDGE_* | TEST_PREMATURE_EXIT_FILE | XML_OUTPUT_FILE | TEST_TMPDIR)
      [ "$name" = GTEST_WHOLE_SEED ] || unset "$name"
      ;;
    esac
  done
  export DBUS_SESSION_BUS_ADDRESS="disabled:" LIBGL_ALWAYS_SOFTWARE=1
}

# Runs the command under the build's reaper (tools/reaper): a process the
# command started that still runs once it has ended is named on stderr
# ("reaper: left running: PID COMMAND-LINE"), killed, and fails the run
# (status 1 where the command itself passed).
run_reaped() {
  local build=$1
  shift
  if [ ! -x "$build/tests/reaper" ]; then
    echo "no $build/tests/reaper (run scripts/build.sh first)" >&2
    return 2
  fi
  "$build/tests/reaper" "$@"
}

# Prints ctest's options for running the tests on JOBS processors, one a
# line (read them with mapfile); a selection (-R) that picks no test fails
# the run ("No tests were found", --no-tests=error). A test keeps a processor busy unless
# tests/costs.txt says it waits (an end watch's seconds, a stopped game, a
# server that does not answer): each busy one holds one slot of the
# resource "processors" (a resource file written into the build folder), and
# up to twice as many tests again may wait beside them, so that the
# processors work while those tests wait. A busy test waits a little too (a
# window to map, a game to start, a child to end: a quarter of its time or
# more): there is one slot more for every two processors, so that they stay
# at work then.
ctest_schedule() {
  local build=$1 jobs=$2
  local resources="$build/Testing/processors-$jobs.json"
  # The option by which ctest takes a resource file, as its own help names it.
  local option
  option=$(ctest --help 2>/dev/null | grep -o -- '--resource-[a-z]*-file') || {
    echo "ctest_schedule: this ctest takes no resource file (CMake 3.16 or later does)" >&2
    return 2
  }
  option=${option%%$'\n'*}
  mkdir -p "$build/Testing" || return 2
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"processors": [{"id": "0", "slots": %d}]}]}\n' \
    "$((jobs + (jobs + 1) / 2))" >"$resources.$$" && mv -f "$resources.$$" "$resources" || return 2
  printf '%s\n' -j "$((jobs * 3))" "$option" "$resources" --no-tests=error
}

# Fails, naming each, where an alternative of the ctest selection REGEX (its
# parts joined by "|" outside parentheses and brackets) picks no test of the
# build: a suite or check renamed or gone leaves that part of a selection
# empty, and the rest of it would pass unseen:  selects_tests BUILD REGEX
selects_tests() {
  local build=$1 part count missing=0
  while IFS= read -r part; do
    count=$(ctest --test-dir "$build" -N -R "$part" 2>/dev/null | sed -n 's/^Total Tests: //p')
    if [ "${count:-0}" -eq 0 ]; then
      echo "no test matches \"$part\" (of the selection \"$2\")" >&2
      missing=1
    fi
  done < <(python3 -c '
import sys
text, depth, part, parts, i = sys.argv[1], 0, "", [], 0
while i < len(text):
    c = text[i]
    if c == "\\" and i + 1 < len(text):
        part += text[i:i + 2]
        i += 2
        continue
    if c in "([":
        depth += 1
    elif c in ")]":
        depth -= 1
    if c == "|" and depth == 0:
        parts.append(part)
        part = ""
    else:
        part += c
    i += 1
parts.append(part)
print("\n".join(p for p in parts if p))' "$2")
  return $missing
}

# Prints the cases that the test programs' whole runs (the WHOLE files that
# tests/support/gtest_suite.sh --whole writes, <program>.whole) skipped
# (GTEST_SKIP, with the reason the case gave) and those that are disabled
# (DISABLED_), so that a skip shows at the end of a run that passed:
#   cases skipped (GTEST_SKIP): N
#     PROGRAM: SUITE.CASE: REASON
#   cases disabled (DISABLED_): N
#     PROGRAM: SUITE.CASE
skipped_cases() {
  awk 'FNR == 1 { program = FILENAME; sub(/.*\//, "", program); sub(/\.whole$/, "", program) }
       $1 == "skipped" { line = $0; sub(/^skipped [^ ]+ ?/, "", line)
                         skips[++nskips] = program ": " $2 (line == "" ? "" : ": " line) }
       $1 == "disabled" { disabled[++ndisabled] = program ": " $2 }
       END {
         printf "cases skipped (GTEST_SKIP): %d\n", nskips
         for (i = 1; i <= nskips; i++) print "  " skips[i]
         printf "cases disabled (DISABLED_): %d\n", ndisabled
         for (i = 1; i <= ndisabled; i++) print "  " disabled[i]
       }' "$@" </dev/null
}
