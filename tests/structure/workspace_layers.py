#!/usr/bin/env python3
"""The window's files stay in layers, and the window stays a window.

The main window's methods are spread over the files of src/workspace. A file that calls a method
defined in another file depends on it; when two files reach each other, through any number of
others, no file of that circle can be read or changed alone. This check fails on such a circle,
on a thread started in src/workspace, and on a file outside src/workspace and src/app that
includes the window's header. Run from the repository's root folder.
"""
import glob
import os
import re
import sys

WORKSPACE = 'src/workspace'


def method_files(files):
    """Each method of the window, and the file that defines it."""
    defined = {}
    for path in files:
        for match in re.finditer(r'WindowOverlay::(~?\w+)\s*\(', open(path).read()):
            defined.setdefault(match.group(1), path)
    return defined


def dependencies(files, defined):
    edges = {path: set() for path in files}
    for path in files:
        text = re.sub(r'//[^\n]*', '', open(path).read())
        for name, where in defined.items():
            if where != path and re.search(r'(?<![\w:])' + re.escape(name) + r'\s*\(', text):
                edges[path].add(where)
    return edges


def circles(edges):
    """The strongly connected groups of more than one file (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(os.path.basename(p) for p in group))

    sys.setrecursionlimit(10000)
    for v in edges:
        if v not in index:
            visit(v)
    return found


def main():
    problems = []
    files = sorted(glob.glob(os.path.join(WORKSPACE, '*.cpp')))
    if not files:
        problems.append('no files in ' + WORKSPACE + ': run from the repository root')
    for group in circles(dependencies(files, method_files(files))):
        problems.append('a circle of workspace files: ' + ', '.join(group))
    for path in sorted(glob.glob(os.path.join(WORKSPACE, '*'))):
        if re.search(r'std::thread|std::jthread|QThread|std::async', open(path).read()):
            problems.append(path + ' starts a thread: threads belong to the components')
    for path in sorted(glob.glob('src/**/*.*', recursive=True)):
        if path.startswith((WORKSPACE + '/', 'src/app/')):
            continue
        if path.endswith(('.h', '.cpp')) and 'workspace/WindowOverlay.h' in open(path).read():
            problems.append(path + ' includes the window: components must not know it')
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
