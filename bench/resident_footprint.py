#!/usr/bin/env python3
"""Memory the given processes hold together: each physical page resident in
any of them counted once, so the figure is what their PSS would add up to
with nothing else on the machine sharing their libraries (PSS itself changes
with whatever other programs map the same libraries at the time).

Usage: resident_footprint.py PID... ; prints KiB. Needs root (the kernel hides
page frame numbers from others): prints nothing without it.
"""

import re
import struct
import sys

PAGE = 4096
PRESENT = 1 << 63
PFN_MASK = (1 << 55) - 1
RANGE = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) ")


def resident_ranges(pid):
    """The mappings of PID with something resident (reading the page map of
    a large reservation with nothing in it would only cost time)."""
    ranges = []
    current = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            found = RANGE.match(line)
            if found:
                current = (int(found.group(1), 16), int(found.group(2), 16))
            elif line.startswith("Rss:") and current and int(line.split()[1]) > 0:
                ranges.append(current)
    return ranges


def frames(pid):
    found = set()
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in resident_ranges(pid):
            pagemap.seek(start // PAGE * 8)
            data = pagemap.read((end - start) // PAGE * 8)
            for (entry,) in struct.iter_unpack("<Q", data):
                if entry & PRESENT:
                    found.add(entry & PFN_MASK)
    return found


def main():
    pages = set()
    for pid in sys.argv[1:]:
        try:
            pages |= frames(pid)
        except OSError:
            continue
    pages.discard(0)
    if pages:
        print(len(pages) * PAGE // 1024)


if __name__ == "__main__":
    main()
