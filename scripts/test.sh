#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs the whole suite twice (the normal build
# and the ASan + UBSan build), runs the drawing suites once more with the generic vector forms of the pixel
# kernels, and runs every fuzz target briefly over its generated seed corpus. After the normal build it
# checks the layout (scripts/check-layout.sh): that every include runs down the written order of the folders,
# who includes the handheld binding and tests/, and that the run command's programs contain no test code.
# The fuzz runs are repeatable (a fixed seed and number of inputs, FUZZ_SEED and FUZZ_RUNS), so the command
# gives the same answer on every run; FUZZ_SEED=0 explores afresh each time. Then the cross builds: 64-bit ARM
# (arm64) and 32-bit ARM (armhf) with their whole suites under qemu-user, and 32-bit x86 (i686) with its
# suite run natively (see the README's processors section). Builds, tests and fuzz targets use every core;
# JOBS=N (or CMAKE_BUILD_PARALLEL_LEVEL=N) uses N.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = default ]; then
    echo "== layout"
    bash scripts/check-layout.sh "build/$preset"
  fi
  echo "== $preset tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --timeout 120
done

# The drawing kernels again in the plain vector forms that ARM, 32-bit x86 and clang compile (the builds
# above take SSE2 intrinsics and GCC's AVX2 builtins in their place): the blit, gfx and display suites, whose
# exhaustive kernel references run in both lane widths.
echo "== generic vector forms"
cmake --preset generic >/dev/null
cmake --build --preset generic -j "$jobs" --target test_velmar_blit test_velmar_gfx test_velmar_display
for suite in blit gfx display; do
  ( cd build/generic && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "tests/test_velmar_$suite" --gtest_brief=1 )
done

if [ -n "$(ls fuzz/fuzz_*.cpp 2>/dev/null)" ]; then
  echo "== fuzz targets"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  seconds=${FUZZ_SECONDS:-60}
  seed=${FUZZ_SEED:-1}
  runs=${FUZZ_RUNS:-5000}
  rm -f build/fuzz/*.failed
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    # At most $jobs targets at once; a target that fails leaves a mark for the end.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    name=$(basename "$target"); base=${name#fuzz_}
    corpus="build/fuzz/corpus/$base"
    rm -rf "$corpus"; mkdir -p "$corpus"
    [ -x "build/fuzz/fuzz/seeds_$base" ] && "build/fuzz/fuzz/seeds_$base" "$corpus"
    ( "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build/fuzz/" "$corpus" \
        >"build/fuzz/$name.log" 2>&1 ||
        { echo "fuzz target $name failed:"; tail -50 "build/fuzz/$name.log"; touch "build/fuzz/$name.failed"; } ) &
  done
  wait
  if ls build/fuzz/*.failed >/dev/null 2>&1; then exit 1; fi
  echo "fuzz targets ran $runs inputs each (seed $seed) without a fault"
fi

# The other processors: Debian's cross compilers and multiarch libraries (cmake/toolchain-*.cmake). ctest
# runs the ARM programs under qemu-user (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR) and ends a test
# past its timeout with SIGKILL, which the emulator cannot ignore.
for preset in arm64 i686 armhf; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --timeout 120
done
