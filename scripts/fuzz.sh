#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (build/fuzz by default, the fuzz preset) briefly over the seed
# corpus its seeds program writes: FUZZ_RUNS inputs (5000) from the seed FUZZ_SEED (1), so every run gives
# the same answer (FUZZ_SEED=0 explores afresh each time), at most FUZZ_SECONDS seconds (60) per target.
# JOBS targets (or CMAKE_BUILD_PARALLEL_LEVEL, else one per core) run at once. A target that fails has the
# end of its log printed, and the script then fails; its log and crashing input stay in the build folder.
#   usage: scripts/fuzz.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
runs=${FUZZ_RUNS:-5000}

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (build them with: cmake --preset fuzz && cmake --build --preset fuzz)" >&2
  exit 1
fi

rm -f "$build"/*.failed
for target in "${targets[@]}"; do
  # At most $jobs targets at once; a target that fails leaves a mark for the end.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  name=$(basename "$target"); base=${name#fuzz_}
  corpus="$build/corpus/$base"
  rm -rf "$corpus"; mkdir -p "$corpus"
  if [ -x "$build/fuzz/seeds_$base" ]; then "$build/fuzz/seeds_$base" "$corpus"; fi
  ( "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/" "$corpus" >"$build/$name.log" 2>&1 ||
      { echo "fuzz target $name failed:"; tail -50 "$build/$name.log"; touch "$build/$name.failed"; } ) &
done
wait
if ls "$build"/*.failed >/dev/null 2>&1; then exit 1; fi
echo "${#targets[@]} fuzz targets ran $runs inputs each (seed $seed) without a fault"
