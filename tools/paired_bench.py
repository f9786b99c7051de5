#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Paired wall-time runs of two velmarch-dev builds on the bench.

    tools/paired_bench.py BASE_DEV OTHER_DEV [-n PAIRS]

Runs "bench" of both binaries PAIRS times, one pair after another and the
order swapped in every other pair, so that a change in the machine's load
falls on both alike. Each run's time is the bench's own total (the searches
alone). Prints the median and the best time of each binary, the median of
the pairs' ratios OTHER/BASE, and the share of the pairs in which OTHER was
slower. Both must search the same nodes; a differing count is an error.

To measure a speed trick, BASE_DEV is the engine with it and OTHER_DEV the
same engine without it, both PGO Release builds: a ratio of 1.05 means the
engine without the trick needs 5 % more time.
"""
import argparse
import re
import statistics
import subprocess
import sys

TOTAL = re.compile(r"^total\s+nodes\s+(\d+)\s+time\s+([0-9.]+) s", re.M)


def bench(binary):
    out = subprocess.run([binary, "bench"], check=True, capture_output=True, text=True).stdout
    m = TOTAL.search(out)
    if m is None:
        raise SystemExit(f"{binary}: no total line in the bench output")
    return int(m.group(1)), float(m.group(2))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("base")
    parser.add_argument("other")
    parser.add_argument("-n", "--pairs", type=int, default=15)
    args = parser.parse_args()

    times = {args.base: [], args.other: []}
    ratios = []
    nodes = None
    for i in range(args.pairs):
        order = (args.base, args.other) if i % 2 == 0 else (args.other, args.base)
        pair = {}
        for binary in order:
            n, t = bench(binary)
            if nodes is None:
                nodes = n
            elif n != nodes:
                raise SystemExit(f"{binary} searched {n} nodes, not {nodes}")
            pair[binary] = t
            times[binary].append(t)
        ratios.append(pair[args.other] / pair[args.base])

    for label, binary in (("base", args.base), ("other", args.other)):
        ts = times[binary]
        print(f"{label:5}  median {statistics.median(ts):.3f} s  best {min(ts):.3f} s  ({binary})")
    slower = sum(r > 1 for r in ratios) / len(ratios)
    print(f"nodes {nodes}  pairs {args.pairs}  median ratio other/base {statistics.median(ratios):.4f}  "
          f"other slower in {100 * slower:.0f} % of the pairs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
