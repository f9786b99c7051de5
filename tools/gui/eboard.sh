#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts eboard under Xvfb with an engine bookmark for Velmarch in
# ~/.eboard/eboard.conf (the line eboard itself writes when "Add to
# Peer/Engine Bookmarks menu" is ticked in Peer > Play against Engine >
# Generic Engine), picks it from Peer > Engine Bookmarks, and answers the
# engine's moves with the Black moves given (default e7e5 b8c6 g8f6) clicked
# on the board.
#   tools/gui/eboard.sh OUT [MOVE...]
# Leaves in OUT the engine traffic (engine.log) and screenshots (eboard-N.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; shift
moves=("$@"); [ "${#moves[@]}" -gt 0 ] || moves=(e7e5 b8c6 g8f6)
source "$here/common.sh"
gui_setup "$out"
mkdir -p "$HOME/.eboard/eng-out"
# Fields: caption, directory, command, protocol (0: xboard), time control
# (20 s per move), then four fields as eboard wrote them for the dialog's
# "Computer White vs. Human Black" with depth limit 0 and "Think on
# opponent's time" ticked.
printf 'EngineBookmark^Velmarch^~/.eboard/eng-out^velmarch^0^/0/20/0^0^1^0^0\n' > "$HOME/.eboard/eboard.conf"
cd "$HOME"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$0"/common.sh; shift
  eboard > "$OUT/eboard.out" 2>&1 &
  gui=$!
  sleep 6
  xdotool mousemove 909 705 sleep 0.3 click 1; sleep 1          # close "Getting Started"
  xdotool mousemove 25 15 sleep 0.3 click 1; sleep 1            # Peer
  xdotool mousemove 95 156 sleep 0.3 click 1; sleep 1           # Engine Bookmarks
  shot eboard-1
  # The engine plays White at 20 s a move: wait for its first move before clicking.
  xdotool mousemove 400 185 sleep 0.3 click 1; sleep 25         # the first bookmark
  shot eboard-2
  n=2
  for m in "$@"; do
    # Black at the bottom: h1 at the top left, squares of 57 pixels from (2, 34).
    python3 - "$m" <<PY > "$OUT/click.txt"
import sys
m = sys.argv[1]
for sq in (m[:2], m[2:4]):
    f, r = ord(sq[0]) - 97, int(sq[1]) - 1
    print(2 + (7 - f) * 57 + 28, 34 + r * 57 + 28)
PY
    while read -r x y; do xdotool mousemove "$x" "$y" sleep 0.3 click 1; sleep 0.5; done < "$OUT/click.txt"
    sleep 25; n=$((n + 1)); shot eboard-$n
  done
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here" "${moves[@]}"
grep -E " (<|>) " "$OUT/engine.log" 2>/dev/null | grep -v -E "whisper|^ *[0-9.]+ <  *[0-9]+[.&!]" | head -n 40 || echo "velmarch was not started"
