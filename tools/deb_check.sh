#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built velmarch .deb without installing it:
#  1. its file list (dpkg-deb -c: type, mode, owner and path) equals
#     tests/data/deb_contents.txt;
#  2. a dpkg-deb -x extraction runs by itself: the extracted velmarch prints
#     its banner and ends with exit code 1 after "quit", the extracted
#     velmarch-book --help prints its usage;
#  3. lintian reports no error (skipped when lintian is not installed); the
#     .changes file beside the .deb is checked when there is one.
#   tools/deb_check.sh PATH/velmarch_VERSION_ARCH.deb
set -euo pipefail
deb="$(realpath "$1")"
src="$(cd "$(dirname "$0")/.." && pwd)"
fail=0

echo "== file list of $(basename "$deb")"
actual="$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' | sort)"
expected="$(grep -v '^#' "$src/tests/data/deb_contents.txt" | sort)"
if [ "$actual" = "$expected" ]; then
  echo "file list as expected ($(echo "$actual" | wc -l) entries)"
else
  echo "file list differs from tests/data/deb_contents.txt (< expected, > package):" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail=1
fi

echo "== extracted programs"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
set +e
out="$(printf 'quit\n' | timeout 30 "$root/usr/games/velmarch" 2>/dev/null)"
rc=$?
set -e
if [ "$rc" -eq 1 ] && [ "$(printf '%s\n' "$out" | head -n 1)" = "Chess - Velmarch" ]; then
  echo "velmarch: banner \"Chess - Velmarch\", exit code 1 after quit"
else
  echo "extracted velmarch: exit code $rc, output: $out" >&2
  fail=1
fi
set +e
help="$(timeout 30 "$root/usr/games/velmarch-book" --help 2>&1)"
rc=$?
set -e
if [ "$rc" -eq 0 ] && printf '%s\n' "$help" | grep -q '^usage: velmarch-book'; then
  echo "velmarch-book --help: usage printed, exit code 0"
else
  echo "extracted velmarch-book --help: exit code $rc, output: $help" >&2
  fail=1
fi

echo "== lintian"
if command -v lintian >/dev/null 2>&1; then
  target="$deb"
  changes="${deb%.deb}.changes"
  [ -e "$changes" ] && target="$changes"
  set +e
  lintian --fail-on error --display-info "$target"
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    echo "lintian failed (exit code $rc)" >&2
    fail=1
  else
    echo "lintian: no errors"
  fi
else
  echo "lintian skipped: not installed"
fi

[ "$fail" -eq 0 ] && echo "package checks passed" || echo "package checks FAILED" >&2
exit "$fail"
