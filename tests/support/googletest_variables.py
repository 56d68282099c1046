#!/usr/bin/env python3
"""The environment variables that the installed GoogleTest reads, from its own
source (Debian's googletest package: /usr/src/googletest), one a line:

    googletest_variables.py [SOURCE_FOLDER]

Found where the source reads the environment: posix::GetEnv and getenv of a
name written out or of a named constant (static const char kX[] = "NAME"),
GetTempDirFromEnv's list, and the flags read through BoolFromGTestEnv,
Int32FromGTestEnv and StringFromGTestEnv, whose variable is GTEST_ and the
flag's name in capitals (FlagToEnvVar). A line "kept NAME" is a variable of
the system's own that GoogleTest reads too and that selects no case (TMPDIR,
TEMP, TERM, TZ); every other name is one the test runs clear
(tests/support/gtest_suite.sh, scripts/test_env.sh): the check
gtest_suite.googletest_environment sets each and requires that no case sees
it. Exits 1 where the source is not there or names nothing.
"""
import os
import re
import sys

SYSTEM_OWN = {"TMPDIR", "TEMP", "TERM", "TZ"}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/usr/src/googletest"
    texts = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith((".cc", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    texts.append(f.read())
    if not texts:
        sys.exit("googletest_variables.py: no GoogleTest source in %s (libgtest-dev brings it)" % root)
    text = "\n".join(texts)
    constants = dict(re.findall(r'\bconst char (k\w+)\[\]\s*=\s*"([A-Z][A-Z0-9_]*)"', text))
    found = set()
    for called in re.findall(r'\b(?:posix::GetEnv|GetEnv|getenv)\s*\(\s*("?[\w]+"?)\s*\)', text):
        if called.startswith('"'):
            found.add(called.strip('"'))
        elif called in constants:
            found.add(constants[called])
    for names in re.findall(r'GetTempDirFromEnv\s*\(\s*\{([^}]*)\}', text):
        found.update(re.findall(r'"(\w+)"', names))
    # Every named constant of a variable's form that the shard functions
    # take (ShouldShard, Int32FromEnvOrDie) by name.
    for called in re.findall(r'\b(?:ShouldShard|Int32FromEnvOrDie)\s*\(([^;]*?)\)', text):
        found.update(constants[k] for k in re.findall(r'\bk\w+', called) if k in constants)
    for flag in re.findall(r'\b(?:Bool|Int32|String)FromGTestEnv\s*\(\s*"(\w+)"', text):
        found.add("GTEST_" + flag.upper())
    if not found:
        sys.exit("googletest_variables.py: no variable found in the source of %s" % root)
    for name in sorted(found):
        print(("kept " if name in SYSTEM_OWN else "") + name)


if __name__ == "__main__":
    main()
