#!/usr/bin/env bash
# The web build: installs Emscripten and Chromium (Debian's packages) when
# they are missing, installs the page's npm packages as locked (npm ci),
# builds the engine's Worker script and the page into web/dist, and runs the
# tests: the Worker's protocol under node and the page in headless Chromium,
# served without cross-origin isolation headers.
set -euo pipefail
cd "$(dirname "$0")/../web"

packages=(emscripten chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
command -v node >/dev/null && command -v npm >/dev/null || { echo "the web build needs node and npm" >&2; exit 1; }

echo "== web: npm ci"
npm ci --no-audit --no-fund
echo "== web: build (engine through Emscripten and CMake, then the page)"
npm run build
echo "== web: tests (node and headless Chromium)"
npm test
