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
# Each fuzz target for 60 s (both at once) from the seeds the tests wrote; a crash fails the run and
# leaves its input in build/fuzz/crashes to become a regression fixture.
echo "=== fuzz ==="
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target zqp_fuzz texture_fuzz
mkdir -p build/fuzz/crashes build/fuzz/corpus/zqp build/fuzz/corpus/texture
cp -n build/release/bin/fuzz_seeds/zqp/* build/fuzz/corpus/zqp/ 2>/dev/null || true
fuzz_status=0
build/fuzz/bin/zqp_fuzz -seed=1 -max_total_time=60 -print_final_stats=0 -artifact_prefix=build/fuzz/crashes/zqp- \
  build/fuzz/corpus/zqp > build/fuzz/zqp.log 2>&1 &
zqp_pid=$!
build/fuzz/bin/texture_fuzz -seed=1 -max_total_time=60 -print_final_stats=0 -artifact_prefix=build/fuzz/crashes/texture- \
  build/fuzz/corpus/texture > build/fuzz/texture.log 2>&1 || fuzz_status=1
wait "$zqp_pid" || fuzz_status=1
tail -n 2 build/fuzz/zqp.log build/fuzz/texture.log
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing found a crash: see build/fuzz/crashes"
  exit 1
fi
