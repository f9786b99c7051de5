#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A stand-in engine for testing tools/xboard_match.py: it talks xboard protocol 1 the way Velmarch
does (banner, "feature myname=... done=1" after "xboard", move lines "N. ... e2e4 ", thinking lines
"%2d%c%6d %5d %2d        " followed by the moves, two "whisper" lines, SIGINT ignored) and takes
its moves from phalanx running behind it in force mode. With --fault it misbehaves on purpose at
its --at'th move, so that the match tool's blame can be checked:

  illegal  plays the move a1a1            crash  exits with code 3
  hang     prints nothing, reads nothing  slow   prints one thinking line, then nothing
  claim    prints "White mates!" / "Black mates!" for its own side instead of moving
  drawclaim  prints "draw" and "Drawn by repitition!" instead of moving
  lengthclaim  prints "1/2-1/2 {Game length limit reached}" instead of moving
  drawafter  moves, then prints "draw" and "Drawn by repitition!" (a claim after the move)
  mateafter  moves, then prints "White mates!" or "Black mates!" for its own side

Usage: fake_engine.py [--fault KIND] [--at N] [--phalanx PATH]
"""

import argparse
import re
import signal
import subprocess
import sys
import time

WHITE, BLACK = 1, 0
MOVE = re.compile(r'^[a-h][1-8][a-h][1-8][qrbn]?$')


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--fault", choices=("none", "illegal", "crash", "hang", "slow", "claim", "drawclaim",
                                                  "lengthclaim", "drawafter", "mateafter"),
                        default="none")
    parser.add_argument("--at", type=int, default=3, help="the engine's own move that misbehaves")
    parser.add_argument("--phalanx", default="/usr/games/phalanx")
    args = parser.parse_args()

    signal.signal(signal.SIGINT, signal.SIG_IGN)
    helper = subprocess.Popen([args.phalanx, "-l-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def tell(line):
        helper.stdin.write(line + "\n")
        helper.stdin.flush()

    tell("xboard")
    tell("new")
    tell("force")
    say("Chess - Velmarch")

    engine_side, side, ply, moves_made = BLACK, WHITE, 0, 0
    post = False
    while True:
        if side == engine_side:
            moves_made += 1
            faulty = args.fault != "none" and moves_made == args.at
            if faulty and args.fault == "crash":
                sys.exit(3)
            if faulty and args.fault == "hang":
                time.sleep(100000)
            if faulty and args.fault == "slow":
                say(" 1.     0     1  1        a3")
                time.sleep(100000)
            if faulty and args.fault in ("claim", "drawclaim", "lengthclaim"):
                if args.fault == "claim":
                    say("White mates!" if engine_side == WHITE else "Black mates!")
                elif args.fault == "drawclaim":
                    say("draw")
                    say("Drawn by repitition!")
                else:
                    say("1/2-1/2 {Game length limit reached}")
                engine_side = -1
                continue
            tell("go")
            thinking = []
            while True:
                reply = helper.stdout.readline()
                if not reply:
                    sys.exit(4)
                words = reply.split()
                if len(words) >= 2 and words[0] == "move":
                    move = words[1]
                    break
                if len(words) >= 5 and all(w.lstrip("-").isdigit() for w in words[:4]):
                    thinking.append(words)
            tell("force")
            castling = {"O-O": "e%dg%d", "O-O-O": "e%dc%d"}
            if move in castling:
                rank = 1 if engine_side == WHITE else 8
                move = castling[move] % (rank, rank)
            if faulty and args.fault == "illegal":
                move = "a1a1"
            if post:
                for w in thinking[-3:] or [["1", "0", "0", "1", move]]:
                    pv = w[4:]
                    say("%2d%c%6d %5d %2d        " % (int(w[0]), ".", int(w[1]), int(w[3]),
                                                     len(pv)) + "".join(" " + m for m in pv))
            say("%d. ... %s " % ((ply + 2) // 2, move))
            say("whisper +0.00 (ply 1) 1 nodes, 100 nps")
            say("whisper " + move)
            if faulty and args.fault == "drawafter":
                say("draw")
                say("Drawn by repitition!")
            if faulty and args.fault == "mateafter":
                say("White mates!" if engine_side == WHITE else "Black mates!")
            side ^= 1
            ply += 1
            continue

        line = sys.stdin.readline()
        if not line:
            break
        line = line.strip()
        if line.startswith("quit") or line.startswith("exit"):
            break
        if line.startswith("xboar"):
            say('feature myname="Fake Velmarch" done=1')
        elif line.startswith("post"):
            post = True
        elif line.startswith("nopo"):
            post = False
        elif line.startswith("new"):
            engine_side, side, ply, moves_made = BLACK, WHITE, 0, 0
            tell("new")
            tell("force")
        elif line.startswith("force"):
            engine_side = -1
        elif line.startswith("go"):
            engine_side = side
        elif line.startswith("white") or line.startswith("black"):
            if engine_side == -1:
                engine_side = side ^ 1
        elif line.startswith("level") or line.startswith("time") or line.startswith("otim"):
            tell(line)
        elif MOVE.match(line):
            tell(line)
            side ^= 1
            ply += 1
    tell("quit")
    helper.wait(timeout=5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
