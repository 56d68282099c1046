# Reads the output of one process of a GoogleTest program (for
# tests/support/gtest_suite.sh) and writes what each case came to into the
# file `records`, one line each, in the order the cases ran:
#   ok CASE
#   skipped CASE [WHY]             (the line after GoogleTest's "Skipped")
#   failed CASE [HOW]
#   open CASE                      a case that started and never ended (the
#                                  process ended in it, or was ended)
#   suite SUITE HOW                a failure of the suite's own, outside its
#                                  cases (its SetUpTestSuite or
#                                  TearDownTestSuite)
#   global * HOW                   a failure of the program's, outside every
#                                  suite (a global environment)
#   disabled CASE                  a DISABLED_ case (GoogleTest's "[ DISABLED ]")
#   disabled_count N               how many disabled cases the program has, where
#                                  that is more than it named (it names none of
#                                  a disabled suite)
#   end RAN SEEN AFTER SUITE TORN  last: how many cases the program says ran
#                                  ("-" when its run did not reach that line),
#                                  how many started, the case in whose lines
#                                  the process ended after its result line, the
#                                  suite in whose set-up or tear-down it ended
#                                  ("-" for none), and 1 when the program's
#                                  tear-down had begun
# A case's outcome is the last result line of its own (a line it printed
# itself that looks like one is overruled by GoogleTest's); a case without one
# failed, and so did one that GoogleTest's summary counts as failed. A mark of
# GoogleTest's counts also where a case's output without a newline comes
# before it on its line. With whole=1 it prints only the lines of the cases
# that did not pass, the failures outside the cases and GoogleTest's summary;
# with whole=0 nothing.
function rightmost(s,    best, i, p, start) {
  best = 0
  for (i = 1; i <= nmarks; i++) {
    start = 1
    while ((p = index(substr(s, start), marks[i])) > 0) {
      start += p
      if (start - 1 > best) best = start - 1
    }
  }
  return best
}
function emit(text) { if (whole) print text }
function note(suite, where) {
  if (suite == "") {
    if (global == "") global = "a failure outside its cases, in the program's set-up or tear-down (" where ")"
  } else if (!(suite in suite_where)) {
    suite_where[suite] = where
    suites[++nsuites] = suite
  }
}
function place(text) {
  sub(/: Failure$/, "", text)
  return text
}
function close_case() {
  if (open == "") return
  order[++ncases] = open
  if (result == "") {
    outcome[open] = "failed"
    how[open] = "no outcome of its own (no result line of GoogleTest's after its start)"
  } else {
    outcome[open] = result
    how[open] = reason
  }
  if (pending != "") note(suite, pending ", after " open " ended")
  if (whole && (result != "ok" && result != "skipped" || pending != "")) printf "%s", block
  open = ""
  block = ""
  pending = ""
}
BEGIN {
  marks[1] = "[ RUN      ] "; marks[2] = "[       OK ] "; marks[3] = "[  FAILED  ] "
  marks[4] = "[  SKIPPED ] "; marks[5] = "[ DISABLED ] "; marks[6] = "[----------] "
  marks[7] = "[==========] "; marks[8] = "[  PASSED  ] "
  nmarks = 8
  open = ""; suite = ""; ran = "-"; summary = 0; seen = 0; ncases = 0; nsuites = 0
  ndisabled = 0; disabled_count = 0; torn = 0; global = ""; after = ""; outside = 0
}
{
  line = $0
  pos = rightmost(line)
  mark = pos ? substr(line, pos) : ""
  if (mark ~ /^\[ RUN      \] /) {
    close_case()
    open = substr(mark, 14)
    sub(/ .*/, "", open)
    result = ""; reason = ""; want_reason = 0
    block = line "\n"
    seen++
    outside = 0
    next
  }
  if (mark ~ /^\[(       OK |  FAILED  |  SKIPPED )\] .* \([0-9]+ ms\)$/) {
    name = substr(mark, 14)
    sub(/ .*/, "", name)
    sub(/,$/, "", name)
    if (open != "") {
      block = block line "\n"
      if (name == open) {
        result = mark ~ /^\[       OK / ? "ok" : mark ~ /^\[  FAILED/ ? "failed" : "skipped"
        pending = ""
      }
    }
    next
  }
  if (mark ~ /^\[----------\] /) {
    close_case()
    outside = 0
    if (mark ~ /^\[----------\] [0-9]+ tests? from [^ ]+$/) {
      suite = mark
      sub(/^\[----------\] [0-9]+ tests? from /, "", suite)
    } else {
      suite = ""
      if (mark ~ /Global test environment tear-down/) torn = 1
    }
    next
  }
  if (mark ~ /^\[==========\] [0-9]+ tests? from .* ran\./) {
    close_case()
    ran = mark
    sub(/^\[==========\] /, "", ran)
    sub(/ .*/, "", ran)
    summary = 1
    outside = 0
    emit(line)
    next
  }
  if (mark ~ /^\[ DISABLED \] /) {
    name = substr(mark, 14)
    sub(/ .*/, "", name)
    if (!(name in disabled)) {
      disabled[name] = 1
      disabled_order[++ndisabled] = name
    }
    next
  }
  if (summary && line ~ /^  YOU HAVE [0-9]+ DISABLED TESTS?$/) {
    disabled_count = line
    gsub(/[^0-9]/, "", disabled_count)
    next
  }
  if (summary && mark ~ /^\[  FAILED  \] /) {
    name = substr(mark, 14)
    if (name ~ /: SetUpTestSuite or TearDownTestSuite$/) {
      sub(/: SetUpTestSuite or TearDownTestSuite$/, "", name)
      if (!(name in suite_where)) note(name, "")
      suite_counted[name] = 1
    } else if (name !~ /^[0-9]+ tests?, listed below:$/) {
      sub(/[ ,].*/, "", name)
      counted_failed[name] = 1
    }
    emit(line)
    next
  }
  if (mark ~ /^\[(==========|  PASSED  |  SKIPPED |  FAILED  )\] /) {
    outside = 0
    if (open == "") emit(line)
    else block = block line "\n"
    next
  }
  # A line of the program's own.
  failure = !summary && line ~ /: Failure$/
  if (open != "") {
    block = block line "\n"
    if (want_reason) {
      if (line != "") {
        reason = substr(line, 1, 200)
        want_reason = 0
      }
    } else if (result == "" && reason == "" && line ~ /: Skipped$/) {
      want_reason = 1
    }
    if (failure && result != "" && pending == "") pending = place(line)
    next
  }
  if (failure) {
    note(suite, place(line))
    outside = 1
  }
  if (outside) emit(line)
}
END {
  at_end = ""
  if (open != "") {
    if (result == "") {
      at_end = open
      if (whole) printf "%s", block
    } else {
      # Its result line came, and then the process ended: in its suite's
      # tear-down, or in the case itself after a line that looked like one.
      after = open
      if (whole) printf "%s", block
    }
  }
  for (i = 1; i <= ncases; i++) {
    name = order[i]
    if (outcome[name] != "failed" && (name in counted_failed)) {
      how[name] = "failed, though a line of its own said it " (outcome[name] == "ok" ? "passed" : "was skipped")
      outcome[name] = "failed"
    }
    listed[name] = 1
    print outcome[name], name, how[name] > records
  }
  for (name in counted_failed) {
    if (!(name in listed)) print "failed", name, "counted failed by the program, with no lines of its own" > records
  }
  if (at_end != "") print "open", at_end > records
  for (i = 1; i <= nsuites; i++) {
    name = suites[i]
    where = suite_where[name]
    print "suite", name, ((name in suite_counted) ? "its SetUpTestSuite or TearDownTestSuite failed" : "a failure outside its cases, in its SetUpTestSuite or TearDownTestSuite") (where == "" ? "" : " (" where ")") > records
  }
  if (global != "") print "global", "*", global > records
  for (i = 1; i <= ndisabled; i++) print "disabled", disabled_order[i] > records
  if (disabled_count > ndisabled) print "disabled_count", disabled_count > records
  print "end", ran, seen, (after == "" ? "-" : after), (suite == "" ? "-" : suite), torn > records
}
