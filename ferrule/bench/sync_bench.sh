#!/bin/sh
# Benchmark of one update run against rsync -a on the same trees: a 20,000-file tree of which 1%
# changed, and the same tree with nothing changed but the stamp. Usage:
#   ferrule/bench/sync_bench.sh <build folder>   (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
set -eu
build=$(cd "${1:?usage: sync_bench.sh <build folder>}" && pwd)
ferrule="$build/bin/ferrule"
[ -x "$ferrule" ] || { echo "no $ferrule" >&2; exit 1; }
command -v rsync >/dev/null || { echo "rsync is needed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrule-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
files=20000
dirs=100      # 25 folders in each of BIN, LIB, MAP and SYSTEM
per=$((files / dirs))

# The network tree: 100 folders of 200 files of 1 KiB, in the five standard trees.
remote="$work/remote"
for top in BIN LIB MAP SYSTEM; do
  for d in $(seq 1 25); do
    dir="$remote/$top/D$d"
    mkdir -p "$dir"
    head -c $((per * 1024)) /dev/urandom | split -b 1024 -a 3 -d - "$dir/F"
  done
done
cat > "$remote/SYSTEM/TIDEMARK.INI" <<'INI'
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
printf '01/01/2026  00:00:00' > "$remote/SYSTEM/TIDEMARK.STP"
touch -d '2026-01-01 00:00:00' "$remote/SYSTEM/TIDEMARK.STP"

# An application that does nothing, and FRL's folder with no environment file.
mkdir -p "$work/apps" "$work/frl" "$work/cwd"
# The program true, not the shell's builtin of that name (which "command -v" would name).
true_program=$(IFS=:; for d in $PATH; do [ -x "$d/true" ] && { echo "$d/true"; break; }; done)
ln -s "${true_program:-/bin/true}" "$work/apps/bench"

run_ferrule() {  # $1 local home
  ( cd "$work/cwd" && env HL_LHOME="$1" HL_RHOME="$remote" HL_CACHE=YES HL_FRL_HOME="$work/frl" \
      HL_APPFRAME_HEADLESS=1 PATH="$work/apps:$PATH" "$ferrule" BENCH >/dev/null )
}
seconds() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

# Both local copies start in step with the network tree.
run_ferrule "$work/local-ferrule"
rsync -a "$remote/" "$work/local-rsync/"

change() {  # changes every hundredth file and moves the stamp on
  find "$remote" -name 'F*' | sort | awk 'NR % 100 == 0' | while read -r f; do
    head -c 1024 /dev/urandom > "$f"; touch -d '+1 minute' "$f"
  done
  printf '%s' "$1" > "$remote/SYSTEM/TIDEMARK.STP"
}

measure() {  # $1 label
  t0=$(seconds); run_ferrule "$work/local-ferrule"; t1=$(seconds)
  rsync -a "$remote/" "$work/local-rsync/"; t2=$(seconds)
  f=$(elapsed "$t0" "$t1"); r=$(elapsed "$t1" "$t2")
  printf '%-28s ferrule %6.3f s   rsync -a %6.3f s   ratio %5.2f\n' "$1" "$f" "$r" "$(echo "$f / $r" | bc -l)"
}

sync; change '02/01/2026  00:00:00'; sync
measure "1% of 20,000 files changed"
printf '03/01/2026  00:00:00' > "$remote/SYSTEM/TIDEMARK.STP"; sync
measure "only the stamp changed"
diff -r -q "$work/local-ferrule/BIN" "$remote/BIN" >/dev/null && echo "local tree in step with the network tree"
