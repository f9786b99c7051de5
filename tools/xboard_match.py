#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Play a match in the real xboard GUI (under Xvfb) between Velmarch and a Debian engine.

Each game is one xboard run (-matchGames 1) in its own directory with a private HOME, so a game
that hangs (for instance on a popup when an engine cannot start) is killed with its whole process
group after a time-out and cannot spoil the next game. Colours alternate: our engine plays White in
games 1, 3, 5, ... Our engine is always xboard's "first" engine and is driven with protocol
version 1 (-firstProtocolVersion 1), or version 2 with --protocol 2 (what xboard's plugin file
gives); the opponent is the "second" engine with protocol 2. In version 2 the match fails unless
xboard stored the depth, score and time of our thinking lines as printed.

For every game the directory OUT/game-NN holds:
  game.pgn      the game as xboard saved it (-saveGameFile), with xboard's result comment
  xboard.debug  xboard's debug log (-debug -nameOfDebugFile): all protocol traffic both ways
  xboard.out    what xboard, Xvfb and the engines wrote on stdout/stderr

The summary gives wins, draws and losses for our engine, the score, an Elo difference with its 95%
error margin (from the score fraction and the per-game standard deviation of the results), and the
games that ended by a fault, each blamed on the engine that caused it:
  illegal move     xboard forfeited the engine for an illegal move
  false claim      the engine claimed a result that xboard found false
  time forfeit     the engine's flag fell while it was thinking (it had printed something)
  unanswered       the engine's flag fell (or the game hung) and it had printed nothing at all
                   since it was given the position
  crash/disconnect the engine exited or its pipe broke during the game, or died by a crash
                   signal; our engine is started through tools/match/exit_recorder.py, which
                   notes when and how it ended (xboard itself only sees the flag fall)
  hang             the game ran past the time-out without a result
It also audits every line our engine printed, as seen in the debug log, and lists lines that are
none of the forms Velmarch is meant to print, and lines that xboard marked as protocol violations
(-engineDebugOutput 2 makes xboard prefix those with '#').

xboard settings used for every game: -firstProtocolVersion 1 -firstIsUCI false (the opponent:
-secondProtocolVersion 2), -matchGames 1, -firstPlaysBlack, -tc with -mps or -inc, -xponder (no
pondering), -autoCallFlag true, -testClaims true, -checkMates true, -popupExitMessage false,
-popupMoveErrors false, -saveSettingsOnExit false (and a private HOME, so no ~/.xboardrc is read
or written), -saveGameFile, -pgnExtendedInfo true, -debug -nameOfDebugFile, -engineDebugOutput 2.
The opponent runs in the game's directory; phalanx is started with -l- (no learning file).

What xboard 4.9.1 does with Velmarch's lines, as seen in the debug logs: it plays the move lines
"N. ... e2e4 " (its log marks them "# " all the same); it reads the thinking lines as
"ply score time nodes pv", so depth and score reach the PGN comments while the node count is
taken for the time and the length of the variation for the node count; it ignores the banner,
the hash lines (the engine's standard error shares the pipe), the whispers and kibitzes, and the
result lines "White mates!", "Black mates!", "draw" and "Drawn by ...!" (it ends such games by
its own adjudication); "1/2-1/2 {...}" is taken as a draw claim, and a false one forfeits.

Exit code: 0 when our engine caused no fault, 1 when it caused any illegal move, false claim,
forfeit, unanswered position, crash, disconnect or hang, 3 when a game ended without a result that
could be blamed on anyone, 2 for a usage error (e.g. our engine binary missing), 77 when xboard,
xvfb-run, xauth or the opponent engine is not installed (the match is skipped).

Examples:
  tools/xboard_match.py --engine build/velmarch --games 4
  tools/xboard_match.py --engine build/velmarch --opponent fairymax --games 10 --tc 0:30 --mps 40
  tools/xboard_match.py --engine build/velmarch --tc 0:10 --inc 0.2 --games 2
  tools/xboard_match.py --engine "/usr/games/fairymax" --protocol 2 --opponent phalanx --games 2
  tools/xboard_match.py --engine build/velmarch --polyglot --games 20   (UCI through polyglot)

With --polyglot our engine is started by polyglot (a polyglot.ini in each game's directory, its
log in polyglot.log there) and speaks UCI; xboard drives polyglot with protocol version 2.
"""

import argparse
import math
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time

SKIP_CODE = 77

# Messages with which xboard gives up on a run and then waits on a popup.
XBOARD_FATAL = re.compile(r"^xboard: (Can't have a match.*|Unrecognized argument.*|"
                          r"Failed to start (first|second) chess program.*)$", re.M)

# The Debian engines known to this tool and how each is started.
KNOWN_OPPONENTS = {
    "phalanx": ["phalanx", "-l-"],   # -l-: no learning file written
    "fairymax": ["fairymax"],
    "hoichess": ["hoichess"],
}

RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "match", "exit_recorder.py")

# Signals that mean the engine crashed, whenever they come (SIGTERM and SIGKILL are how xboard and
# this tool end engines after a game).
CRASH_SIGNALS = {signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGILL}

GAME_PATH = os.environ.get("PATH", "") + os.pathsep + "/usr/games" + os.pathsep + "/usr/bin"


def find_program(name):
    """Absolute path of a program (also looked for in /usr/games, off root's PATH), or None."""
    if os.sep in name:
        return os.path.abspath(name) if os.access(name, os.X_OK) and os.path.isfile(name) else None
    return shutil.which(name, path=GAME_PATH)


def engine_command(name_or_command):
    """Turn an engine name or command line into an argument list with an absolute program path."""
    words = KNOWN_OPPONENTS.get(name_or_command, None) or shlex.split(name_or_command)
    if not words:
        return None
    program = find_program(words[0])
    if program is None:
        return None
    return [program] + list(words[1:])


def parse_clock(text):
    """'M', 'M:SS' or seconds with a fraction -> seconds as float (for the time-out estimate)."""
    if ":" in text:
        minutes, seconds = text.split(":", 1)
        return int(minutes) * 60 + float(seconds)
    return float(text) * 60


# ------------------------------------------------------------------------------------------------
# Reading what xboard left behind

def read_text(path):
    try:
        with open(path, "r", encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


def read_status(path):
    """From an exit_recorder status file: (start time, None) while the engine ran, or
    (start time, (kind, number, end time)) with kind 'exit' or 'signal'; None without a file."""
    start, end = None, None
    for line in read_text(path).splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "start":
            start = float(words[1])
        elif len(words) == 3 and words[0] in ("exit", "signal"):
            end = (words[0], int(words[1]), float(words[2]))
    return (start, end) if start is not None else None


def game_end_epoch(game, engine):
    """Wall-clock time at which the game ended for xboard, found by matching the first line xboard
    sent the engine (debug-log milliseconds) with the engine's start time; None if unknown."""
    status = game["ends"].get(engine)
    events = game["events"]
    first_sent = next((ev[0] for ev in events if ev[1] == ">" and ev[2] == engine), None)
    if status is None or first_sent is None:
        return None
    end = first_game_end(events)
    after = next((ev[0] for ev in events[end:] if ev[0] is not None), None)
    if end >= len(events) or after is None:
        return game["killed_at"]
    return status[0] - first_sent / 1000.0 + after / 1000.0


def sanitizer_report(text):
    m = re.search(r'^.*(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:).*$', text, re.M)
    return m.group(0).strip() if m else None


def parse_pgn(text):
    """Tags, result and result comment of the (single) game in a PGN file; None if there is none."""
    if "[Event" not in text and "[White" not in text:
        return None
    tags = dict(re.findall(r'^\[(\w+)\s+"(.*)"\]\s*$', text, re.M))
    body = re.sub(r'^\[.*\]\s*$', "", text, flags=re.M)
    result = tags.get("Result", "*")
    comment = ""
    # The result comment is the last brace comment just before the result token.
    m = re.search(r'\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$', body.strip())
    if m:
        comment = m.group(1).strip()
        result = m.group(2)
    plies = len(pgn_moves(text))
    return {"tags": tags, "result": result, "comment": comment, "plies": plies}


LOG_LINE = re.compile(r'^(\d+) ([<>])(first|second)\s*: ?(.*)$')


def parse_debug(text):
    """The protocol traffic of an xboard debug log as (time_ms, dir, engine, line) tuples, plus the
    xboard-internal lines (GameEnds and error reports) as ('', 'x', '', line)."""
    events = []
    for raw in text.splitlines():
        m = LOG_LINE.match(raw)
        if m:
            events.append((int(m.group(1)), m.group(2), m.group(3), m.group(4)))
        elif raw.startswith("GameEnds(") or "chess program" in raw or raw.startswith("Illegal move"):
            events.append((None, "x", "", raw))
    return events


def silent_since_turn(events, engine, end_index):
    """True when `engine` printed nothing after the last line xboard sent it before end_index."""
    last_sent = last_heard = -1
    for i in range(min(end_index, len(events))):
        _, direction, who, _ = events[i]
        if who != engine:
            continue
        if direction == ">":
            last_sent = i
        else:
            last_heard = i
    return last_sent > last_heard


def first_game_end(events):
    for i, ev in enumerate(events):
        if ev[1] == "x" and ev[3].startswith("GameEnds(") and "(null)" not in ev[3]:
            return i
    return len(events)


def result_from_debug(events):
    """xboard saves no PGN for a game without moves (an opponent that never answered its first
    "go"); its debug log still has the result: GameEnds(26 white wins | 27 black wins | 28 draw)."""
    end = first_game_end(events)
    if end >= len(events):
        return None
    m = re.match(r'^GameEnds\((\d+), (.*), \d+\)$', events[end][3])
    results = {"26": "1-0", "27": "0-1", "28": "1/2-1/2"}
    if not m or m.group(1) not in results:
        return None
    return {"tags": {}, "result": results[m.group(1)], "plies": 0,
            "comment": m.group(2) + "; from the debug log, no game saved"}


def engine_to_move(events):
    """The engine xboard was last waiting on: the one that was sent lines after its last reply."""
    waiting = None
    for engine in ("first", "second"):
        if silent_since_turn(events, engine, len(events)):
            if waiting is None:
                waiting = engine
            else:
                # Both silent: the one sent to most recently holds the move.
                last = {e: max([i for i, ev in enumerate(events) if ev[2] == e and ev[1] == ">"]
                               or [-1]) for e in ("first", "second")}
                waiting = max(last, key=last.get)
    return waiting


# Lines our engine is meant to print, as xboard receives them.
OUR_LINE_FORMS = [
    ("move", re.compile(r'^\d+\. \.\.\. [a-h][1-8][a-h][1-8][nbrqk]? ?$')),
    ("thinking", re.compile(r'^[ \d]\d[.&+\-!#][ \-\d]{5}\d [ \d]{4}\d+ [ \d]\d+ {8}( \S+)*\s*$')),
    ("whisper", re.compile(r'^whisper [+-]\d+\.\d\d \(ply \d+\) \d+ nodes, \d+ nps$')),
    ("whisper pv", re.compile(r'^whisper( \S+)*$')),
    ("kibitz", re.compile(r'^kibitz Forced mate in \d+ move\(s\) !$')),
    ("tellics", re.compile(r'^tellics say Hello, ')),
    ("feature", re.compile(r'^feature myname="[^"]*" done=1$')),
    ("result", re.compile(r'^(White mates!|Black mates!|draw|Drawn by repitition!|Drawn by Stalemate!|'
                          r'Drawn by 50 moves rule!|1/2-1/2 \{Game length limit reached\})$', re.I)),
    ("banner", re.compile(r'^[Cc]hess - Velmarch$')),   # xboard's log shows it as "chess"
    ("hint", re.compile(r'^Hint: ')),
    # xboard gives the engine's standard error the same pipe as its output.
    ("hash lines (stderr)", re.compile(r'^( allocated \d+ hash cells| +\d+ kb of memory \(\d+ bytes each cell\))$')),
    ("move complaint (stderr)", re.compile(r'^Illegal move \(no matching (move|promotion)\)')),
    ("engine error (stderr)", re.compile(r'^(Illegal Move from engine !| Not enough memory for hash )')),
]


# The same for protocol version 2 (after "protover 2"): "move X", "ply score time nodes pv" with
# the time in centiseconds, the version-2 result and error forms, and "pong".
OUR_LINE_FORMS_V2 = [
    ("move", re.compile(r'^move [a-h][1-8][a-h][1-8][nbrq]?$')),
    ("thinking", re.compile(r'^\d+ -?\d+ \d+ \d+( [a-h][1-8][a-h][1-8][nbrq]?)*$')),
    ("feature", re.compile(r'^feature (myname="[^"]*" done=1|.* done=1)$')),
    ("pong", re.compile(r'^pong \S*$')),
    ("result", re.compile(r'^(1-0 \{White mates\}|0-1 \{Black mates\}|1/2-1/2 \{(Stalemate|Draw by repetition|'
                          r'50 move rule|Game length limit reached)\})$')),
    ("error", re.compile(r'^(Illegal move: |Error \()')),
    ("banner", re.compile(r'^[Cc]hess - Velmarch$')),
    ("hint", re.compile(r'^Hint: ')),
    ("hash lines (stderr)", re.compile(r'^( allocated \d+ hash cells| +\d+ kb of memory \(\d+ bytes each cell\))$')),
    ("engine error (stderr)", re.compile(r'^(Illegal Move from engine !| Not enough memory for hash )')),
]
THINKING_FIELDS_V2 = re.compile(r'^(\d+) (-?\d+) (\d+) (\d+)')


def strip_debug_mark(line):
    """xboard's -engineDebugOutput 2 puts "# " before engine lines it does not expect from the
    protocol; it marks some it then acts on too (the "N. ... move" form), so it is only a hint."""
    if line.startswith("# "):
        return line[2:], True
    return line, False


THINKING_FIELDS = re.compile(r'^\s*(\d+)(\S)\s*(-?\d+)\s+(\d+)\s+(\d+)')
PGN_TOKEN = re.compile(r'\{([^{}]*)\}|(\d+\.(?:\.\.)?)|(1-0|0-1|1/2-1/2|\*)|([^\s{}]+)')


def pgn_moves(text):
    """The moves of a PGN game in order, each as (san, comment or None)."""
    body = re.sub(r'^\[.*\]\s*$', "", text, flags=re.M)
    moves = []
    for comment, number, result, san in (m.groups() for m in PGN_TOKEN.finditer(body)):
        if san:
            moves.append([san, None])
        elif comment is not None and moves and moves[-1][1] is None:
            moves[-1][1] = comment.strip()
    return moves


def audit_our_lines(game, engine="first", protocol=1):
    """Classify every line our engine printed, and check that xboard acted on them: each move line
    must be a move of ours in the saved game, and the depth and score of the last thinking line
    before it must be what xboard wrote into that move's PGN comment. In version 2 the time column
    must be the centiseconds since xboard sent the line that started the search, as the debug
    log's millisecond stamps measure them (were the columns shifted, the node count or the depth
    would stand there), and the node column must grow within a search."""
    forms = OUR_LINE_FORMS_V2 if protocol == 2 else OUR_LINE_FORMS
    counts = {}
    unknown = []
    marked = {}
    our_moves = []   # (coordinate move, (depth, score) of the last thinking line or None)
    last_thinking = None
    started_ms = None    # when xboard sent the line that started our search
    last_nodes = -1
    column_faults = []   # version 2: thinking lines whose time or node column is not what it says
    for stamp, direction, who, raw in game["events"]:
        if who == engine and direction == ">":
            if re.match(r'^(go|usermove|playother|[a-h][1-8][a-h][1-8])', raw):
                started_ms, last_nodes = stamp, -1
            continue
        if who != engine or direction != "<":
            continue
        line, was_marked = strip_debug_mark(raw)
        for name, pattern in forms:
            if pattern.match(line):
                break
        else:
            name = None
            unknown.append(line)
        counts[name or "other"] = counts.get(name or "other", 0) + 1
        if was_marked:
            marked[name or "other"] = marked.get(name or "other", 0) + 1
        if name == "thinking" and protocol == 2:
            m = THINKING_FIELDS_V2.match(line)
            last_thinking = (int(m.group(1)), int(m.group(2)))
            centis, nodes = int(m.group(3)), int(m.group(4))
            if started_ms is not None:
                elapsed = stamp - started_ms
                # The engine's clock starts a little after xboard's line and is read a little
                # before its own line reaches xboard; both in centiseconds, truncated.
                if not (elapsed - 60 - elapsed // 20 <= centis * 10 <= elapsed + 20) or nodes < last_nodes:
                    column_faults.append((line, elapsed))
            last_nodes = nodes
        elif name == "thinking":
            m = THINKING_FIELDS.match(line)
            last_thinking = (int(m.group(1)), int(m.group(3)))
        elif name == "move":
            our_moves.append((line.split()[-1], last_thinking))
            last_thinking = None

    # Our moves in the saved game: every other one, from the first (White) or the second.
    played = pgn_moves(game["pgn_text"]) if game["pgn"] else []
    ours = played[0 if game["ours_white"] else 1::2]
    missing = max(0, len(our_moves) - len(ours))
    score_mismatch = []
    compared = 0
    for (coord, thinking), (san, comment) in zip(our_moves, ours):
        if thinking is None or comment is None:
            continue
        if protocol == 2 and abs(thinking[1]) > 100000:
            continue   # a mate score: xboard shows it in its own form
        m = re.match(r'^([+-]?)(\d+)\.(\d\d)/(\d+)', comment)
        if not m:
            score_mismatch.append((coord, san, thinking, comment))
            continue
        shown = int(m.group(2)) * 100 + int(m.group(3))
        if m.group(1) == "-":
            shown = -shown
        compared += 1
        if (int(m.group(4)), shown) != thinking:
            score_mismatch.append((coord, san, thinking, comment))
    return {"counts": counts, "unknown": unknown, "marked": marked, "move_lines": len(our_moves),
            "moves_in_pgn": len(ours), "missing": missing, "score_mismatch": score_mismatch,
            "compared": compared, "column_faults": column_faults}


# ------------------------------------------------------------------------------------------------
# Judging one game

def judge_game(game, ours_white):
    """Fill game['kind'] (None for a normal end), game['culprit'] ('ours', 'opponent', None) and
    game['detail']. An engine that died during the game, or by a crash signal at any time, is
    blamed for a crash whatever xboard made of the game (it only sees the flag fall)."""
    judge_by_xboard(game, ours_white)
    game["detail"] = ""
    side_of = {"first": "ours", "second": "opponent"}
    for engine in ("first", "second"):
        status = game["ends"].get(engine)
        if status is None or status[1] is None:
            continue
        kind, number, when = status[1]
        ended = game_end_epoch(game, engine)
        during = ended is not None and when < ended - 0.5
        if kind == "signal" and number in CRASH_SIGNALS:
            how = "killed by signal %d" % number
        elif during:
            how = "%s %d during the game" % ("exit" if kind == "exit" else "signal", number)
        else:
            continue
        game["kind"], game["culprit"], game["detail"] = "crash/disconnect", side_of[engine], how
        return
    ours_said = "\n".join(ev[3] for ev in game["events"] if ev[2] == "first" and ev[1] == "<")
    report = sanitizer_report(game["xboard_out"]) or sanitizer_report(ours_said)
    if report:
        # Only our engine is built with the sanitizers.
        game["kind"], game["culprit"], game["detail"] = "crash/disconnect", "ours", report


def judge_by_xboard(game, ours_white):
    """The verdict from xboard's own files: the PGN result comment and the debug log."""
    pgn = game["pgn"]
    events = game["events"]
    ours, theirs = "first", "second"
    side_of = {"first": "ours", "second": "opponent"}
    end = first_game_end(events)
    end_line = events[end][3] if end < len(events) else ""
    comment = pgn["comment"] if pgn else ""
    text = (comment + " " + end_line).lower()
    result = pgn["result"] if pgn else "*"
    game["kind"] = None
    game["culprit"] = None

    loser = None
    if result == "1-0":
        loser = theirs if ours_white else ours
    elif result == "0-1":
        loser = ours if ours_white else theirs

    # Error reports xboard wrote while the game ran: who exited or lost the pipe.
    broken = None
    for _, direction, _, line in events[:end + 1] + [(None, "x", "", game["xboard_out"])]:
        if direction != "x":
            continue
        m = re.search(r'(?:Error:|Error reading from|Error writing to) (first|second) chess program', line)
        if m:
            broken = m.group(1)
            break

    if game["fatal"] and result == "*":
        m = re.search(r"Failed to start (first|second)", game["fatal"])
        game["kind"] = "crash/disconnect" if m else "xboard error"
        game["culprit"] = side_of.get(m.group(1)) if m else None
        return
    if game["timed_out"] and result == "*":
        waiting = engine_to_move(events)
        game["kind"] = "unanswered" if waiting else "hang"
        game["culprit"] = side_of.get(waiting)
        return
    if "wins on time" in text or "forfeits on time" in text:
        flagged = loser
        if flagged is None:
            m = re.search(r'(white|black) wins on time', text)
            if m:
                white_flagged = m.group(1) == "black"
                flagged = ours if white_flagged == ours_white else theirs
        game["kind"] = "unanswered" if silent_since_turn(events, flagged, end) else "time forfeit"
        game["culprit"] = side_of.get(flagged)
        return
    if "illegal move" in text or "invalid move" in text:
        game["kind"] = "illegal move"
        game["culprit"] = side_of.get(loser)
        return
    if "false" in text and "claim" in text:
        game["kind"] = "false claim"
        game["culprit"] = side_of.get(loser)
        return
    if (broken or "exited unexpectedly" in text or "error reading" in text or "error writing" in text
            or "disconnect" in text or "xboard exit" in text):
        game["kind"] = "crash/disconnect"
        game["culprit"] = side_of.get(broken) if broken else side_of.get(loser)
        return
    if result == "*":
        game["kind"] = "no result"
        game["culprit"] = None


# ------------------------------------------------------------------------------------------------
# Running one game

def run_game(args, number, ours_cmd, theirs_cmd, out_dir):
    """One game; started again (up to twice) when the X server could not be started, as happens
    when two xvfb-run -a pick the same display at once."""
    for attempt in range(3):
        game = run_game_once(args, number, ours_cmd, theirs_cmd, out_dir)
        if "xvfb-run: error" not in game["xboard_out"] or game["events"]:
            break
        time.sleep(1 + attempt)
    return game


def run_game_once(args, number, ours_cmd, theirs_cmd, out_dir):
    game_dir = os.path.join(out_dir, "game-%02d" % number)
    home = os.path.join(game_dir, "home")
    os.makedirs(home, exist_ok=True)
    pgn_path = os.path.join(game_dir, "game.pgn")
    debug_path = os.path.join(game_dir, "xboard.debug")
    out_path = os.path.join(game_dir, "xboard.out")
    for p in (pgn_path, debug_path):
        if os.path.exists(p):
            os.remove(p)
    ours_white = number % 2 == 1
    engine_dir = os.path.abspath(args.engine_dir) if args.engine_dir else os.getcwd()

    status = {e: os.path.join(game_dir, e + ".status") for e in ("first", "second")}
    for p in status.values():
        if os.path.exists(p):
            os.remove(p)
    # Only our engine goes through the recorder: its start-up delay could make a protocol-2
    # opponent miss xboard's wait for its features (hoichess then dies on "black").
    if not args.no_recorder:
        ours_cmd = [sys.executable, RECORDER, status["first"]] + ours_cmd
    protocol = args.protocol
    first_dir = engine_dir
    if args.polyglot:
        # Our engine speaks UCI to polyglot, which speaks protocol 2 to xboard.
        ini = os.path.join(game_dir, "polyglot.ini")
        with open(ini, "w") as f:
            f.write("[PolyGlot]\nEngineCommand = %s\nEngineDir = %s\nEngineName = %s\n"
                    "Log = true\nLogFile = %s\nBook = false\n[Engine]\nOwnBook = false\n"
                    % (" ".join(ours_cmd), engine_dir, args.name, os.path.join(game_dir, "polyglot.log")))
        ours_cmd = [args.polyglot, ini]
        protocol = 2
        first_dir = game_dir  # polyglot opens a log in its own directory before it reads the ini
    xb = [args.xboard,
          "-fcp", " ".join(ours_cmd), "-fd", first_dir,
          "-firstProtocolVersion", str(protocol), "-firstIsUCI", "false",
          "-scp", " ".join(theirs_cmd), "-sd", game_dir,
          "-secondProtocolVersion", "2", "-secondIsUCI", "false",
          "-matchGames", "1", "-firstPlaysBlack", "false" if ours_white else "true",
          "-tc", args.tc]
    if args.st is not None:
        xb += ["-st", "0:%02d" % args.st if args.st < 60 else "%d:%02d" % divmod(args.st, 60)]
    else:
        xb += ["-inc", str(args.inc)] if args.inc is not None else ["-mps", str(args.mps)]
    xb += ["-xponder", "-autoCallFlag", "true", "-popupExitMessage", "false",
           "-popupMoveErrors", "false", "-saveSettingsOnExit", "false",
           "-saveGameFile", pgn_path, "-pgnExtendedInfo", "true",
           "-debug", "-nameOfDebugFile", debug_path, "-engineDebugOutput", "2",
           "-matchPause", "100", "-testClaims", "true", "-checkMates", "true",
           "-ringBellAfterMoves", "false", "-animateMoving", "false", "-firstPgnName", args.name]
    if args.max_moves:
        xb += ["-adjudicateDrawMoves", str(args.max_moves)]
    if args.nogui:
        xb += ["-noGUI"]
    cmd = [args.xvfb_run, "-a", "-s", "-screen 0 1024x768x24"] + xb
    env = dict(os.environ, HOME=home)
    env.pop("DISPLAY", None)
    started = time.time()
    timed_out = False
    with open(out_path, "w") as out:
        out.write("$ " + " ".join(shlex.quote(c) for c in cmd) + "\n")
        out.flush()
        proc = subprocess.Popen(cmd, cwd=game_dir, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        # Wait for xboard to end the game; give up at the time-out, or at once when xboard reports
        # a start-up error (it would then wait on its popup for ever).
        fatal = None
        while proc.poll() is None:
            if time.time() - started > args.game_timeout:
                timed_out = True
                break
            fatal = XBOARD_FATAL.search(read_text(out_path))
            if fatal:
                break
            time.sleep(0.2)
        killed_at = time.time() if proc.poll() is None else None
        # Kill what is left of this game's process group (Xvfb, engines ignoring SIGINT, or
        # xboard itself after a time-out); the group was made for this run alone.
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                break
            if sig == signal.SIGTERM:
                time.sleep(0.5)
        proc.wait()
    game = {
        "number": number,
        "ours_white": ours_white,
        "seconds": time.time() - started,
        "timed_out": timed_out,
        "pgn": parse_pgn(read_text(pgn_path)),
        "pgn_text": read_text(pgn_path),
        "events": parse_debug(read_text(debug_path)),
        "xboard_out": read_text(out_path),
        "dir": game_dir,
        "fatal": fatal.group(0) if fatal else None,
        "killed_at": killed_at,
        "ends": {e: read_status(p) for e, p in status.items()},
    }
    if game["pgn"] is None:
        game["pgn"] = result_from_debug(game["events"])
    judge_game(game, ours_white)
    return game


# ------------------------------------------------------------------------------------------------
# The summary

def elo_from_score(p):
    if p <= 0.0:
        return -math.inf
    if p >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / p - 1.0)


def elo_summary(wins, draws, losses):
    """(elo, margin) with the 95% margin from the per-game standard deviation of the results."""
    n = wins + draws + losses
    if n == 0:
        return None, None
    p = (wins + 0.5 * draws) / n
    variance = (wins * (1.0 - p) ** 2 + draws * (0.5 - p) ** 2 + losses * (0.0 - p) ** 2) / n
    deviation = math.sqrt(variance / n)
    low = elo_from_score(max(p - 1.96 * deviation, 0.0))
    high = elo_from_score(min(p + 1.96 * deviation, 1.0))
    return elo_from_score(p), (high - low) / 2.0


def format_elo(value):
    if value is None or math.isnan(value):
        return "n/a"
    if math.isinf(value):
        return "+inf" if value > 0 else "-inf"
    return "%.1f" % (value + 0.0 if abs(value) >= 0.05 else 0.0)


def summarise(games, our_label, their_label):
    wins = draws = losses = 0
    faults = {}
    lines = []
    for g in games:
        pgn = g["pgn"]
        result = pgn["result"] if pgn else "*"
        ours_white = g["ours_white"]
        if result == "1/2-1/2":
            draws += 1
        elif result in ("1-0", "0-1"):
            if (result == "1-0") == ours_white:
                wins += 1
            else:
                losses += 1
        colour = "White" if ours_white else "Black"
        comment = pgn["comment"] if pgn else (g["fatal"] or "no game saved")
        plies = pgn["plies"] if pgn else 0
        fault = ""
        if g["kind"]:
            who = {"ours": our_label, "opponent": their_label}.get(g["culprit"], "unknown engine")
            fault = "  <- %s by %s" % (g["kind"], who)
            key = (g["kind"], g["culprit"])
            faults[key] = faults.get(key, 0) + 1
        if g.get("detail"):
            fault += " (%s)" % g["detail"]
        lines.append("game %2d: %s plays %s: %-7s {%s} %d plies, %.0f s%s" %
                     (g["number"], our_label, colour, result, comment, plies, g["seconds"], fault))
    n = wins + draws + losses
    print("\n".join(lines))
    print()
    print("%s vs %s: %d games, +%d =%d -%d" % (our_label, their_label, len(games), wins, draws, losses))
    if n:
        score = wins + 0.5 * draws
        elo, margin = elo_summary(wins, draws, losses)
        print("score %.1f/%d (%.1f%%), Elo difference %s +/- %s (95%%)" %
              (score, n, 100.0 * score / n, format_elo(elo), format_elo(margin).lstrip("+")))
    unfinished = len(games) - n
    if unfinished:
        print("games without a result: %d" % unfinished)
    kinds = ["illegal move", "false claim", "time forfeit", "unanswered", "crash/disconnect", "hang",
             "no result", "xboard error"]
    print("faults (games):")
    for who, label in (("ours", our_label), ("opponent", their_label), (None, "unknown engine")):
        counts = ["%s %d" % (k, faults.get((k, who), 0)) for k in kinds[:6]]
        if who is None:
            counts = ["%s %d" % (k, faults.get((k, who), 0)) for k in kinds if faults.get((k, who))]
            if not counts:
                continue
        print("  %-16s %s" % (label + ":", ", ".join(counts)))
    return faults


def report_line_audit(games, our_label, protocol=1):
    """Prints the audit; returns the number of thinking lines compared with the PGN and the number
    that xboard stored differently, and the number of lines of no expected form."""
    counts, marked, unknown = {}, {}, {}
    move_lines = moves_in_pgn = compared = 0
    column_faults = []
    mismatches = []
    lost = []
    for g in games:
        a = audit_our_lines(g, protocol=protocol)
        compared += a["compared"]
        column_faults += [(g["number"],) + f for f in a["column_faults"]]
        for k, v in a["counts"].items():
            counts[k] = counts.get(k, 0) + v
        for k, v in a["marked"].items():
            marked[k] = marked.get(k, 0) + v
        for line in a["unknown"]:
            unknown[line] = unknown.get(line, 0) + 1
        move_lines += a["move_lines"]
        moves_in_pgn += a["moves_in_pgn"]
        mismatches += [(g["number"],) + m for m in a["score_mismatch"]]
        if a["missing"]:
            lost.append((g["number"], a["missing"]))
    print("lines from %s seen by xboard: %s" %
          (our_label, ", ".join("%s %d" % kv for kv in sorted(counts.items())) or "none"))
    if marked:
        print("  of these xboard's debug log marked as unexpected (\"# \"): %s" %
              ", ".join("%s %d" % kv for kv in sorted(marked.items())))
    print("move lines %d, our moves in the saved games %d%s" %
          (move_lines, moves_in_pgn,
           "; move lines not in the game: " + ", ".join("game %d: %d" % x for x in lost) if lost else ""))
    print("thinking lines whose depth/score xboard stored differently in the PGN: %d of %d" %
          (len(mismatches), compared))
    if protocol == 2:
        print("thinking lines whose time (centiseconds since xboard's line) or node count is off: %d" %
              len(column_faults))
        for number, line, elapsed in column_faults[:5]:
            print("  game %d: %r, %d ms after the line that started the search" % (number, line, elapsed))
    for number, coord, san, thinking, comment in mismatches[:5]:
        print("  game %d: %s (%s): last thinking line %s, PGN {%s}" %
              (number, coord, san, " ".join(str(x) for x in thinking), comment))
    if unknown:
        print("lines of no expected form (%d kinds):" % len(unknown))
        for line, n in sorted(unknown.items(), key=lambda kv: -kv[1])[:10]:
            print("  %5d x %r" % (n, line))
    for kind in ("move complaint (stderr)", "engine error (stderr)"):
        if counts.get(kind):
            print("WARNING: %s printed %d line(s) of kind %r: see the debug logs" %
                  (our_label, counts[kind], kind))
    return compared, len(mismatches) + len(column_faults), len(unknown)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog="\n\n".join(__doc__.split("\n\n")[1:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default="./build/velmarch",
                        help="our engine: path, optionally with arguments (default ./build/velmarch)")
    parser.add_argument("--name", default="Velmarch", help="our engine's name in the summary and PGN")
    parser.add_argument("--engine-dir", default=None,
                        help="working directory of our engine, where its book files are looked for "
                             "(default: the current directory)")
    parser.add_argument("--protocol", type=int, default=1, choices=(1, 2),
                        help="protocol version xboard uses with our engine (default 1)")
    parser.add_argument("--opponent", default="phalanx",
                        help="phalanx, fairymax, hoichess, or a command line (default phalanx, run "
                             "as 'phalanx -l-')")
    parser.add_argument("--games", type=int, default=4, help="number of games (default 4)")
    parser.add_argument("--tc", default="0:30",
                        help="time per session, minutes[:seconds] (xboard -tc; default 0:30)")
    parser.add_argument("--mps", type=int, default=40, help="moves per session (default 40)")
    parser.add_argument("--st", type=int, default=None,
                        help="seconds per move instead of --tc/--mps/--inc (xboard -st, which counts minutes)")
    parser.add_argument("--inc", type=float, default=None,
                        help="increment in seconds per move: an increment control instead of "
                             "moves per session (xboard -inc)")
    parser.add_argument("--max-moves", type=int, default=0,
                        help="xboard adjudicates a draw after this many moves (0: never; default)")
    parser.add_argument("--game-timeout", type=float, default=None,
                        help="seconds after which a game's xboard is killed (default: from the "
                             "time control, room for 200 moves)")
    parser.add_argument("--out", default="match-out",
                        help="directory for the games' PGN, debug logs and output (default match-out)")
    parser.add_argument("--nogui", action="store_true",
                        help="run xboard with -noGUI (no board drawing; default: the full GUI)")
    parser.add_argument("--no-recorder", action="store_true",
                        help="start the engines directly, not through tools/match/exit_recorder.py "
                             "(which tells a crash from a hang)")
    parser.add_argument("--no-audit", action="store_true",
                        help="do not audit our engine's lines (for engines other than Velmarch)")
    parser.add_argument("--xboard", default="/usr/games/xboard", help="xboard binary")
    parser.add_argument("--xvfb-run", default="xvfb-run", help="xvfb-run script")
    parser.add_argument("--polyglot", nargs="?", const="polyglot", default=None, metavar="BINARY",
                        help="run our engine in UCI mode through polyglot (default binary: polyglot), "
                             "which xboard drives with protocol 2; the line audit is then skipped, "
                             "since the lines xboard sees are polyglot's")
    args = parser.parse_args()

    # The GUI and the opponent: missing ones skip the match.
    missing = []
    xboard = find_program(args.xboard)
    xvfb_run = find_program(args.xvfb_run)
    if xboard is None:
        missing.append("xboard (%s)" % args.xboard)
    if xvfb_run is None:
        missing.append("xvfb-run")
    if find_program("xauth") is None:
        missing.append("xauth")
    theirs_cmd = engine_command(args.opponent)
    if theirs_cmd is None:
        missing.append("opponent engine (%s)" % args.opponent)
    if args.polyglot:
        polyglot = find_program(args.polyglot)
        if polyglot is None:
            missing.append("polyglot (%s)" % args.polyglot)
        args.polyglot = polyglot
        args.no_audit = True
    if missing:
        print("SKIP: not installed: %s" % ", ".join(missing))
        return SKIP_CODE
    args.xboard, args.xvfb_run = xboard, xvfb_run

    ours_cmd = engine_command(args.engine)
    if ours_cmd is None:
        print("error: our engine %r is not an executable file" % args.engine, file=sys.stderr)
        return 2
    if any(" " in w for w in ours_cmd + theirs_cmd):
        print("error: xboard splits engine commands at blanks; use paths without blanks",
              file=sys.stderr)
        return 2
    if args.games < 1:
        print("error: --games must be at least 1", file=sys.stderr)
        return 2
    if args.game_timeout is None:
        session = parse_clock(args.tc)
        if args.st is not None:
            per_side = 200 * args.st
        elif args.inc is not None:
            per_side = session + 200 * args.inc
        else:
            per_side = session * math.ceil(200.0 / max(args.mps, 1))
        args.game_timeout = 2 * per_side + 30

    out_dir = os.path.abspath(args.out)
    os.makedirs(out_dir, exist_ok=True)
    their_label = os.path.basename(theirs_cmd[0])
    control = ("%s + %gs" % (args.tc, args.inc)) if args.inc is not None else \
        ("%d moves in %s" % (args.mps, args.tc))
    if args.st is not None:
        control = "%d s per move" % args.st
    print("match: %s (%s) vs %s, %d games, %s, output in %s" %
          (args.name, " ".join(ours_cmd), " ".join(theirs_cmd), args.games, control, out_dir))
    sys.stdout.flush()

    games = []
    for number in range(1, args.games + 1):
        g = run_game(args, number, ours_cmd, theirs_cmd, out_dir)
        games.append(g)
        pgn = g["pgn"]
        print("  game %d done: %s {%s}%s" % (number, pgn["result"] if pgn else "*",
                                            pgn["comment"] if pgn else "no game saved",
                                            " (timed out)" if g["timed_out"] else ""))
        sys.stdout.flush()
    print()
    faults = summarise(games, args.name, their_label)
    audit = None
    if not args.no_audit:
        audit = report_line_audit(games, args.name, args.protocol)

    if any(who == "ours" for (_, who) in faults):
        print("FAIL: %s caused a fault" % args.name)
        return 1
    if any(who is None for (_, who) in faults):
        print("FAIL: a game ended without a result that could be blamed on an engine")
        return 3
    if args.protocol == 2 and audit is not None:
        compared, mismatched, unknown = audit
        if compared == 0 or mismatched or unknown:
            print("FAIL: in version 2 every line must have a known form, and the thinking lines "
                  "their depth, score, time and nodes where xboard reads them "
                  "(%d compared, %d differ, %d unknown forms)" %
                  (compared, mismatched, unknown))
            return 1
    print("OK: no fault by %s" % args.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
