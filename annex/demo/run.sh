#!/usr/bin/env bash
# Runs the attachment request service on the demo installation: application CLAIMS on port 7301
# of 127.0.0.1, two attachment databases in a fresh Notes data directory, the logs ANNEXD.LOG and
# ERROR.LOG in the run folder (printed at the end). Stop it with Ctrl-C.
#   annex/demo/run.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/annexd-demo.XXXXXX")
mkdir -p "$run/notesdata/local" "$run/tmp"
for db in 'apps\claims1.nsf' 'apps\claims2.nsf'; do
  "$build/bin/notesmkdb" --data "$run/notesdata" "$db" "Claims attachments"
done
echo "run folder: $run"
echo "talk to it: 360-byte requests on 127.0.0.1:7301 (see docs/attachments.md)"
cd "$run"
# HL_PATH finds the message catalogue the build ships (UTILBOXmsg.txt), so log entries read in words.
HL_PATH="$build/catalogues${HL_PATH:+;$HL_PATH}" \
HL_NOTES_DATA="$run/notesdata" TEMP="$run/tmp" HL_NETPORT_BIND=127.0.0.1 \
  "$build/bin/annexsrv" --ini "$here/annexd.ini" --catalog "$here/catalog.txt" --local-ip 127.0.0.1 CLAIMS || true
echo "--- ANNEXD.LOG"; cat ANNEXD.LOG 2>/dev/null || true
