#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, when it is
# missing. Run as root (CI is); a user without root installs the packages
# named below by hand.
set -euo pipefail

packages=()
command -v cmake >/dev/null || packages+=(cmake)
command -v g++ >/dev/null || packages+=(g++)
command -v make >/dev/null || packages+=(make)
# script(1) gives the Windows lane's console tests a terminal.
command -v script >/dev/null || packages+=(bsdutils)
[ -f /usr/include/gtest/gtest.h ] || packages+=(libgtest-dev libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || packages+=(libbenchmark-dev)
command -v i686-w64-mingw32-g++ >/dev/null || packages+=(g++-mingw-w64-i686 binutils-mingw-w64-i686)
# The fuzz lane: clang 14, its libFuzzer and sanitizer runtimes, and
# llvm-symbolizer for readable reports.
command -v clang++-14 >/dev/null || packages+=(clang-14)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || packages+=(libclang-rt-14-dev)
command -v llvm-symbolizer-14 >/dev/null || packages+=(llvm-14)
command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ] || packages+=(locales)
# Wine with both loaders: the Windows lane runs in a 64-bit prefix (WoW64),
# as most users run the 32-bit executables, and in a 32-bit-only one.
i386=0
if ! dpkg -s wine32:i386 >/dev/null 2>&1 || ! command -v wine >/dev/null; then
  packages+=(wine wine32:i386)
  dpkg --print-foreign-architectures | grep -qx i386 || i386=1
fi
# Debian's wine64 puts its loader in /usr/lib/wine, not on PATH; "wine"
# starts it for a 64-bit prefix.
wine64_installed() { dpkg-query -W -f='${db:Status-Abbrev}' wine64 2>/dev/null | grep -q '^ii'; }
wine64_installed || packages+=(wine64)

if [ ${#packages[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages (${packages[*]}); run this script as root" >&2
    exit 1
  fi
  [ $i386 = 1 ] && dpkg --add-architecture i386
  echo "install-deps: installing ${packages[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
fi

# The Japanese locale lets the tests select the double-byte code page 932.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if [ "$(id -u)" = 0 ]; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  else
    echo "install-deps: locale ja_JP.UTF-8 missing; run as root to generate it" >&2
    exit 1
  fi
fi

for tool in cmake g++ script i686-w64-mingw32-g++ i686-w64-mingw32-windres wine clang++-14 llvm-symbolizer-14; do
  command -v "$tool" >/dev/null || { echo "install-deps: required tool '$tool' is still missing" >&2; exit 1; }
done
wine64_installed || { echo "install-deps: package wine64 is still missing" >&2; exit 1; }
# The fuzzer runtime must link: a package split or a missing runtime would
# otherwise only show as a failed build of the fuzz lane.
fuzz_check=$(mktemp -d)
trap 'rm -rf "$fuzz_check"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$fuzz_check/probe.cpp"
if ! clang++-14 -fsanitize=fuzzer,address,undefined "$fuzz_check/probe.cpp" -o "$fuzz_check/probe" >"$fuzz_check/log" 2>&1; then
  cat "$fuzz_check/log" >&2
  echo "install-deps: clang++-14 cannot link a libFuzzer target (libclang-rt-14-dev missing or broken)" >&2
  exit 1
fi
echo "install-deps: all tools present"
