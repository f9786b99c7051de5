#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows release: velmarch-VERSION-windows-x86_64.zip (VERSION from project() in
# CMakeLists.txt) with velmarch.exe, velmarch-book.exe (cross-compiled with MinGW-w64, statically
# linked: no DLL beside them), README.md, COPYING.txt and the manual pages as text.
#   tools/build_windows_zip.sh [OUTDIR]     default OUTDIR: out/windows
# Prints the path of the zip on its last line.
#   tools/build_windows_zip.sh --check ZIP
# Checks a zip under wine: the end-to-end protocol tests against its velmarch.exe (with the
# tests of a native build in out/windows/native, built when missing), velmarch-book.exe building
# and dumping a book, and a short game in xboard against phalanx (tools/xboard_match.py).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-8}"
export WINEDEBUG=-all

check_zip() {
  local zip
  zip="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  check_work="$(mktemp -d)"
  local work="$check_work"
  export WINEPREFIX="$work/wineprefix"
  mkdir -p "$WINEPREFIX"
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$check_work"' EXIT
  (cd "$work" && unzip -q "$zip")
  local dir
  dir="$(find "$work" -maxdepth 1 -type d -name 'velmarch-*-windows-x86_64')"
  printf '#!/bin/sh\nWINEDEBUG=-all WINEPREFIX="%s" exec wine "%s/velmarch.exe" "$@"\n' "$WINEPREFIX" "$dir" \
    > "$work/velmarch"
  chmod +x "$work/velmarch"
  # One wine server for every run, started before the first: the processes it starts then hold
  # no pipe of a test open.
  wineserver -p 600
  wine cmd /c exit > /dev/null 2>&1 < /dev/null || true

  echo "== DLLs the programs import"
  for exe in "$dir"/*.exe; do
    echo "$(basename "$exe"): $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name/ { printf "%s ", $3 }')"
  done

  echo "== end-to-end protocol tests against velmarch.exe under wine"
  local native="$src/out/windows/native"
  if [ ! -x "$native/tests/e2e_tests" ]; then
    cmake -S "$src" -B "$native" -DCMAKE_BUILD_TYPE=Release -DVELMARCH_PGO=OFF > /dev/null
    cmake --build "$native" -j"$jobs" --target e2e_tests > /dev/null
  fi
  # A test that fails is shown in full and run once more on its own: the clock tests measure
  # wine's pipes too, and a loaded machine can hold one of them up; a real fault fails twice.
  if ! VELMARCH_E2E_ENGINE="$work/velmarch" "$native/tests/e2e_tests" \
      --gtest_filter='-DevEval.*:DevPerft.*:BookTool.*:BookBuilderEngine.*' > "$work/e2e.log" 2>&1; then
    grep -A 12 'Failure' "$work/e2e.log" | head -n 80 || true
    local failed
    failed="$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_]*\.[A-Za-z0-9_]*\).*/\1/p' "$work/e2e.log" | sort -u | paste -sd: -)"
    [ -n "$failed" ] || { tail -n 20 "$work/e2e.log"; return 1; }
    echo "== once more: $failed"
    VELMARCH_E2E_ENGINE="$work/velmarch" "$native/tests/e2e_tests" --gtest_filter="$failed" | tail -n 3
  fi
  tail -n 3 "$work/e2e.log"

  echo "== velmarch-book.exe: a book from a PGN file, dumped"
  printf '[Event "a"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n[Event "b"]\n\n1. d4 d5 2. c4 e6 0-1\n' > "$work/games.pgn"
  (cd "$work" && wine "$dir/velmarch-book.exe" -p 4 -j 4 games.pgn 2>&1 | tr -d '\r')
  (cd "$work" && wine "$dir/velmarch-book.exe" dump white.bin 2>&1 | tr -d '\r')

  echo "== a short game in xboard against phalanx"
  python3 "$src/tools/xboard_match.py" --engine "$work/velmarch" --opponent phalanx --games 1 \
    --tc 0:20 --mps 40 --max-moves 60 --game-timeout 120 --out "$work/match"
}

if [ "${1:-}" = "--check" ]; then
  [ "$#" -eq 2 ] || { echo "usage: $0 --check ZIP" >&2; exit 2; }
  check_zip "$2"
  exit 0
fi

out="$(mkdir -p "${1:-$src/out/windows}" && cd "${1:-$src/out/windows}" && pwd)"
version="$(sed -n 's/^project(velmarch VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name="velmarch-$version-windows-x86_64"
build="$out/build"

# The build log goes to standard error: standard output ends with the path of the zip.
{
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMARCH_TESTS=OFF -DVELMARCH_PGO=OFF \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix
  cmake --build "$build" -j"$jobs" --target velmarch velmarch-book
} >&2

stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
for exe in velmarch velmarch-book; do
  x86_64-w64-mingw32-strip -o "$stage/$exe.exe" "$build/$exe.exe"
done
cp "$src/README.md" "$stage/README.md"
cp "$src/COPYING" "$stage/COPYING.txt"
# The manual pages as plain text (no overstriking, no escape sequences).
for page in velmarch velmarch-book; do
  groff -mandoc -Tascii -P-cbou "$build/$page.6" > "$stage/$page.txt"
done
(cd "$out" && zip -q -X -r "$name.zip" "$name")
echo "$out/$name.zip"
