#!/usr/bin/env python3
"""Checks the dependency rule of the source tree.

core/ includes only core/ headers and system headers, never Qt; and neither
core/ nor ui/ has an include circle between its modules (a module is a
header with its source: core/catalogue.h and core/catalogue.cpp are one).
Exits non-zero and names every breach.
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


def breaches_of_core(root):
    found = []
    for path in sorted((root / "core").glob("*.[ch]*")):
        for kind, name in includes(path):
            if kind == '"' and not name.startswith("core/"):
                found.append(f"{path.relative_to(root)} includes \"{name}\" from outside core/")
            if kind == "<" and QT_HEADER.match(name):
                found.append(f"{path.relative_to(root)} includes the Qt header <{name}>")
    return found


def module_graph(root, folder):
    graph = {}
    for path in sorted((root / folder).glob("*.[ch]*")):
        module = module_of(f"{folder}/{path.name}")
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
