#!/usr/bin/env bash
# Runs the attachments console on the demo installation: the attachments host on 127.0.0.1:7311
# (FIN's connection in DEMO.INI), the demo host database and DEMO's files copied into a fresh run
# folder, and annexdesk answered by an interaction script (the default signs DEMO on, connects
# FIN, shows the main window and exits). The kit's journal and the logs are printed at the end.
#   annex/demo/console.sh [build folder] [interaction script]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/annexdesk-demo.XXXXXX")
cp "$build/demo/host.db" "$build/demo/DEMO.INI" "$build/demo/DEMO.PRO" "$run/"
script="${2:-}"
if [ -z "$script" ]; then
  script="$run/script.txt"
  cat > "$script" <<'SCRIPT'
type GATEIN_DESKTOP_1.USERID "DEMO"
type GATEIN_DESKTOP_1.PASSWORD "demo1234"
press GATEIN_DESKTOP_1.OK
type GATEIN_SECTION_SIGNON.USERID "DEMO"
type GATEIN_SECTION_SIGNON.PASSWORD "demo1234"
press GATEIN_SECTION_SIGNON.OK
type GATEIN_SECTION_SIGNON.USERID "DEMO"
type GATEIN_SECTION_SIGNON.PASSWORD "demo1234"
press GATEIN_SECTION_SIGNON.OK
dump Win1
press Win1.Exit
SCRIPT
fi
echo "run folder: $run"
cd "$run"
"$build/bin/annexhost" --bind 127.0.0.1 --port 7311 --journal "$run/host-journal.txt" > /dev/null &
host=$!
trap 'kill $host 2>/dev/null || true' EXIT
sleep 0.3
status=0
HL_PATH="$run;$build/catalogues" HL_HOSTDB="$run/host.db" HL_KIT_SCRIPT="$script" HL_KIT_JOURNAL="$run/journal.txt" \
  "$build/bin/annexdesk" || status=$?
echo "--- journal"; cat journal.txt 2>/dev/null || true
echo "--- attachments host requests"; cat host-journal.txt 2>/dev/null || true
echo "--- ANNEXDESK.LOG"; cat ANNEXDESK.LOG 2>/dev/null || true
echo "annexdesk ended with $status"
