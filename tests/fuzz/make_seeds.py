#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/)
from the inputs of the unit and end-to-end tests: protocol sessions, move
texts in the positions of the move-text target, and book files."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def square(text):
    return (ord(text[1]) - ord('1')) * 8 + (ord(text[0]) - ord('a'))


def book_line(moves, terminator=0x40):
    out = bytearray()
    for m in moves.split():
        out += bytes([square(m[:2]), square(m[2:4])])
    if terminator >= 0:
        out.append(terminator)
    return bytes(out)


PROTOCOL = {
    "quit": "quit\n",
    "prefixes": "QUIT\nQuit\nEXIT\nTYPE\nType\ntYpE something\notim 100\neasy\nxboar\nxboardxyz\nquitting\n",
    "go_first": "sd 2\ngo\n",
    "gone": "sd 2\ngone\n",
    "post_moves": "sd 2\nnopo\ne2e4\npost\ng1f3\n",
    "name": "name\nname Alice Smith\nname   \nname " + "z" * 100 + "\n",
    "new_move": "new\ne2e4\n",
    "illegal": "force\ne2e5\ne2e9\ne2e\n",
    "promotion_edit": "edit\n#\nKe1\nPe7\nc\nka5\n.\ne7e8k\ne7e8r\nundo\nremove\n",
    "takebacks": "force\ne2e4\ne7e5\ng1f3\nundo\ng1f3\nremove\ne7e5\n",
    "castle": "force\ne1g1\nd1d7\n",
    "edit_kings": "edit\n#\nc\nka8\nke8\nc\nKe1\n.\nedit\nQd1\n.\ngo\n",
    "level_time": "level 40 5 0\ntime 100\ngo\n",
    "level_colon": "level 40 0:30 3\ntime\nsd 100\nsd\ngo\n",
    "hint": "force\nhint\ne2e4\nhint\nbk\n",
    "long_lines": "force\n" + " " * 127 + "e2e4\n" + "y" * 254 + "e2e4\n" + "x" * 10000 + "\ne7e5\n",
    "nul_bytes": "force\n" + "\0" * 300 + "\ne2\0e4\ne2e4\n",
    "no_newline": "xboard",
    "edit_unterminated": "edit\nKe1\n",
    "algebraic": "force\ne4\ne5\nNf3\nNc6\nBb5\na6\nO-O\nNf6\nexd5\nSf3\ngo\n",
    "nine_queens": "edit\n#\nKa1\nQa2\nQb2\nQc2\nQd2\nQe2\nQf2\nQg2\nQh2\nQa3\nc\nkh8\nqa7\nqb7\nqc7\nqd7\nqe7\nqf7\nqg7\nqh7\nqa6\n.\ngo\nbk\nhint\nundo\nremove\n",
    "book_game": "go\nbk\ne7e5\nbk\nundo\nundo\nremove\nbk\nhint\n",
    "white_black": "force\nwhite\ne2e4\nforce\nblack\n",
    # Knights shuffled to the move before the game length limit (898 plies),
    # then searches and take-backs on top of it.
    "length_limit": "force\n" + "".join(["g1f3\n", "g8f6\n", "f3g1\n", "f6g8\n"][i % 4] for i in range(898)) +
                    "go\nf6g8\ngo\nundo\ngo\nremove\ngo\n",
}

# (position index of the move-text target, text)
MOVE_TEXT = [
    (0, "e2e4"), (0, "e2e4\n"), (0, "e2e5"), (0, "e2e9"), (0, "e2e"), (0, "Nf3"), (0, "Sf3"), (0, "nf3"),
    (0, "Ng1f3"), (0, "Nf3+"), (0, "e4"), (0, "b4"), (0, "e2e4 and more"), (1, "e7e5"), (1, "Nc6"),
    (2, "e7e8"), (2, "e7e8q"), (2, "e7e8N"), (2, "e7e8b"), (2, "e7e8k"), (2, "e8=Q"), (2, "e8=D"),
    (2, "e8=S"), (2, "e8"), (2, "bxa8=N"), (2, "b7a8n"), (2, "gxh8=R"), (3, "d2d1"), (3, "dxc1=Q"),
    (3, "bxa1=B"), (4, "exd6"), (4, "e5d6"), (5, "dxc3"), (5, "d4c3"), (6, "O-O"), (6, "O-O-O"),
    (6, "o-o"), (6, "0-0"), (6, "e1g1"), (6, "e1c1"), (6, "Nbd2"), (6, "Nfd2"), (6, "Nd4"), (7, "O-O-O"),
    (7, "e8g8"), (8, "Qa8"), (8, "Qxd7"), (8, "Q1b2"), (9, "Qxe2"), (10, "Rxh8"), (11, "Ka2"),
    (12, "a8a7"), (13, "d8d7"), (14, "Rxe8"), (14, "e1e8"), (15, "Kd7"),
]

BOOK = {
    "one_line": book_line("e2e4 e7e5 g1f3"),
    "groups": book_line("e2e4 e7e5 g1f3 b8c6") * 2 + book_line("e2e4 e7e5 g1f3 g8f6") +
              book_line("e2e4 e7e5 f1c4") + book_line("d2d4 d7d5 c2c4 e7e6"),
    "cut_off": book_line("d2d4 d7d5 c2c4") + book_line("d2d4 d7d5 e2e4", -1),
    "short": book_line("e2e4"),
    "not_squares": bytes([12, 28, 0x80, 0x91, 52, 36, 0x40, 0xff, 0xff, 0x7f]),
    "illegal": book_line("e2e5 e7e5") + book_line("e1e2"),
    "long_line": book_line(" ".join(["g1f3 g8f6 f3g1 f6g8"] * 18)),
    "empty": b"",
    "terminators": bytes([0x40, 0x41, 0x7f, 0x40]),
    # More lines than the table keeps, and a line of 900 pairs without a
    # terminator followed by one more line.
    "too_many_lines": book_line("e2e4") * 3001,
    "longest_line": book_line(" ".join(["g1f3 g8f6 f3g1 f6g8"] * 225), -1) + book_line("d2d4"),
}


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def main():
    for name, text in PROTOCOL.items():
        write("protocol", name, text.encode("latin-1"))
    for i, (position, text) in enumerate(MOVE_TEXT):
        write("move_text", "%02d_%d" % (i, position), bytes([position]) + text.encode())
    for name, data in BOOK.items():
        write("book", name, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
