#!/usr/bin/env bash
# The test command, in stages. With no argument it runs every stage in the order below; with names it runs
# those stages alone, in the order given; --list prints the stage names, one a line. Every run first
# installs what is missing (scripts/install-deps.sh). Each stage configures and builds what it needs, so a
# stage runs alone on a fresh clone; the README's test section lists what each one does. The fuzz runs are
# repeatable (scripts/fuzz.sh: FUZZ_SEED, FUZZ_RUNS, FUZZ_SECONDS). Builds, tests and fuzz targets use every
# core; JOBS=N (or CMAKE_BUILD_PARALLEL_LEVEL=N) uses N.
#   usage: scripts/test.sh [--list | STAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}

stages=(layout default asan generic fuzz clang arm64 i686 armhf)

# The normal build, then the layout check over its sources and objects (scripts/check-layout.sh).
stage_layout() {
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs"
  bash scripts/check-layout.sh build/default
}

# The whole suite in the normal build.
stage_default() {
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs"
  ctest --preset default -j "$jobs"
}

# The whole suite under ASan + UBSan.
stage_asan() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"
}

# The drawing kernels again in the plain vector forms that ARM, 32-bit x86 and other compilers take (the
# other x86-64 builds take SSE2 intrinsics and GCC's AVX2 builtins in their place): the suites of the
# blitters (gfx/blit), of the rest of gfx and of the binding's presentation (platform/win32/ce), whose
# exhaustive kernel references run in both lane widths.
stage_generic() {
  cmake --preset generic >/dev/null
  cmake --build --preset generic -j "$jobs" --target test_velmar_gfx_blit test_velmar_gfx test_velmar_platform_win32_ce
  for suite in gfx_blit gfx platform_win32_ce; do
    ( cd build/generic && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "tests/test_velmar_$suite" --gtest_brief=1 )
  done
}

# Every libFuzzer target, briefly, over its generated seed corpus.
stage_fuzz() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash scripts/fuzz.sh build/fuzz
}

# The whole tree (benchmarks included) built with clang, then its suite.
stage_clang() {
  cmake --preset clang >/dev/null
  cmake --build --preset clang -j "$jobs"
  ctest --preset clang -j "$jobs"
}

# The other processors: Debian's cross compilers and multiarch libraries (cmake/toolchain-*.cmake). ctest
# runs the ARM programs under qemu-user (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR) and ends a test
# past its timeout with SIGKILL, which the emulator cannot ignore; the i686 suite runs natively.
stage_arm64() {
  cmake --preset arm64 >/dev/null
  cmake --build --preset arm64 -j "$jobs"
  ctest --preset arm64 -j "$jobs"
}
stage_i686() {
  cmake --preset i686 >/dev/null
  cmake --build --preset i686 -j "$jobs"
  ctest --preset i686 -j "$jobs"
}
stage_armhf() {
  cmake --preset armhf >/dev/null
  cmake --build --preset armhf -j "$jobs"
  ctest --preset armhf -j "$jobs"
}

if [ "${1:-}" = --list ] && [ $# -eq 1 ]; then
  printf '%s\n' "${stages[@]}"
  exit 0
fi
chosen=("$@")
[ $# -gt 0 ] || chosen=("${stages[@]}")
for name in "${chosen[@]}"; do
  if [[ " ${stages[*]} " != *" $name "* ]]; then
    echo "scripts/test.sh: unknown stage '$name'; the stages are: ${stages[*]} (usage: scripts/test.sh [--list | STAGE...])" >&2
    exit 2
  fi
done

bash scripts/install-deps.sh
for name in "${chosen[@]}"; do
  echo "== $name"
  "stage_$name"
done
