#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs tourney-manager's match tool (/usr/games/engine-engine-match) with two faults of the
installed version mended in a temporary copy, so that a game between two protocol-2 engines can end:

  1. it sends "force" to both engines and "go" only to the first, so the second engine (correctly,
     in force mode) never moves: the copy sends "force" to the first engine only;
  2. it waits with select() and then reads one line with Perl's buffered readline, so lines that
     arrive together (thinking lines and the move) sit in Perl's buffer while select() waits for
     more: the copy reads with sysread into its own buffer and hands out whole lines.

Usage: engine_engine_match.py [--tool PATH] ARGS...   (ARGS as for engine-engine-match, e.g.
       -fcp velmarch -scp fairymax -tc 1 -mps 40 -sgf game.pgn)
"""
import os
import subprocess
import sys
import tempfile

READ_LINES = r'''
sub rcve_from_engine {
	my ($engine) = @_;
	$engine->{buf} = '' unless defined $engine->{buf};
	while ($engine->{buf} !~ /\n/) {
		my $n = sysread($engine->{fhi}, my $chunk, 65536);
		if (!$n) { my $rest = $engine->{buf}; $engine->{buf} = ''; logmsg("<$engine->{id}: $rest\n"); return $rest; }
		$engine->{buf} .= $chunk;
	}
	$engine->{buf} =~ s/^([^\n]*\n)//;
	my $line = $1;
	logmsg("<$engine->{id}: $line");
	return $line;
}

sub rcve_from_both {
	my ($ff, $fs) = ('', '');
	foreach my $e ($first, $second) { $e->{buf} = '' unless defined $e->{buf}; }
	if ($first->{buf} !~ /\n/ && $second->{buf} !~ /\n/) {
		my $sel = new IO::Select($first->{fhi}, $second->{fhi});
		$sel->can_read();
	}
	foreach my $e ($first, $second) {
		my $sel = new IO::Select($e->{fhi});
		next unless $e->{buf} =~ /\n/ || $sel->can_read(0);
		my $line = rcve_from_engine($e);
		if ($e == $first) { $ff = $line; } else { $fs = $line; }
	}
	return ($ff, $fs);
}
'''


def main():
    args = sys.argv[1:]
    tool = "/usr/games/engine-engine-match"
    if args[:1] == ["--tool"]:
        tool, args = args[1], args[2:]
    if not os.path.exists(tool):
        print("SKIP: %s is not installed (Debian package tourney-manager)" % tool)
        return 77
    text = open(tool).read()
    old_force = '\tsend_to_engine($engine, "force\\n");'
    if old_force not in text or "sub rcve_from_engine {" not in text or "sub rcve_from_both {" not in text:
        print("error: %s is not the version this script mends" % tool, file=sys.stderr)
        return 2
    text = text.replace(old_force, '\tsend_to_engine($engine, "force\\n") if $engine == $first;')
    start = text.index("sub rcve_from_engine {")
    end = text.index("}\n", text.index("return $line;", start)) + 2
    text = text[:start] + text[end:]
    start = text.index("sub rcve_from_both {")
    end = text.index("}\n", text.index("return ($ff, $fs);", start)) + 2
    text = text[:start] + READ_LINES.strip() + "\n" + text[end:]
    with tempfile.NamedTemporaryFile("w", suffix=".pl", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        return subprocess.call(["perl", path] + args)
    finally:
        os.unlink(path)


if __name__ == "__main__":
    sys.exit(main())
