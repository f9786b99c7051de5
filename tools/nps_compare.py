#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compare the search speed (nodes per second) of Velmarch with other xboard engines.

Every engine is driven over its own xboard protocol, one fresh process per position and one
engine at a time (so that they do not compete for the processor), with thinking output on
("post"), on the same fixed positions (all White to move), for the same time:

  velmarch   protocol 1: started with "-x -n" (no time limit, no book); "xboard", "new", the
             position through "edit" ("#", piece lines such as "Pe2", "c" for Black, "."),
             "post", "go"; after the search time any input line stops its search, so "quit" is
             sent, and the engine still prints its move line "N. ... e2e4 " and the whispers.
             Its thinking line is "depth marker score nodes count moves" and holds no time, so
             the time is measured here from the moment "go" is sent to the move line; the nodes
             are those of its last thinking line (the final report holds the total). Its own
             figure from "whisper ... N nodes, M nps" is shown in the last table as a check.
  fairymax   protocol 2 without setboard: "new", "force", the position through "edit", "post",
             "analyze"; "exit" and "quit" after the search time.
  phalanx    protocol 2: "new", "force", "setboard FEN", "post", "analyze"; "exit", "quit".
             Started as "phalanx -l- -b-" (no learning file, no book).
  hoichess   as phalanx.
Analysis mode is used for the other engines because it lets each search for exactly the given
time (fairymax and hoichess ignore "?" while thinking, and their "st" and "level" time use is far
from the time asked for). For them the speed is taken from the last thinking line (or "stat01:"
line) printed within the search time, in the protocol's "ply score time nodes pv" form: nodes
divided by the time the engine itself reports (centiseconds).

The table gives nodes per second per engine and position, the median per engine, and the ratio
of Velmarch's median to the fastest other engine's median. Engines that are not installed are
left out with a note.

Example:
  tools/nps_compare.py --velmarch build/velmarch --time 5
  tools/nps_compare.py --velmarch build/velmarch --engines phalanx --time 2 --positions my.fen
"""

import argparse
import os
import queue
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

GAME_PATH = os.environ.get("PATH", "") + os.pathsep + "/usr/games" + os.pathsep + "/usr/bin"

# Varied positions, all White to move: (name, FEN).
POSITIONS = [
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("italian", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 0 5"),
    ("tactical", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("queen's gambit", "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 8"),
    ("rook ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"),
    ("pawn ending", "8/pp3k2/2p5/3p1p2/3P1P2/2P3K1/PP6/8 w - - 0 30"),
]

# How each engine is started and set up: its command and whether it takes "setboard".
ENGINES = {
    "fairymax": (["fairymax"], "edit"),
    "phalanx": (["phalanx", "-l-", "-b-"], "setboard"),
    "hoichess": (["hoichess"], "setboard"),
}

# "ply score time nodes pv", the ply maybe followed by one marker character.
THINKING = re.compile(r'^\s*(\d+)[^\s\d]?\s+(-?\d+)\s+(\d+)\s+(\d+)(?:\s|$)')
STAT01 = re.compile(r'^stat01:\s+(\d+)\s+(\d+)\s+(\d+)')
# Velmarch: "depth marker score nodes count moves".
OUR_THINKING = re.compile(r'^\s*(\d+)([.&+\-!#])\s*(-?\d+)\s+(\d+)\s+(\d+)')
OUR_MOVE = re.compile(r'^\d+\. \.\.\. (\S+)')
OUR_WHISPER = re.compile(r'^whisper .*\s(\d+) nodes, (\d+) nps')


def find_program(name):
    if os.sep in name:
        return os.path.abspath(name) if os.path.isfile(name) and os.access(name, os.X_OK) else None
    return shutil.which(name, path=GAME_PATH)


def edit_lines(fen):
    """The edit sub-protocol lines for the placement part of a FEN: White's pieces, "c", Black's."""
    white, black = [], []
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        rank = 8 - rank_index
        file_index = 0
        for ch in row:
            if ch.isdigit():
                file_index += int(ch)
                continue
            square = "abcdefgh"[file_index] + str(rank)
            (white if ch.isupper() else black).append(ch.upper() + square)
            file_index += 1
    return ["edit", "#"] + white + ["c"] + black + ["."]


class Engine:
    """An engine process with a reader thread that timestamps every output line."""

    def __init__(self, command, cwd):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, cwd=cwd, bufsize=0,
                                     start_new_session=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put((time.monotonic(), raw.decode("latin-1").rstrip("\r\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, *lines):
        try:
            self.proc.stdin.write("".join(line + "\n" for line in lines).encode())
            self.proc.stdin.flush()
        except OSError:
            pass

    def read_until(self, deadline):
        """Lines until the deadline (monotonic seconds) or the end of output."""
        got = []
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return got
            try:
                when, line = self.lines.get(timeout=left)
            except queue.Empty:
                return got
            if line is None:
                return got + [(when, None)]
            got.append((when, line))

    def close(self):
        try:
            self.proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def measure_velmarch(command, fen, seconds, workdir):
    """(nodes per second, note, own nps from the whisper) for one position."""
    engine = Engine(command, workdir)
    engine.send("xboard", "new", *edit_lines(fen))
    engine.send("post")
    time.sleep(0.2)   # let the set-up lines be read before the clock starts
    engine.read_until(time.monotonic())
    go_at = time.monotonic()
    engine.send("go")
    got = engine.read_until(go_at + seconds)
    engine.send("quit")   # any line stops the search; the move line follows
    got += engine.read_until(time.monotonic() + 10)
    engine.close()
    nodes = moved_at = own_nps = None
    for when, line in got:
        if line is None:
            break
        m = OUR_THINKING.match(line)
        if m and moved_at is None:
            nodes = int(m.group(4))
        if OUR_MOVE.match(line) and moved_at is None:
            moved_at = when
        m = OUR_WHISPER.match(line)
        if m:
            own_nps = int(m.group(2))
    if moved_at is None:
        return None, "no move line", own_nps
    if nodes is None:
        return None, "no thinking line", own_nps
    return nodes / max(moved_at - go_at, 1e-6), "", own_nps


def measure_other(command, setup, fen, seconds, workdir):
    """(nodes per second, note, None) for one position, from the last report within the time."""
    engine = Engine(command, workdir)
    engine.send("xboard", "protover 2", "new", "force")
    if setup == "setboard":
        engine.send("setboard " + fen)
    else:
        engine.send(*edit_lines(fen))
    engine.send("post")
    time.sleep(0.5)   # feature lines and set-up out of the way
    engine.read_until(time.monotonic())
    start = time.monotonic()
    engine.send("analyze")
    got = engine.read_until(start + seconds)
    engine.send("exit", "quit")
    engine.read_until(time.monotonic() + 1)
    engine.close()
    best = None
    for when, line in got:
        if line is None:
            break
        m = THINKING.match(line)
        if m:
            cs, nodes = int(m.group(3)), int(m.group(4))
        else:
            m = STAT01.match(line)
            if not m:
                continue
            cs, nodes = int(m.group(1)), int(m.group(2))
        if cs > 0 and nodes > 0:
            best = (nodes, cs)
    if best is None:
        return None, "no thinking line with a time", None
    return best[0] * 100.0 / best[1], "", None


def format_nps(value):
    if value is None:
        return "n/a"
    if value >= 1e6:
        return "%.2fM" % (value / 1e6)
    return "%.0fk" % (value / 1e3)


def read_positions(path):
    positions = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) < 2 or fields[1] != "w":
                raise ValueError("line %d: only White-to-move FENs are supported" % number)
            positions.append(("pos %d" % (len(positions) + 1), " ".join(fields[:6])))
    return positions


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog="\n\n".join(__doc__.split("\n\n")[1:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--velmarch", default="./build/velmarch", help="Velmarch binary")
    parser.add_argument("--velmarch-args", default="-x -n",
                        help="arguments for Velmarch (default '-x -n'; add e.g. '-H 32' for a "
                             "bigger hash)")
    parser.add_argument("--engines", default="fairymax,phalanx,hoichess",
                        help="comma-separated other engines (of: %s)" % ", ".join(ENGINES))
    parser.add_argument("--time", type=float, default=5.0,
                        help="search time per position in seconds (default 5)")
    parser.add_argument("--positions", default=None,
                        help="file of White-to-move FENs, one a line (default: six built in)")
    args = parser.parse_args()

    velmarch = find_program(args.velmarch)
    if velmarch is None:
        print("error: Velmarch binary %r not found" % args.velmarch, file=sys.stderr)
        return 2
    positions = read_positions(args.positions) if args.positions else POSITIONS
    names = ["velmarch"]
    commands = {"velmarch": [velmarch] + shlex.split(args.velmarch_args)}
    for name in [n.strip() for n in args.engines.split(",") if n.strip()]:
        if name not in ENGINES:
            print("error: unknown engine %r" % name, file=sys.stderr)
            return 2
        program = find_program(ENGINES[name][0][0])
        if program is None:
            print("note: %s is not installed; left out" % name)
            continue
        names.append(name)
        commands[name] = [program] + ENGINES[name][0][1:]

    results = {name: [] for name in names}
    own = []
    notes = []
    with tempfile.TemporaryDirectory(prefix="nps-") as workdir:
        for label, fen in positions:
            for name in names:
                if name == "velmarch":
                    nps, note, own_nps = measure_velmarch(commands[name], fen, args.time, workdir)
                    own.append(own_nps)
                else:
                    nps, note, _ = measure_other(commands[name], ENGINES[name][1], fen, args.time,
                                                 workdir)
                results[name].append(nps)
                if note:
                    notes.append("%s, %s: %s" % (name, label, note))
                print("  %-15s %-9s %s" % (label, name, format_nps(nps)), file=sys.stderr)

    width = max(len(p[0]) for p in positions) + 2
    print("nodes per second, %g s per position, one engine at a time" % args.time)
    print("%-*s" % (width, "position") + "".join("%11s" % n for n in names) + "%15s" % "velmarch own")
    for i, (label, _) in enumerate(positions):
        print("%-*s" % (width, label) + "".join("%11s" % format_nps(results[n][i]) for n in names) +
              "%15s" % format_nps(own[i]))
    medians = {}
    for n in names:
        values = [v for v in results[n] if v is not None]
        medians[n] = statistics.median(values) if values else None
    print("%-*s" % (width, "median") + "".join("%11s" % format_nps(medians[n]) for n in names))
    others = [(medians[n], n) for n in names[1:] if medians[n]]
    if medians["velmarch"] and others:
        fastest, fastest_name = max(others)
        print("velmarch median / fastest other median (%s): %.2f" %
              (fastest_name, medians["velmarch"] / fastest))
    for note in notes:
        print("note: " + note)
    return 0 if medians["velmarch"] else 1


if __name__ == "__main__":
    sys.exit(main())
