#!/usr/bin/env bash
# Builds the merge tool with the release preset and runs it on the bundled
# example (ledger.drc, de.csv) in a temporary folder. Prints each command, its
# console output and exit status, the merged file and the error log.
# LINTOMAR_BUILD_DIR=<folder> builds in that folder instead of the preset's.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${LINTOMAR_BUILD_DIR:-}
if [ -z "$build" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target lintomar >/dev/null)
  build=$root/build/release
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target lintomar >/dev/null
fi
tool=$build/lintomar/lintomar

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/ledger.drc" "$root/examples/de.csv" "$work/"
cd "$work"

# Shows a text file with its CR LF line ends as plain lines.
show() {
  echo "--- $1"
  sed 's/\r$//' "$1"
}

run() {
  echo "\$ lintomar $*"
  local status=0
  "$tool" "$@" </dev/null || status=$?
  echo "(exit status $status)"
  echo
}

run de.csv ledger.drc
show ledger.drc.txt
show errordrc.txt
echo
run /d de.csv ledger.drc | sed 's/\r$//'
