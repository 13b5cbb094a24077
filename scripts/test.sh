#!/usr/bin/env bash
# Builds and runs the whole test suite: the native release build, the native
# sanitizer build (ASan+UBSan), the 32-bit Windows build under Wine, the
# release package made by README's steps (after the Windows lane, which
# builds in a folder of its own), and the fuzz targets (clang, libFuzzer) for
# a bounded time. Each lane prints one summary line; the script fails when
# any lane fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

summary=()
run_lane() {
  local name=$1
  shift
  local start=$SECONDS
  echo "=== lane $name: $*"
  if "$@"; then
    summary+=("lane $name: PASSED in $((SECONDS - start))s")
  else
    summary+=("lane $name: FAILED after $((SECONDS - start))s")
    printf '%s\n' "${summary[@]}"
    exit 1
  fi
}

run_lane native-release cmake --workflow --preset ci-release
run_lane native-asan cmake --workflow --preset ci-asan
run_lane windows-wine bash scripts/windows-lane.sh
run_lane package bash scripts/package.sh
run_lane fuzz bash scripts/fuzz.sh

echo "=== summary"
printf '%s\n' "${summary[@]}"
