#!/usr/bin/env python3
"""The naming rule of docs/README.md ("Naming"), checked over the files git
tracks (and the new ones it does not ignore):

- file names: snake_case in platform/, unicode/, vexo/, game/, tests/, bench/,
  fuzz/;
  CapitalisedWords (the class a file holds) in sources/, main.cpp aside;
- test files: a source with GoogleTest tests (TEST, TEST_F, TEST_P,
  TYPED_TEST, TYPED_TEST_P, an instantiation; in any file a compiler takes:
  .cpp, .cc, .cxx ...) is <subject>_test.cpp, in a folder whose test program
  compiles it (each vexo_add_test_folder of the build takes the *_test.cpp
  files under its folder, as the build's compile database says): a file of
  tests that no program compiles would pass unseen; no file a test program
  compiles has a main() of its own (GoogleTest's runs the cases, and a main
  that sets the filter would leave cases out unseen); a benchmark <subject>_bench.cpp, a fuzz target
  <subject>_fuzz.cpp, a CTest script that a test runs with -P
  <subject>_check.cmake;
- data members of classes: "m_" and a lower-case letter in the engine, the
  framework and the game (vexo/, game/, sources/), a trailing underscore in
  platform/, where the classes written before the rule keep "m_", one style
  within a class (private and protected members; the public members of a
  class and those of structs are the design's or the platform's fields).
  A member that the design names keeps its name: such names are listed in
  scripts/naming_design_names.txt, one "PATH NAME" a line.

Usage: check_naming.py [REPOSITORY]. Prints one line per fault
("PATH:LINE: what") and exits 1 when there is any, else 0.
"""
import json
import os
import re
import shlex
import subprocess
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".c")
SNAKE_FOLDERS = ("platform/", "unicode/", "vexo/", "game/", "tests/", "bench/", "fuzz/")
SNAKE = re.compile(r"^[a-z0-9]+(_[a-z0-9]+)*(\.[a-z0-9]+)+$")
CAPITALISED = re.compile(r"^[A-Z][A-Za-z0-9]*\.(cpp|h)$")


def tracked_files(root):
    """The files git tracks (and the new ones it does not ignore), or every
    file where the folder is not the top of a git work tree (a tree of
    planted faults)."""
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=root, capture_output=True, text=True)
    if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != os.path.realpath(root):
        files = []
        for folder, _, names in os.walk(root):
            files.extend(os.path.relpath(os.path.join(folder, name), root) for name in names)
        return sorted(files)
    out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=root,
                         capture_output=True, text=True, check=True).stdout
    return [f for f in out.splitlines() if os.path.isfile(os.path.join(root, f))]


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def check_file_names(files, faults):
    for path in files:
        name = os.path.basename(path)
        if not name.endswith(SOURCE_ENDINGS + (".cmake", ".sh", ".py")):
            continue
        if "/corpus/" in path or "/data/" in path:
            continue
        if path.startswith(SNAKE_FOLDERS) and not SNAKE.match(name):
            faults.append(f"{path}:1: file name not in snake_case")
        elif path.startswith("sources/") and name.endswith((".cpp", ".h")) and name != "main.cpp" \
                and not CAPITALISED.match(name):
            faults.append(f"{path}:1: file name not the CapitalisedWords name of its class")


# The endings of the files a compiler takes as C++ (or C), those of headers
# and other files a source includes, and GoogleTest's macros that define or
# instantiate tests.
COMPILED_ENDINGS = (".cpp", ".cc", ".cxx", ".c++", ".cp", ".CPP", ".C", ".c")
INCLUDED_ENDINGS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".H", ".inl", ".ipp", ".tcc", ".tpp", ".inc", ".def")
TEST_MACROS = ("TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "GTEST_TEST", "INSTANTIATE_TEST_SUITE_P",
               "INSTANTIATE_TYPED_TEST_SUITE_P", "INSTANTIATE_TEST_CASE_P", "INSTANTIATE_TYPED_TEST_CASE_P")
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)(\([^)]*\))?(.*)$", re.M)


def joined_lines(text):
    """The text with its continued lines (a backslash at the end) joined, line numbers aside."""
    return re.sub(r"\\\n", " ", text)


def test_macros(root, files):
    """GoogleTest's macros and every macro of the tree that wraps one of them (a #define whose body
    names one, or names such a wrapper): a file that uses any of them defines tests."""
    macros = set(TEST_MACROS)
    defines = []
    for path in files:
        if path.endswith(COMPILED_ENDINGS + INCLUDED_ENDINGS):
            text = read(root, path)
            if "define" in text:
                defines.extend((m.group(1), m.group(3)) for m in DEFINE.finditer(joined_lines(text)))
    grew = True
    while grew:
        grew = False
        for name, body in defines:
            if name not in macros and uses_macro(strip_code(body), macros):
                macros.add(name)
                grew = True
    return macros


def uses_macro(text, macros):
    return re.search(r"(?<![\w.:])(" + "|".join(re.escape(m) for m in sorted(macros)) + r")\s*\(", text) is not None


OWN_MAIN = re.compile(r"\bint\s+main\s*\(")
TEST_AT_LINE_START = re.compile(r"^(" + "|".join(TEST_MACROS) + r")\([A-Za-z_]", re.M)


def defines_tests(text, macros):
    """True when the code (comments and strings aside) uses a test macro anywhere on a line, but in a
    #define (which makes a wrapper, counted where it is used)."""
    if not uses_macro(text, macros):
        return False
    if TEST_AT_LINE_START.search(text):
        return True
    return uses_macro(DEFINE.sub("", joined_lines(strip_code(text))), macros)


def test_programs(build):
    """The GoogleTest programs whose cases CTest runs: each has its list of suites in the build
    (<program>_suites_include.cmake, cmake/gtest_suites.cmake)."""
    programs = set()
    for folder, dirs, names in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles" and not d.endswith(".unity")]
        for name in names:
            if name.endswith("_suites_include.cmake"):
                programs.add(name[:-len("_suites_include.cmake")])
    return programs


def compiled_by_test_programs(root, build):
    """The files of the tree that the build compiles into a test program, as its compile database
    (compile_commands.json) says: each translation unit of the program's objects, the sources a unity
    batch of it includes, and what those include with quotes (found beside the includer or along the
    command's -I folders), as paths relative to root."""
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        raise SystemExit(f"check_naming.py: {build} holds no readable compile_commands.json (configure it with "
                         f"CMAKE_EXPORT_COMPILE_COMMANDS on): {error}")
    programs = test_programs(build)
    real_root = os.path.realpath(root)
    real_build = os.path.realpath(build)
    seen = set()
    pending = []
    for entry in entries:
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        output = next((arguments[i + 1] for i, word in enumerate(arguments[:-1]) if word == "-o"), "")
        target = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if not target or target.group(1) not in programs:
            continue
        folders = [word[2:] if word != "-I" else None for word in arguments if word.startswith("-I")]
        folders += [arguments[i + 1] for i, word in enumerate(arguments[:-1]) if word in ("-I", "-iquote", "-isystem")]
        folders = [os.path.join(entry["directory"], f) for f in folders if f]
        pending.append((os.path.join(entry["directory"], entry["file"]), tuple(folders)))
    while pending:
        path, folders = pending.pop()
        real = os.path.realpath(path)
        if real in seen or not real.startswith((real_root + "/", real_build + "/")) or not os.path.isfile(real):
            continue
        seen.add(real)
        try:
            with open(real, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        for spelled in re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', text, re.M):
            for folder in (os.path.dirname(real),) + folders:
                candidate = os.path.join(folder, spelled)
                if os.path.isfile(candidate):
                    pending.append((candidate, folders))
                    break
    return {os.path.relpath(real, real_root) for real in seen if real.startswith(real_root + "/")}


def check_kinds(root, build, files, faults):
    ctest_scripts = set()
    for path in files:
        if path.endswith(".cmake") or os.path.basename(path) == "CMakeLists.txt":
            for line in read(root, path).splitlines():
                if "add_test" in line or "COMMAND" in line:
                    ctest_scripts.update(re.findall(r"-P\s+\S*?([A-Za-z0-9_]+\.cmake)", line))
    for script in sorted(ctest_scripts):
        if not script.endswith("_check.cmake"):
            faults.append(f"{script}:1: a CTest script is named <subject>_check.cmake")
    macros = test_macros(root, files)
    compiled = compiled_by_test_programs(root, build)
    for path in files:
        if not path.endswith(COMPILED_ENDINGS + INCLUDED_ENDINGS):
            continue
        text = read(root, path)
        name = os.path.basename(path)
        if path in compiled and OWN_MAIN.search(strip_code(text) if "main" in text else ""):
            faults.append(f"{path}:1: a test program's main() of its own: GoogleTest's main (GTest::gtest_main) "
                          "runs the cases, so that no main() chooses which of them run")
        if defines_tests(text, macros):
            if not name.endswith("_test.cpp"):
                faults.append(f"{path}:1: a file of tests is named <subject>_test.cpp"
                              + ("" if path in compiled else "; no test program compiles it"))
            elif path not in compiled:
                faults.append(f"{path}:1: no test program compiles this file of tests (the build's compile "
                              "database holds it in none: each *_test.cpp under a test program's folder goes into it)")
        if not path.endswith(".cpp"):
            continue
        if path.startswith("bench/") and re.search(r"^\s*BENCHMARK(_F|_DEFINE_F)?\(", text, re.M) \
                and not name.endswith("_bench.cpp"):
            faults.append(f"{path}:1: a benchmark is named <subject>_bench.cpp")
        if re.search(r"\bint\s+LLVMFuzzerTestOneInput\s*\(", text) and not name.endswith("_fuzz.cpp") \
                and name != "replay_main.cpp":
            faults.append(f"{path}:1: a fuzz target is named <subject>_fuzz.cpp")


def strip_code(text):
    """The text with comments, strings and character literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i)
            delimiter = ")" + text[i + 2:k] + '"'
            j = text.find(delimiter, k)
            j = n if j < 0 else j + len(delimiter)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^;{]*)?\{")
MEMBER = re.compile(r"^\s*(?:mutable\s+|inline\s+)?(?!return\b|using\b|friend\b|typedef\b|static\b|enum\b|"
                    r"class\b|struct\b|union\b|template\b|case\b|default\b|public\b|private\b|protected\b|"
                    r"goto\b|delete\b|throw\b|co_return\b)"
                    r"[A-Za-z_][\w:<>,\s\*&\[\]]*?[\s\*&>]([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(?:=[^;]*|\{[^;]*\})?;\s*$")


def member_faults(path, text, rule, design):
    code = strip_code(text)
    faults = []
    styles = {}  # platform: the style of each class body seen, by its opening
    # Walk the braces: the scopes that are class or struct bodies, and the
    # access of each line in them.
    stack = []  # entries: [kind, access] for class bodies, None for other braces
    heads = {m.end() - 1: m for m in CLASS_HEAD.finditer(code)}
    line = 1
    statement = ""
    start_line = 1
    for i, c in enumerate(code):
        if c == "\n":
            line += 1
        if c == "{":
            head = heads.get(i)
            if head:
                kind = head.group(1)
                stack.append([kind, "private" if kind == "class" else "public", i])
            else:
                stack.append(None)
            statement = ""
            continue
        if c == "}":
            if stack:
                stack.pop()
            statement = ""
            continue
        top = stack[-1] if stack else None
        if top is None:
            statement = "" if c == ";" else statement + c
            continue
        if not statement.strip():
            start_line = line
        statement += c
        access = re.match(r"^\s*(public|private|protected)\s*:", statement)
        if access and not statement.strip().startswith(access.group(1) + "::"):
            top[1] = access.group(1)
            statement = statement[access.end():]
            continue
        if c != ";":
            continue
        decl = " ".join(statement.split())
        statement = ""
        if top[0] != "class" or top[1] == "public" or "operator" in decl or re.search(r"\bstatic\b", decl) or "(" in decl.split("=")[0].split("{")[0]:
            continue
        m = MEMBER.match(decl)
        if not m:
            continue
        name = m.group(1)
        if (path, name) in design:
            continue
        if rule == "m_":
            if not re.match(r"^m_[a-z0-9]", name):
                faults.append(f"{path}:{start_line}: member {name} of a class: m_ and lower case in this layer")
            continue
        style = "m_" if re.match(r"^m_[a-z0-9]", name) else "_" if re.match(r"^[a-z][A-Za-z0-9_]*_$", name) else None
        if style is None:
            faults.append(f"{path}:{start_line}: member {name} of a class: a trailing underscore in platform/")
        elif styles.setdefault(top[2], style) != style:
            faults.append(f"{path}:{start_line}: member {name} of a class: one style of member names in a class")
    return faults


def design_names(root):
    names = set()
    path = os.path.join(root, "scripts", "naming_design_names.txt")
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 2:
                names.add((words[0], words[1]))
    return names


def check_members(root, files, faults):
    design = design_names(root)
    for path in files:
        if not path.endswith((".cpp", ".h")):
            continue
        if path.startswith(("vexo/", "game/", "sources/")):
            rule = "m_"
        elif path.startswith("platform/"):
            rule = "_"
        else:
            continue
        faults.extend(member_faults(path, read(root, path), rule, design))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    build = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build"))
    files = tracked_files(root)
    faults = []
    check_file_names(files, faults)
    check_kinds(root, build, files, faults)
    check_members(root, files, faults)
    for fault in faults:
        print(fault)
    # The faults before the count, wherever both streams go and however
    # Python buffers them.
    sys.stdout.flush()
    if faults:
        print(f"{len(faults)} names break the naming rule of docs/README.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
