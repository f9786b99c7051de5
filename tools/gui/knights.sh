#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts Knights under Xvfb with a knightsrc that adds Velmarch to its engine
# list ("Velmarch:velmarch:xboard") and makes it play White against GNU Chess (or $OPPONENT: Fairy-Max, Velmarch),
# opens the new-game dialog and accepts it, and lets the engines play for a while.
#   tools/gui/knights.sh OUT [xboard|uci]
# Leaves in OUT the engine traffic (engine.log), Knights' messages and
# screenshots (knights-N.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; protocol="${2:-xboard}"
source "$here/common.sh"
gui_setup "$out"
mkdir -p "$XDG_CONFIG_HOME"
cat > "$XDG_CONFIG_HOME/knightsrc" <<CONF
[Protocols]
engineConfigurations=GNU Chess:gnuchess:xboard,Fairy-Max:fairymax:xboard,Velmarch:velmarch:$protocol
player1Protocol=XBoard
player1Program=Velmarch
player2Protocol=XBoard
player2Program=${OPPONENT:-GNU Chess}
color=White

[Preferences]
playSounds=false
CONF
cd "$HOME"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$0"/common.sh
  dbus-run-session -- knights > "$OUT/knights.out" 2>&1 &
  gui=$!
  sleep 15; shot knights-1
  # "New" in the tool bar opens the new-game dialog, which holds the settings above.
  xdotool mousemove 26 38 sleep 0.3 click 1; sleep 4; shot knights-2
  xdotool key Return; sleep 40; shot knights-3
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here"
grep -c -E "< .*\.\.\. " "$OUT/engine.log" 2>/dev/null | sed "s/^/velmarch moves: /" || echo "velmarch was not started"
