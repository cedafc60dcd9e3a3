#!/usr/bin/env python3
"""Where a process's PSS goes: its mappings summed by file (anonymous memory
as [anon], [heap]…), largest first, with the kinds of pages behind each.
Private dirty pages of a library are mostly its relocated data, paid again by
every process that loads it; private clean ones are file pages no other
process has mapped (code only this process ran); shared clean ones are split
among all the processes mapping them.

Usage: pss_by_mapping.py PID [COUNT] ; prints KiB, the COUNT largest (20).
"""

import collections
import sys

FIELDS = ("Pss", "Private_Dirty", "Private_Clean", "Shared_Clean", "Shared_Dirty")


def totals_by_mapping(pid):
    totals = collections.defaultdict(collections.Counter)
    current = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            parts = line.split()
            key = parts[0].rstrip(":")
            if "-" in parts[0] and not parts[0].endswith(":"):
                current = parts[5] if len(parts) > 5 else "[anon]"
            elif key in FIELDS and current is not None:
                totals[current][key] += int(parts[1])
    return totals


def main():
    pid = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    totals = totals_by_mapping(pid)
    whole = sum(totals.values(), collections.Counter())
    print(" ".join(f"{name:>13}" for name in FIELDS) + "  mapping")
    rows = [("all", whole)] + sorted(totals.items(), key=lambda item: -item[1]["Pss"])[:count]
    for name, counts in rows:
        print(" ".join(f"{counts[field]:>13}" for field in FIELDS) + f"  {name.rsplit('/', 1)[-1]}")


if __name__ == "__main__":
    main()
