#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the engine for other targets and checks that each searches the same
# nodes and speaks the same lines as the native build, under its runner:
#   tools/cross_check.sh [-o OUTDIR] TARGET...    TARGET: x86-64 i386 arm64 windows wasm, or all
# Each target is configured with CMake's plain cross-compiling settings and
# -DVELMARCH_TESTS=OFF -DVELMARCH_PGO=OFF in OUTDIR/TARGET (default OUTDIR:
# out/cross); x86-64 is always built first (with its tests), as the reference
# and for the end-to-end tests that drive the other targets' engines.
# Per target:
#   bench       velmarch-dev bench ends with the recorded signature
#   go depth 5  UCI "position startpos" + "go depth 5": 13206 nodes, bestmove d2d4
#   perft       every line of tests/data/perft.txt exact
#   e2e         the end-to-end tests that drive the engine (the version-1
#               transcript byte for byte, version 2, UCI, ...) run against the
#               target's engine behind its runner (VELMARCH_E2E_ENGINE)
#   nps         the bench's nodes per second over native x86-64's, same run
# and prints one summary row. Exit status 1 when any check fails.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="$src/out/cross"
if [ "${1:-}" = "-o" ]; then
  out="$2"
  shift 2
fi
[ "$#" -gt 0 ] || { sed -n '3,4p' "$0" >&2; exit 2; }
targets=()
for t in "$@"; do
  case "$t" in
    all) targets+=(i386 arm64 windows wasm) ;;
    x86-64|i386|arm64|windows|wasm) targets+=("$t") ;;
    *) echo "unknown target: $t" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
jobs="${JOBS:-8}"
signature="bench nodes $(head -n 1 "$src/tests/data/bench_signature")"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's tools find acorn there
export WINEDEBUG=-all

# configure TARGET DIR: the plain cross-compiling settings of each target.
configure() {
  local common=(-S "$src" -B "$2" -DCMAKE_BUILD_TYPE=Release -DVELMARCH_PGO=OFF)
  case "$1" in
    x86-64) cmake "${common[@]}" -DVELMARCH_TESTS=ON ;;
    i386) cmake "${common[@]}" -DVELMARCH_TESTS=OFF -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=i686 \
            -DCMAKE_CXX_COMPILER=i686-linux-gnu-g++ -DCMAKE_EXE_LINKER_FLAGS=-static ;;
    arm64) cmake "${common[@]}" -DVELMARCH_TESTS=OFF -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
             -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++ ;;
    windows) cmake "${common[@]}" -DVELMARCH_TESTS=OFF -DCMAKE_SYSTEM_NAME=Windows \
               -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix ;;
    wasm) emcmake cmake "${common[@]}" -DVELMARCH_TESTS=OFF ;;
  esac
}

# write_runner TARGET DIR PROGRAM: DIR/run-PROGRAM runs the target's PROGRAM
# with its arguments under the target's runner.
write_runner() {
  local run
  case "$1" in
    x86-64|i386) run="exec \"$2/$3\"" ;;
    arm64) run="exec qemu-aarch64 -L /usr/aarch64-linux-gnu \"$2/$3\"" ;;
    windows) run="WINEPREFIX=\"$2/wineprefix\" exec wine \"$2/$3.exe\"" ;;
    wasm) run="exec node --no-experimental-fetch \"$2/$3.js\"" ;;
  esac
  printf '#!/bin/sh\nWINEDEBUG=-all\nexport WINEDEBUG\n%s "$@"\n' "$run" > "$2/run-$3"
  chmod +x "$2/run-$3"
}

# go_depth_5 RUNNER: "NODES BESTMOVE" of the UCI search, read through pipes.
go_depth_5() {
  python3 - "$1" <<'EOF'
import subprocess, sys
p = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     stderr=subprocess.DEVNULL, text=True)
def until(prefix):
    for line in p.stdout:
        if line.startswith(prefix):
            return line
    return ""
p.stdin.write("uci\n"); p.stdin.flush()
until("uciok")
p.stdin.write("position startpos\ngo depth 5\n"); p.stdin.flush()
nodes = "?"
for line in p.stdout:
    words = line.split()
    if "nodes" in words:
        nodes = words[words.index("nodes") + 1]
    if line.startswith("bestmove"):
        print(nodes, words[1])
        break
p.stdin.write("quit\n"); p.stdin.flush()
p.wait(timeout=30)
EOF
}

reference_nps=""
e2e_binary="$out/x86-64/tests/e2e_tests"
failed=0
rows=()

check_target() {
  local t="$1" dir="$out/$1" ok=1
  echo "== $t: build in $dir" >&2
  local started=$SECONDS
  configure "$t" "$dir" > "$dir.configure.log" 2>&1 || { echo "$t: configure failed, see $dir.configure.log" >&2; return 1; }
  cmake --build "$dir" -j"$jobs" > "$dir.build.log" 2>&1 || { echo "$t: build failed, see $dir.build.log" >&2; return 1; }
  write_runner "$t" "$dir" velmarch
  write_runner "$t" "$dir" velmarch-dev
  if [ "$t" = windows ]; then
    # One wine server for the whole check: the processes it starts hold no
    # pipe of a test open, and each engine starts without setting it up.
    mkdir -p "$dir/wineprefix"
    WINEPREFIX="$dir/wineprefix" wineserver -p 600
    WINEPREFIX="$dir/wineprefix" wine cmd /c exit > /dev/null 2>&1 < /dev/null || true
  fi

  echo "== $t: bench" >&2
  local bench_out bench_last nps
  bench_out="$("$dir/run-velmarch-dev" bench 2>/dev/null | tr -d '\r')"
  bench_last="$(printf '%s\n' "$bench_out" | tail -n 1)"
  nps="$(printf '%s\n' "$bench_out" | awk '$1 == "total" { print $NF }')"
  local bench_result="${bench_last#bench nodes }"
  [ "$bench_last" = "$signature" ] || { ok=0; bench_result="$bench_result (differs)"; }

  echo "== $t: go depth 5" >&2
  local go
  go="$(go_depth_5 "$dir/run-velmarch" || true)"
  [ "$go" = "13206 d2d4" ] || { ok=0; go="$go (differs)"; }

  echo "== $t: perft" >&2
  local perft_total=0 perft_exact=0 depth count fen got
  while read -r depth count fen; do
    case "$depth" in ''|'#'*) continue ;; esac
    perft_total=$((perft_total + 1))
    got="$("$dir/run-velmarch-dev" perft "$fen" "$depth" 2>/dev/null | tr -d '\r' | tail -n 1)"
    if [ "$got" = "$count" ]; then
      perft_exact=$((perft_exact + 1))
    else
      echo "$t: perft $depth of $fen: $got, expected $count" >&2
    fi
  done < "$src/tests/data/perft.txt"
  [ "$perft_exact" -eq "$perft_total" ] || ok=0

  echo "== $t: end-to-end tests" >&2
  local e2e_log="$dir.e2e.log" e2e
  if VELMARCH_E2E_ENGINE="$dir/run-velmarch" "$e2e_binary" \
       --gtest_filter='-DevEval.*:DevPerft.*:BookTool.*:BookBuilderEngine.*' > "$e2e_log" 2>&1; then
    e2e="$(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$e2e_log" | awk '{ print $1 }') passed"
  else
    ok=0
    e2e="failed: $(grep -c '^\[  FAILED  \] [A-Za-z]' "$e2e_log" || true), see $e2e_log"
  fi
  if [ "$t" = windows ]; then WINEPREFIX="$dir/wineprefix" wineserver -k || true; fi

  [ "$t" = x86-64 ] && reference_nps="$nps"
  local ratio
  ratio="$(awk -v a="$nps" -v b="$reference_nps" 'BEGIN { if (b > 0 && a > 0) printf "%.3f", a / b; else print "?" }')"
  rows+=("$(printf '%-8s | %-16s | %-15s | %5s | %-22s | %10s | %6s | %4ds' "$t" "$bench_result" "$go" \
            "$perft_exact/$perft_total" "$e2e" "$nps" "$ratio" $((SECONDS - started)))")
  [ "$ok" -eq 1 ] || { echo "$t: checks failed" >&2; return 1; }
}

for t in x86-64 "${targets[@]}"; do
  [ "$t" = x86-64 ] && [ -n "$reference_nps" ] && continue
  check_target "$t" || failed=1
  [ -n "$reference_nps" ] || { echo "the native reference failed; the other targets are not checked" >&2; break; }
done

printf '%-8s | %-16s | %-15s | %5s | %-22s | %10s | %6s | %5s\n' target "bench nodes" "go depth 5" perft "e2e tests" "bench nps" ratio time
for r in "${rows[@]}"; do echo "$r"; done
exit "$failed"
