# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the GUI scripts. gui_setup OUT makes a private HOME under OUT and a
# logging wrapper named velmarch first in PATH: it records the protocol traffic
# in OUT/engine.log and runs the installed engine (or $VELMARCH).
# shot NAME saves the whole virtual screen as OUT/NAME.png.
gui_setup() {
  OUT="$(mkdir -p "$1" && cd "$1" && pwd)"
  export OUT HOME="$OUT/home"
  rm -rf "$HOME" "$OUT/engine.log"
  mkdir -p "$HOME/bin"
  local tap
  tap="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/engine_log.py"
  printf '#!/bin/sh\nexec %q %q %q "$@"\n' "$tap" "$OUT/engine.log" "${VELMARCH:-/usr/games/velmarch}" \
    > "$HOME/bin/velmarch"
  chmod +x "$HOME/bin/velmarch"
  export PATH="$HOME/bin:/usr/local/bin:/usr/bin:/bin:/usr/games"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1
}
shot() { import -window root "$OUT/$1.png" 2>/dev/null || xwd -root -silent | convert xwd:- "$OUT/$1.png"; }
