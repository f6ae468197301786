#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer presets and runs every test of both,
# then the tests of the loader thread and of loads on it under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
jobs=$(nproc)
for preset in release asan; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# The thread sanitizer run covers the tests whose work crosses threads: the library's tests only.
echo "=== tsan (loader thread) ==="
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$jobs" --target test_lib
ctest --preset tsan -j "$jobs" -R 'LoaderTest|ModelLoadTest'
# Every fuzz target for 25 s, all at once, from the seeds the release tests kept and the regression inputs
# of tests/fixtures; a crash fails the run and leaves its input in build/fuzz/crashes to become a fixture.
echo "=== fuzz ==="
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target zq_fuzz_all
rm -rf build/fuzz/crashes
if ! bash tools/fuzz-run.sh 25 "$jobs"; then
  echo "fuzzing found a crash: see build/fuzz/crashes"
  exit 1
fi
