// HOSTDLG, the host-dialog script library: a table of script variables and scripts run against
// the terminal session. Scripts are text files "<NAME>.scr" in the folder named by
// HL_HOSTDLG_DIR, one step a line: "SEND text" types text (with &VAR& replaced by the variable),
// "FAIL message" ends the script with answer 201 and the message. A missing folder or file is a
// script with nothing to do (answer 200). Every step is traced to the file named by
// HL_HOSTDLG_TRACE, with the values of variables whose names hold "PASS" or "PWD" shown as
// "********".
#pragma once

#include <cstdint>

struct HostDlgTable;

extern "C" {
int HostDlgInitialize(HostDlgTable** table);
int HostDlgAddEntryToTable(HostDlgTable* table, const char* key, const char* value);
// 200 when the script ran to its end, 201 when it failed; message gets the reason (up to 80).
int HostDlgRunScriptOnly(HostDlgTable* table, const char* name, char* message);
int HostDlgTerminate(HostDlgTable** table);
}
