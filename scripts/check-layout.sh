#!/usr/bin/env bash
# The layout check of the test command. It fails when
# - a file includes from a folder above its own in the order below (device/, the engine's folders from
#   the bottom up, game/); a quoted include of the tree's own headers names them from the tree's root
#   (so that the order sees it), and every folder of velmar/ has its place in the order;
# - a file of the product (velmar/, game/, device/, tools/) outside the handheld binding velmar/platform/win32/ce/
#   includes one of the binding's headers; only the program's start (game/main.cpp) and the game's start-up
#   (game/game.cpp) may. The tests, benchmarks and fuzz targets that exercise the binding may include it too.
# - a file of the product includes anything below tests/;
# - given a build folder (BUILD_DIR), the programs the run command builds (quimbel, make_assets) are made
#   from anything below tests/ or link a test library; a build folder that cannot be read (missing, or
#   not configured) fails the check. Without BUILD_DIR the programs are not checked, and the last line
#   says so.
# Usage: scripts/check-layout.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

# The order, from the bottom up: a folder includes only from itself and the folders before it. velmar/'s
# folders are listed one by one (velmar/platform is the handheld binding); the README's Layout section
# gives the same order.
order=(device velmar/core velmar/system velmar/files velmar/ini velmar/resource velmar/gfx velmar/sound velmar/ui
       velmar/screen velmar/script velmar/platform game)
product=(velmar game device tools)
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?'
status=0

report() {  # report MESSAGE LINES: prints each of LINES after MESSAGE and marks the check failed
  [ -n "$2" ] || return 0
  sed "s#^#$1: #" <<<"$2" >&2
  status=1
}

sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

ordered=(device velmar game)
mapfile -t files < <(sources "${ordered[@]}")
[ ${#files[@]} -gt 0 ] || { echo "layout check: no sources found below ${ordered[*]}" >&2; exit 1; }

report "velmar/ entry without a place in the order" "$(
  for dir in velmar/*; do
    [[ " ${order[*]} " == *" $dir "* ]] || echo "$dir"
  done)"

# Every include of a header of the tree: file:line: what it includes, and why that is refused.
report "include against the order" "$(
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${files[@]}" |
    awk -v order="${order[*]}" '
      function place(path,   parts) {  # the folder of the order a path lies in, or ""
        split(path, parts, "/")
        if (parts[1] == "velmar") return "velmar/" parts[2]
        if (parts[1] == "device" || parts[1] == "game") return parts[1]
        return ""
      }
      BEGIN { n = split(order, names, " "); for (i = 1; i <= n; ++i) rank[names[i]] = i }
      {
        split($0, f, ":")
        where = f[1] ":" f[2]
        text = substr($0, length(where) + 2)
        quoted = text ~ /include[[:space:]]*"/
        target = text
        sub(/^[^<"]*[<"]/, "", target)
        sub(/[>"].*$/, "", target)
        from = place(f[1]); to = place(target)
        if (!(from in rank)) next  # a folder without a place is reported on its own
        if (to == "") {
          # A header of the tree named from elsewhere than the root would escape the order.
          if (quoted && target !~ /^(tests|tools)\//) print where ": \"" target "\" is not named from the tree root"
          next
        }
        if (!(to in rank)) { print where ": " target ": " to "/ has no place in the order"; next }
        if (rank[to] > rank[from]) print where ": includes " target ", but " to "/ lies above " from "/"
      }')"

report "binding header included outside the binding" "$(
  grep -rnE --include='*.h' --include='*.cpp' "${include}platform/win32/ce/" "${product[@]}" |
    grep -vE '^(velmar/platform/win32/ce/[^:]*|game/main\.cpp|game/game\.cpp):' || true)"

report "product code includes tests/" "$(
  grep -rnE --include='*.h' --include='*.cpp' "${include}tests/" "${product[@]}" || true)"

build=${1:-}
programs="the run command's programs were not checked (no build folder given)"
if [ -n "$build" ]; then
  if [ ! -r "$build/build.ninja" ]; then
    echo "layout check: cannot read the build folder $build (missing, or not configured: no build.ninja);" \
         "configure it first (cmake --preset default)" >&2
    status=1
  elif ! inputs=$(ninja -C "$build" -t inputs quimbel make_assets 2>&1) || [ -z "$inputs" ]; then
    echo "layout check: the build folder $build lists no inputs of quimbel and make_assets: $inputs" >&2
    status=1
  else
    # Sources are listed with absolute paths, the build's own files relative to the build folder.
    report "the run command's programs are built from test code" "$(
      sed "s#^$PWD/##" <<<"$inputs" | grep -E "^tests/|(^|/)lib(gtest|gmock|benchmark)[^/]*\.(a|so)" || true)"
    programs="quimbel and make_assets in $build are built from $(wc -l <<<"$inputs") inputs, none of them test code"
  fi
fi

if [ $status -eq 0 ]; then
  echo "layout check: ${#files[@]} files include only down the order ${order[*]};" \
       "the binding and tests/ are included only where they may be; $programs"
fi
exit $status
