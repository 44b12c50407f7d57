#!/usr/bin/env bash
# The run command: installs what is missing, builds the game, builds the asset archive data.zip (when the
# archive builder is in the tree) into the game directory, and starts the game there. The save files are
# written beside data.zip, so they persist from run to run. Extra arguments go to the game (for example
# --zoom=3 or --backend=headless); QUIMBEL_GAME_DIR names another game directory. The build uses every core;
# JOBS=N (or CMAKE_BUILD_PARALLEL_LEVEL=N) uses N.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --native
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

cmake --preset default >/dev/null
targets=(quimbel)
[ -f tools/CMakeLists.txt ] && targets+=(make_assets)
cmake --build --preset default -j "$jobs" --target "${targets[@]}"

game_dir="${QUIMBEL_GAME_DIR:-build/default/game-data}"
mkdir -p "$game_dir"
builder=build/default/tools/make_assets
archive="$game_dir/data.zip"
if [ -x "$builder" ] && { [ ! -f "$archive" ] || [ "$builder" -nt "$archive" ]; }; then
  echo "building $archive"
  "$builder" "$game_dir"
fi
if [ ! -f "$archive" ]; then
  echo "note: $archive does not exist (no archive builder yet); the game stops at its first missing picture" >&2
fi
# Without a display the game says so itself (with the time limit it will use) and runs without a window.
exec build/default/game/quimbel --game-dir="$game_dir" "$@"
