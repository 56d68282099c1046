#!/usr/bin/env python3
"""The layers' rule of docs/README.md ("Layers"): platform/ is the only layer
that includes SDL, OpenGL or POSIX headers. The engine (vexo/), the text
library (Quillet/) and the UTF-8 helpers beneath it (unicode/), the
framework (game/) and the game (sources/) are written against the
platform's Win32-, Direct3D 9- and DirectSound-style interfaces, the C and
C++ standard libraries and the libraries they link (libxml2, FreeType,
Box2D, libcurl...).

Every #include, #include_next and __has_include of those folders' sources
is read, in angle brackets or quotes, and the header it names is a fault
when it is:
- a POSIX header beyond the C standard's (<unistd.h>, <pthread.h>,
  <sys/...>, <arpa/...>, <dlfcn.h>...), or one of the C library's own
  system headers (<linux/...>, <bits/...>, <execinfo.h>, <malloc.h>...);
- an SDL header (<SDL.h>, <SDL_*.h>, <SDL2/...>);
- an OpenGL, EGL or GLX header (<GL/...>, <GLES2/...>, <EGL/...>,
  <KHR/...>, <epoxy/...>);
- a header of the window system or the sound system under SDL (<X11/...>,
  <xcb/...>, <wayland-*.h>, <alsa/...>, <pulse/...>).

Usage: check_layers.py [REPOSITORY]. Prints one line per fault
("PATH:LINE includes <HEADER>: KIND") and exits 1 when there is any, else
prints how many files and includes it read and exits 0.
"""
import os
import re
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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = []
    files = 0
    includes = 0
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for folder, dirs, names in os.walk(top):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                files += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = strip_comments(f.read())
                for number, line in enumerate(text.split("\n"), 1):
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
                            faults.append(f"{relative}:{number} includes {shown}: {kind}")
    if faults:
        print("\n".join(faults), flush=True)
        print(f"{len(faults)} includes break the layers' rule: only platform/ includes SDL, OpenGL or POSIX "
              "headers; the layers above reach them through the platform's interfaces", file=sys.stderr)
        return 1
    print(f"{files} files of {', '.join(LAYERS)}, {includes} includes, none of SDL, OpenGL or POSIX")
    return 0


if __name__ == "__main__":
    sys.exit(main())
