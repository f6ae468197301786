#!/usr/bin/env bash
# Runs fuzz targets of build/fuzz for SECONDS each, JOBS at once (under nice), each from a corpus folder
# of its own seeded with the files the release tests kept (build/release/bin/fuzz_seeds/<format>), the
# data generator's images and the regression inputs of tests/fixtures/<format>. A crash leaves its input
# in build/fuzz/crashes/<target>-* and fails the run.
#   tools/fuzz-run.sh SECONDS JOBS [TARGET...]      (no target: every one that was built)
# ZQ_FUZZ_BIN names another folder of targets (a copy, so a rebuild does not change a running one).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?seconds}
jobs=${2:?jobs}
shift 2
targets=("$@")
bin=${ZQ_FUZZ_BIN:-build/fuzz/bin}
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$bin"/*_fuzz; do targets+=("$(basename "$t")"); done
fi
mkdir -p build/fuzz/crashes build/fuzz/logs

# The seed folder of a target: its name without "_fuzz"; the three .x forms share one.
format_of() {
  local f=${1%_fuzz}
  case $f in x_*) f=x ;; esac
  echo "$f"
}

run_one() {
  local t=$1 f corpus
  f=$(format_of "$t")
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  cp -n build/release/bin/fuzz_seeds/"$f"/* "$corpus"/ 2>/dev/null
  cp -n tests/fixtures/"$f"/* "$corpus"/ 2>/dev/null
  if [ "$f" = texture ]; then cp -n build/release/bin/Data/System/*.bmp "$corpus"/ 2>/dev/null; fi
  nice -n 19 "$bin/$t" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$t-" "$corpus" \
    > "build/fuzz/logs/$t.log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -oE 'number_of_executed_units: *[0-9]+' "build/fuzz/logs/$t.log" | grep -oE '[0-9]+$')
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "build/fuzz/logs/$t.log" | tail -n 1 | tr -d '#')
  if [ $rc -eq 0 ] && ! ls build/fuzz/crashes/"$t"-* > /dev/null 2>&1; then
    echo "$t: ${runs:-?} runs, no finding"
  else
    echo "$t: FINDING (exit $rc), see build/fuzz/logs/$t.log"
  fi
  return $rc
}

status=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || status=1; done
  run_one "$t" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || status=1; done
exit $status
