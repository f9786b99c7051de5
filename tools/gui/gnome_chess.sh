#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts GNOME Chess under Xvfb with the user's own engines.conf (a copy of the
# system file with a Velmarch section) and Velmarch as the opponent playing
# White, so that the engine moves first; then answers with Black moves clicked
# on the board (squares given on the command line, default e7e5 b8c6 g8f6).
#   tools/gui/gnome_chess.sh OUT [cecp|uci] [MOVE...]
# Leaves in OUT the engine traffic (engine.log), GNOME Chess's messages
# (gnome-chess.log) and screenshots (gnome-chess-N.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; protocol="${2:-uci}"; shift 2 || shift $#
moves=("$@"); [ "${#moves[@]}" -gt 0 ] || moves=(e7e5 b8c6 g8f6)
source "$here/common.sh"
gui_setup "$out"

# The user's engines.conf replaces the system's: copy it, then add the section.
mkdir -p "$XDG_CONFIG_HOME/gnome-chess"
cp /etc/gnome-chess/engines.conf "$XDG_CONFIG_HOME/gnome-chess/engines.conf"
if [ "$protocol" = uci ]; then
  printf '\n[Velmarch]\nprotocol=uci\nbinary=velmarch\nuci-go-option-easy-0=depth 1\nuci-go-option-normal-0=depth 3\nuci-go-option-hard-0=depth 6\n' \
    >> "$XDG_CONFIG_HOME/gnome-chess/engines.conf"
else
  printf '\n[Velmarch]\nprotocol=cecp\nbinary=velmarch\noption-easy-0=sd 1\noption-normal-0=sd 3\noption-hard-0=sd 6\n' \
    >> "$XDG_CONFIG_HOME/gnome-chess/engines.conf"
fi
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf "[org/gnome/Chess]\nopponent='${OPPONENT:-Velmarch}'\nplay-as='black'\ndifficulty='normal'\nshow-move-hints=false\nwidth=700\nheight=550\nmaximized=false\n" \
  > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

cd "$HOME"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  source "$0"/common.sh; shift
  G_MESSAGES_DEBUG=all gnome-chess > "$OUT/gnome-chess.log" 2>&1 &
  gui=$!
  sleep 12; shot gnome-chess-1
  # Each Black move: click its from-square, then its to-square.
  win=$(xdotool search --sync --onlyvisible --class gnome-chess | head -n 1)
  # Known gap: under Xvfb GNOME Chess does not take the first move clicked (tried with
  # Fairy-Max: e7e5 b8c6 g8f6 enters b8c6 and g8f6 only), so the game goes on from there.
  n=1
  for m in "$@"; do
    # The window keeps the size set below: the a8 corner of the board is at
    # the bottom right (Black at the bottom), 48 pixels a square from (158, 82).
    python3 - "$m" <<PY > "$OUT/click.txt"
import sys
m = sys.argv[1]
for sq in (m[:2], m[2:4]):
    f, r = ord(sq[0]) - 97, int(sq[1]) - 1
    print(158 + (7 - f) * 48 + 24, 82 + r * 48 + 24)
PY
    while read -r x y; do xdotool mousemove --window "$win" "$x" "$y" sleep 0.3 click 1; sleep 0.5; done < "$OUT/click.txt"
    sleep 8; n=$((n + 1)); shot gnome-chess-$n
  done
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here" "${moves[@]}"
grep -E " < | > " "$OUT/engine.log" | head -n 40 || true
