#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Check that tools/xboard_match.py blames the right engine: plays one short game in xboard for
each case with tools/match/fake_engine.py misbehaving on purpose, and checks the tool's exit code
and the fault it names. Needs what the match tool needs (xboard, xvfb-run, xauth) and phalanx,
which the fake engine takes its moves from; exits 77 (skipped) where they are missing.

Usage: selftest.py [--out DIR]
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MATCH = os.path.join(os.path.dirname(HERE), "xboard_match.py")
FAKE = os.path.join(HERE, "fake_engine.py")

# (name, our engine's fault, opponent, expected exit code, texts the summary must hold)
CASES = [
    ("illegal", "--fault illegal --at 2", "phalanx", 1, ["illegal move by Fake"]),
    ("crash", "--fault crash --at 2", "phalanx", 1, ["crash/disconnect by Fake (exit 3 during the game)"]),
    ("hang", "--fault hang --at 2", "phalanx", 1, ["unanswered by Fake"]),
    ("slow", "--fault slow --at 2", "phalanx", 1, ["time forfeit by Fake"]),
    ("opponent hangs", "", FAKE + " --fault hang --at 2", 0,
     ["unanswered by fake_engine.py", "OK: no fault by Fake"]),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default="match-selftest", help="directory for the games")
    args = parser.parse_args()
    failures = 0
    for name, fault, opponent, expected_code, texts in CASES:
        out_dir = os.path.join(os.path.abspath(args.out), name.replace(" ", "-"))
        cmd = [sys.executable, MATCH, "--engine", (FAKE + " " + fault).strip(), "--name", "Fake",
               "--opponent", opponent, "--games", "1", "--tc", "0:03", "--game-timeout", "40",
               "--no-audit", "--out", out_dir]
        run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=120)
        if run.returncode == 77:
            print(run.stdout.strip())
            return 77
        missing = [t for t in texts if t not in run.stdout]
        ok = run.returncode == expected_code and not missing
        print("%-15s exit %d (expected %d)%s: %s" %
              (name, run.returncode, expected_code,
               "" if not missing else ", missing %r" % missing, "ok" if ok else "FAILED"))
        if not ok:
            failures += 1
            print(run.stdout)
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
