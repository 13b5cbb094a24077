# The baseline for the merge tool's benchmark: the same merge as a short awk
# script with a hash table. It handles the generated workload (identifier,
# then one translation field, quoted or not), not every corner of the format.
#
#   awk -f merge.awk de.csv big.drc > big.drc.txt   (reports go to errordrc.txt)
BEGIN { ORS = "\r\n" }

{ sub(/\r$/, "") }

FNR == NR {
  if ($0 == "" || substr($0, 1, 1) == ";") next
  comma = index($0, ",")
  if (comma == 0) next
  id = substr($0, 1, comma - 1)
  text = substr($0, comma + 1)
  if (substr(text, 1, 1) == "\"") {
    text = substr(text, 2, length(text) - 2)
    gsub(/""/, "\"", text)
  }
  if (id != "" && text != "") translation[tolower(id)] = text
  next
}

state == 0 {
  print
  if (substr($0, 1, 7) != "#define") state = 1
  next
}

state == 1 { print; state = 2; next }

toupper(substr($0, 1, 3)) == "END" { print; next }

{
  line = $0
  sub(/^[\t ]+/, "", line)
  if (line == "") next
  match(line, /^.[^\t ,]*/)
  id = substr(line, 1, RLENGTH)
  key = tolower(id)
  if (key in translation) {
    print "\t" id ",\t\"" translation[key] "\""
  } else {
    print "No translation for " substr($0, 2) > "errordrc.txt"
    print
  }
}
