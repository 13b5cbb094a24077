#!/usr/bin/env bash
# The Windows lane: builds the 32-bit Windows executables with the mingw-w64
# cross compiler and tests them under Wine.
#
#   1. build lintomar.exe, pavisk.exe and the Windows test programs
#      (preset mingw-release) and check that they need no DLL beyond the
#      system's;
#   2. one Wine prefix for the whole run, its wineserver kept up until the end;
#   3. the unit tests of the shared units and the merge tool, and the Win32
#      platform tests, these once in the default code page and once with the
#      Japanese locale (ANSI code page 932, the real lead-byte test);
#   4. real Windows command lines handed to lintomar.exe (CreateProcessA);
#   5. the end-to-end suites of both tools (native test programs) against the
#      .exe files: LINTOMAR_CMD / PAVISK_CMD = "wine <path>.exe";
#   6. the resource compiler's round trip of merged DRC files
#      (scripts/windres-check.sh).
#
# The native end-to-end programs come from build/ci-release when the native
# release lane built them, else they are built here in build/windows-lane.
# Prints one summary line; exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
lane_start=$SECONDS

fail() {
  echo "windows-lane: FAILED: $*" >&2
  exit 1
}

for tool in cmake i686-w64-mingw32-g++ i686-w64-mingw32-windres i686-w64-mingw32-objdump wine wineserver perl; do
  command -v "$tool" >/dev/null || fail "required tool '$tool' is missing (see scripts/install-deps.sh)"
done
case "$root" in
  *[[:space:]]*) fail "the repository path holds a blank; the tool commands cannot carry it" ;;
esac
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if [ "$(id -u)" = 0 ] && command -v localedef >/dev/null; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  else
    fail "locale ja_JP.UTF-8 is missing (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8)"
  fi
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
win=build/mingw-release
logs=$root/$win/lane-logs
mkdir -p "$logs"

# --- 1. The Windows build --------------------------------------------------
echo "windows-lane: building the Windows executables in $win"
cmake --preset mingw-release -DD3T_BUILD_TESTS=ON >"$logs/configure.log" 2>&1 ||
  { cat "$logs/configure.log"; fail "configuring the Windows build"; }
# The unit tests of the shared units and of the merge tool build for Windows
# too and run against the real system calls.
windows_targets=(lintomar pavisk win32_platform_test win32_cmdline_e2e_test shared_test lintomar_test)
cmake --build "$win" -j "$jobs" --target "${windows_targets[@]}" >"$logs/build.log" 2>&1 ||
  { tail -50 "$logs/build.log"; fail "building the Windows executables"; }
lintomar_exe=$root/$win/lintomar/lintomar.exe
pavisk_exe=$root/$win/pavisk/pavisk.exe
for exe in "$lintomar_exe" "$pavisk_exe"; do
  [ -f "$exe" ] || fail "$exe was not built"
  dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')
  echo "windows-lane: $(basename "$exe"): $(stat -c %s "$exe") bytes, imports: $dlls"
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll) ;;
      *) fail "$(basename "$exe") needs $dll, which is not a system DLL" ;;
    esac
  done
done

# --- 2. Native end-to-end test programs --------------------------------------
# The native release lane's build when it is there (brought up to date),
# else a build of this lane's own.
native=build/ci-release
if [ ! -f "$native/CMakeCache.txt" ]; then
  native=build/windows-lane
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DD3T_BUILD_BENCH=OFF >"$logs/native-configure.log" 2>&1 ||
    { cat "$logs/native-configure.log"; fail "configuring the native build"; }
fi
echo "windows-lane: building the native end-to-end test programs in $native"
cmake --build "$native" -j "$jobs" --target lintomar_e2e_test pavisk_e2e_test >"$logs/native-build.log" 2>&1 ||
  { tail -50 "$logs/native-build.log"; fail "building the native end-to-end tests"; }

# --- 3. One Wine prefix for the run ------------------------------------------
export WINEPREFIX=$root/$win/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no runtime installers at the first start
unset WINEARCH
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
echo "windows-lane: creating the Wine prefix"
wineboot -i >"$logs/wineboot.log" 2>&1 || { cat "$logs/wineboot.log"; fail "creating the Wine prefix"; }
# Let the first start finish, so that the registry files are on disk (the
# pavisk suite reads the prefix's architecture from them), then keep one
# server up for every later start.
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

# --- 4. Test programs ----------------------------------------------------------
tests_passed=0
tests_skipped=0
suites=0
failures=()

# run_suite NAME COMMAND...: runs a GoogleTest program, counts its tests.
run_suite() {
  local name=$1
  shift
  local log="$logs/$name.log"
  local t0=$SECONDS
  # A program that Wine ends on a crash may still exit with status 0: only
  # the summary line at its end shows that every test ran to its end.
  if "$@" --gtest_brief=1 >"$log" 2>&1 && grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$log"; then
    local n k
    n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    k=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    tests_passed=$((tests_passed + ${n:-0}))
    tests_skipped=$((tests_skipped + ${k:-0}))
    suites=$((suites + 1))
    echo "windows-lane: $name: ${n:-0} tests passed, ${k:-0} skipped ($((SECONDS - t0))s)"
    grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sed "s/^/windows-lane: $name: skipped: /" || true
  else
    cat "$log"
    failures+=("$name")
    echo "windows-lane: $name: FAILED ($((SECONDS - t0))s)"
  fi
}

run_suite shared-units wine "$win/shared/shared_test.exe"
run_suite lintomar-units wine "$win/lintomar/lintomar_test.exe"
run_suite lintomar-units-cp932 env LC_ALL=ja_JP.UTF-8 wine "$win/lintomar/lintomar_test.exe"
run_suite win32-platform wine "$win/tests/win32/win32_platform_test.exe"
run_suite win32-platform-cp932 env LC_ALL=ja_JP.UTF-8 wine "$win/tests/win32/win32_platform_test.exe"
LINTOMAR_EXE=$(winepath -w "$lintomar_exe" 2>/dev/null) \
  run_suite win32-command-lines wine "$win/tests/win32/win32_cmdline_e2e_test.exe"
LINTOMAR_CMD="wine $lintomar_exe" run_suite lintomar-e2e "$native/tests/lintomar_e2e_test"
PAVISK_CMD="wine $pavisk_exe" run_suite pavisk-e2e "$native/tests/pavisk_e2e_test"

# --- 5. The resource compiler's round trip -----------------------------------
rc_log="$logs/windres-check.log"
if scripts/windres-check.sh "$win/rc-check" wine "$lintomar_exe" >"$rc_log" 2>&1; then
  rc_files=$(grep -c ' wrong$' "$rc_log" || true)
  sed 's/^/windows-lane: windres: /' "$rc_log"
else
  cat "$rc_log"
  failures+=(windres-check)
  rc_files=0
fi

elapsed=$((SECONDS - lane_start))
if [ ${#failures[@]} -gt 0 ]; then
  echo "windows-lane: FAILED (${failures[*]}) after ${elapsed}s"
  exit 1
fi
echo "windows-lane: PASSED: $tests_passed tests ($tests_skipped skipped) in $suites suites under Wine, $rc_files merged files through windres, lintomar.exe $(stat -c %s "$lintomar_exe") and pavisk.exe $(stat -c %s "$pavisk_exe") bytes, ${elapsed}s"
