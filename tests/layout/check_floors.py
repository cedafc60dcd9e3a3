#!/usr/bin/env python3
"""The application's folders stand on floors: a file may include its own
floor and those below it, never one above. Prints every include that runs
upward, and fails when there is one.

Usage: check_floors.py APP_SRC_DIR
"""
import pathlib
import re
import sys

# Lowest first. A folder missing here is a new one that must be given a floor.
FLOORS = [
    ("base", {"config", "events", "runtime", "store", "state"}),
    ("services", {"services"}),
    ("features", {"overlay", "command_mode", "privacy", "settings", "vocab"}),
    ("sessions", {"sessions"}),
    ("commands", {"shortcuts", "desktop", "commands"}),
    ("transports", {"bridge"}),
    ("root", {"cli", "startup"}),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def floor_of(folder):
    for level, (_, folders) in enumerate(FLOORS):
        if folder in folders:
            return level
    return None


def main(root):
    root = pathlib.Path(root)
    problems = []
    for path in sorted(root.rglob("*.[ch]pp")):
        folder = path.relative_to(root).parts[0]
        if len(path.relative_to(root).parts) == 1:
            continue  # main.cpp stands above every floor
        own = floor_of(folder)
        if own is None:
            problems.append(f"{path.relative_to(root)}: the folder {folder}/ has no floor")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            level = floor_of(included)
            if level is not None and level > own:
                problems.append(f"{path.relative_to(root)} ({FLOORS[own][0]}) includes {included}/ "
                                f"({FLOORS[level][0]})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
