#!/usr/bin/env python3
"""Checks that clang still compiles the code the fuzz targets build.

    python3 scripts/clang_check.py BUILD_DIR [JOBS]

scripts/fuzz.sh builds the fuzz targets with clang, while the ordinary build
uses g++: code that g++ takes and clang refuses (a lambda capturing a
structured binding, say) would otherwise land unnoticed. This runs
`clang++ -fsyntax-only` over every source of the libraries the fuzz targets
link (the engine, the text library, the framework, the game, the platform
layer and the tests' support code) and over the fuzz targets themselves, with
the flags the build's compile_commands.json gives each file (to the sources
of a unity batch of the build, those of their batch). Only parsing and
semantic analysis run, no code generation, and through ccache (as the build)
a file that did not change is not parsed again, in this clone or another.
Files with the same flags are parsed eight at a time, as one translation unit
that includes them, so that the tree's headers they share are parsed once; a
batch that clang refuses is checked file by file, and only a file that clang
refuses on its own fails.
The standard library's headers, most of what each file parses, are parsed
once per set of flags into a precompiled header (BUILD_DIR/clang_check/) that
every file of that set reads first. Its bytes differ from clone to clone and
from run to run, so ccache keys the files on a checksum of what it was made
from (the .sum beside it: the compiler, its flags and every header it read,
the way pch_compile.sh does for the tests' header).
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
    for index, word in enumerate(words[1:]):
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        # The layers' precompiled standard headers are g++'s (cmake_pch.hxx
        # beside a .gch, which clang cannot read); the standard library comes
        # from this check's own precompiled header instead.
        following = words[index + 2] if index + 2 < len(words) else ""
        if word == "-include" and following.endswith("cmake_pch.hxx"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD", "-Winvalid-pch") or word == entry["file"]:
            continue
        # Warnings stay warnings: clang warns of things g++ does not, and
        # what this check guards is that clang compiles the code at all.
        if word == "-Werror" or word.startswith("-Werror="):
            continue
        out.append(word)
    return out


def header_flags(flags, places):
    """The flags that shape how the standard headers parse: the language,
    definitions and code options; not warnings, nor where the project's own
    headers are, nor a definition that names a place in the clone (the tests'
    tree paths), which no standard header reads and which would give each
    clone a header of its own."""
    chosen = []
    for word in flags:
        if word.startswith(("-fmacro-prefix-map", "-ffile-prefix-map", "-fdebug-prefix-map")):
            continue
        if any(place in word for place in places):
            continue
        if word.startswith(("-std=", "-D", "-U", "-f", "-O", "-m", "-pthread", "-g")):
            chosen.append(word)
    return chosen


def clang_command(entry, launcher, pch=None, depfile=None, source=None):
    """Clang's command for the entry's file, or for SOURCE with the entry's flags."""
    out = launcher + ["clang++", "-fsyntax-only"]
    if pch:
        out += ["-include-pch", pch]
    if depfile:
        out += ["-MD", "-MF", depfile]
    return out + clang_flags(entry) + [source or entry["file"]]


def unity_members(path, entry):
    """The sources an entry of compile_commands.json compiles, each with an
    entry of its own: the entry's file, or the files a unity batch of the
    build (BUILD_DIR/.../NAME.unity/unit_N.cxx) includes, each with the
    batch's flags and in its place."""
    if os.path.basename(os.path.dirname(path)).endswith(".unity") and path.endswith(".cxx"):
        try:
            with open(path) as f:
                text = f.read()
        except OSError:
            return []
        members = []
        for line in text.splitlines():
            if line.startswith('#include "') and line.endswith('"'):
                member = os.path.normpath(os.path.join(os.path.dirname(path), line[len('#include "'):-1]))
                members.append((member, entry_for(entry, path, member)))
        return members
    return [(path, dict(entry, file=path))]


def entry_for(entry, source, member):
    """The entry with the member in the place of its source."""
    spelled = {entry["file"], source}
    if "arguments" in entry:
        return dict(entry, file=member, arguments=[member if word in spelled else word for word in entry["arguments"]])
    words = [member if word in spelled else word for word in shlex.split(entry["command"])]
    return dict(entry, file=member, command=shlex.join(words))


def write_changed(path, text):
    """Writes the text into the file unless the file holds it already: clang
    refuses a precompiled header made from a file whose time changed since,
    and ccache keys a file on its sources' times too."""
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


# Files with the same flags are parsed in batches of BATCH, each one
# translation unit that includes them (BUILD_DIR/clang_check/batches/), so the
# tree's headers they share are parsed once per batch instead of once per
# file. A batch that clang refuses is checked again file by file, and only a
# file that clang refuses on its own fails the check: two files of a batch may
# each declare the same name at file scope, which no build sees. Such a batch,
# whose files all pass alone, is noted in the user's cache folder
# (REFUSED_FILE) and checked file by file from then on, in every clone: the
# compiler cache keeps no refusal, so it would be parsed again in each run.
BATCH = 8
REFUSED_FILE = os.path.join("clang_check", "refused_batches")


def batches_of(chosen, folder):
    """The chosen files in batches: lists of (relative, entry), with the batch's
    source file (None for a file alone). A batch names its files by relative
    paths, so that its text, like the build's own, is the same in every clone."""
    groups = {}
    for relative, entry in sorted(chosen.items()):
        key = (entry["directory"], tuple(clang_flags(entry)))
        groups.setdefault(key, []).append((relative, entry))
    os.makedirs(folder, exist_ok=True)
    batches = []
    for _, members in sorted(groups.items()):
        for start in range(0, len(members), BATCH):
            chunk = members[start:start + BATCH]
            if len(chunk) == 1:
                batches.append((chunk, None))
                continue
            name = hashlib.sha1("\0".join(relative for relative, _ in chunk).encode()).hexdigest()[:16] + ".cpp"
            source = os.path.join(folder, name)
            write_changed(source, "".join(f'#include "{os.path.relpath(entry["file"], folder)}"\n' for _, entry in chunk))
            batches.append((chunk, source))
    return batches


# What every set of flags precompiles: the whole of the standard library.
PCH_SOURCE = "#include <bits/stdc++.h>\n"
# The templates the standard headers use for themselves are instantiated once,
# in the precompiled header, not again at the end of every file that reads
# it: more than a third of each file's time.
PCH_OPTIONS = ("-fpch-instantiate-templates",)


def header_files(depfile):
    """The files a dependency file (clang's -MD) names, in its order."""
    with open(depfile) as f:
        text = f.read().replace("\\\n", " ")
    return text.split(":", 1)[1].split() if ":" in text else []


def without_places(text, places):
    """The text with the clone's and the build folder's places taken out."""
    for place in places:
        text = text.replace(place, type(place)())
    return text


def header_sum(compiler, flags, depfile, places):
    """The checksum of a precompiled header's sources: the compiler, its
    flags and the names and bytes of every file it read, with the places of
    the clone and the build folder taken out. The same in every clone for the
    same sources; None when a file it read is gone."""
    digest = hashlib.sha256()
    digest.update(compiler.encode())
    digest.update(without_places("\0".join(flags), places).encode())
    raw = tuple(place.encode() for place in places)
    try:
        for name in header_files(depfile):
            digest.update(b"\0" + without_places(name, places).encode() + b"\0")
            with open(name, "rb") as f:
                digest.update(without_places(f.read(), raw))
    except OSError:
        return None
    return digest.hexdigest()


def make_headers(build, entries, places):
    """One precompiled header of the standard library per set of header
    flags among the entries, each with the checksum of its sources beside it
    (PATH.sum, which ccache reads in place of the header's own bytes when
    CCACHE_PCH_EXTSUM is set); answers make(flags[, again]) -> (flags, path)
    and the sets. A set whose header did not build has None for its path (its
    files then parse the headers themselves)."""
    folder = os.path.join(build, "clang_check")
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "standard.h")
    write_changed(source, PCH_SOURCE)
    sets = {tuple(header_flags(clang_flags(entry), places)) for entry in entries}
    compiler = subprocess.run(["clang++", "--version"], stdout=subprocess.PIPE, text=True).stdout

    def make(flags, again=False):
        # Kept from run to run while its sources are the same: its checksum
        # is taken again each run, and a header whose sources changed is made
        # anew. Clang also refuses a header whose sources were touched since;
        # the caller then asks for it again.
        name = hashlib.sha1("\0".join(flags).encode()).hexdigest()[:16]
        path = os.path.join(folder, name + ".pch")
        depfile = path + ".d"
        checksum = path + ".sum"
        if not again and os.path.exists(path) and os.path.exists(checksum) and os.path.exists(depfile):
            with open(checksum) as f:
                if f.read().strip() == header_sum(compiler, flags + PCH_OPTIONS, depfile, places):
                    return flags, path
        for stale in (path, checksum, depfile):
            if os.path.exists(stale):
                os.remove(stale)
        run = subprocess.run(["clang++", "-x", "c++-header", *flags, *PCH_OPTIONS, "-Wno-everything", "-MD", "-MF", depfile,
                              source, "-o", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            return flags, None
        made = header_sum(compiler, flags + PCH_OPTIONS, depfile, places)
        if made is None:
            return flags, None
        with open(checksum + ".tmp", "w") as f:
            f.write(made + "\n")
        os.replace(checksum + ".tmp", checksum)
        return flags, path

    return make, sets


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
        for member, member_entry in unity_members(path, entry):
            relative = os.path.relpath(member, root)
            if relative.startswith(FOLDERS) and relative.endswith(".cpp") and relative not in chosen:
                chosen[relative] = member_entry
    if not chosen:
        print(f"clang_check: no sources of the fuzz targets in {build}/compile_commands.json", file=sys.stderr)
        return 1

    # Through ccache when it is installed, with the cache and settings that
    # scripts/build.sh gives the build: a file whose text and headers did not
    # change is not checked again. In ccache's depend mode: the headers a
    # file read come from clang's dependency file (BUILD_DIR/clang_check/deps/),
    # so that a file not yet in the cache is parsed once, not preprocessed
    # for the cache's key first and then parsed.
    launcher = []
    ccache = shutil.which("ccache")
    if ccache:
        launcher = [ccache]
        cache_home = os.environ.get("XDG_CACHE_HOME", os.path.join(os.path.expanduser("~"), ".cache"))
        os.environ.setdefault("CCACHE_DIR", os.path.join(cache_home, "ccache"))
        os.environ["CCACHE_BASEDIR"] = root
        os.environ.setdefault("CCACHE_SLOPPINESS", "pch_defines,time_macros")
        os.environ.setdefault("CCACHE_MAXSIZE", "10G")
        # The precompiled headers are known by the checksum beside them.
        os.environ["CCACHE_PCH_EXTSUM"] = "true"
        os.environ["CCACHE_DEPEND"] = "true"

    start = time.monotonic()
    # The places of this clone and its build folder, longest first: what
    # differs between clones, kept out of the precompiled headers' flags and
    # checksums.
    places = tuple(sorted({build, root}, key=len, reverse=True))
    make, sets = make_headers(build, chosen.values(), places)
    headers = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for flags, path in pool.map(make, sorted(sets)):
            if path:
                headers[flags] = path

    deps = os.path.join(build, "clang_check", "deps")

    def check(item):
        relative, entry = item
        pch = headers.get(tuple(header_flags(clang_flags(entry), places)))
        depfile = os.path.join(deps, relative + ".d")
        os.makedirs(os.path.dirname(depfile), exist_ok=True)
        run = subprocess.run(clang_command(entry, launcher, pch, depfile), cwd=entry["directory"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return relative, run.returncode, run.stdout

    cache_home = os.environ.get("XDG_CACHE_HOME", os.path.join(os.path.expanduser("~"), ".cache"))
    refused_file = os.path.join(cache_home, REFUSED_FILE)
    try:
        with open(refused_file) as f:
            refused = set(f.read().split())
    except OSError:
        refused = set()

    def check_batch(batch):
        chunk, source = batch
        if source is None or os.path.basename(source) in refused:
            return [check(item) for item in chunk]
        first = chunk[0][1]
        pch = headers.get(tuple(header_flags(clang_flags(first), places)))
        depfile = os.path.join(deps, "batches", os.path.basename(source) + ".d")
        os.makedirs(os.path.dirname(depfile), exist_ok=True)
        run = subprocess.run(clang_command(first, launcher, pch, depfile, source), cwd=first["directory"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode == 0:
            return [(relative, 0, "") for relative, _ in chunk]
        alone = [check(item) for item in chunk]
        if all(status == 0 for _, status, _ in alone):
            try:
                os.makedirs(os.path.dirname(refused_file), exist_ok=True)
                with open(refused_file, "a") as f:
                    f.write(os.path.basename(source) + "\n")
            except OSError:
                pass
        return alone

    batches = batches_of(chosen, os.path.join(build, "clang_check", "batches"))
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for batch_results in pool.map(check_batch, batches):
            results.extend(batch_results)
    # A kept header that clang refuses (the standard library changed since
    # it was made): made again, and its files checked again.
    stale = {tuple(header_flags(clang_flags(chosen[relative]), places)) for relative, status, output in results
             if status != 0 and "precompiled header" in output}
    if stale:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for flags, path in pool.map(lambda flags: make(flags, True), sorted(stale)):
                headers.pop(flags, None)
                if path:
                    headers[flags] = path
            again = [(relative, chosen[relative]) for relative, status, output in results
                     if status != 0 and tuple(header_flags(clang_flags(chosen[relative]), places)) in stale]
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
