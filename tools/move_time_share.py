#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Time each of Velmarch's moves in xboard debug logs against the clock it had.

Reads the xboard.debug files that tools/xboard_match.py leaves in OUT/game-NN (Velmarch is
xboard's "first" engine) and, for every move Velmarch made, takes the time from the line that set
it thinking (the opponent's move or "go") to its move line, both stamped by xboard in
milliseconds, and the clock the last "time" command gave it. Prints the longest moves as a share
of the clock left at that move, and the number of moves that took the whole clock or more.

  tools/move_time_share.py match-a match-b ...   # match directories or xboard.debug files
"""
import argparse
import pathlib
import re
import sys

LINE = re.compile(r"^(\d+) ([<>])first : (.*)$")
MOVE_SENT = re.compile(r"^(go|[a-h][1-8][a-h][1-8][qrbnk]?|usermove .*)$")
MOVE_MADE = re.compile(r"^(?:# )?\d+\. \.\.\. (\S+)")


def moves_of(path):
    """(move, thinking ms, clock ms) for each move of the first engine in one debug log."""
    clock = None
    started = None
    out = []
    for raw in path.read_text(errors="replace").splitlines():
        m = LINE.match(raw)
        if not m:
            continue
        stamp, direction, text = int(m.group(1)), m.group(2), m.group(3).strip()
        if direction == ">":
            if text.startswith("time "):
                try:
                    clock = int(text.split()[1]) * 10
                except (IndexError, ValueError):
                    clock = None
            elif MOVE_SENT.match(text):
                started = stamp
        else:
            made = MOVE_MADE.match(text)
            if made and started is not None and clock is not None:
                out.append((made.group(1), stamp - started, clock))
                started = None
    return out


def debug_files(args):
    for a in args:
        p = pathlib.Path(a)
        if p.is_file():
            yield p
        else:
            yield from sorted(p.glob("game-*/xboard.debug"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+", help="match directories (OUT of xboard_match.py) or xboard.debug files")
    parser.add_argument("--top", type=int, default=5, help="longest moves to list (default 5)")
    args = parser.parse_args()

    rows = []
    for f in debug_files(args.paths):
        for i, (move, ms, clock) in enumerate(moves_of(f)):
            rows.append((ms / clock if clock > 0 else float("inf"), ms, clock, move, i + 1, f))
    if not rows:
        print("no moves found", file=sys.stderr)
        return 1
    games = len({r[5] for r in rows})
    rows.sort(key=lambda r: r[0], reverse=True)
    over = sum(1 for r in rows if r[0] >= 1.0)
    print(f"{len(rows)} moves of the first engine in {games} games; moves that took the whole clock or more: {over}")
    print("longest moves as a share of the clock left at the move:")
    for share, ms, clock, move, n, f in rows[: args.top]:
        print(f"  {share:6.1%}  {ms / 1000:7.3f} s of {clock / 1000:7.3f} s  its move {n:3d} ({move})  {f}")
    longest = max(rows, key=lambda r: r[1])
    print(f"longest move in time: {longest[1] / 1000:.3f} s with {longest[2] / 1000:.3f} s left "
          f"({longest[0]:.1%}), {longest[5]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
