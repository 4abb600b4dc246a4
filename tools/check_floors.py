#!/usr/bin/env python3
"""Reads every source's quoted includes against the floor order of floors.txt and fails on one that
runs up: a file may include its own floor and the floors listed before it, never one after.

usage: check_floors.py ROOT        check the tree at ROOT (exit 1 and one line per fault)
       check_floors.py --self-test check that a tree with an upward include fails and one without passes
"""
import os
import re
import sys
import tempfile

SCANNED = ("Classes", "engine", "host", "tests")
SKIPPED = ("tests/peer", "tests/support")  # the peer is its own program; the helpers serve every floor
SOURCE_ENDINGS = (".cpp", ".h", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_floors(root):
    """[(name, [folders])] lowest first; source and test folders both count."""
    floors = []
    with open(os.path.join(root, "floors.txt")) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            floors.append((words[0], words[1:]))
    return floors


def floor_index(floors, path):
    """The floor whose folder is the longest prefix of path, or None."""
    best, best_len = None, -1
    for i, (_, folders) in enumerate(floors):
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_len:
                best, best_len = i, len(folder)
    return best


def resolve(root, includer, name):
    """The included file as a path from root, as the compiler's search order finds it."""
    for base in (os.path.dirname(includer), "", "Classes", "tests"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    if name.startswith("Protocol/") and name.endswith(".pb.h"):
        return os.path.join("Classes", name)  # generated into the build tree
    return None


def sources(root):
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            rel_folder = os.path.relpath(folder, root)
            if any(rel_folder == s or rel_folder.startswith(s + "/") for s in SKIPPED):
                continue
            for f in sorted(files):
                if f.endswith(SOURCE_ENDINGS):
                    yield os.path.join(rel_folder, f)


def check(root):
    floors = read_floors(root)
    faults = []
    for src in sources(root):
        own = floor_index(floors, src)
        if own is None:
            faults.append(f"{src}: on no floor of floors.txt")
            continue
        with open(os.path.join(root, src), errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, src, m.group(1))
                if target is None:
                    continue
                theirs = floor_index(floors, target)
                if theirs is not None and theirs > own:
                    faults.append(f"{src}:{number}: includes {m.group(1)}, floor {floors[theirs][0]}, "
                                  f"above its own floor {floors[own][0]}")
    return faults


def self_test():
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        write("floors.txt", "engine engine\nui Classes/ui tests/ui\nunits Classes/battle/units\n"
                            "battle Classes/battle\n")
        write("engine/Node.h", "")
        write("Classes/ui/Bar.h", '#include "engine/Node.h"\n')
        write("Classes/battle/units/Tank.h", '#include "ui/Bar.h"\n')
        write("Classes/battle/Field.h", '#include "battle/units/Tank.h"\n')
        write("tests/ui/test_bar.cpp", '#include "ui/Bar.h"\n')
        if check(root):
            print("self-test: a tree that includes only downward was refused:", check(root))
            return 1
        write("Classes/ui/Bar.cpp", '#include "ui/Bar.h"\n#include "battle/Field.h"\n')
        write("tests/ui/test_tank.cpp", '#include "battle/units/Tank.h"\n')
        write("Classes/Stray.cpp", "")
        faults = check(root)
        expected = [
            "Classes/Stray.cpp: on no floor of floors.txt",
            "Classes/ui/Bar.cpp:2: includes battle/Field.h, floor battle, above its own floor ui",
            "tests/ui/test_tank.cpp:1: includes battle/units/Tank.h, floor units, above its own floor ui",
        ]
        if sorted(faults) != expected:
            print("self-test: expected", expected, "got", faults)
            return 1
    print("self-test: upward includes and files on no floor are refused")
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the floor order of floors.txt")
        return 1
    print("every include runs down the floors of floors.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
