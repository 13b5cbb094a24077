#!/usr/bin/env bash
# The release package, made by the steps README.md gives under "Windows
# executables", then checked: the zip must hold exactly the files a user is
# promised, its executables stripped, and the checksum file beside it must
# match. Lists the zip's contents with their sizes and prints the checksum.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "package: FAILED: $*" >&2
  exit 1
}
for tool in cmake cpack i686-w64-mingw32-g++ i686-w64-mingw32-objdump sha256sum; do
  command -v "$tool" >/dev/null || fail "required tool '$tool' is missing (see scripts/install-deps.sh)"
done

build=build/mingw-release
mkdir -p build
log=build/package.log
# README's steps, word for word.
{
  cmake --preset mingw-release &&
    cmake --build --preset mingw-release &&
    (cd "$build" && cpack)
} >"$log" 2>&1 || { tail -50 "$log"; fail "the packaging steps of README.md"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
name=d3tools-$version-win32
zip=$build/$name.zip
[ -f "$zip" ] || fail "cpack wrote no $zip"
[ -f "$zip.sha256" ] || fail "no checksum file $zip.sha256 beside the package"
(cd "$build" && sha256sum --quiet -c "$name.zip.sha256") || fail "$zip.sha256 does not match the package"

# What the zip holds: its folder with these files, nothing else (the
# example's script builds from the sources and stays out).
expected=$(printf '%s\n' "$name/CHANGES.md" "$name/LICENSE" "$name/README.md" "$name/examples/" \
  "$name/lintomar.exe" "$name/pavisk.exe" | sort)
for example in examples/*; do
  case "$example" in *.sh) continue ;; esac
  expected=$(printf '%s\n%s\n' "$expected" "$name/$example" | sort)
done
listing=$(cmake -E tar tvf "$zip")
actual=$(printf '%s\n' "$listing" | awk '{print $NF}' | sort)
if [ "$actual" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
  fail "$zip does not hold what it must (- expected, + found)"
fi

# The executables in the zip are stripped: no debug or symbol sections.
unpacked=$build/package-check
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "../$name.zip")
for exe in lintomar.exe pavisk.exe; do
  if i686-w64-mingw32-objdump -h "$unpacked/$name/$exe" | grep -q '\.debug_'; then
    fail "$exe in the package carries debug sections"
  fi
  if i686-w64-mingw32-objdump -t "$unpacked/$name/$exe" | grep -q '^\[ *[0-9]'; then
    fail "$exe in the package carries a symbol table"
  fi
done
# The version records and manifests are still there after stripping.
scripts/resource-check.sh "$version" "$unpacked/$name/lintomar.exe" "$unpacked/$name/pavisk.exe" \
  >"$build/package-resources.log" 2>&1 || { cat "$build/package-resources.log"; fail "the resources of the packaged executables"; }
rm -rf "$unpacked"

echo "package: $zip ($(stat -c %s "$zip") bytes):"
printf '%s\n' "$listing" | sed 's/^/package:   /'
echo "package: $(cat "$zip.sha256")"
echo "package: PASSED"
