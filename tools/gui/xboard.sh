#!/usr/bin/env bash
# Plays one short game in xboard under Xvfb, Velmarch against fairymax, through
# one of the two documented entries:
#   tools/gui/xboard.sh OUT cmdline   xboard -fcp velmarch -firstProtocolVersion 1
#   tools/gui/xboard.sh OUT plugin    xboard -fe velmarch (the entry xboard made
#                                     from the installed plugin file)
# Leaves in OUT the engine traffic (engine.log), xboard's debug log, the game
# (game.pgn) and a screenshot taken during the game (xboard.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; route="${2:-cmdline}"
source "$here/common.sh"
gui_setup "$out"
case "$route" in
  cmdline) engine=(-fcp velmarch -firstProtocolVersion 1) ;;
  plugin)  engine=(-fe velmarch) ;;
  *) echo "route: cmdline or plugin" >&2; exit 2 ;;
esac
cd "$HOME"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  source "$0"/common.sh; shift 2
  xboard "$@" -scp fairymax -mg 1 -tc 0:30 -mps 40 -sgf "$OUT/game.pgn" \
    -debug -nameOfDebugFile "$OUT/xboard.debug" -popupExitMessage false 2>"$OUT/xboard.err" &
  gui=$!
  sleep 25; shot xboard
  for i in $(seq 1 90); do kill -0 $gui 2>/dev/null || break; sleep 1; done
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here" "$out" x "${engine[@]}"
echo "game:"; grep -v '^\[' "$out/game.pgn" | tr -s '\n' ' ' | cut -c1-300; echo
grep -c -E '^ *[0-9.]+ < [0-9]+\. \.\.\. ' "$out/engine.log" | sed 's/^/velmarch moves: /'
