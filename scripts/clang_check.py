#!/usr/bin/env python3
"""Checks that clang still compiles the code the fuzz targets build.

    python3 scripts/clang_check.py BUILD_DIR [JOBS]

scripts/fuzz.sh builds the fuzz targets with clang, while the ordinary build
uses g++: code that g++ takes and clang refuses (a lambda capturing a
structured binding, say) would otherwise land unnoticed. This runs
`clang++ -fsyntax-only` over every source of the libraries the fuzz targets
link (the engine, the text library, the framework, the game, the platform
layer and the tests' support code) and over the fuzz targets themselves, with
the flags the build's compile_commands.json gives each file. Only parsing and
semantic analysis run, no code generation, and through ccache (as the build)
a file that did not change is not parsed again. The standard library's
headers, most of what each file parses, are parsed once per set of flags
into a precompiled header (BUILD_DIR/clang_check/) that every file of that
set reads first.
It exits 1, showing clang's errors, when any file does not compile.
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import time

# The folders of the sources the fuzz targets are built from (fuzz/CMakeLists.txt
# links them with tibbolumo_game, game, vexo and vexo_test_support).
FOLDERS = ("vexo/", "Quillet/", "game/", "sources/", "platform/", "tests/support/", "fuzz/")


def clang_flags(entry):
    """The build's flags of the entry, without the compiler, the output and the file."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # The build's compiler launcher (ccache) is the first word when it has one.
    if os.path.basename(words[0]) == "ccache":
        words = words[1:]
    out = []
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word == entry["file"]:
            continue
        # Warnings stay warnings: clang warns of things g++ does not, and
        # what this check guards is that clang compiles the code at all.
        if word == "-Werror" or word.startswith("-Werror="):
            continue
        out.append(word)
    return out


def header_flags(flags):
    """The flags that shape how the standard headers parse: the language,
    definitions and code options; not warnings, nor where the project's own
    headers are."""
    chosen = []
    for word in flags:
        if word.startswith(("-fmacro-prefix-map", "-ffile-prefix-map", "-fdebug-prefix-map")):
            continue
        if word.startswith(("-std=", "-D", "-U", "-f", "-O", "-m", "-pthread", "-g")):
            chosen.append(word)
    return chosen


def clang_command(entry, launcher, pch=None):
    out = launcher + ["clang++", "-fsyntax-only"]
    if pch:
        out += ["-include-pch", pch]
    return out + clang_flags(entry) + [entry["file"]]


# What every set of flags precompiles: the whole of the standard library.
PCH_SOURCE = "#include <bits/stdc++.h>\n"


def make_headers(build, entries):
    """One precompiled header of the standard library per set of header
    flags among the entries; answers {flags: path}, leaving out a set whose
    header did not build (its files then parse the headers themselves)."""
    folder = os.path.join(build, "clang_check")
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "standard.h")
    with open(source, "w") as f:
        f.write(PCH_SOURCE)
    sets = {tuple(header_flags(clang_flags(entry))) for entry in entries}
    made = {}

    def make(flags, again=False):
        # Kept from run to run: a header made anew differs in its bytes, and
        # ccache would then parse every file again. Clang refuses a header
        # whose sources changed since; the caller then asks for it again.
        name = hashlib.sha1("\0".join(flags).encode()).hexdigest()[:16]
        path = os.path.join(folder, name + ".pch")
        if os.path.exists(path) and not again:
            return flags, path
        run = subprocess.run(["clang++", "-x", "c++-header", *flags, "-Wno-everything", source, "-o", path],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return flags, path if run.returncode == 0 else None

    return make, sets, made


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 1
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    chosen = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        relative = os.path.relpath(path, root)
        if relative.startswith(FOLDERS) and relative.endswith(".cpp") and relative not in chosen:
            entry = dict(entry, file=path)
            chosen[relative] = entry
    if not chosen:
        print(f"clang_check: no sources of the fuzz targets in {build}/compile_commands.json", file=sys.stderr)
        return 1

    # Through ccache when it is installed, with the cache and settings that
    # scripts/build.sh gives the build: a file whose preprocessed text did
    # not change is not checked again.
    launcher = []
    ccache = shutil.which("ccache")
    if ccache:
        launcher = [ccache]
        cache_home = os.environ.get("XDG_CACHE_HOME", os.path.join(os.path.expanduser("~"), ".cache"))
        os.environ.setdefault("CCACHE_DIR", os.path.join(cache_home, "ccache"))
        os.environ["CCACHE_BASEDIR"] = root
        os.environ.setdefault("CCACHE_SLOPPINESS", "pch_defines,time_macros")
        os.environ.setdefault("CCACHE_MAXSIZE", "10G")

    start = time.monotonic()
    make, sets, headers = make_headers(build, chosen.values())
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for flags, path in pool.map(make, sorted(sets)):
            if path:
                headers[flags] = path

    def check(item):
        relative, entry = item
        pch = headers.get(tuple(header_flags(clang_flags(entry))))
        run = subprocess.run(clang_command(entry, launcher, pch), cwd=entry["directory"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        return relative, run.returncode, run.stdout

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(check, sorted(chosen.items())))
    # A kept header that clang refuses (the standard library changed since
    # it was made): made again, and its files checked again.
    stale = {tuple(header_flags(clang_flags(chosen[relative]))) for relative, status, output in results
             if status != 0 and "precompiled header" in output}
    if stale:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for flags, path in pool.map(lambda flags: make(flags, True), sorted(stale)):
                headers.pop(flags, None)
                if path:
                    headers[flags] = path
            again = [(relative, chosen[relative]) for relative, status, output in results
                     if status != 0 and tuple(header_flags(clang_flags(chosen[relative]))) in stale]
            redone = {relative: (relative, status, output) for relative, status, output in pool.map(check, again)}
        results = [redone.get(result[0], result) for result in results]

    failed = []
    for relative, status, output in results:
        if status != 0:
            failed.append(relative)
            sys.stderr.write(output)
    took = time.monotonic() - start
    if failed:
        print(f"clang_check: {len(failed)} of {len(chosen)} files do not compile with clang: " + " ".join(failed),
              file=sys.stderr)
        return 1
    print(f"clang_check: {len(chosen)} files compile with clang ({took:.0f} s on {jobs} jobs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
