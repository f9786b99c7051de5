#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compare the perft speed of Velmarch with Debian's stockfish on the same positions.

Both programs count the leaves of the legal-move tree, single-threaded, and the runs alternate
(velmarch, stockfish, velmarch, ...) so that a change in the machine's load hits both alike. Each
position is run --runs times per program and the best (shortest) time of each is compared.

  velmarch   "velmarch-dev perft FEN DEPTH", one process per run. The time is the wall time of
             the whole process, set-up included.
  stockfish  one process per run, driven over UCI: "uci", "isready", "position fen FEN"; once it
             has answered "readyok", the clock starts as "go perft DEPTH" is sent and stops at its
             "Nodes searched" line, so its start-up (network loading) is not counted.

Both leaf counts must agree; a mismatch is reported and makes the exit code 1. The table gives the
best time of each program and the ratio velmarch / stockfish (at most 1.0: Velmarch is no slower).

Example:
  tools/perft_compare.py --velmarch-dev build/velmarch-dev
  tools/perft_compare.py --velmarch-dev build/velmarch-dev --runs 5 --positions kiwipete
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

GAME_PATH = os.environ.get("PATH", "") + os.pathsep + "/usr/games" + os.pathsep + "/usr/bin"

# (name, FEN, depth)
POSITIONS = [
    ("startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6),
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5),
]


def find_program(name):
    if os.sep in name:
        return os.path.abspath(name) if os.path.isfile(name) and os.access(name, os.X_OK) else None
    return shutil.which(name, path=GAME_PATH)


def run_velmarch(program, fen, depth):
    """(seconds, leaf count) of one perft run."""
    start = time.monotonic()
    done = subprocess.run([program, "perft", fen, str(depth)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=True, text=True)
    seconds = time.monotonic() - start
    return seconds, int(done.stdout.split()[-1])


def run_stockfish(program, fen, depth):
    """(seconds, leaf count) of one perft run, from "go perft" to its "Nodes searched" line."""
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def wait_for(prefix):
        for line in proc.stdout:
            if line.startswith(prefix):
                return line
        raise RuntimeError("stockfish ended before %r" % prefix)

    try:
        send("uci")
        wait_for("uciok")
        send("setoption name Threads value 1")
        send("position fen " + fen)
        send("isready")
        wait_for("readyok")
        start = time.monotonic()
        send("go perft %d" % depth)
        line = wait_for("Nodes searched")
        seconds = time.monotonic() - start
        send("quit")
    finally:
        proc.stdin.close()
        proc.wait(timeout=10)
    return seconds, int(line.split(":")[1])


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog="\n\n".join(__doc__.split("\n\n")[1:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--velmarch-dev", default="./build/velmarch-dev", help="velmarch-dev binary")
    parser.add_argument("--stockfish", default="stockfish", help="stockfish binary")
    parser.add_argument("--runs", type=int, default=3, help="runs per program and position (default 3)")
    parser.add_argument("--positions", default=",".join(p[0] for p in POSITIONS),
                        help="comma-separated positions (of: %s)" % ", ".join(p[0] for p in POSITIONS))
    args = parser.parse_args()

    velmarch = find_program(args.velmarch_dev)
    stockfish = find_program(args.stockfish)
    if velmarch is None or stockfish is None:
        print("error: %s not found" % (args.velmarch_dev if velmarch is None else args.stockfish),
              file=sys.stderr)
        return 2
    chosen = [p for p in POSITIONS if p[0] in args.positions.split(",")]
    if not chosen or args.runs < 1:
        print("error: no position or no run chosen", file=sys.stderr)
        return 2

    failed = False
    rows = []
    for name, fen, depth in chosen:
        ours, theirs = [], []
        counts = set()
        for run in range(args.runs):
            seconds, count = run_velmarch(velmarch, fen, depth)
            ours.append(seconds)
            counts.add(("velmarch", count))
            seconds, count = run_stockfish(stockfish, fen, depth)
            theirs.append(seconds)
            counts.add(("stockfish", count))
            print("  %-9s run %d  velmarch %.3f s  stockfish %.3f s" % (name, run + 1, ours[-1],
                                                                      theirs[-1]), file=sys.stderr)
        leaves = {count for _, count in counts}
        if len(leaves) != 1:
            failed = True
            print("error: %s perft %d counts differ: %s" % (name, depth, sorted(counts)))
        rows.append((name, depth, min(leaves), min(ours), min(theirs)))

    print("perft, best of %d alternating runs per program" % args.runs)
    print("%-10s %5s %12s %12s %12s %8s" % ("position", "depth", "leaves", "velmarch", "stockfish",
                                            "ratio"))
    for name, depth, leaves, ours, theirs in rows:
        print("%-10s %5d %12d %10.3f s %10.3f s %8.2f" % (name, depth, leaves, ours, theirs,
                                                         ours / theirs))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
