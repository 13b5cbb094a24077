#!/usr/bin/perl
# Checks a merged DRC after the resource compiler's round trip.
#
#   rc-roundtrip.pl DRC CSV COLUMN DUMP
#
# DRC is the original DRC file, CSV the translation file merged into it with
# translation column COLUMN, DUMP the string table of the compiled merged
# file as the resource compiler writes it back as a script (-O rc). Every
# identifier of DRC's define block must carry its translation in DUMP when
# CSV has one (identifiers compared ignoring ASCII case), else its original
# text. Texts are compared as Unicode after the compiler's own escapes and
# code page 1252 (what the compiler is told to use).
use strict;
use warnings;

my ($drc_path, $csv_path, $column, $dump_path) = @ARGV;
die "usage: rc-roundtrip.pl DRC CSV COLUMN DUMP\n" unless defined $dump_path;

sub slurp_lines {
  my ($path) = @_;
  open(my $fh, '<:raw', $path) or die "cannot read $path: $!\n";
  local $/;
  my $all = <$fh>;
  close $fh;
  my @lines = split /\r?\n/, $all, -1;
  pop @lines if @lines && $lines[-1] eq '';
  return @lines;
}

# Code page 1252 bytes 0x80-0x9F as Unicode; the rest of the page is Latin-1.
my @cp1252 = (0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
              0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178);

# The text of a string literal of a resource script (without its delimiting
# quotes), as a list of code points. Byte strings are taken in code page
# 1252; the dump's L"..." strings hold code units already.
my %simple = (n => 10, r => 13, t => 9, a => 7, b => 8, f => 12, v => 11, '\\' => 92, '"' => 34, "'" => 39);
sub decode_literal {
  my ($s, $wide) = @_;
  my @out;
  my $i = 0;
  my $n = length $s;
  while ($i < $n) {
    my $c = substr($s, $i, 1);
    if ($c eq '"' && substr($s, $i + 1, 1) eq '"') {
      push @out, 34;
      $i += 2;
    } elsif ($c eq '\\' && $i + 1 < $n) {
      my $rest = substr($s, $i + 1);
      if ($rest =~ /^x([0-9A-Fa-f]{1,4})/) {
        push @out, hex($1);
        $i += 2 + length $1;
      } elsif ($rest =~ /^([0-7]{1,3})/) {
        my $v = oct($1);
        push @out, (!$wide && $v >= 0x80 && $v <= 0x9F) ? $cp1252[$v - 0x80] : $v;
        $i += 1 + length $1;
      } elsif (exists $simple{substr($rest, 0, 1)}) {
        push @out, $simple{substr($rest, 0, 1)};
        $i += 2;
      } else {
        push @out, 92;
        $i += 1;
      }
    } else {
      my $v = ord $c;
      push @out, (!$wide && $v >= 0x80 && $v <= 0x9F) ? $cp1252[$v - 0x80] : $v;
      $i += 1;
    }
  }
  return join(',', @out);
}

# The DRC: numbers from the define block, original texts from the entries.
my (%number, %original, @order);
for my $line (slurp_lines($drc_path)) {
  if ($line =~ /^#define\s+(\S+)\s+(\d+)/) {
    $number{$1} = $2;
    push @order, $1;
  } elsif ($line =~ /^\s*([^\s,]+),\s*"(.*)"\s*$/) {
    $original{$1} = $2;
  }
}
die "$drc_path: no define lines\n" unless @order;

# The translations: the CSV splitter's rules, comma-delimited; the first
# field is the identifier.
sub split_csv {
  my ($line) = @_;
  my @fields;
  my $field = '';
  my $state = 'start';
  for my $c (split //, $line) {
    if ($state eq 'start') {
      if ($c eq '"') { $state = 'quoted' }
      elsif ($c eq ',') { push @fields, $field; $field = '' }
      else { $field .= $c; $state = 'plain' }
    } elsif ($state eq 'plain') {
      if ($c eq ',') { push @fields, $field; $field = ''; $state = 'start' }
      else { $field .= $c }
    } elsif ($state eq 'quoted') {
      if ($c eq '"') { $state = 'seen' }
      else { $field .= $c }
    } else {
      if ($c eq '"') { $field .= '"'; $state = 'quoted' }
      elsif ($c eq ',') { push @fields, $field; $field = ''; $state = 'start' }
      else { $field .= $c; $state = 'plain' }
    }
  }
  push @fields, $field if length $field;
  return map { substr($_, 0, 1023) } @fields;
}
my %translation;
for my $line (slurp_lines($csv_path)) {
  next if $line eq '' || substr($line, 0, 1) eq ';';
  my @f = split_csv($line);
  my ($id, $text) = ($f[0] // '', $column >= 0 ? ($f[$column] // '') : '');
  next if $id eq '' || $text eq '';
  $translation{lc $id} //= $text;
}

# The dump: "  <number>, "text"" or "  <number>, L"text"".
my %actual;
for my $line (slurp_lines($dump_path)) {
  $actual{$1} = decode_literal($3, $2 eq 'L') if $line =~ /^\s+(\d+),\s+(L?)"(.*)"\s*$/;
}

# Code points shown as text: printable ASCII as it is, the rest as \x{...}.
sub readable {
  return join '', map { $_ >= 32 && $_ < 127 ? chr $_ : sprintf('\\x{%x}', $_) } split /,/, $_[0];
}

my ($translated, $kept, $bad) = (0, 0, 0);
for my $id (@order) {
  my $num = $number{$id};
  my $has = exists $translation{lc $id};
  my $raw = $has ? $translation{lc $id} : $original{$id};
  unless (defined $raw) {
    print STDERR "no entry line for $id\n";
    $bad++;
    next;
  }
  my $want = decode_literal($raw, 0);
  my $got = $actual{$num};
  if (!defined $got) {
    print STDERR "$id ($num): missing from the compiled string table\n";
    $bad++;
  } elsif ($got ne $want) {
    print STDERR "$id ($num): got \"" . readable($got) . "\", want \"" . readable($want) . "\" (" .
      ($has ? 'translation' : 'original') . ")\n";
    $bad++;
  } elsif ($has) {
    $translated++;
  } else {
    $kept++;
  }
}
printf "%s: %d identifiers, %d translated, %d original, %d wrong\n", $drc_path, scalar @order, $translated, $kept,
  $bad;
exit($bad ? 1 : 0);
