#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a short match in xboard under Xvfb (GAMES games, default 1, colours
# alternating), Velmarch against fairymax, through one of the documented entries:
#   tools/gui/xboard.sh OUT cmdline   xboard -fcp velmarch -firstProtocolVersion 2
#   tools/gui/xboard.sh OUT cmdline1  xboard -fcp velmarch -firstProtocolVersion 1
#   tools/gui/xboard.sh OUT plugin    xboard -fe velmarch (the entry xboard made
#                                     from the installed plugin file)
#   tools/gui/xboard.sh OUT plugin1   xboard -fe velmarch -firstProtocolVersion 1
#   tools/gui/xboard.sh OUT uci       xboard -fcp velmarch -fUCI (UCI through
#                                     xboard's adapter, polyglot)
# Leaves in OUT the engine traffic (engine.log), xboard's debug log, the games
# (game.pgn) and a screenshot taken during the first game (xboard.png).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"; route="${2:-cmdline}"
source "$here/common.sh"
gui_setup "$out"
case "$route" in
  cmdline) engine=(-fcp velmarch -firstProtocolVersion 2) ;;
  cmdline1) engine=(-fcp velmarch -firstProtocolVersion 1) ;;
  plugin)  engine=(-fe velmarch) ;;
  plugin1) engine=(-fe velmarch -firstProtocolVersion 1) ;;
  uci)     engine=(-fcp velmarch -fUCI) ;;
  *) echo "route: cmdline, cmdline1, plugin, plugin1 or uci" >&2; exit 2 ;;
esac
cd "$HOME"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  source "$0"/common.sh; shift 2
  xboard "$@" -scp fairymax -mg "${GAMES:-1}" -tc 0:30 -mps 40 -sgf "$OUT/game.pgn" \
    -debug -nameOfDebugFile "$OUT/xboard.debug" -popupExitMessage false -saveSettingsOnExit false 2>"$OUT/xboard.err" &
  gui=$!
  sleep 25; shot xboard
  for i in $(seq 1 $((150 * ${GAMES:-1}))); do kill -0 $gui 2>/dev/null || break; sleep 1; done
  kill $gui 2>/dev/null || true; wait $gui 2>/dev/null || true
' "$here" "$out" x "${engine[@]}"
echo "games:"; grep -E "^\[(White|Black|Result) " "$OUT/game.pgn" | paste -d" " - - -
echo "first moves:"; grep -v "^\[" "$OUT/game.pgn" | tr -s "\n" " " | cut -c1-300; echo
grep -c -E '^ *[0-9.]+ < ([0-9]+\. \.\.\. |move |bestmove )' "$OUT/engine.log" | sed 's/^/velmarch moves: /'
