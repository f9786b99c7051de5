#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs an engine between a GUI and a log: every line the GUI sends ("> ") and the engine prints
("< ", standard error included) is written with its time in milliseconds to the log file.

Usage: engine_log.py LOG ENGINE [ARGS...]   (give the GUI this command line as the engine)
"""
import os
import signal
import subprocess
import sys
import threading
import time


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    log_path, command = sys.argv[1], sys.argv[2:]
    signal.signal(signal.SIGINT, signal.SIG_IGN)   # the engine ignores it too; xboard may send it
    started = time.time()
    log = open(log_path, "a", buffering=1)
    lock = threading.Lock()

    def note(direction, raw):
        with lock:
            log.write("%d %s %s\n" % ((time.time() - started) * 1000, direction,
                                      raw.decode("utf-8", "replace").rstrip("\r\n")))

    log.write("# %s\n" % " ".join(command))
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, bufsize=0)

    def to_engine():
        try:
            for raw in iter(sys.stdin.buffer.readline, b""):
                note(">", raw)
                child.stdin.write(raw)
                child.stdin.flush()
        except (BrokenPipeError, OSError):
            pass
        try:
            child.stdin.close()
        except OSError:
            pass

    threading.Thread(target=to_engine, daemon=True).start()
    out = os.fdopen(sys.stdout.fileno(), "wb", buffering=0)
    for raw in iter(child.stdout.readline, b""):
        note("<", raw)
        try:
            out.write(raw)
        except (BrokenPipeError, OSError):
            break
    code = child.wait()
    note("#", b"exit %d" % code)
    return 0


if __name__ == "__main__":
    sys.exit(main())
