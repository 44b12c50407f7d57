#!/usr/bin/env bash
# The run command: installs what is missing, builds the game and the asset-archive builder, builds the
# archive data.zip into the game directory when it is missing or older than the builder, and starts the game
# there. The save files are written beside data.zip, so they persist from run to run. Extra arguments go to
# the game (for example --zoom=3 or --backend=headless); VELMAR_GAME_DIR, the program's own variable, names
# another game directory. The build uses every core; JOBS=N (or CMAKE_BUILD_PARALLEL_LEVEL=N) uses N.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --native
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target quimbel make_assets

game_dir="${VELMAR_GAME_DIR:-build/default/game-data}"
mkdir -p "$game_dir"
builder=build/default/tools/make_assets
archive="$game_dir/data.zip"
if [ ! -f "$archive" ] || [ "$builder" -nt "$archive" ]; then
  echo "building $archive"
  "$builder" "$game_dir"
fi
# Without a display the game says so itself (with the time limit it will use) and runs without a window.
exec build/default/game/quimbel --game-dir="$game_dir" "$@"
