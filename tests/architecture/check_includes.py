#!/usr/bin/env python3
"""Checks the dependency rule of the source tree.

core/ includes only core/ headers and system headers, never Qt; its folders
depend on each other one way (text, then files, then history, then quiz,
then maintenance: a file includes from its own folder and those before it), and
the contract at core/'s top (the screen, the context, the notice of changed
data, errors, progress) is seen by every folder and includes none of them;
neither core/ nor ui/ has an include circle between its modules (a module
is a header with its source: core/files/catalogue.h and
core/files/catalogue.cpp are one). Exits non-zero and names every breach.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
QT_HEADER = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")


def includes(path):
    return INCLUDE.findall(path.read_text(encoding="utf-8"))


def module_of(name):
    return name.rsplit(".", 1)[0]


# The folders of core/, lowest first; the contract at the top is "".
CORE_FOLDERS = ["text", "files", "history", "quiz", "maintenance"]


def core_folder(name):
    """The folder of a core/ path ("core/files/catalogue.h" is "files"), "" for the top."""
    parts = name.split("/")
    return parts[1] if len(parts) > 2 else ""


def may_include(folder, target):
    if target == "":
        return True
    if folder == "":
        return False
    return CORE_FOLDERS.index(target) <= CORE_FOLDERS.index(folder)


def breaches_of_core(root):
    found = []
    for path in sorted((root / "core").glob("**/*.[ch]*")):
        here = path.relative_to(root).as_posix()
        folder = core_folder(here)
        if folder and folder not in CORE_FOLDERS:
            found.append(f"{here} is in a folder that is none of {', '.join(CORE_FOLDERS)}")
            continue
        for kind, name in includes(path):
            if kind == '"' and not name.startswith("core/"):
                found.append(f"{here} includes \"{name}\" from outside core/")
            elif kind == '"' and core_folder(name) and core_folder(name) not in CORE_FOLDERS:
                found.append(f"{here} includes \"{name}\" from a folder that is none of core/'s")
            elif kind == '"' and not may_include(folder, core_folder(name)):
                found.append(f"{here} includes \"{name}\", against the folders' one-way order")
            if kind == "<" and QT_HEADER.match(name):
                found.append(f"{here} includes the Qt header <{name}>")
    return found


def module_graph(root, folder):
    graph = {}
    for path in sorted((root / folder).glob("**/*.[ch]*")):
        module = module_of(path.relative_to(root).as_posix())
        edges = graph.setdefault(module, set())
        for kind, name in includes(path):
            target = module_of(name)
            if kind == '"' and name.startswith(folder + "/") and target != module:
                edges.add(target)
    return graph


def circles(graph):
    """Every strongly connected set of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = breaches_of_core(root)
    for folder in ("core", "ui"):
        for members in circles(module_graph(root, folder)):
            problems.append("include circle among: " + ", ".join(members))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
