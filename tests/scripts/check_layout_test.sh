#!/usr/bin/env bash
# The layout check (scripts/check-layout.sh) on small trees made here, each with a build folder of its own
# objects: a tree that keeps its floors passes; each way of reaching up or across the floors fails, naming
# the file. CXX names the compiler of the objects (c++ by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-c++}
failures=0

# A tree that keeps its floors: velmar/gfx calls velmar/ui through the one entry point of the list.
base=(
  'velmar/gfx/ui_hooks.h=#pragma once\nint UiHook();'
  'velmar/gfx/draw.cpp=#include "velmar/gfx/ui_hooks.h"\nint Draw() { return UiHook(); }'
  'velmar/ui/hooks.cpp=int UiHook() { return 1; }'
  'device/files.h=#pragma once'
  'device/core/files.cpp=#include "device/files.h"\nint Files() { return 0; }'
  'device/sdl/sdl_backend.h=#pragma once'
  'device/headless/headless.cpp=int Headless() { return 0; }'
  'game/game.h=#pragma once'
  'game/main.cpp=#include "game/game.h"\nint main() {}'
  'tools/make_assets.cpp=int main() {}'
)

# check NAME EXPECTED [PATH=TEXT...]: the base tree with these files added or replaced; EXPECTED is a line
# the check must print when it fails, or empty when it must pass.
check() {
  local name=$1 expected=$2 tree=$work/$1 spec path src rc=0
  shift 2
  mkdir -p "$tree/scripts" "$tree/build"
  cp "$root/scripts/check-layout.sh" "$tree/scripts/"
  printf 'velmar/ui velmar/gfx/ui_hooks.h UiHook()\n' >"$tree/scripts/entry-points.txt"
  for spec in "${base[@]}" "$@"; do
    path=${spec%%=*}
    mkdir -p "$tree/$(dirname "$path")"
    printf '%b\n' "${spec#*=}" >"$tree/$path"
  done
  printf '%s\n' 'rule link' '  command = true' 'build quimbel: link ../game/main.cpp' \
    'build make_assets: link ../tools/make_assets.cpp' >"$tree/build/build.ninja"
  (
    cd "$tree"
    echo '['
    find device velmar game tools -name '*.cpp' | sort | while read -r src; do
      mkdir -p "build/objects/$(dirname "$src")"
      "$cxx" -std=c++20 -I. -c "$src" -o "build/objects/$src.o"
      printf '{"directory": "%s", "command": "%s -o objects/%s.o -c %s", "file": "%s"},\n' \
        "$tree/build" "$cxx" "$src" "$tree/$src" "$tree/$src"
    done
    echo '{"directory": "/", "command": "true", "file": "/elsewhere.cpp"}]'
  ) >"$work/$name.json"
  mv "$work/$name.json" "$tree/build/compile_commands.json"
  bash "$tree/scripts/check-layout.sh" "$tree/build" >"$work/$name.out" 2>&1 || rc=$?
  if [ -z "$expected" ] && [ $rc -ne 0 ]; then
    echo "FAIL $name: the check failed on a tree that keeps its floors:"; cat "$work/$name.out"
    failures=$((failures + 1))
  elif [ -n "$expected" ] && { [ $rc -eq 0 ] || ! grep -qF -- "$expected" "$work/$name.out"; }; then
    echo "FAIL $name (exit $rc): expected the line \"$expected\"; the check said:"; cat "$work/$name.out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check floors_kept ''
check core_includes_a_backend \
  'device/core/files.cpp:2: includes device/sdl/sdl_backend.h, but device/sdl/ lies above device/core/' \
  'device/core/files.cpp=#include "device/files.h"\n#include "device/sdl/sdl_backend.h"\nint Files() { return 0; }'
check seam_includes_core 'device/files.h:2: includes device/core/utf16.h, but device/core/ lies above device/' \
  'device/files.h=#pragma once\n#include "device/core/utf16.h"' 'device/core/utf16.h=#pragma once'
check backend_includes_the_other \
  'device/headless/headless.cpp:1: includes device/sdl/sdl_backend.h, but device/sdl/ is not below device/headless/' \
  'device/headless/headless.cpp=#include "device/sdl/sdl_backend.h"\nint Headless() { return 0; }'
check tools_include_the_game 'tools/make_assets.cpp:1: includes game/game.h, but game/ is not below tools/' \
  'tools/make_assets.cpp=#include "game/game.h"\nint main() {}'
check gfx_calls_ui_through_its_own_declaration \
  'velmar/gfx/draw.cpp: needs UiThing(int), defined in velmar/ui/thing.cpp, but velmar/ui/ lies above velmar/gfx/' \
  'velmar/gfx/draw.cpp=int UiThing(int);\nint Draw() { return UiThing(2); }' \
  'velmar/ui/thing.cpp=int UiThing(int n) { return n; }'
check core_calls_a_backend \
  'device/core/files.cpp: needs Headless(), defined in device/headless/headless.cpp, but device/headless/ lies above device/core/' \
  'device/core/files.cpp=int Headless();\nint Files() { return Headless(); }'
check entry_point_needed_below_its_header \
  'velmar/core/reserve.cpp: needs UiHook(), defined in velmar/ui/hooks.cpp, but velmar/ui/ lies above velmar/core/' \
  'velmar/core/reserve.cpp=int UiHook();\nint Reserve() { return UiHook(); }'
check tools_call_the_engine \
  'tools/make_assets.cpp: needs Draw(), defined in velmar/gfx/draw.cpp, but velmar/gfx/ is not below tools/' \
  'tools/make_assets.cpp=int Draw();\nint main() { return Draw(); }'
check entry_point_no_longer_defined 'scripts/entry-points.txt: UiHook() is not defined in velmar/ui/' \
  'velmar/ui/hooks.cpp=int UiOther() { return 1; }'
check engine_includes_a_backend \
  "a device header other than the seam's included outside device/: velmar/gfx/draw.cpp:2:" \
  'velmar/gfx/draw.cpp=#include "velmar/gfx/ui_hooks.h"\n#include "device/sdl/sdl_backend.h"\nint Draw() { return UiHook(); }'
check folder_without_a_floor 'folder that is not a floor: velmar/extra' 'velmar/extra/extra.h=#pragma once'

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
