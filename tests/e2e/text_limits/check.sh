#!/usr/bin/env bash
# The text-limits inventory (scripts/text-limits.sh) on its fixture, then on the repository: a byte
# cut and a fixed buffer filled from text are found and fail the check until the table judges them;
# test code is left out; lines moving in a file leave the table alone; a changed line is a new place.
set -euo pipefail
repo=${1:?the repository}
script=$repo/scripts/text-limits.sh
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$0")/fixture" "$work/root"
fail() { echo "FAILED: $*"; exit 1; }

# An empty table: the three places are new, and the test file's strncpy is not among them.
: > "$work/table.tsv"
if out=$(bash "$script" --root "$work/root" --table "$work/table.tsv"); then fail "an empty table passed"; fi
for want in "app/cut.cpp (substr, 1): std::string ShortName" "app/cut.cpp (printf, 1): std::snprintf(label" \
            "app/cut.cpp (buffer, 1): char label[32];"; do
  grep -qF "$want" <<< "$out" || fail "not found: $want"$'\n'"$out"
done
grep -q "ignored.cpp\|rows.size" <<< "$out" && fail "a test file or a count was listed"$'\n'"$out"

# Taken into the table, the places still fail until each has a verdict.
bash "$script" --root "$work/root" --table "$work/table.tsv" --update > /dev/null
if out=$(bash "$script" --root "$work/root" --table "$work/table.tsv"); then fail "unjudged rows passed"; fi
grep -q "rows without a verdict" <<< "$out" || fail "no word of the unjudged rows"$'\n'"$out"
awk -F'\t' -v OFS='\t' '{ $4 = "utf8"; $5 = "judged" } 1' "$work/table.tsv" > "$work/judged.tsv"
bash "$script" --root "$work/root" --table "$work/judged.tsv" > /dev/null || fail "a judged table failed"

# Lines moving leave the table alone; a changed line is a new place and its old row is gone.
sed -i '1i // moved\n// moved' "$work/root/app/cut.cpp"
bash "$script" --root "$work/root" --table "$work/judged.tsv" > /dev/null || fail "moved lines failed"
sed -i 's/substr(0, 30)/substr(0, 31)/' "$work/root/app/cut.cpp"
if out=$(bash "$script" --root "$work/root" --table "$work/judged.tsv"); then fail "a changed cut passed"; fi
grep -qF "substr(0, 31)" <<< "$out" || fail "the changed cut was not named"$'\n'"$out"
grep -q "whose place is gone" <<< "$out" || fail "the old row was not named"$'\n'"$out"

# The repository's own code against its table.
bash "$script" --root "$repo"
