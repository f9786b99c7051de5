#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts PyChess under Xvfb with a user engines.json that holds the Velmarch
# entry (its command must be an absolute path: PyChess drops entries without
# one; here the logging wrapper stands for /usr/games/velmarch), lets it
# discover the engines, then opens the new-game dialog with
# the players at WHITE_INDEX and BLACK_INDEX of its list (0 human,
# 1 PyChess.py, 2 Velmarch; e.g. 2 1) and starts the game.
#   tools/gui/pychess.sh OUT [xboard|uci] [WHITE_INDEX] [BLACK_INDEX]
# Leaves in OUT the engine traffic (engine.log), PyChess's log, its
# engines.json after discovery and screenshots (pychess-N.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; protocol="${2:-xboard}"; white="${3:-}"; black="${4:-1}"
source "$here/common.sh"
gui_setup "$out"
mkdir -p "$XDG_CONFIG_HOME/pychess"
cat > "$XDG_CONFIG_HOME/pychess/engines.json" <<JSON
[
  {"name": "Velmarch", "protocol": "$protocol", "command": "$HOME/bin/velmarch", "recheck": true}
]
JSON
printf '[General]\nshow_tip_at_startup = False\n' > "$XDG_CONFIG_HOME/pychess/config"
[ -z "$white" ] || printf 'whitePlayerCombobox = %s\nblackPlayerCombobox = %s\nskillSlider1 = 1\nskillSlider2 = 1\n' "$white" "$black" \
  >> "$XDG_CONFIG_HOME/pychess/config"
# Without /usr/games in PATH PyChess finds no other engine but its own
# (PyChess.py): the player list is human, PyChess.py, Velmarch.
export PATH="$HOME/bin:/usr/local/bin:/usr/bin:/bin"
cd "$HOME"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  source "$0"/common.sh
  /usr/games/pychess --log-debug --no-version-check > "$OUT/pychess.out" 2>&1 &
  gui=$!
  sleep 30; shot pychess-1
  if [ -n "$1" ]; then
    win=$(xdotool search --onlyvisible --name PyChess | head -n 1)
    xdotool windowfocus "$win" key ctrl+n; sleep 4; shot pychess-2
    # "Start Game" of the dialog (centred on the 1280x1024 screen, no window manager).
    xdotool mousemove 790 615 sleep 0.3 click 1; sleep 60; shot pychess-3
  fi
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here" "$white"
cp "$XDG_CONFIG_HOME/pychess/engines.json" "$OUT/engines-after.json" 2>/dev/null || true
find "$HOME" -name "*.log" -path "*pychess*" -exec cp {} "$OUT/" \; 2>/dev/null || true
