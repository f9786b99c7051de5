#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Scid under Xvfb with Velmarch as the first analysis engine of
# ~/.scid4.7/config/engines.dat (Scid opens its panel at start) and presses
# the panel's start/stop key F4 three times on the start position: analyse,
# Stop, and analyse again.
#   tools/gui/scid.sh OUT [0|1]     the UCI field: 0 xboard (default), 1 UCI
# Leaves in OUT the engine traffic (engine.log) and screenshots (scid-N.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; uci="${2:-0}"
source "$here/common.sh"
gui_setup "$out"
mkdir -p "$HOME/.scid4.7/config"
cat > "$HOME/.scid4.7/config/engines.dat" <<DAT
engine {
  Name Velmarch
  Cmd  velmarch
  Args {}
  Dir  .
  Elo  0
  Time 0
  URL  {}
  UCI $uci
  UCIoptions {}
}
DAT
cd "$HOME"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$0"/common.sh
  scid > "$OUT/scid.out" 2>&1 &
  gui=$!
  sleep 12; shot scid-1
  win=$(xdotool search --onlyvisible --name "Scid" | head -n 1)
  # Scid opens the first engine analysis panel at start (F2 would close it):
  # close the tip of the day, show the panel, and press F4 (the panel
  # start/stop button) three times: analyse, Stop, and analyse again.
  xdotool mousemove 334 177 sleep 0.3 click 1; sleep 1
  xdotool mousemove 533 44 sleep 0.3 click 1; sleep 1; shot scid-2
  xdotool windowfocus "$win"; sleep 0.5; xdotool key F4; sleep 15; shot scid-3
  xdotool windowfocus "$win"; sleep 0.5; xdotool key F4; sleep 5; shot scid-4
  xdotool windowfocus "$win"; sleep 0.5; xdotool key F4; sleep 15; shot scid-5
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here"
grep -E " (<|>) " "$OUT/engine.log" 2>/dev/null | head -n 60 || echo "velmarch was not started"
