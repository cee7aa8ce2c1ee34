#!/usr/bin/env python3
"""Checks that every folder includes only the folders below it, and that each library's and
test program's DEPS list exactly what its sources include.

The layers, bottom up (a folder may include its own layer's folders only where the layer
says so, and the layers named after the arrow):

    platform/*        -> platform (siblings may include one another, without a cycle)
    host              -> platform
    bridge            -> platform
    presentation/*    -> presentation (siblings, without a cycle), platform
    sdk/core          -> bridge, platform
    sdk/services      -> sdk/core, bridge, platform
    sdk/debugger      -> sdk/core, bridge, platform
    launcher          -> sdk/core, bridge, platform
    apps/*            -> anything but tests (siblings without a cycle)
    tests, bench, fuzz -> anything

A folder under src/ that matches no layer is an error, so a new subsystem gets its place here
first. On top of the layers, the graph of which folder includes which must have no cycle.

DEPS, for every shell_library() and shell_tests() call: a folder that the sources include
needs its library in DEPS, and a library in DEPS needs an include of its folder; the same for
the outside libraries in OUTSIDE below. Threads::Threads is needed by sources that start
threads (<thread>, <future>) and allowed anywhere else; a test program gets GoogleTest from
shell_tests() itself. bench/ and fuzz/ describe their programs in plain CMake and are checked
for layering only.

Usage: scripts/check-layering.py [project root]
"""

import os
import re
import sys

TREES = ("src", "apps", "tests", "bench", "fuzz")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# Layer of a folder (relative to the root), first match wins, and the layers it may include.
LAYERS = [
    ("platform", r"src/platform(/.*)?", {"platform"}),
    ("host", r"src/host", {"platform"}),
    ("bridge", r"src/bridge", {"platform"}),
    ("presentation", r"src/presentation(/.*)?", {"presentation", "platform"}),
    ("sdk/core", r"src/sdk/core", {"bridge", "platform"}),
    ("sdk/services", r"src/sdk/services", {"sdk/core", "bridge", "platform"}),
    ("sdk/debugger", r"src/sdk/debugger", {"sdk/core", "bridge", "platform"}),
    ("launcher", r"src/launcher", {"sdk/core", "bridge", "platform"}),
    ("apps", r"apps(/.*)?", "anything but tests"),
    ("tests", r"tests(/.*)?", "anything"),
    ("bench", r"bench(/.*)?", "anything"),
    ("fuzz", r"fuzz(/.*)?", "anything"),
]

# Outside libraries by the include that shows a source uses them.
OUTSIDE = [
    (r"fmt/", "fmt::fmt"),
    (r"simdjson\.h$", "simdjson::simdjson"),
    (r"curl/", "CURL::libcurl"),
    (r"openssl/ssl\.h$", "OpenSSL::SSL"),
    (r"openssl/", "OpenSSL::Crypto"),
    (r"zip\.h$", "libzip::zip"),
    (r"CLI/", "CLI11::CLI11"),
    (r"httplib\.h$", "PkgConfig::httplib"),
    (r"asio(\.hpp$|/)", "shell_asio"),
    (r"gtest/", "GTest::gtest"),
    (r"gmock/", "GTest::gmock"),
    (r"benchmark/", "benchmark::benchmark"),
    (r"nlohmann/", "nlohmann_json::nlohmann_json"),
]
THREAD_HEADERS = {"thread", "future"}
TEST_IMPLIED = {"GTest::gtest", "GTest::gmock", "GTest::gtest_main"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
CALL = re.compile(r"\b(shell_library|shell_tests)\s*\(([^)]*)\)", re.S)


def layer_of(folder):
    for name, pattern, allowed in LAYERS:
        if re.fullmatch(pattern, folder):
            return name, allowed
    return None, None


def may_include(src_layer, allowed, dst_layer):
    if allowed == "anything":
        return True
    if allowed == "anything but tests":
        return dst_layer != "tests"
    return dst_layer in allowed


def read_targets(root):
    """Folder -> (kind, name, deps) for every shell_library() and shell_tests() call."""
    targets = {}
    for tree in TREES:
        for dirpath, _, files in os.walk(os.path.join(root, tree)):
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
                text = re.sub(r"#.*", "", f.read())
            for kind, args in CALL.findall(text):
                words = args.split()
                if not words:
                    continue
                deps, in_deps = [], False
                for word in words[1:]:
                    if word == "DEPS":
                        in_deps = True
                    elif in_deps:
                        deps.append(word.removeprefix("velmo::"))
                folder = os.path.relpath(dirpath, root)
                targets[folder] = (kind, words[0], deps)
    return targets


def owner(path, root, folders):
    """The folder (relative to root) whose target a file belongs to."""
    folder = os.path.relpath(os.path.dirname(path), root)
    probe = folder
    while probe not in (".", ""):
        if probe in folders:
            return probe
        probe = os.path.dirname(probe)
    return folder


def resolve(include, including_file, root):
    here = os.path.dirname(including_file)
    for base in (here, os.path.join(root, "src"), os.path.join(root, "tests"),
                 os.path.join(root, "apps")):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def find_cycle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    targets = read_targets(root)
    name_to_folder = {name: folder for folder, (_, name, _) in targets.items()}
    errors = []
    graph = {}  # folder -> folders it includes
    needs = {}  # folder -> {dependency: an include that shows it}
    thread_users = set()
    files = includes = 0

    for tree in TREES:
        for dirpath, _, names in os.walk(os.path.join(root, tree)):
            for filename in sorted(names):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, filename)
                rel = os.path.relpath(path, root)
                src = owner(path, root, targets)
                src_layer, allowed = layer_of(src)
                if src_layer is None:
                    errors.append(f"{rel}: folder {src} has no layer in scripts/check-layering.py")
                files += 1
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for bracket, include in INCLUDE.findall(text):
                    includes += 1
                    target = resolve(include, path, root) if bracket == '"' else None
                    if target is None:
                        if include in THREAD_HEADERS:
                            thread_users.add(src)
                        for pattern, dep in OUTSIDE:
                            if re.search(pattern, include):
                                needs.setdefault(src, {}).setdefault(dep, f"{rel}: {include}")
                                break
                        continue
                    dst = owner(target, root, targets)
                    if dst == src:
                        continue
                    dst_layer, _ = layer_of(dst)
                    if src_layer and not may_include(src_layer, allowed, dst_layer):
                        errors.append(f"{rel}: includes {include}, but {src_layer} may not "
                                      f"include {dst_layer or dst}")
                    graph.setdefault(src, set()).add(dst)
                    if dst in targets:
                        needs.setdefault(src, {}).setdefault(targets[dst][1], f"{rel}: {include}")

    cycle = find_cycle(graph)
    if cycle:
        errors.append("folders include one another in a cycle: " + " -> ".join(cycle))

    for folder, (kind, name, deps) in sorted(targets.items()):
        needed = needs.get(folder, {})
        listed = set(deps)
        for dep, where in sorted(needed.items()):
            if dep in listed or (kind == "shell_tests" and dep in TEST_IMPLIED):
                continue
            errors.append(f"{folder}/CMakeLists.txt: {name} lacks {dep} in DEPS ({where})")
        if folder in thread_users and "Threads::Threads" not in listed:
            errors.append(f"{folder}/CMakeLists.txt: {name} starts threads but lacks "
                          "Threads::Threads in DEPS")
        known_outside = {dep for _, dep in OUTSIDE}
        for dep in deps:
            if dep in needed or dep == "Threads::Threads":
                continue
            if dep in name_to_folder or dep in known_outside:
                errors.append(f"{folder}/CMakeLists.txt: {name} lists {dep} in DEPS, but no "
                              "source of the folder includes it")
            elif "::" not in dep:
                errors.append(f"{folder}/CMakeLists.txt: {name} lists {dep}, which is no "
                              "library of this project")

    for error in errors:
        print(error)
    if errors:
        print(f"layering: {len(errors)} problem(s)")
        return 1
    print(f"layering: {len(targets)} targets, {files} files, {includes} includes: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
