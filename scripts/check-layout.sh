#!/usr/bin/env bash
# The layout check of the test command. It fails when
# - a file of the product (velmar/, game/, device/, tools/) outside the handheld binding velmar/platform/win32/ce/
#   includes one of the binding's headers; only the program's start (game/main.cpp) and the game's start-up
#   (game/game.cpp) may. The tests, benchmarks and fuzz targets that exercise the binding may include it too.
# - a file of the product includes anything below tests/;
# - given a configured build folder (BUILD_DIR), the programs the run command builds (quimbel, make_assets)
#   are made from anything below tests/ or link a test library.
# Usage: scripts/check-layout.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

product=(velmar game device tools)
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?'
status=0

report() {  # report MESSAGE LINES: prints each of LINES after MESSAGE and marks the check failed
  [ -n "$2" ] || return 0
  sed "s#^#$1: #" <<<"$2" >&2
  status=1
}

report "binding header included outside the binding" "$(
  grep -rnE --include='*.h' --include='*.cpp' "${include}platform/win32/ce/" "${product[@]}" |
    grep -vE '^(velmar/platform/win32/ce/[^:]*|game/main\.cpp|game/game\.cpp):' || true)"

report "product code includes tests/" "$(
  grep -rnE --include='*.h' --include='*.cpp' "${include}tests/" "${product[@]}" || true)"

build=${1:-}
if [ -n "$build" ] && [ -f "$build/build.ninja" ]; then
  # Sources are listed with absolute paths, the build's own files relative to the build folder.
  inputs=$(ninja -C "$build" -t inputs quimbel make_assets)
  report "the run command's programs are built from test code" "$(
    sed "s#^$PWD/##" <<<"$inputs" | grep -E "^tests/|(^|/)lib(gtest|gmock|benchmark)[^/]*\.(a|so)" || true)"
fi

[ $status -eq 0 ] && echo "layout check: the binding and tests/ are included only where they may be"
exit $status
