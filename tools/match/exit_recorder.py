#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run an engine and write down how and when it ended, for tools/xboard_match.py.

Usage: exit_recorder.py STATUS_FILE PROGRAM [ARGS...]

The engine inherits standard input, output and error, so xboard talks to it directly. Signals
that xboard sends to this process (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are passed on to the engine.
STATUS_FILE gets the line "start TIME" at once and, when the engine ends, "exit CODE TIME" or
"signal NUMBER TIME" (TIME in seconds since the epoch); this process then ends with the engine's
code (128 + NUMBER after a signal). xboard does not notice an engine that dies while it is thinking (the game then ends on
time); the status file tells the match tool that it was a crash.
"""

import os
import signal
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    status_file, command = sys.argv[1], sys.argv[2:]
    with open(status_file, "w") as f:
        f.write("start %.3f\n" % time.time())
    # xboard may interrupt the engine before it has even started: a signal
    # that comes while the child is being started is kept and passed on
    # afterwards (it used to end this process with a KeyboardInterrupt
    # traceback on the engine's output while the engine went on).
    early = []
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(number, lambda n, _frame: early.append(n))
    try:
        child = subprocess.Popen(command)
    except OSError as error:
        with open(status_file, "a") as f:
            f.write("exit 127 %.3f\n" % time.time())
        print("exit_recorder: cannot start %s: %s" % (command[0], error), file=sys.stderr)
        return 127

    def forward(number, _frame):
        try:
            child.send_signal(number)
        except OSError:
            pass

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(number, forward)
    for number in early:
        forward(number, None)
    code = child.wait()
    with open(status_file, "a") as f:
        if code < 0:
            f.write("signal %d %.3f\n" % (-code, time.time()))
        else:
            f.write("exit %d %.3f\n" % (code, time.time()))
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main())
