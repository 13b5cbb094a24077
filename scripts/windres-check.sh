#!/usr/bin/env bash
# The next tool in a user's chain is the resource compiler: merged DRC files
# must compile, and the compiled string table must hold every translation
# and every untranslated original text.
#
#   scripts/windres-check.sh WORKDIR LINTOMAR-COMMAND...
#
# e.g. scripts/windres-check.sh build/rc-check wine build/mingw-release/lintomar/lintomar.exe
#
# For the bundled example (each examples/*.drc with each examples/*.csv) and
# for a generated DRC of a few thousand entries: merge with the given merge
# tool, compile the result with i686-w64-mingw32-windres into a .res, write
# the .res back as a script with the same tool, and compare the texts by
# identifier with what the DRC and the CSV file say (scripts/rc-roundtrip.pl).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
[ $# -ge 2 ] || { echo "usage: $0 WORKDIR LINTOMAR-COMMAND..." >&2; exit 2; }
work=$1
shift
tool=("$@")
windres=${WINDRES:-i686-w64-mingw32-windres}
command -v "$windres" >/dev/null || { echo "windres-check: $windres not found" >&2; exit 1; }
command -v perl >/dev/null || { echo "windres-check: perl not found" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# A DRC of 3000 entries over 30 units, and translations for two thirds of
# them (some identifiers in another letter case). Texts carry what a string
# table holds: blanks, commas, doubled quotes, backslash escapes, "%s",
# letters of code page 1252 and long texts.
(cd "$work" && perl - <<'GENERATE'
binmode STDOUT;
my $n = 3000;
open(my $drc, '>:raw', 'gen.drc') or die "gen.drc: $!";
open(my $csv, '>:raw', 'gen.csv') or die "gen.csv: $!";
my @kinds = qw(Caption Hint Error Prompt);
my @ids = map { sprintf('Unit%d_S%s%d', $_ % 30, $kinds[$_ % 4], $_) } 0 .. $n - 1;
print $drc "#define $ids[$_] ", 65535 - $_, "\r\n" for 0 .. $n - 1;
print $drc "STRINGTABLE\r\nBEGIN\r\n";
# Texts as a DRC holds them: resource-script literals.
my @originals = (q{Plain text %d}, q{Comma, and ""quoted"" %d}, q{Path C:\\\\dir\\\\file%d.pas},
                 q{Line one\nline two %d}, q{Value %%s of %d}, "Gr\xfc\xdfe \xe4\xf6\xfc \xc4\xd6\xdc %d",
                 ('long ' x 60) . '%d');
my @translations = (q{Klartext %d}, q{Komma, und ""zitiert"" %d}, q{Pfad D:\\\\Ordner\\\\Datei%d.pas},
                    q{Zeile eins\nZeile zwei %d}, q{Wert %%s von %d}, "\xc9t\xe9 \xe0 l\x92h\xf4tel %d",
                    ('lang ' x 70) . '%d');
for my $i (0 .. $n - 1) {
  printf $drc "\t%s,\t\"$originals[$i % 7]\"\r\n", $ids[$i], $i;
  next if $i % 3 == 2;
  (my $field = sprintf($translations[$i % 7], $i)) =~ s/"/""/g;
  my $id = $i % 10 == 0 ? uc $ids[$i] : $ids[$i];
  print $csv "$id,\"$field\"\r\n";
}
print $drc "END\r\n";
GENERATE
)

cases=("$work/gen.drc:$work/gen.csv")
shopt -s nullglob
for drc in "$root"/examples/*.drc; do
  for csv in "$root"/examples/*.csv; do
    ex="$work/example-$(basename "${drc%.drc}")-$(basename "${csv%.csv}")"
    mkdir -p "$ex"
    cp "$drc" "$csv" "$ex/"
    cases+=("$ex/$(basename "$drc"):$ex/$(basename "$csv")")
  done
done
failed=0
if [ ${#cases[@]} -lt 2 ]; then
  echo "windres-check: no bundled example (examples/*.drc and *.csv) found" >&2
  failed=1
fi
for c in "${cases[@]}"; do
  drc=${c%%:*}
  csv=${c#*:}
  dir=$(dirname "$drc")
  name=$(basename "$drc")
  # The merge runs in the files' folder with relative names, as a user would.
  (cd "$dir" && "${tool[@]}" "$(basename "$csv")" "$name" </dev/null >"$name.stdout")
  merged="$dir/$name.txt"
  if [ ! -s "$merged" ]; then
    echo "windres-check: $name: no merged output" >&2
    failed=1
    continue
  fi
  if ! "$windres" -c 1252 -J rc -O res -i "$merged" -o "$dir/$name.res" 2>"$dir/$name.windres.log"; then
    echo "windres-check: $name: the resource compiler rejected the merged file:" >&2
    cat "$dir/$name.windres.log" >&2
    failed=1
    continue
  fi
  "$windres" -J res -O rc -i "$dir/$name.res" -o "$dir/$name.dump.rc"
  perl "$here/rc-roundtrip.pl" "$drc" "$csv" 1 "$dir/$name.dump.rc" || failed=1
done
exit $failed
