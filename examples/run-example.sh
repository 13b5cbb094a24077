#!/usr/bin/env bash
# Builds the merge tool with the release preset and runs it on the bundled
# example (ledger.drc, de.csv) in a temporary folder: the merge, the debug
# listing, the translator's loop (/x, /s) and the loop across releases with
# the originals of the translations (/o, /f, /r; ledger-2.drc, de-3.csv). Prints each command, its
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
cp "$root/examples/ledger.drc" "$root/examples/de.csv" "$root/examples/de-2.csv" "$root/examples/ledger-2.drc" \
  "$root/examples/de-3.csv" "$work/"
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

# The translator's loop. The dictionary of everything to translate gives the
# DRC file back byte for byte when merged unchanged.
echo
run /x ledger.drc
show ledger.drc.csv
echo
run ledger.drc.csv ledger.drc
if cmp -s ledger.drc ledger.drc.txt; then echo "ledger.drc.txt equals ledger.drc"; else echo "ledger.drc.txt differs from ledger.drc"; fi
echo

# With the German CSV file loaded, only what it lacks goes into the
# dictionary. de-2.csv is that dictionary translated; it also still holds a
# text the program no longer has, which /s names.
run /x /s de.csv ledger.drc
show ledger.drc.csv
echo
show de-2.csv
echo
run /s de.csv de-2.csv ledger.drc
echo

# Across releases, one file per language: the whole translation with the
# original each text was made for. The first run adopts the translations of
# files from before /o as made for the texts they are merged into.
run /x /f /o 2 de.csv de-2.csv ledger.drc
show ledger.drc.csv
mv ledger.drc.csv de.csv
echo "(ledger.drc.csv is now de.csv)"
echo

# The second release: one text changed, one entry renamed, one new.
run /s /o 2 de.csv ledger-2.drc
show errordrc.txt
echo
run /x /f /o 2 de.csv ledger-2.drc
show ledger-2.drc.csv
echo

# Or with delta files: the work left, translated into a file of its own that
# mends the older one.
run /x /o 2 de.csv ledger-2.drc
show ledger-2.drc.csv
echo
show de-3.csv
echo
run /c /r /s /o 2 de.csv de-3.csv ledger-2.drc
