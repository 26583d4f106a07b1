#!/usr/bin/env bash
# The text-limits inventory: lists every place in the programs' and libraries' code (not tests,
# benchmarks or fuzz targets) that limits or cuts text by a number, and checks each against the
# checked-in table (scripts/text-limits.tsv), where every place has its verdict and reason
# (docs/design.md, "Text limits"). A place not in the table, a table row whose place is gone, and a
# row still marked "new" fail the check, so no cut of a person's text is left to chance.
#
#   scripts/text-limits.sh [--root DIR] [--table FILE]   check (exit 1 with the differences)
#   scripts/text-limits.sh --list [--root DIR]           the places found, one a line
#   scripts/text-limits.sh --update [--root DIR] [--table FILE]
#                                                        rewrite the table: rows of places still
#                                                        there keep their verdicts, new places come
#                                                        in as "new" (to be judged), gone ones go
#
# What counts as a place (one line of code can be several, one per kind):
#   strncpy    strncpy or strncat
#   printf     snprintf of a "%s" into a buffer of a fixed size (sizeof, a number or a constant)
#   precision  a "%.Ns" or "%.*s" precision on a string in any printf-like format
#   substr     substr(0, N) with N a number, a constant (kName, NAME) or a sizeof
#   size       size() or length() compared with a number of 3 or more, or a constant
#   buffer     a char[N] buffer whose name the same file fills from text (strcpy, strcat,
#              snprintf, memcpy, Utf8CopyTo and the suite's copy helpers)
#   memcpy     memcpy whose line shows text (a c_str, data(), a text, name or string)
# A place is keyed by its file, its line's text with blanks folded, and which of the file's lines
# of that text it is, so edits elsewhere in the file (lines moving) leave the table alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
table=""
mode=check
while (($#)); do
  case "$1" in
    --root) root=$(cd "$2" && pwd); shift 2 ;;
    --table) table=$2; shift 2 ;;
    --list) mode=list; shift ;;
    --update) mode=update; shift ;;
    *) echo "text-limits: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$table" ] || table="$root/scripts/text-limits.tsv"

# The code's files, in a stable order: every C and C++ source and header outside build folders,
# tests, benchmarks and fuzz targets.
code_files() {
  (cd "$root" && find . -type d \( -name 'build*' -o -name '.git' -o -name tests -o -name bench -o -name fuzz \) -prune -o \
       -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort)
}

# The places: file <TAB> occurrence <TAB> kind <TAB> text.
places() {
  code_files | (cd "$root" && xargs -r awk '
    function flush(   i, line, t, n, name, key) {
      if (file == "") return
      # The names of buffers this file fills from text.
      delete filled
      for (i = 1; i <= count; ++i) {
        line = lines[i]
        while (match(line, /(strcpy|strncpy|strcat|strncat|snprintf|sprintf|memcpy|memmove|Utf8CopyTo|CopyTo|CopyField|CopyOut|CopyText|CopyCut)[ ]*\([ ]*[&]?[A-Za-z_][A-Za-z0-9_.>-]*/)) {
          t = substr(line, RSTART, RLENGTH)
          sub(/^[^(]*\([ ]*[&]?/, "", t)
          n = split(t, parts, /(\.|->)/)
          filled[parts[n]] = 1
          line = substr(line, RSTART + RLENGTH)
        }
      }
      delete seen
      for (i = 1; i <= count; ++i) {
        line = lines[i]
        if (line ~ /^[ \t]*(\/\/|\*|\/\*)/) continue
        t = line
        gsub(/[ \t]+/, " ", t); sub(/^ /, "", t); sub(/ $/, "", t)
        if (t ~ /strncpy|strncat/) emit(t, "strncpy")
        if (t ~ /snprintf[ ]*\([^,]+,[ ]*(sizeof|[0-9]+|k[A-Z]|[A-Z][A-Z0-9_][A-Z0-9_]).*%[-0-9.*]*s/) emit(t, "printf")
        if (t ~ /%-?[0-9]*\.([0-9]+|\*)s/) emit(t, "precision")
        if (t ~ /substr\( ?0 ?, ?([0-9]+|k[A-Z][A-Za-z0-9_]*|[A-Z][A-Z0-9_][A-Z0-9_]+|sizeof)/) emit(t, "substr")
        if (t ~ /(size|length)\(\) ?(<=|>=|<|>|==|!=) ?([3-9]|[1-9][0-9]+|k[A-Z][A-Za-z0-9_]*|[A-Z][A-Z0-9_][A-Z0-9_]+)/) emit(t, "size")
        if (t ~ /memcpy[ ]*\(.*(c_str|data\(\)|[Tt]ext|[Nn]ame|str)/) emit(t, "memcpy")
        if (match(t, /(^|[^A-Za-z0-9_])char [A-Za-z_][A-Za-z0-9_]* ?\[[^]]+\]/)) {
          name = substr(t, RSTART, RLENGTH)
          sub(/^.*char /, "", name); sub(/ ?\[.*$/, "", name)
          if (name in filled) emit(t, "buffer")
        }
      }
    }
    function emit(text, kind,   key) {
      key = kind SUBSEP text
      seen[key]++
      printf "%s\t%d\t%s\t%s\n", file, seen[key], kind, text
    }
    FNR == 1 { flush(); file = FILENAME; count = 0 }
    { lines[++count] = $0 }
    END { flush() }
  ')
}

found=$(mktemp); trap 'rm -f "$found" "$found.keys" "$found.table"' EXIT
places > "$found"

if [ "$mode" = list ]; then cat "$found"; exit 0; fi

# The table: file <TAB> occurrence <TAB> kind <TAB> verdict <TAB> reason <TAB> text; "#" lines are notes.
[ -f "$table" ] || : > "$table"
grep -v '^#' "$table" | awk -F'\t' 'NF' > "$found.table" || true

if [ "$mode" = update ]; then
  {
    grep '^#' "$table" || true
    awk -F'\t' -v OFS='\t' '
      FILENAME == ARGV[1] { verdict[$1 SUBSEP $2 SUBSEP $3 SUBSEP $6] = $4 "\t" $5; next }
      { key = $1 SUBSEP $2 SUBSEP $3 SUBSEP $4
        v = (key in verdict) ? verdict[key] : "new\t(to be judged)"
        print $1, $2, $3, v, $4 }
    ' "$found.table" "$found"
  } > "$table.tmp"
  mv "$table.tmp" "$table"
  echo "text-limits: $(grep -vc '^#' "$table") places in $(basename "$table")"
  exit 0
fi

status=0
# Places found that the table does not hold.
missing=$(awk -F'\t' '
  FILENAME == ARGV[1] { have[$1 SUBSEP $2 SUBSEP $3 SUBSEP $6] = 1; next }
  !(($1 SUBSEP $2 SUBSEP $3 SUBSEP $4) in have) { print "  " $1 " (" $3 ", " $2 "): " $4 }
' "$found.table" "$found")
if [ -n "$missing" ]; then
  status=1
  echo "text-limits: places that limit or cut text and are not in $(basename "$table") (give each its verdict):"
  echo "$missing"
fi
# Rows whose place is gone (the line was changed or removed).
gone=$(awk -F'\t' '
  FILENAME == ARGV[1] { have[$1 SUBSEP $2 SUBSEP $3 SUBSEP $4] = 1; next }
  !(($1 SUBSEP $2 SUBSEP $3 SUBSEP $6) in have) { print "  " $1 " (" $3 ", " $2 "): " $6 }
' "$found" "$found.table")
if [ -n "$gone" ]; then
  status=1
  echo "text-limits: rows of $(basename "$table") whose place is gone (scripts/text-limits.sh --update drops them):"
  echo "$gone"
fi
# Rows not yet judged, and verdicts the table does not know.
unjudged=$(awk -F'\t' '$4 !~ /^(utf8|ascii|bytes|fits|count|mend:[a-z]+)$/ { print "  " $1 " (" $3 ", " $2 "): " $4 ": " $6 }' "$found.table")
if [ -n "$unjudged" ]; then
  status=1
  echo "text-limits: rows without a verdict (utf8, ascii, bytes, fits, count or mend:<branch>):"
  echo "$unjudged"
fi
open=$(awk -F'\t' '$4 ~ /^mend:/' "$found.table" | wc -l)
echo "text-limits: $(wc -l < "$found") places, all in the table$( [ $status -eq 0 ] || echo ' except those above'); $open still to be mended"
exit $status
