#!/usr/bin/env bash
# Reads the resources of the two Windows executables back and checks their
# version records and application manifests:
#
#   scripts/resource-check.sh VERSION LINTOMAR.EXE PAVISK.EXE
#
# VERSION is the project's release number (e.g. 1.1.0): lintomar.exe's
# record and manifest carry it as VERSION.0, pavisk.exe keeps 1.0.0.0. Each
# executable is written back as a resource script with
# i686-w64-mingw32-windres; the script's version record and manifest are
# printed and compared with what they must say. With WINE set (e.g.
# WINE=wine, and WINEPREFIX), each executable is also started under Wine
# once, and its loader must parse the manifest without a complaint.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 VERSION LINTOMAR.EXE PAVISK.EXE" >&2; exit 2; }
version=$1
lintomar_exe=$2
pavisk_exe=$3
windres=${WINDRES:-i686-w64-mingw32-windres}
command -v "$windres" >/dev/null || { echo "resource-check: $windres not found" >&2; exit 1; }

# The Windows versions both executables declare (supportedOS), oldest first.
supported_os=(
  "e2011457-1546-43c5-a5fe-008deee3d3f0 Windows Vista"
  "35138b9a-5d96-4fbd-8e2d-a2440225f93a Windows 7"
  "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 Windows 8"
  "1f676c76-80e1-4239-95bb-83d0f6d0da78 Windows 8.1"
  "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a Windows 10 and 11"
)

failed=0
wrong() {
  echo "resource-check: $1: $2" >&2
  failed=1
}

# check EXE DESCRIPTION VERSION4
check() {
  local exe=$1 description=$2 version4=$3
  local name dump record manifest
  name=$(basename "$exe")
  if ! dump=$("$windres" -O rc -i "$exe" 2>&1); then
    wrong "$name" "windres cannot read its resources: $dump"
    return
  fi
  # The version record: from "1 VERSIONINFO" to its last END (the blocks
  # inside end with indented ENDs).
  record=$(printf '%s\n' "$dump" | sed -n '/^1 VERSIONINFO$/,/^END$/p')
  # The manifest: resource 1 of type 24, one quoted line per line of XML.
  manifest=$(printf '%s\n' "$dump" | sed -n '/^1 24 /,/^END$/p' | sed -n 's/^  "\(.*\)"$/\1/p' |
    sed -e 's/""/"/g' -e 's/\\n$//')
  echo "$name: version record:"
  printf '%s\n' "$record" | sed -n -e 's/^ \(FILEVERSION\|PRODUCTVERSION\) /  \1 /p' -e 's/^ *VALUE "\([A-Za-z]*\)", /  \1: /p'
  echo "$name: manifest:"
  printf '%s\n' "$manifest" | sed 's/^/  /'

  [ -n "$record" ] || wrong "$name" "no version record"
  local commas=${version4//./, }
  for line in " FILEVERSION $commas" " PRODUCTVERSION $commas" "      VALUE \"FileDescription\", \"$description\"" \
    "      VALUE \"FileVersion\", \"$version4\"" "      VALUE \"ProductVersion\", \"$version4\""; do
    printf '%s\n' "$record" | grep -qxF -- "$line" || wrong "$name" "the version record lacks '${line#"${line%%[! ]*}"}'"
  done

  [ -n "$manifest" ] || { wrong "$name" "no manifest (resource 1 of type 24)"; return; }
  printf '%s\n' "$manifest" | grep -qF "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>" ||
    wrong "$name" "the manifest does not ask for asInvoker"
  printf '%s\n' "$manifest" | grep -qF "version=\"$version4\" processorArchitecture=\"x86\"" ||
    wrong "$name" "the manifest's identity is not version $version4 for x86"
  [ "$(printf '%s\n' "$manifest" | grep -c '<supportedOS ')" = ${#supported_os[@]} ] ||
    wrong "$name" "the manifest declares other Windows versions than the ${#supported_os[@]} expected"
  for os in "${supported_os[@]}"; do
    printf '%s\n' "$manifest" | grep -qF "<supportedOS Id=\"{${os%% *}}\"/>" ||
      wrong "$name" "the manifest does not declare ${os#* }"
  done

  # Wine's loader reads the manifest when the process starts and reports a
  # manifest it cannot parse on its actctx channel.
  if [ -n "${WINE:-}" ]; then
    # Into a file, not a pipe: the services the first start of a prefix
    # launches inherit the stream and keep a pipe open.
    local complaints log
    log=$(mktemp)
    WINEDEBUG=-all,err+actctx,fixme+actctx $WINE "$exe" </dev/null >/dev/null 2>"$log" || true
    complaints=$(grep ':actctx:' "$log" || true)
    rm -f "$log"
    if [ -n "$complaints" ]; then
      wrong "$name" "Wine's loader complains about the manifest:"
      printf '%s\n' "$complaints" >&2
    else
      echo "$name: Wine's loader took the manifest without a complaint"
    fi
  fi
}

check "$lintomar_exe" "Merges CSV translations into a Delphi DRC file" "$version.0"
check "$pavisk_exe" "Patch Delphi 3's OLE2.pas" "1.0.0.0"
exit $failed
