#!/usr/bin/env bash
# The Windows lane: builds the 32-bit Windows executables with the mingw-w64
# cross compiler and tests them under Wine.
#
#   1. build lintomar.exe, pavisk.exe and the Windows test programs (the
#      mingw-release preset with the tests, in build/windows-lane/mingw, so
#      that the release build of build/mingw-release stays as README's
#      packaging steps make it) and check that they need no DLL beyond the
#      system's;
#   2. the native end-to-end test programs;
#   3. two Wine prefixes, each with its wineserver kept up until the end: a
#      64-bit one (WoW64: two registry views, the 32-bit one redirected to
#      Software\Wow6432Node), the configuration most users run the 32-bit
#      executables in, and a 32-bit-only one (one view);
#   4. the version records and manifests read back (scripts/resource-check.sh);
#   5. in the 64-bit prefix: the unit tests of the shared units and the merge
#      tool, and the Win32 platform tests, these once in the default code page
#      and once with the Japanese locale (ANSI code page 932, the real
#      lead-byte test), and the console tests with a console (standard input
#      on a pseudo-terminal); real Windows command lines handed to lintomar.exe
#      (CreateProcessA); the end-to-end suites of both tools (native test
#      programs) against the .exe files: LINTOMAR_CMD / PAVISK_CMD =
#      "wine <path>.exe";
#      beside these, in the 32-bit prefix (made meanwhile), the end-to-end
#      suite of pavisk.exe once more;
#   6. the resource compiler's round trip of merged DRC files
#      (scripts/windres-check.sh).
#
# The native end-to-end programs come from build/ci-release when the native
# release lane built them, else they are built in build/windows-lane/native.
# Each suite's line names the prefix architecture it ran in. Prints one
# summary line; exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
lane_start=$SECONDS

fail() {
  echo "windows-lane: FAILED: $*" >&2
  exit 1
}

for tool in cmake i686-w64-mingw32-g++ i686-w64-mingw32-windres i686-w64-mingw32-objdump wine wineserver perl script; do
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
lane=build/windows-lane
win=$lane/mingw
logs=$root/$lane/logs
mkdir -p "$logs"

# --- 1. The Windows build --------------------------------------------------
echo "windows-lane: building the Windows executables in $win"
cmake --preset mingw-release -B "$win" -DD3T_BUILD_TESTS=ON >"$logs/configure.log" 2>&1 ||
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
  native=$lane/native
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DD3T_BUILD_BENCH=OFF >"$logs/native-configure.log" 2>&1 ||
    { cat "$logs/native-configure.log"; fail "configuring the native build"; }
fi
echo "windows-lane: building the native end-to-end test programs in $native"
cmake --build "$native" -j "$jobs" --target lintomar_e2e_test lintomar_check_e2e_test lintomar_spreadsheet_e2e_test lintomar_originals_e2e_test \
  pavisk_e2e_test >"$logs/native-build.log" 2>&1 ||
  { tail -50 "$logs/native-build.log"; fail "building the native end-to-end tests"; }

# --- 3. The Wine prefixes --------------------------------------------------
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no runtime installers at the first start
unset WINEARCH WINEPREFIX
wine64_prefix=$root/$lane/wine64
wine32_prefix=$root/$lane/wine32
wine32_run=
trap '[ -z "$wine32_run" ] || kill "$wine32_run" 2>/dev/null || true
  for p in "$wine64_prefix" "$wine32_prefix"; do WINEPREFIX=$p wineserver -k 2>/dev/null || true; done' EXIT

# make_prefix DIR ARCH: a new prefix of architecture ARCH (win64, win32) in
# DIR. The first start is let finish, so that the registry files are on disk
# (the pavisk suite reads the prefix's architecture from them), and then one
# server is kept up for every later start.
make_prefix() {
  local dir=$1 arch=$2 t0=$SECONDS
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! WINEPREFIX=$dir WINEARCH=$arch wineboot -i >"$logs/wineboot-$arch.log" 2>&1; then
    cat "$logs/wineboot-$arch.log"
    echo "windows-lane: creating the $arch Wine prefix failed" >&2
    return 1
  fi
  WINEPREFIX=$dir wineserver -w
  if ! grep -qx "#arch=$arch" "$dir/system.reg"; then
    echo "windows-lane: the new prefix in $dir is not a $arch one ($(grep -m1 '^#arch=' "$dir/system.reg" || echo 'no #arch line'));" \
      "a 64-bit prefix needs Debian's wine64 (scripts/install-deps.sh)" >&2
    return 1
  fi
  WINEPREFIX=$dir wineserver -p
  # The first start under the new server launches the prefix's services,
  # which inherit its output streams and live as long as the server: started
  # here with output to a file, so that no test's pipe is held open by them.
  WINEPREFIX=$dir wine reg query 'HKLM\Software' </dev/null >>"$logs/wineboot-$arch.log" 2>&1 || {
    echo "windows-lane: the first start in the $arch prefix failed" >&2
    return 1
  }
  echo "windows-lane: created the $arch Wine prefix in $((SECONDS - t0))s"
}

echo "windows-lane: creating the 64-bit Wine prefix (the 32-bit one beside the suites)"
make_prefix "$wine64_prefix" win64 || fail "creating the 64-bit Wine prefix"

# use_prefix DIR: later Wine starts use that prefix; prefix_arch names it.
use_prefix() {
  export WINEPREFIX=$1
  prefix_arch=$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg" | head -1)
}
use_prefix "$wine64_prefix"

# --- 4. Version records and manifests ---------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$win/CMakeCache.txt")
res_log="$logs/resource-check.log"
if WINE=wine scripts/resource-check.sh "$version" "$lintomar_exe" "$pavisk_exe" >"$res_log" 2>&1; then
  sed "s/^/windows-lane: resources: /" "$res_log"
else
  cat "$res_log"
  fail "the version records or manifests read back are not as they must be"
fi

# --- 5. Test programs ----------------------------------------------------------
tests_passed=0
tests_skipped=0
suites=0
failures=()

# run_tests NAME ARCH COMMAND...: runs a GoogleTest program in the current
# prefix (of architecture ARCH), its output in NAME-ARCH.log and its exit
# status and seconds in NAME-ARCH.status.
run_tests() {
  local name=$1 arch=$2
  shift 2
  local t0=$SECONDS status=0
  "$@" --gtest_brief=1 >"$logs/$name-$arch.log" 2>&1 || status=$?
  echo "$status $((SECONDS - t0))" >"$logs/$name-$arch.status"
}

# report_suite NAME ARCH: the line of a suite that run_tests ran; counts its
# tests.
report_suite() {
  local name=$1 arch=$2 status seconds n k
  local log="$logs/$name-$arch.log"
  read -r status seconds <"$logs/$name-$arch.status"
  # A program that Wine ends on a crash may still exit with status 0: only
  # the summary line at its end shows that every test ran to its end.
  if [ "$status" = 0 ] && grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$log"; then
    n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    k=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
    tests_passed=$((tests_passed + ${n:-0}))
    tests_skipped=$((tests_skipped + ${k:-0}))
    suites=$((suites + 1))
    echo "windows-lane: $name [$arch prefix]: ${n:-0} tests passed, ${k:-0} skipped (${seconds}s)"
    grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sed "s/^/windows-lane: $name: skipped: /" || true
  else
    cat "$log"
    failures+=("$name [$arch prefix]")
    echo "windows-lane: $name [$arch prefix]: FAILED (${seconds}s)"
  fi
}

# run_suite NAME COMMAND...: a suite in the current prefix, reported at once.
run_suite() {
  local name=$1
  shift
  run_tests "$name" "$prefix_arch" "$@"
  report_suite "$name" "$prefix_arch"
}

# The patcher's suite once more where the registry has one view only: in a
# 32-bit-only prefix, made and used beside the suites of the 64-bit one
# (each prefix has its own server, registry and drive C; the suite's cases
# take turns per prefix).
(
  make_prefix "$wine32_prefix" win32 || exit 1
  export WINEPREFIX=$wine32_prefix
  PAVISK_CMD="wine $pavisk_exe" run_tests pavisk-e2e win32 "$native/tests/pavisk_e2e_test"
) >"$logs/win32-prefix.log" 2>&1 &
wine32_run=$!

run_suite shared-units wine "$win/shared/shared_test.exe"
run_suite lintomar-units wine "$win/lintomar/lintomar_test.exe"
run_suite lintomar-units-cp932 env LC_ALL=ja_JP.UTF-8 wine "$win/lintomar/lintomar_test.exe"
run_suite win32-platform wine "$win/tests/win32/win32_platform_test.exe"
run_suite win32-platform-cp932 env LC_ALL=ja_JP.UTF-8 wine "$win/tests/win32/win32_platform_test.exe"
# The console tests once more where Wine gives the process a console: its
# standard input on a pseudo-terminal (script), its output to the log.
run_suite win32-console-on-terminal bash -c 'script -qec "$(printf "%q " "$@") >&3 2>&3" /dev/null 3>&1 </dev/null >/dev/null' _ \
  wine "$win/tests/win32/win32_platform_test.exe" '--gtest_filter=Win32Console.*'
LINTOMAR_EXE=$(winepath -w "$lintomar_exe" 2>/dev/null) \
  run_suite win32-command-lines wine "$win/tests/win32/win32_cmdline_e2e_test.exe"
LINTOMAR_CMD="wine $lintomar_exe" run_suite lintomar-e2e "$native/tests/lintomar_e2e_test"
LINTOMAR_CMD="wine $lintomar_exe" run_suite lintomar-check-e2e "$native/tests/lintomar_check_e2e_test"
LINTOMAR_CMD="wine $lintomar_exe" run_suite lintomar-spreadsheet-e2e "$native/tests/lintomar_spreadsheet_e2e_test"
LINTOMAR_CMD="wine $lintomar_exe" run_suite lintomar-originals-e2e "$native/tests/lintomar_originals_e2e_test"
PAVISK_CMD="wine $pavisk_exe" run_suite pavisk-e2e "$native/tests/pavisk_e2e_test"

# --- 6. The resource compiler's round trip -----------------------------------
rc_log="$logs/windres-check.log"
if scripts/windres-check.sh "$lane/rc-check" wine "$lintomar_exe" >"$rc_log" 2>&1; then
  rc_files=$(grep -c ' wrong$' "$rc_log" || true)
  sed "s/^/windows-lane: windres [$prefix_arch prefix]: /" "$rc_log"
else
  cat "$rc_log"
  failures+=(windres-check)
  rc_files=0
fi

wine32_wait=$SECONDS
wait "$wine32_run" || { cat "$logs/win32-prefix.log"; fail "creating the 32-bit Wine prefix"; }
sed 's/^windows-lane: /windows-lane: (beside the suites) /' "$logs/win32-prefix.log"
echo "windows-lane: waited $((SECONDS - wine32_wait))s for the 32-bit prefix's suite"
report_suite pavisk-e2e win32

elapsed=$((SECONDS - lane_start))
if [ ${#failures[@]} -gt 0 ]; then
  echo "windows-lane: FAILED (${failures[*]}) after ${elapsed}s"
  exit 1
fi
echo "windows-lane: PASSED: $tests_passed tests ($tests_skipped skipped) in $suites suites under Wine (win64 prefix; pavisk-e2e also win32), $rc_files merged files through windres, lintomar.exe $(stat -c %s "$lintomar_exe") and pavisk.exe $(stat -c %s "$pavisk_exe") bytes, ${elapsed}s"
