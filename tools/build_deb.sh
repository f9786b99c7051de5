#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian binary package from the working tree with debian/ and
# dpkg-buildpackage, in a fresh copy of the tree's files (tracked and new ones,
# no build directories), so nothing of an earlier build is reused.
#   tools/build_deb.sh [OUTDIR]     default OUTDIR: out/deb
# Leaves velmarch_VERSION_ARCH.deb (and the .buildinfo, .changes and the debug
# symbols package) in OUTDIR and prints the path of the .deb. Extra options
# for the build go in DEB_BUILD_OPTIONS (nocheck skips the tests, nopgo the
# profile training).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$src/out/deb}" && cd "${1:-$src/out/deb}" && pwd)"
jobs="${JOBS:-4}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/velmarch"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
   xargs -0 -r tar --no-recursion -cf - --ignore-failed-read) | tar -xf - -C "$work/velmarch"

# The build log goes to standard error: standard output carries only the path of the .deb.
(cd "$work/velmarch" && dpkg-buildpackage -b -us -uc -j"$jobs") >&2

version="$(cd "$work/velmarch" && dpkg-parsechangelog -S Version)"
arch="$(dpkg --print-architecture)"
rm -f "$out"/velmarch_* "$out"/velmarch-dbgsym_*
for f in "$work"/velmarch_"$version"_* "$work"/velmarch-dbgsym_"$version"_*; do
  [ -e "$f" ] && cp "$f" "$out"/
done
echo "$out/velmarch_${version}_${arch}.deb"
