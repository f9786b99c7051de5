#!/usr/bin/env bash
# Starts Scid under Xvfb with Velmarch as the first analysis engine of
# ~/.scid4.7/config/engines.dat, and presses F2 (analysis with the first
# engine) on the start position.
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
  xdotool windowfocus "$win"; sleep 0.5; xdotool key F2; sleep 20; shot scid-2
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here"
grep -E " (<|>) " "$out/engine.log" 2>/dev/null | head -n 30 || echo "velmarch was not started"
