#!/usr/bin/env bash
# Fuzz lane: builds the libFuzzer targets (preset "fuzz", clang 14 with ASan
# and UBSan) and runs each for a bounded time on a copy of its seed corpus
# (fuzz/corpus/<target>/ is never written). Targets run side by side, up to
# one per core. One line per target (executions, findings), then a summary;
# fails on any finding: crash, sanitizer report, leak, timeout, out of memory
# or violated property.
#
# FUZZ_SECONDS (default 60) sets the time per target; FUZZ_TARGETS (default
# all) a blank-separated subset, e.g. FUZZ_SECONDS=10 FUZZ_TARGETS=drc_fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
case "$seconds" in '' | *[!0-9]*) echo "fuzz: FUZZ_SECONDS must be a whole number of seconds" >&2; exit 2 ;; esac

# Target and its longest input: a few lines or command lines; for the CSV
# split, room for two fields over the 1023-byte limit.
declare -A max_len=(
  [cmdline_fuzz]=2048
  [csv_split_fuzz]=2200
  [drc_fuzz]=4096
  [csv_load_fuzz]=4096
  [registry_fuzz]=4096
  [check_fuzz]=2048
)
# The CSV split runs at full length at once (no slow growth of the length
# limit), so that fields over the limit come up within a short run.
declare -A extra=(
  [csv_split_fuzz]="-len_control=0"
)
targets=(${FUZZ_TARGETS:-cmdline_fuzz csv_split_fuzz drc_fuzz csv_load_fuzz registry_fuzz check_fuzz})
for t in "${targets[@]}"; do
  [ -n "${max_len[$t]:-}" ] || { echo "fuzz: unknown target '$t'" >&2; exit 2; }
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz: no seed corpus fuzz/corpus/$t" >&2; exit 2; }
done

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/fuzz
run=build/fuzz/run
symbolizer=$(command -v llvm-symbolizer-14 || true)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${symbolizer:+:external_symbolizer_path=$symbolizer}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_target() {
  local t=$1 dir="$run/$1"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  cp fuzz/corpus/"$t"/* "$dir/corpus/"
  local status=0
  "$bin/$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 ${extra[$t]:-} -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

jobs_max=$(nproc)
start=$SECONDS
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  run_target "$t" &
done
wait

failed=()
total=0
for t in "${targets[@]}"; do
  dir="$run/$t"
  status=$(cat "$dir/status")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  findings=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  count=$(printf '%s' "$findings" | grep -c . || true)
  verdict=ok
  if [ "$status" != 0 ] || [ "$count" != 0 ] || [ -z "$execs" ]; then
    verdict=FAILED
    failed+=("$t")
  fi
  total=$((total + ${execs:-0}))
  printf 'fuzz %-15s %10s executions (%ss budget), %d findings, exit %s: %s\n' "$t" "${execs:-?}" "$seconds" "$count" "$status" "$verdict"
  for f in $findings; do echo "    finding: $f"; done
done

for t in "${failed[@]}"; do
  echo "--- $t: end of $run/$t/log"
  grep -E 'PROPERTY VIOLATED|ERROR: |SUMMARY: |runtime error' "$run/$t/log" | head -n 20 || true
  tail -n 30 "$run/$t/log"
done
echo "fuzz summary: ${#targets[@]} targets, $total executions, ${#failed[@]} failed${failed:+ (${failed[*]})}, $((SECONDS - start))s of fuzzing"
[ ${#failed[@]} -eq 0 ]
