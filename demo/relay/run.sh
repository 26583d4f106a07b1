#!/usr/bin/env bash
# A scheduled pass of the message server on the demo installation: a fresh run folder with the
# demo host and user DEMO, a local mail store with the mail user "demo", the credentials set once
# through relayd's window (setup.txt), then "relayd /ntschedule" polls FIN and HR once and mails
# each open work unit to its worker. Prints RELAYD.LOG and the mail user's in-box.
#   demo/relay/run.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/relayd-demo.XXXXXX")
cp "$build/demo/host.db" "$build/demo/DEMO.INI" "$build/demo/DEMO.PRO" "$run/"
printf 'mail1234\n' | "$build/bin/mailuser" "$run/mail" demo "Demo User"
echo "run folder: $run"
cd "$run"
export HL_PATH="$run:$build/catalogues" HL_HOSTDB="$run/host.db" HL_MAPI_STORE="$run/mail" HL_DRIVES="$run/drives"
HL_KIT_SCRIPT="$here/setup.txt" HL_KIT_JOURNAL="$run/setup-journal.txt" "$build/bin/relayd" 2>/dev/null
"$build/bin/relayd" /ntschedule 2>/dev/null
echo "--- RELAYD.LOG"; cat RELAYD.LOG
echo "--- in-box of the mail user demo"; "$build/bin/pstdrive" PSTMAPI.DLL "$here/read.txt"
