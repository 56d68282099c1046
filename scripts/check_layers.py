#!/usr/bin/env python3
"""The layers' rule of docs/README.md ("Layers"): platform/ is the only layer
that includes SDL, OpenGL or POSIX headers. The engine (vexo/), the text
library (Quillet/) and the UTF-8 helpers beneath it (unicode/), the
framework (game/) and the game (sources/) are written against the
platform's Win32-, Direct3D 9- and DirectSound-style interfaces, the C and
C++ standard libraries and the libraries they link (libxml2, FreeType,
Box2D, libcurl...).

Two readings, and a fault in either fails the check:

1. The spelling. Every #include, #include_next and __has_include of those
   folders' files (compiled or not, in any branch of an #if) is read, in
   angle brackets or quotes, and the header it names is a fault when it is:
   - a POSIX header beyond the C standard's (<unistd.h>, <pthread.h>,
     <sys/...>, <arpa/...>, <dlfcn.h>...), or one of the C library's own
     system headers (<linux/...>, <bits/...>, <execinfo.h>, <malloc.h>...);
   - an SDL header (<SDL.h>, <SDL_*.h>, <SDL2/...>);
   - an OpenGL, EGL or GLX header (<GL/...>, <GLES2/...>, <EGL/...>,
     <KHR/...>, <epoxy/...>);
   - a header of the window system or the sound system under SDL (<X11/...>,
     <xcb/...>, <wayland-*.h>, <alsa/...>, <pulse/...>).
   A line marker (#line, or "# 1 \"FILE\" 1 3") in those folders or the
   platform's is a fault too: it would make the compiler report its lines as
   another file's.

2. What the compiler read (given a build folder): every include that the
   compiler carried out for an object of those folders, however it was
   written (a macro, a line continuation, a digraph, an absolute or a "../"
   path), is judged by the real path of the header it reached (symbolic
   links and ".." resolved). An include made by a file of the tree (of those
   folders, a platform header that one of them reached, any other header of
   the tree such as one of tools/) may reach only the tree, the compiler's
   own headers, the C++ standard library, the C standard's headers
   (STANDARD_C) and the libraries of LIBRARIES; any other header of the
   system's include folders is a fault ("wait.h" and "syscall.h" as much as
   "unistd.h"). So the platform's public headers may not pass POSIX, SDL or
   OpenGL on to those who include them, while the platform's own sources,
   whose objects are not judged, use them freely. Includes made inside the
   system's headers (the C++ library's threads reach <pthread.h>) are
   theirs, not the tree's.

   The build already recorded which files the compiler read for each object
   (its dependency files, kept by ninja: "ninja -t deps"). An object whose
   record is current is judged from it: each file of the tree that it read
   is read for its includes, and each include is found along the object's
   search path as the compiler finds it; it must lead to a file the compiler
   read and be allowed. An object with no current record (not built, built
   before one of the files it read changed, a source of a planted tree), or
   one whose record leaves a doubt (an include written with a macro, a
   digraph or include_next, a line marker, an include that now leads
   elsewhere than the compiler went, as a new header that shadows one found
   later in the search path does, or a fault), is run through the compiler's
   preprocessor with its own command (compile_commands.json), which gives
   every include with its chain: only those objects cost a compiler's run.
   The sources that the build compiles in a unity batch (a layer's
   .unity/unit_N.cxx) are judged each with the batch's command, and from the
   batch's record, which names what the compiler read for them all; one in
   doubt is run through the preprocessor alone.

Usage: check_layers.py [ROOT [BUILD]]. ROOT (the repository, by default)
holds the layers' folders; BUILD is a configured build folder of the
repository, whose objects under ROOT are judged. Source files under ROOT's
layers that BUILD does not compile (a tree of planted faults) are compiled
with the command of an object of the same layer. Prints one line per fault,
"PATH:LINE includes <HEADER>: KIND" (the compiler's reading adds the real
path and, for a header reached through others, the chain of includes
"PATH:LINE -> PATH:LINE"), and exits 1 when there is any, else prints what
it read and exits 0.
"""
import concurrent.futures
import functools
import json
import os
import re
import shlex
import subprocess
import sys

LAYERS = ("vexo", "Quillet", "unicode", "game", "sources")
SOURCE_ENDINGS = (".cpp", ".h", ".c", ".hpp", ".inl")

# POSIX.1-2017's headers beyond ISO C's, by name or folder.
POSIX = {
    "aio.h", "cpio.h", "dirent.h", "dlfcn.h", "fcntl.h", "fmtmsg.h", "fnmatch.h", "ftw.h", "glob.h", "grp.h",
    "iconv.h", "langinfo.h", "libgen.h", "monetary.h", "mqueue.h", "ndbm.h", "netdb.h", "nl_types.h", "poll.h",
    "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h", "semaphore.h", "spawn.h", "strings.h", "stropts.h",
    "syslog.h", "tar.h", "termios.h", "trace.h", "ulimit.h", "unistd.h", "utime.h", "utmpx.h", "wordexp.h",
}
POSIX_FOLDERS = ("sys/", "arpa/", "net/", "netinet/")
# The C library's and the kernel's own.
SYSTEM = {
    "alloca.h", "argp.h", "byteswap.h", "crypt.h", "elf.h", "endian.h", "err.h", "error.h", "execinfo.h",
    "features.h", "getopt.h", "ifaddrs.h", "libintl.h", "link.h", "malloc.h", "mntent.h", "paths.h", "pty.h",
    "resolv.h", "shadow.h", "sysexits.h", "ucontext.h", "utmp.h", "values.h",
}
SYSTEM_FOLDERS = ("linux/", "asm/", "asm-generic/", "bits/", "gnu/", "scsi/", "mtd/")
SDL = re.compile(r"^(SDL[0-9]*/.*|SDL\.h|SDL_[A-Za-z0-9_]*\.h)$")
GL = re.compile(r"^(GL|GLES[0-9]*|EGL|KHR|glad|epoxy|GLFW)/.*$|^glx?\.h$")
WINDOW_SOUND = re.compile(r"^(X11|xcb|xkbcommon|alsa|pulse)/.*$|^wayland-[A-Za-z0-9_-]*\.h$")

INCLUDE = re.compile(r'^\s*#\s*(?:include|include_next|import)\s*([<"])([^>"]+)[>"]')
HAS_INCLUDE = re.compile(r'__has_include(?:_next)?\s*\(\s*([<"])([^>"]+)[>"]\s*\)')


def kind_of(header):
    """The kind of a header the layers above the platform may not include, or None."""
    if header in POSIX or header.startswith(POSIX_FOLDERS):
        return "a POSIX header"
    if header in SYSTEM or header.startswith(SYSTEM_FOLDERS):
        return "a header of the C library's system interface"
    if SDL.match(header):
        return "an SDL header"
    if GL.match(header):
        return "an OpenGL header"
    if WINDOW_SOUND.match(header):
        return "a header of the window or sound system"
    return None


def strip_comments(text):
    """The text with its comments blanked (line breaks kept, so that lines keep their numbers)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            while i < n and text[i] != "\n":
                i += 1
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            i += 2
            while i < n and not (text[i] == "*" and i + 1 < n and text[i + 1] == "/"):
                if text[i] == "\n":
                    out.append("\n")
                i += 1
            i += 2
        elif c == '"':
            # A string stays (a quoted include is one); its comment-like text is no comment.
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


@functools.lru_cache(maxsize=None)
def stripped_text(real):
    """A file's text with its comments blanked (strip_comments), read once."""
    with open(real, encoding="utf-8", errors="replace") as f:
        return strip_comments(f.read())


# A line marker ("#line 1 \"/usr/include/stdio.h\"", "# 1 \"x.h\" 1 3") makes the
# compiler report other files and lines than the ones it reads.
LINE_MARKER = re.compile(r"^\s*(?:#|%:)\s*(?:line\b|\d)")
MARKER_FAULT = "sets the file and line that the compiler reports (a line marker): which file includes what is hidden"


def logical_lines(text):
    """(number of the first line, text) of each line, those that end in a backslash joined to the next."""
    joined = ""
    first = 1
    for number, line in enumerate(text.split("\n"), 1):
        if not joined:
            first = number
        if line.endswith("\\"):
            joined += line[:-1]
            continue
        yield first, joined + line
        joined = ""
    if joined:
        yield first, joined


def spelled_faults(root):
    """The spelling's reading of ROOT's layers: (faults as (path, line, text), files, includes)."""
    faults = []
    files = 0
    includes = 0
    # The platform's files are read for line markers alone: its public headers are part of what the
    # compiler's reading judges.
    for layer in LAYERS + ("platform",):
        top = os.path.join(root, layer)
        for folder, dirs, names in os.walk(top):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                files += layer != "platform"
                text = stripped_text(real_path(path))
                for number, line in logical_lines(text):
                    if LINE_MARKER.match(line):
                        faults.append((relative, number, f"{relative}:{number} {MARKER_FAULT}"))
                    if layer == "platform":
                        continue
                    found = []
                    match = INCLUDE.match(line)
                    if match:
                        found.append(match.groups())
                    found += HAS_INCLUDE.findall(line)
                    for bracket, header in found:
                        includes += 1
                        kind = kind_of(header.strip())
                        if kind:
                            shown = f"<{header}>" if bracket == "<" else f'"{header}"'
                            faults.append((relative, number, f"{relative}:{number} includes {shown}: {kind}"))
    return faults, files, includes


# The compiler's reading. The headers of ISO C (C17 and C23), by their name in
# the system's include folders; the C++ standard library and the compiler's
# own folder are allowed whole.
STANDARD_C = {
    "assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h", "iso646.h", "limits.h",
    "locale.h", "math.h", "setjmp.h", "signal.h", "stdalign.h", "stdarg.h", "stdatomic.h", "stdbit.h",
    "stdbool.h", "stdckdint.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "stdnoreturn.h", "string.h",
    "tgmath.h", "threads.h", "time.h", "uchar.h", "wchar.h", "wctype.h",
}
# The libraries that the layers above the platform link (docs/README.md,
# "Dependencies"), by their folder or header in the system's include folders.
LIBRARIES = re.compile(
    r"^(boost|box2d|curl|curlpp|freetype2|libpng16|libxml2|nlohmann|utf8cpp)/"
    r"|^(zlib|zconf|png|pngconf|pnglibconf|jpeglib|jmorecfg|jconfig|jerror|zip|zipconf)\.h$")

DIRECTIVE = re.compile(
    rb'^(?:# (\d+) "((?:[^"\\]|\\.)*)"((?: [1-4])*)|#(include|include_next|import) ([<"].*[>"]))$', re.M)

_search_cache = {}


def system_folders(compiler, language, standard):
    """The compiler's own include folders for a language and standard, in search order."""
    key = (compiler, language, standard)
    if key not in _search_cache:
        command = [compiler, "-x", language] + ([standard] if standard else []) + ["-E", "-v", "-", "-o", "/dev/null"]
        result = subprocess.run(command, input="", capture_output=True, text=True)
        folders = []
        reading = False
        for line in result.stderr.splitlines():
            if line.startswith("#include <...> search starts here"):
                reading = True
            elif line.startswith("End of search list"):
                reading = False
            elif reading and line.startswith(" "):
                folders.append(os.path.normpath(line.strip()))
        _search_cache[key] = folders
    return _search_cache[key]


_found_cache = {}


class Object:
    """One object's source, the arguments that preprocess it, and its include folders in search order."""

    def __init__(self, source, arguments, directory):
        self.source = source
        self.directory = directory
        self.output = output_of(arguments)
        self.arguments = []
        quote = []
        angle = []
        system = []
        standard = None
        words = list(arguments)
        i = 1
        compiler = words[0]
        self.arguments.append(compiler)
        while i < len(words):
            word = words[i]
            takes = word in ("-o", "-MF", "-MT", "-MQ")
            if takes:
                i += 2
                continue
            if word in ("-c", "-MD", "-MMD", "-MP") or word == source or \
                    os.path.normpath(os.path.join(directory, word)) == os.path.normpath(source):
                i += 1
                continue
            for flag, into in (("-iquote", quote), ("-isystem", system), ("-I", angle)):
                if word == flag and i + 1 < len(words):
                    into.append(os.path.normpath(os.path.join(directory, words[i + 1])))
                    break
                if word.startswith(flag) and len(word) > len(flag):
                    into.append(os.path.normpath(os.path.join(directory, word[len(flag):])))
                    break
            if word.startswith("-std="):
                standard = word
            self.arguments.append(word)
            i += 1
        language = "c" if source.endswith(".c") else "c++"
        self.quote = quote
        self.own = system_folders(compiler, language, standard)
        self.angle = angle + system + self.own
        self.search = tuple(quote) + (None,) + tuple(self.angle)
        self.arguments += ["-E", "-dI", source, "-o", "-"]

    def found(self, spelled, folder):
        """Where an include written in a file of the folder leads, as the compiler looks for it."""
        key = (spelled, folder if spelled[0] == '"' else None, self.search)
        if key not in _found_cache:
            _found_cache[key] = self.resolve(spelled, os.path.join(folder, "-"), "include")
        return _found_cache[key]

    def resolve(self, spelled, includer, directive):
        """Where an include that the compiler did not enter again (its header read before) leads."""
        bracket, name = spelled[0], spelled[1:-1]
        if os.path.isabs(name):
            return os.path.normpath(name)
        folders = list(self.angle)
        if bracket == '"':
            folders = [os.path.dirname(includer)] + self.quote + folders
        if directive == "include_next":
            found_in = [i for i, folder in enumerate(folders) if includer.startswith(folder + "/")]
            if found_in:
                folders = folders[found_in[-1] + 1:]
        for folder in folders:
            candidate = os.path.normpath(os.path.join(folder, name))
            if is_file(candidate):
                return candidate
        return None


def includes_of(obj):
    """Runs the preprocessor over an object: (includes as (chain, spelled, reached), error, files
    read). The chain is [(file, line)...] from the source to the file whose line holds the include;
    reached is the header's path as the compiler opened it (None when nothing was found)."""
    result = subprocess.run(obj.arguments, cwd=obj.directory, capture_output=True)
    if result.returncode != 0:
        errors = [line for line in result.stderr.decode(errors="replace").splitlines() if "error" in line]
        return [], (errors[0] if errors else f"the preprocessor ended with status {result.returncode}"), []
    text = result.stdout
    found = []
    read = {os.path.normpath(os.path.join(obj.directory, obj.source))}
    stack = []  # [file, line of the marker, offset after the marker, line of the include that left it]
    pending = None

    def line_at(offset):
        top = stack[-1]
        return top[1] + text.count(b"\n", top[2], offset)

    def settle(entered):
        nonlocal pending
        if pending is not None:
            chain, spelled, directive = pending
            reached = entered if entered is not None else obj.resolve(spelled, chain[-1][0], directive)
            found.append((chain, spelled, reached))
            pending = None

    for match in DIRECTIVE.finditer(text):
        number, name, flags, directive, spelled = match.groups()
        if number is not None:
            name = name.decode(errors="replace").replace('\\"', '"').replace("\\\\", "\\")
            flags = flags.split()
            number = int(number)
            after = match.end() + 1
            if b"1" in flags:
                entered = os.path.normpath(os.path.join(obj.directory, name))
                read.add(entered)
                settle(entered)
                stack.append([name, number, after])
            else:
                settle(None)
                if b"2" in flags and len(stack) > 1:
                    stack.pop()
                if not stack:
                    stack.append([name, number, after])
                elif stack[-1][0].startswith("<") or name == obj.source:
                    stack[-1][0:3] = [name, number, after]  # the command line's prelude, then the source
                else:
                    stack[-1][1:3] = [number, after]  # a file is who opened it, whatever it calls itself
        else:
            settle(None)
            if not stack:
                continue
            line = line_at(match.start())
            chain = []
            for frame in stack[:-1]:
                chain.append((os.path.normpath(os.path.join(obj.directory, frame[0])), frame[3] if len(frame) > 3 else 0))
            chain.append((os.path.normpath(os.path.join(obj.directory, stack[-1][0])), line))
            stack[-1][3:] = [line]
            pending = (chain, spelled.decode(errors="replace"), directive.decode())
    settle(None)
    return found, None, sorted(read)


# A directive of a tree file, as the compiler's record is checked against it.
DIRECTIVE_LINE = re.compile(r"^\s*(#|%:|\?\?=)\s*(include_next|include|import)\b(.*)$")
LITERAL = re.compile(r'^\s*(<[^>]+>|"[^"]+")\s*$')


@functools.lru_cache(maxsize=None)
def real_path(path):
    return os.path.realpath(path)


@functools.lru_cache(maxsize=None)
def is_file(path):
    return os.path.isfile(path)


@functools.lru_cache(maxsize=None)
def directives_of(real):
    """The includes a file of the tree writes: [(line, "<name>" or "\"name\"")], or None when one of
    them leaves the record in doubt (written with a macro, a digraph or include_next; a line marker)."""
    try:
        text = stripped_text(real)
    except OSError:
        return None
    found = []
    for number, line in logical_lines(text):
        if LINE_MARKER.match(line):
            return None
        match = DIRECTIVE_LINE.match(line)
        if not match:
            continue
        introducer, directive, rest = match.groups()
        literal = LITERAL.match(rest)
        if introducer != "#" or directive == "include_next" or not literal:
            return None
        found.append((number, literal.group(1)))
    return found


def output_of(arguments):
    for i, word in enumerate(arguments):
        if word == "-o" and i + 1 < len(arguments):
            return arguments[i + 1]
        if word.startswith("-o") and len(word) > 2:
            return word[2:]
    return None


def ninja_program(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("CMAKE_MAKE_PROGRAM:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return "ninja"


@functools.lru_cache(maxsize=None)
def modified(path):
    try:
        return os.stat(path).st_mtime_ns
    except OSError:
        return None


def recorded_reads(build, objects):
    """The files the compiler read for each object, as the build recorded them ({source: [path...]}):
    only objects whose record is current (the object built after every file it read last changed)."""
    outputs = {}
    for obj in objects:
        if obj.output:
            # A unity batch's object is the object of each of its sources.
            outputs.setdefault(os.path.normpath(os.path.relpath(os.path.join(obj.directory, obj.output), build)),
                               []).append(obj)
    if not outputs or not os.path.exists(os.path.join(build, ".ninja_deps")):
        return {}
    try:
        result = subprocess.run([ninja_program(build), "-C", build, "-t", "deps"] + sorted(outputs),
                                capture_output=True, text=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired):
        return {}
    if result.returncode != 0:
        return {}
    records = {}
    current = None
    for line in result.stdout.splitlines():
        if line.startswith("    ") and current is not None:
            current[1].append(os.path.normpath(os.path.join(build, line.strip())))
            continue
        current = None
        head = re.match(r"^(.*): #deps \d+, deps mtime \d+ \((VALID|STALE)\)$", line)
        if head and head.group(2) == "VALID" and os.path.normpath(head.group(1)) in outputs:
            current = (outputs[os.path.normpath(head.group(1))][0], [])
            for obj in outputs[os.path.normpath(head.group(1))]:
                records[obj.source] = (obj, current[1])
    reads = {}
    for source, (obj, paths) in records.items():
        built = modified(os.path.join(build, os.path.relpath(os.path.join(obj.directory, obj.output), build)))
        times = [modified(path) for path in paths]
        if paths and built is not None and all(time is not None and time <= built for time in times):
            reads[source] = paths
    return reads


class Judge:
    """Says which files are the tree's and of which layer, and which system headers are allowed."""

    def __init__(self, roots, build):
        self.roots = [os.path.realpath(root) for root in roots]
        self.build = os.path.realpath(build)

    def judges(self, includer):
        """Whether the includes of a file are judged: any file of the tree, of the layers' folders,
        the platform's or another (a system header's own includes are its own)."""
        return self.place(includer) is not None

    @functools.lru_cache(maxsize=None)
    def place(self, path):
        """(tree root, top folder) of a file of the tree, or None for a file outside it."""
        real = real_path(path)
        for root in self.roots:
            if real.startswith(root + "/"):
                return root, os.path.relpath(real, root).split("/")[0]
        if real.startswith(self.build + "/"):
            return self.build, ""
        return None

    def shown(self, path):
        real = os.path.realpath(path)
        for root in self.roots:
            if real.startswith(root + "/"):
                return os.path.relpath(real, root)
        return real

    def fault_of(self, obj, header):
        """None when a file of the layers may reach the header (a real path outside the tree), else
        the kind of the fault."""
        real = real_path(header)
        folders = [real_path(folder) for folder in obj.own]
        for folder in folders:
            # The C++ standard library's folders and the compiler's own (stddef.h, the intrinsics).
            if ("/c++/" in folder + "/" or "/gcc/" in folder) and real.startswith(folder + "/"):
                return None
        owners = [folder for folder in folders if real.startswith(folder + "/")]
        if not owners:
            return "a header outside the tree and the system's include folders"
        name = os.path.relpath(real, max(owners, key=len))
        if name in STANDARD_C or LIBRARIES.match(name):
            return None
        return kind_of(name) or "a system header beyond the C and C++ standard libraries and the libraries the layers link"


def unity_members(entry):
    """The entries of the sources an entry of compile_commands.json compiles: the entry itself, or,
    for a unity batch of the build (.../NAME.unity/unit_N.cxx, which includes its sources), one for
    each source it includes, with the batch's command and object (whose record names what the
    compiler read for them all) and the source in the batch's place."""
    unit = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if not (unit.endswith(".cxx") and os.path.basename(os.path.dirname(unit)).endswith(".unity")):
        return [entry]
    try:
        with open(unit, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return [entry]
    members = []
    spelled = {entry["file"], unit}
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    for line in lines:
        if line.startswith('#include "') and line.endswith('"'):
            member = os.path.normpath(os.path.join(os.path.dirname(unit), line[len('#include "'):-1]))
            members.append({"directory": entry["directory"], "file": member,
                            "arguments": [member if word in spelled else word for word in arguments]})
    return members


def objects_under(root, build):
    """The objects of ROOT's layers: BUILD's own, and a source file that BUILD does not compile with
    the command of an object of the same layer."""
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        raise SystemExit(f"check_layers.py: {build} holds no readable compile_commands.json (configure it with "
                         f"CMAKE_EXPORT_COMPILE_COMMANDS on): {error}")
    real_root = os.path.realpath(root)
    project = os.path.realpath(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    objects = {}
    models = {}
    for listed in entries:
        for entry in unity_members(listed):
            source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            for tree in (real_root, project):
                if source.startswith(tree + "/"):
                    layer = os.path.relpath(source, tree).split("/")[0]
                    if layer not in LAYERS:
                        continue
                    model = (layer, source.endswith(".c"))
                    wanted = tree == real_root and source not in objects
                    if not wanted and model in models:
                        continue
                    arguments = entry.get("arguments") or shlex.split(entry["command"])
                    models.setdefault(model, (entry, arguments))
                    if wanted:
                        objects[source] = Object(os.path.join(entry["directory"], entry["file"]), arguments,
                                                 entry["directory"])
    for layer in LAYERS:
        for folder, dirs, names in os.walk(os.path.join(real_root, layer)):
            dirs.sort()
            for name in sorted(names):
                source = os.path.join(folder, name)
                if not name.endswith((".cpp", ".c")) or source in objects:
                    continue
                model = models.get((layer, name.endswith(".c")))
                if model is None:
                    raise SystemExit(f"check_layers.py: {build} compiles nothing of {layer}/, so nothing tells how "
                                     f"{os.path.relpath(source, real_root)} is compiled")
                entry, arguments = model
                model_source = os.path.join(entry["directory"], entry["file"])
                arguments = [source if word == entry["file"] or word == model_source else word for word in arguments]
                objects[source] = Object(source, arguments, entry["directory"])
                objects[source].output = None  # the model's object is another file's: no record of this one
    return [objects[source] for source in sorted(objects)]


def judged_from_record(obj, read, judge):
    """Whether the compiler's record of an object leaves no doubt that it is clean: (clean, includes
    judged). Every include that a file of the tree it read writes must lead, along the object's search
    path, to a file the compiler read (else the compiler went elsewhere, or the include lay in a branch
    it left out: the preprocessor tells) and be allowed."""
    read_real = {real_path(path) for path in read}
    judged = 0
    # A header the command line includes is no file's include: the preprocessor tells what it is.
    for word, following in zip(obj.arguments, obj.arguments[1:]):
        if word in ("-include", "-imacros") and judge.place(os.path.join(obj.directory, following)) is None:
            return False, judged
        if word.startswith(("-include", "-imacros")) and word not in ("-include", "-imacros"):
            return False, judged
    for opened in read:
        if not judge.judges(opened):
            continue
        directives = directives_of(real_path(opened))
        if directives is None:
            return False, judged
        for _, spelled in directives:
            reached = obj.found(spelled, os.path.dirname(opened))
            judged += 1
            if reached is None:
                continue  # found nowhere: an include in a branch the compiler left out
            real = real_path(reached)
            if real not in read_real:
                return False, judged
            if judge.place(real) is None and judge.fault_of(obj, real) is not None:
                return False, judged
    return True, judged


def compiled_faults(root, build):
    """The compiler's reading: (faults as (path, line, text), objects, includes judged, objects judged
    from the build's records)."""
    judge = Judge([root, os.path.dirname(os.path.dirname(os.path.abspath(__file__)))], build)
    objects = objects_under(root, build)
    reads = recorded_reads(build, objects)
    faults = {}
    judged = 0
    again = []
    # The sources of a unity batch share its record and its command: judged once for them all.
    verdicts = {}
    for obj in objects:
        read = reads.get(obj.source)
        clean = False
        if read is not None:
            first = id(read) not in verdicts
            if first:
                verdicts[id(read)] = judged_from_record(obj, read, judge)
            clean, count = verdicts[id(read)]
            if clean and first:
                judged += count
        if not clean:
            again.append(obj)
    jobs = max(1, min(4, len(os.sched_getaffinity(0))))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(includes_of, again))
    for obj, (found, error, _) in zip(again, results):
        source = judge.shown(obj.source)
        if error:
            faults[(source, 0, "")] = f"{source}: the compiler cannot read it: {error}"
            continue
        for chain, spelled, reached in found:
            includer, line = chain[-1]
            if not judge.judges(includer):
                continue  # a system header's own include
            place = judge.place(includer)
            judged += 1
            if reached is None:
                kind = "a header the compiler did not find"
            elif judge.place(reached) is not None:
                continue  # a header of the tree: its own includes are judged in turn
            else:
                kind = judge.fault_of(obj, reached)
                if kind is None:
                    continue
            shown_includer = judge.shown(includer)
            key = (shown_includer, line, reached or spelled)
            if key in faults:
                continue
            trail = " -> ".join(f"{judge.shown(path)}:{number}" for path, number in chain)
            text = f"{trail} includes {spelled}: {kind}"
            if reached is not None:
                text += f" ({os.path.realpath(reached)})"
            if place[1] == "platform":
                text += "; the platform's public headers keep it to the platform's own sources"
            faults[key] = text
    recorded = len(objects) - len(again)
    return [(key[0], key[1], faults[key]) for key in sorted(faults)], len(objects), judged, recorded


def main():
    project = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root = sys.argv[1] if len(sys.argv) > 1 else project
    build = sys.argv[2] if len(sys.argv) > 2 else None
    faults, files, includes = spelled_faults(root)
    summary = f"{files} files of {', '.join(LAYERS)}, {includes} includes, none of SDL, OpenGL or POSIX"
    if build:
        compiled, objects, judged, recorded = compiled_faults(root, build)
        seen = {(path, line) for path, line, _ in compiled}
        # An include that both readings name is named once, by the compiler's.
        faults = [fault for fault in faults if (fault[0], fault[1]) not in seen or MARKER_FAULT in fault[2]] + compiled
        summary += (f"; {objects} objects as the compiler reads them, {judged} includes of the tree's files, all within the "
                    "tree, the C and C++ standard libraries and the libraries the layers link "
                    f"({recorded} objects judged from what the build recorded of them, "
                    f"{objects - recorded} read by the preprocessor)")
    if faults:
        print("\n".join(text for _, _, text in faults), flush=True)
        print(f"{len(faults)} includes break the layers' rule: only platform/ includes SDL, OpenGL or POSIX "
              "headers; the layers above reach them through the platform's interfaces", file=sys.stderr)
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
