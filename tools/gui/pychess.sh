#!/usr/bin/env bash
# Starts PyChess under Xvfb with a user engines.json that holds the Velmarch
# entry (its command must be an absolute path: PyChess drops entries without
# one; here the logging wrapper stands for /usr/games/velmarch), lets it
# discover the engines, then opens the new-game dialog with
# the players at WHITE_INDEX and BLACK_INDEX of its list (0 human,
# 1 PyChess.py, 2 Velmarch; e.g. 2 1) and starts the game.
# With "dialog" in place of the protocol, engines.json starts empty and the
# engine is added through Edit > Engines > New, choosing /usr/games/velmarch
# in the file dialog; PyChess's own log (pychess-*.log) then holds the
# traffic.
#   tools/gui/pychess.sh OUT [xboard|uci|dialog] [WHITE_INDEX] [BLACK_INDEX]
# Leaves in OUT the engine traffic (engine.log), PyChess's log, its
# engines.json after discovery and screenshots (pychess-N.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; protocol="${2:-xboard}"; white="${3:-}"; black="${4:-1}"
source "$here/common.sh"
gui_setup "$out"
mkdir -p "$XDG_CONFIG_HOME/pychess"
[ "$protocol" = dialog ] || cat > "$XDG_CONFIG_HOME/pychess/engines.json" <<JSON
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
  if [ "$2" = dialog ]; then
    # The notice about optional downloads, then Edit > Engines > New; the file
    # dialog takes the path typed after ctrl+L, then Open, then Save.
    xdotool mousemove 792 605 sleep 0.3 click 1; sleep 1
    xdotool mousemove 395 19 sleep 0.3 click 1; sleep 1.5
    xdotool mousemove 431 95 sleep 0.3 click 1; sleep 2.5
    xdotool mousemove 457 565 sleep 0.3 click 1; sleep 2.5
    # One character at a time, each time deleting what the dialog completed
    # on its own after the cursor.
    xdotool key ctrl+l; sleep 0.5
    path=/usr/games/velmarch
    for ((i = 0; i < ${#path}; i++)); do
      xdotool type "${path:i:1}"; sleep 0.3; xdotool key shift+End Delete
    done
    sleep 1; shot pychess-path
    xdotool mousemove 1173 798 sleep 0.3 click 1; sleep 8; shot pychess-dialog
    xdotool mousemove 890 565 sleep 0.3 click 1; sleep 2
  fi
  if [ -n "$1" ]; then
    win=$(xdotool search --onlyvisible --name PyChess | head -n 1)
    xdotool windowfocus "$win" key ctrl+n; sleep 4; shot pychess-2
    # "Start Game" of the dialog (centred on the 1280x1024 screen, no window manager).
    xdotool mousemove 790 615 sleep 0.3 click 1; sleep 60; shot pychess-3
  fi
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here" "$white" "$protocol"
cp "$XDG_CONFIG_HOME/pychess/engines.json" "$out/engines-after.json" 2>/dev/null || true
find "$HOME" -name "*.log" -path "*pychess*" -exec cp {} "$out/" \; 2>/dev/null || true
