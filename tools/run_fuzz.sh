#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (clang++ needed) and runs every target, or the
# ones named, for a given time each, all at the same time.
#
#   tools/run_fuzz.sh [-t SECONDS] [-j WORKERS] [-k] [-b BUILD_DIR] [TARGET...]
#
#   -t  seconds each target runs (default 60)
#   -j  worker processes per target (libFuzzer fork mode; default 1)
#   -k  keep going after a finding (fork mode): save it and go on fuzzing
#   -b  build directory (default build-fuzz)
#   TARGET: protocol, move_text, book, uci (default: all four)
#
# Each target grows a working corpus in BUILD_DIR/fuzz/corpus/<target>, seeded
# from the committed seeds in tests/fuzz/corpus/<target>; its log goes to
# BUILD_DIR/fuzz/logs/<target>.log and an input that crashed or hung to
# BUILD_DIR/fuzz/artifacts/<target>/. The exit code is non-zero when a target
# found something (or did not build). A saved input is replayed with
#   BUILD_DIR/tests/fuzz/fuzz_<target> FILE
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=60
workers=1
build=build-fuzz
keep_going=0
while getopts "t:j:kb:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) workers=$OPTARG ;;
    k) keep_going=1 ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-j WORKERS] [-k] [-b BUILD_DIR] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(protocol move_text book uci)

command -v clang++ >/dev/null || { echo "run_fuzz.sh: clang++ is not installed" >&2; exit 2; }
case $build in /*) ;; *) build="$root/$build" ;; esac

CXX=clang++ cmake -S . -B "$build" -DVELMARCH_FUZZ=ON -DVELMARCH_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

# Longest input per target: a protocol session, one move text, a book file, a UCI session.
declare -A max_len=([protocol]=8192 [move_text]=128 [book]=16384 [uci]=8192)

pids=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$t"
  artifacts="$build/fuzz/artifacts/$t"
  log="$build/fuzz/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp -n "$root/tests/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2
        -max_len="${max_len[$t]:-4096}" -dict="$root/tests/fuzz/$t.dict" -print_final_stats=1
        -artifact_prefix="$artifacts/")
  if [ "$keep_going" -eq 1 ]; then
    args+=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  elif [ "$workers" -gt 1 ]; then
    args+=(-fork="$workers")
  fi
  echo "fuzz_$t: ${seconds}s, log $log"
  "$build/tests/fuzz/fuzz_$t" "${args[@]}" "$corpus" >"$log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}" && [ -z "$(ls -A "$build/fuzz/artifacts/$t")" ]; then
    echo "fuzz_$t: no finding; $(grep -E '^#[0-9]+' "$build/fuzz/logs/$t.log" | tail -1)"
  else
    echo "fuzz_$t: FINDING, see $build/fuzz/logs/$t.log and $build/fuzz/artifacts/$t/" >&2
    tail -40 "$build/fuzz/logs/$t.log" >&2
    status=1
  fi
done
exit $status
