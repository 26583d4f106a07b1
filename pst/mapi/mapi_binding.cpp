// PSTMAPI's binding to Simple MAPI ("MAPI32.DLL", loaded at run time and never unloaded), the
// status texts of Simple MAPI and the failure and warning reporters every operation uses.
#include "pst/mapi/mapi_internal.h"

#include "platform/os/os.h"
#include "pst/common/pstreport.h"

#include <cstdio>
#include <mutex>

namespace pstmapi {

// Binds the Simple MAPI functions at run time and turns their status codes into log lines and
// error records. S_LoadMapi fills the shared table once every entry has been found, and Mapi hands
// out copies of it, both under this lock. The failure and warning reporters go through S_Report,
// which looks up the call's name and the status text, writes the log, and then passes the record
// to the shared reporter.
static std::mutex s_entriesLock;
static MapiEntries s_entries;

template <class Fn>
static bool S_Bind(void* library, const char* name, Fn& out) {
    // A missing function leaves out null, which the caller sees as false.
    out = reinterpret_cast<Fn>(os::GetProcAddress(library, name));
    return out != nullptr;
}

bool S_LoadMapi() {
    void* library = os::LoadLibrary("MAPI32.DLL");
    if (!library) return false;
    // Entries are collected in a local table and published only when complete, so a failed load
    // leaves the shared one as it was and no reader sees it half filled.
    MapiEntries e;
    // The chain stops at the first function that is missing.
    bool ok = S_Bind(library, "MAPILogon", e.Logon) && S_Bind(library, "MAPILogoff", e.Logoff) &&
              S_Bind(library, "MAPISendMail", e.SendMail) && S_Bind(library, "MAPISendDocuments", e.SendDocuments) &&
              S_Bind(library, "MAPIFindNext", e.FindNext) && S_Bind(library, "MAPIReadMail", e.ReadMail) &&
              S_Bind(library, "MAPISaveMail", e.SaveMail) && S_Bind(library, "MAPIDeleteMail", e.DeleteMail) &&
              S_Bind(library, "MAPIFreeBuffer", e.FreeBuffer) && S_Bind(library, "MAPIAddress", e.Address) &&
              S_Bind(library, "MAPIDetails", e.Details) && S_Bind(library, "MAPIResolveName", e.ResolveName);
    if (!ok) return false;
    std::lock_guard<std::mutex> guard(s_entriesLock);
    s_entries = e;
    return true;
}

// Returns a copy, so the lock is held just for the copying and not while a MAPI function runs.
MapiEntries Mapi() {
    std::lock_guard<std::mutex> guard(s_entriesLock);
    return s_entries;
}

// The text buffer must hold at least 256 bytes, the limit given to snprintf below.
void S_MapiErrorText(uint32_t status, char* text) {
    // The status is the index, so the order must stay as it is and a status without a text needs
    // its null entry: 7 is such a gap, and removing it would shift every later text by one.
    static const char* const kTexts[] = {
        "The MAPI operation has succeeded.",
        "The MAPI operation was canceled.",
        "One or more unspecified MAPI errors occurred.",
        "Login failed. Check your UserID/Password. No session handle was returned.",
        "An attachment could not be written to a temporary file because there was not enough space on the disk.",
        "There was insufficient memory to proceed.",
        "The MAPI operation has failed because access is denied.",
        nullptr,
        "The user had too many MAPI sessions open simultaneously. No session handle was returned.",
        "There were too many file attachments in the message. The message could not be read.",
        "There were too many recipients. No message was sent.",
        "The specified attachment was not found. No message was sent.",
        "The specified attachment could not be opened. No message was sent.",
        "An attachment could not be written to a temporary file. Check directory permissions.",
        "A recipient did not appear in the MAPI address list. No message was sent.",
        "The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent.",
        "No message: a matching message could not be found.",
        "An invalid message identifier was passed. ",
        "The text in the message was too large. No message was sent.",
        "An invalid MAPI session handle was passed. The operation did not complete.",
        "The passed type is not supported.",
        "The recipient requested has not been or could not be resolved to a unique address list entry.",
        "The message is in use already.",
        "A network failure has occurred.",
        "Invalid EditFields parameter. No list of recipient entries was returned.",
        "One or more recipients were invalid or did not resolve to any address.",
        "This MAPI operation is not supported by this installation of MAPI.",
    };
    // The table covers 0 to 26; both 7 and anything from 27 up get the fallback text.
    const char* found = status < sizeof kTexts / sizeof kTexts[0] ? kTexts[status] : nullptr;
    std::snprintf(text, 256, "%s", found ? found : " < No error message for this error > ");
}

// The values follow the field order of ReporterTexts. The final true turns the newline after a
// name into a blank, which keeps the name and "returned an error" on one log line.
static const pst::ReporterTexts kReporterTexts = {
    "PSTMAPI.TXT",   "<function name not available>",     kSource, kModule,
    "Making a MAPI call", "See error code explanation above.", true,
};

// Shared by both reporters, which differ only in severity.
static int S_Report(uint32_t status, int callNumber, ElogRecord* caller, int severity) {
    bool found = false;
    std::string name = pst::FunctionName(kReporterTexts, callNumber, found);
    // A missing name file is logged but does not stop the report, which goes on with the
    // placeholder as the name.
    if (!found)
        ErrorLog(0, "PstMAPI", "Unable to find %s in %s. MAPI function names will not be available for error reporting",
                 "PSTMAPI.TXT", "HL_PATH");
    char text[256];
    S_MapiErrorText(status, text);
    ErrorLog(static_cast<int>(status), "PstMAPI", "%s returned an error:\n \tError code = %d, %s", name.c_str(),
             static_cast<int>(status), text);
    // Must come last: for a failure this may jump to the caller's catch point, and anything after
    // it would be skipped.
    return pst::ReportCallRecord(kReporterTexts, name, severity, static_cast<int>(status), caller);
}

// Under a Guard this does not return; the status reaches the guard's onFailure instead. Without a
// catch point in the chain it returns the status, so callers still need to handle a return.
int S_MapiFailure(uint32_t status, int callNumber, ElogRecord* caller) {
    return S_Report(status, callNumber, caller, ELOG_FAILURE);
}

// Returns the status after recording it, so the operation can carry on.
int S_MapiWarning(uint32_t status, int callNumber, ElogRecord* caller) {
    return S_Report(status, callNumber, caller, ELOG_WARNING);
}

}  // namespace pstmapi
