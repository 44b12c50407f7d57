#!/usr/bin/env bash
# The layout check of the test command. It fails when
# - a file of the product (device/, velmar/, game/, tools/) includes from a floor that is not below its own
#   in the floors listed below; a quoted include of the tree's own headers names them from the tree's root
#   (so that the floors see it), and every folder of velmar/ and device/ is a floor;
# - a file of the product outside the handheld binding velmar/platform/win32/ce/ includes one of the
#   binding's headers; only the program's start (game/main.cpp) and the game's start-up (game/game.cpp)
#   may. The tests, benchmarks and fuzz targets that exercise the binding may include it too.
# - a file of the product outside device/ includes a header of device/ other than the seam's (the headers
#   directly in device/): the engine and the game never see the device's core or a backend;
# - a file of the product includes anything below tests/;
# - given a build folder (BUILD_DIR), an object of the product needs (nm: an undefined symbol) a symbol
#   that only objects of floors not below its own define, unless the symbol is one of the link-time entry
#   points of scripts/entry-points.txt (declared in a header of a lower floor, defined in the floor the
#   list names); an entry of that list that no longer holds fails too;
# - given a build folder, the programs the run command builds (quimbel, make_assets) are made from
#   anything below tests/ or link a test library.
# A build folder that cannot be read (missing, not configured, or not built) fails the check. Without
# BUILD_DIR the objects and programs are not checked, and the last line says so.
# Usage: scripts/check-layout.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors, from the bottom up: each line names a floor and the floors directly below it. A floor
# includes, and needs at link time, only from itself and the floors below it, directly or through the
# floors below those. Files directly in device/ (the seam headers) are the floor device; every other
# folder of device/ and velmar/ is a floor of its own (velmar/platform is the handheld binding); game/
# and tools/ are one floor each. The README's Layout section gives the same floors.
floors='
device
device/core       device
device/headless   device/core
device/sdl        device/core
device/start      device/headless device/sdl
velmar/core       device/start
velmar/system     velmar/core
velmar/files      velmar/system
velmar/ini        velmar/files
velmar/resource   velmar/ini
velmar/gfx        velmar/resource
velmar/sound      velmar/gfx
velmar/ui         velmar/sound
velmar/screen     velmar/ui
velmar/script     velmar/screen
velmar/platform   velmar/script
game              velmar/platform
tools
'
entry_points=scripts/entry-points.txt
product=(device velmar game tools)
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?'
status=0

# Shared by the awk programs below: place(path) is the floor a path of the tree lies in ("" outside the
# product), floor[f] is set for every floor, below[f, g] when g lies below f, and relation(from, to) says
# why `from` may not reach `to` ("" when it may).
floors_awk='
  function place(path,   n, parts) {
    n = split(path, parts, "/")
    if (parts[1] == "velmar" && n >= 3) return "velmar/" parts[2]
    if (parts[1] == "device") return n == 2 ? "device" : "device/" parts[2]
    if (parts[1] == "game" || parts[1] == "tools") return parts[1]
    return ""
  }
  function relation(from, to) {
    if (from == to || ((from, to) in below)) return ""
    if (!(to in floor)) return to "/ is not a floor"
    return ((to, from) in below) ? to "/ lies above " from "/" : to "/ is not below " from "/"
  }
  function read_floors(text,   lines, n, i, w, m, j, k, pair, add, adds) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; ++i) {
      m = split(lines[i], w, " ")
      if (m == 0) continue
      floor[w[1]] = 1
      adds = 0
      for (j = 2; j <= m; ++j) {
        add[++adds] = w[j]
        for (k in below) {  # what lies below a floor beneath this one lies below this one too
          split(k, pair, SUBSEP)
          if (pair[1] == w[j]) add[++adds] = pair[2]
        }
      }
      for (j = 1; j <= adds; ++j) below[w[1], add[j]] = 1
    }
  }
  BEGIN { read_floors(floors) }
'

report() {  # report MESSAGE LINES: prints each of LINES after MESSAGE and marks the check failed
  [ -n "$2" ] || return 0
  sed "s#^#$1: #" <<<"$2" >&2
  status=1
}

sources() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

mapfile -t files < <(sources "${product[@]}")
[ ${#files[@]} -gt 0 ] || { echo "layout check: no sources found below ${product[*]}" >&2; exit 1; }

report "folder that is not a floor" "$(
  find velmar device -mindepth 1 -maxdepth 1 -type d | sort |
    awk -v floors="$floors" "$floors_awk"'!($0 in floor)')"

# Every include of a header of the tree: file:line: what it includes, and why that is refused.
report "include against the floors" "$(
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${files[@]}" |
    awk -v floors="$floors" "$floors_awk"'
      {
        split($0, f, ":")
        where = f[1] ":" f[2]
        text = substr($0, length(where) + 2)
        quoted = text ~ /include[[:space:]]*"/
        target = text
        sub(/^[^<"]*[<"]/, "", target)
        sub(/[>"].*$/, "", target)
        from = place(f[1]); to = place(target)
        if (!(from in floor)) next  # a folder that is not a floor is reported on its own
        if (to == "") {
          # A header of the tree named from elsewhere than the root would escape the floors.
          if (quoted && target !~ /^tests\//) print where ": \"" target "\" is not named from the tree root"
          next
        }
        why = relation(from, to)
        if (why != "") print where ": includes " target ", but " why
      }')"

report "binding header included outside the binding" "$(
  grep -rnE --include='*.h' --include='*.cpp' "${include}platform/win32/ce/" "${product[@]}" |
    grep -vE '^(velmar/platform/win32/ce/[^:]*|game/main\.cpp|game/game\.cpp):' || true)"

# Above device/ only its seam is seen: the headers directly in device/, whichever backend runs.
report "a device header other than the seam's included outside device/" "$(
  grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]device/[^/">]+/' \
    velmar game tools || true)"

report "product code includes tests/" "$(
  grep -rnE --include='*.h' --include='*.cpp' "${include}tests/" "${product[@]}" || true)"

# The list of entry points: FLOOR HEADER SYMBOL, the symbol as nm -C prints it. Its header must lie
# below the floor that defines the symbol and declare the function (by its name).
report "$entry_points" "$(
  grep -vE '^[[:space:]]*(#|$)' "$entry_points" | while read -r defined header symbol; do
    name=${symbol%%(*}; name=${name##*::}
    if [ ! -f "$header" ]; then
      echo "$symbol: its header $header does not exist"
    elif ! grep -qw -- "$name" "$header"; then
      echo "$symbol: $header does not declare $name"
    else
      awk -v floors="$floors" -v d="$defined" -v h="$header" -v s="$symbol" "$floors_awk"'BEGIN {
          if (!(d in floor)) print s ": " d "/ is not a floor"
          else if (!((d, place(h)) in below)) print s ": " h " does not lie below " d "/"
        }'
    fi
  done)"

build=${1:-}
objects="objects and programs were not checked (no build folder given)"
if [ -n "$build" ]; then
  if [ ! -r "$build/build.ninja" ] || [ ! -r "$build/compile_commands.json" ]; then
    echo "layout check: cannot read the build folder $build (missing, or not configured: no build.ninja" \
         "or compile_commands.json); configure it first (cmake --preset default)" >&2
    exit 1
  fi
  # Each object of the product and its source, relative to the tree's root: OBJECT<TAB>SOURCE.
  map=$(jq -r --arg root "$PWD/" --arg build "$(cd "$build" && pwd)/" '
      .[] | select(.file | startswith($root)) | (.file | ltrimstr($root)) as $src
      | select($src | test("^(device|velmar|game|tools)/"))
      | (.command | capture(" -o (?<o>[^ ]+) ").o) as $o
      | (if ($o | startswith("/")) then $o else (.directory + "/" + $o | ltrimstr($build)) end)
        + "\t" + $src' "$build/compile_commands.json")
  mapfile -t objs < <(cut -f1 <<<"$map")
  missing=$(cd "$build" && for o in "${objs[@]}"; do [ -r "$o" ] || echo "$o"; done)
  if [ ${#objs[@]} -eq 0 ] || [ -n "$missing" ]; then
    echo "layout check: the build folder $build has no objects of the product, or not all of them" \
         "(build it first: cmake --build $build):" $(head -3 <<<"$missing") >&2
    exit 1
  fi
  # Every external symbol each object defines or needs: OBJECT:ADDRESS TYPE NAME, demangled.
  symbols=$(cd "$build" && printf '%s\0' "${objs[@]}" | xargs -0 nm -A -g -C)
  # One stream: "M OBJECT<TAB>SOURCE" lines of the map, "E FLOOR HEADER SYMBOL" lines of the entry
  # points, then nm's lines.
  needs=$(
    { sed 's/^/M /' <<<"$map"
      grep -vE '^[[:space:]]*(#|$)' "$entry_points" | sed 's/^/E /'
      cat <<<"$symbols"; } |
    awk -v floors="$floors" "$floors_awk"'
      /^M / { split(substr($0, 3), m, "\t"); source[m[1]] = m[2]; next }
      /^E / {
        $0 = substr($0, 3)
        n = split($0, w, " "); symbol = $0
        sub(/^[[:space:]]*[^[:space:]]+[[:space:]]+[^[:space:]]+[[:space:]]+/, "", symbol)
        entry[symbol] = w[1]; declared[symbol] = place(w[2])
        next
      }
      {
        at = index($0, ".o:"); object = substr($0, 1, at + 1); rest = substr($0, at + 3)
        sub(/^ *[0-9a-f]* +/, "", rest)  # the address (none for an undefined symbol)
        type = substr(rest, 1, 1); name = substr(rest, 3)
        file = source[object]
        if (type == "U" || type == "w" || type == "v") { needer[++needs] = file; needed[needs] = name }
        else if (!((name, place(file)) in defined_in)) {
          defined_in[name, place(file)] = 1
          definers[name] = definers[name] " " place(file)
          first[name, place(file)] = file
        }
      }
      END {
        for (i = 1; i <= needs; ++i) {
          file = needer[i]; name = needed[i]; from = place(file)
          if (!(name in definers)) continue  # from outside the product: the C++ or C library, SDL
          split(substr(definers[name], 2), where, " ")
          ok = 0
          for (j in where) if (relation(from, where[j]) == "") ok = 1
          # An entry point: defined in the floor the list names, needed where its header may be included.
          if (!ok && (name in entry) && ((name, entry[name]) in defined_in) &&
              relation(from, declared[name]) == "") ok = 1
          if (ok) continue
          to = where[1]
          print file ": needs " name ", defined in " first[name, to] ", but " relation(from, to)
        }
        for (s in entry)
          if (!((s, entry[s]) in defined_in))
            print "'"$entry_points"': " s " is not defined in " entry[s] "/"
      }' | sort -u) || { echo "layout check: could not read the objects of $build" >&2; exit 1; }
  report "need against the floors" "$needs"
  objects="${#objs[@]} objects of $build need from below their floors or through scripts/entry-points.txt"

  if ! inputs=$(ninja -C "$build" -t inputs quimbel make_assets 2>&1) || [ -z "$inputs" ]; then
    echo "layout check: the build folder $build lists no inputs of quimbel and make_assets: $inputs" >&2
    status=1
  else
    # Sources are listed with absolute paths, the build's own files relative to the build folder.
    report "the run command's programs are built from test code" "$(
      sed "s#^$PWD/##" <<<"$inputs" | grep -E "^tests/|(^|/)lib(gtest|gmock|benchmark)[^/]*\.(a|so)" || true)"
    count=$(wc -l <<<"$inputs")
    objects="$objects; quimbel and make_assets are built from $count inputs, none of them test code"
  fi
fi

if [ $status -eq 0 ]; then
  echo "layout check: ${#files[@]} files include only from their floors and the floors below;" \
       "the binding and tests/ are included only where they may be; $objects"
fi
exit $status
