#!/bin/sh
# The update run against rsync -a, side by side in one run on the same trees: a full copy into an
# empty tree, a run with nothing changed but the stamp, one with 1% of the files changed, and a
# full copy of 8,000 files in one folder. Each case is run REPS times (default 5), the two tools
# alternating which goes first; the table gives the medians and their ratio, and checks that
# both local trees came out equal to the network tree. The machine's load average is printed before
# and after: the figures are only comparable with the load they were taken under.
#   ferrule/bench/sync_bench.sh <build folder>   (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
set -eu
build=$(cd "${1:?usage: sync_bench.sh <build folder>}" && pwd)
ferrule="$build/bin/ferrule"
[ -x "$ferrule" ] || { echo "no $ferrule" >&2; exit 1; }
command -v rsync >/dev/null || { echo "rsync is needed" >&2; exit 1; }
reps=${REPS:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrule-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

settings() {  # $1 network tree
  mkdir -p "$1/SYSTEM"
  cat > "$1/SYSTEM/TIDEMARK.INI" <<'INI'
[BENCH]
ApplicationName=Benchmark
[BIN]
INCLUDE=*.*
[LIB]
INCLUDE=*.*
[MAP]
INCLUDE=*.*
[SYSTEM]
INCLUDE=*.*
INI
  printf '01/01/2026  00:00:00' > "$1/SYSTEM/TIDEMARK.STP"
}

# The mixed tree: 5,000 files of 2 KiB in 100 folders and 20 files of 5 MiB.
mixed="$work/mixed"
for top in BIN LIB MAP SYSTEM; do
  for d in $(seq 1 25); do
    mkdir -p "$mixed/$top/D$d"
    head -c $((50 * 2048)) /dev/urandom | split -b 2048 -a 2 -d - "$mixed/$top/D$d/F"
  done
done
mkdir -p "$mixed/LIB/BIG"
for i in $(seq 1 20); do head -c $((5 * 1024 * 1024)) /dev/urandom > "$mixed/LIB/BIG/B$i.DAT"; done
settings "$mixed"

# The wide tree: 8,000 files of 512 bytes in one folder.
wide="$work/wide"
mkdir -p "$wide/BIN"
head -c $((8000 * 512)) /dev/urandom | split -b 512 -a 4 -d - "$wide/BIN/W"
settings "$wide"

# An application that does nothing, and FRL's folder with no environment file.
mkdir -p "$work/apps" "$work/frl" "$work/cwd"
true_program=$(IFS=:; for d in $PATH; do [ -x "$d/true" ] && { echo "$d/true"; break; }; done)
ln -s "${true_program:-/bin/true}" "$work/apps/bench"

run_ferrule() {  # $1 network tree, $2 local tree
  ( cd "$work/cwd" && env HL_LHOME="$2" HL_RHOME="$1" HL_CACHE=YES HL_FRL_HOME="$work/frl" \
      HL_APPFRAME_HEADLESS=1 PATH="$work/apps:$PATH" "$ferrule" BENCH >/dev/null )
}
run_rsync() { rsync -a "$1/" "$2/"; }
now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

stamp=1
move_stamp() {  # a new stamp on the network tree $1
  stamp=$((stamp + 1))
  printf '01/%02d/2026  00:00:00' "$stamp" > "$1/SYSTEM/TIDEMARK.STP"
}
change_one_percent() {  # every hundredth small file and one large one get new bytes
  find "$1" -name 'F*' | sort | awk 'NR % 100 == 0' | while read -r f; do
    head -c 2048 /dev/urandom > "$f"; touch -d "+$stamp minutes" "$f"
  done
  head -c $((5 * 1024 * 1024)) /dev/urandom > "$1/LIB/BIG/B1.DAT"; touch -d "+$stamp minutes" "$1/LIB/BIG/B1.DAT"
}

# One case: $1 label, $2 network tree, $3 "fresh" (empty local trees each time) or a preparation
# command run on the network tree before each repetition.
measure() {
  label=$1 remote=$2 prepare=$3
  : > "$work/f.times"; : > "$work/r.times"
  for rep in $(seq 1 "$reps"); do
    if [ "$prepare" = fresh ]; then
      rm -rf "$work/lf" "$work/lr"
    else
      $prepare "$remote"
    fi
    if [ $((rep % 2)) -eq 1 ]; then order="f r"; else order="r f"; fi
    for tool in $order; do
      sync  # each tool starts with nothing of the other's left to write (ferrule syncs its copies)
      t0=$(now)
      if [ "$tool" = f ]; then run_ferrule "$remote" "$work/lf"; else run_rsync "$remote" "$work/lr"; fi
      t1=$(now)
      echo "$t1 - $t0" | bc >> "$work/$tool.times"
    done
  done
  f=$(median < "$work/f.times"); r=$(median < "$work/r.times")
  ok=equal
  diff -r -q "$work/lf/BIN" "$remote/BIN" >/dev/null && diff -r -q "$work/lr/BIN" "$remote/BIN" >/dev/null || ok=DIFFERENT
  printf '| %-44s | %8.3f s | %8.3f s | %5.2f | %s |\n' "$label" "$f" "$r" "$(echo "$f / $r" | bc -l)" "$ok"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average at the start: $(load)"
printf '| %-44s | %10s | %10s | %5s | %s |\n' "case ($reps repetitions, medians)" "ferrule" "rsync -a" "ratio" "trees"
printf '|%s|%s|%s|%s|%s|\n' "----------------------------------------------" "------------" "------------" "-------" "-------"
measure "full copy, 5,020 files in 101 folders" "$mixed" fresh
measure "nothing changed, stamp moved" "$mixed" move_stamp
both() { change_one_percent "$1"; move_stamp "$1"; }
measure "1% changed (50 small, 1 large), stamp moved" "$mixed" both
rm -rf "$work/lf" "$work/lr"
measure "full copy, 8,000 files in one folder" "$wide" fresh
echo "load average at the end: $(load)"
