#!/usr/bin/env python3
"""Runs the engine between a GUI and itself and logs the traffic.

   engine_tap.py LOG ENGINE [ARGS...]

Every line the GUI sends is passed on at once and logged as "> line", every
line the engine prints as "< line", each with the seconds since the start, so
that a GUI's session with the engine can be read afterwards.
"""
import subprocess
import sys
import threading
import time


def main():
    log_path, engine = sys.argv[1], sys.argv[2:]
    start = time.monotonic()
    log = open(log_path, "a", buffering=1)
    lock = threading.Lock()

    def note(mark, line):
        with lock:
            log.write("%8.3f %s %s\n" % (time.monotonic() - start, mark, line.rstrip("\r\n")))

    note("#", "start %s" % " ".join(engine))
    proc = subprocess.Popen(engine, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def to_engine():
        for raw in sys.stdin.buffer:
            note(">", raw.decode("latin-1"))
            try:
                proc.stdin.write(raw)
                proc.stdin.flush()
            except BrokenPipeError:
                break
        try:
            proc.stdin.close()
        except BrokenPipeError:
            pass

    threading.Thread(target=to_engine, daemon=True).start()
    for raw in proc.stdout:
        note("<", raw.decode("latin-1"))
        sys.stdout.buffer.write(raw)
        sys.stdout.buffer.flush()
    code = proc.wait()
    note("#", "exit %d" % code)
    sys.exit(code)


main()
