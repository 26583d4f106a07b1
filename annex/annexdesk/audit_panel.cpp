// The Audit panel of the console's main window: its options and report file, the rule that
// enables "Audit_Execute", and the audit run that reads both sides, compares them, removes the
// orphans and writes and shows the report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexdesk/audit.h"
#include "annex/annexdesk/console.h"
#include "annex/annexdesk/console_bits.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using console_bits::S_Alert;
using console_bits::S_CurrentDir;
using console_bits::S_Find;
using console_bits::S_On;

constexpr const char* kNeedFileName = "Please enter a valid audit report filename before proceeding.";
constexpr int kFieldEventOther = 214;

// Set while the program itself writes "Audit_File", so that the change does not re-evaluate
// "Audit_Execute".
bool g_settingFile = false;

// Accepts null, so the result of S_Find can be passed on unchecked.
void S_SetPressable(void* object, bool on) {
    if (!object) return;
    VOBJ_SetEditable(object, on ? 1 : 0);
    on ? VOBJ_Enable(object) : VOBJ_Disable(object);
}

std::string S_FileText(void* mainWin) {
    void* field = S_Find(mainWin, "Audit_File");
    const char* text = field ? TED_GetText(field) : nullptr;
    return text ? text : "";
}

// With quiet set, g_settingFile is up just while the text is written, and AUDIT_FileNfy then
// leaves "Audit_Execute" alone. Without it the change is treated like the user's own edit.
void S_SetFileText(void* mainWin, const std::string& text, bool quiet) {
    void* field = S_Find(mainWin, "Audit_File");
    if (!field) return;
    g_settingFile = quiet;
    TED_SetText(field, text.c_str());
    g_settingFile = false;
}

// Ends a run early: wait state off and the inputs back on.
void S_EndRun(void* mainWin) {
    WMGR_SetWaitState(mainWin, 0);
    AUDIT_EnableInputs(mainWin, 1);
}

// Tells the user which orphans the cleanup could not remove.
void S_ReportCleanup(int attachments, int links) {
    if (attachments == 0 && links == 0) return;
    char text[256];
    std::snprintf(text, sizeof text,
                  "%d orphaned attachment(s) and %d orphaned link(s) could not be removed.\nCheck error log for "
                  "details.",
                  attachments, links);
    S_Alert(text);
}

// The report is written under a hidden temporary name beside it and put in place once whole, so
// a report that cannot be written, or a run that is stopped, never leaves half a report or spoils
// an earlier one of that name. The temporary's name, or "" when it cannot be made.
std::string S_ReportDraft(const std::string& path) {
    std::string name = os::TemporaryTemplate(os::ResolvePath(path));
    // mkstemp writes the final name into the string and creates the file, so from here on the
    // draft must be either renamed or removed. The descriptor is not needed, because the report
    // functions take the file by name.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return "";
    ::close(fd);
    return name;
}

// The draft is flushed to disk before the rename, so the final name does not come to stand for
// contents that a crash could still lose. On failure the draft is left for the caller to remove.
bool S_PutReportInPlace(const std::string& draft, const std::string& path) {
    int fd = ::open(draft.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return ok && ::rename(draft.c_str(), os::ResolvePath(path).c_str()) == 0;
}

}  // namespace

namespace annexdesk {
std::string AuditFileName(const std::string& chosen) {
    // Both kinds of slash count as folder separators. "audit.v1.txt" becomes "audit.v1.ADT", while
    // "logs.old/audit" has its last dot before the file name and becomes "logs.old/audit.ADT".
    size_t slash = chosen.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = chosen.rfind('.');
    if (dot == std::string::npos || dot < start) return chosen + ".ADT";
    return chosen.substr(0, dot) + ".ADT";
}
}  // namespace annexdesk

void AUDIT_InstallProcs(void* mainWin) {
    struct {
        const char* name;
        NfyProc proc;
    } const procs[] = {{"Audit_Execute", AUDIT_ExecuteNfy}, {"Audit_Browse", AUDIT_BrowseNfy},
                       {"Audit_Report", AUDIT_OptionNfy},   {"Audit_Attachments", AUDIT_OptionNfy},
                       {"Audit", AUDIT_HelpNfy},            {"Audit_Clear", AUDIT_ClearNfy},
                       {"Audit_File", AUDIT_FileNfy}};
    // Objects the window does not have are skipped. The two options share one procedure, since
    // either can change whether a run is allowed.
    for (const auto& p : procs)
        if (void* object = S_Find(mainWin, p.name)) RES_SetNfy(object, p.proc);
}

void AUDIT_DisableExecute(void* mainWin) { S_SetPressable(S_Find(mainWin, "Audit_Execute"), false); }

void AUDIT_SetStatus(void* mainWin, const char* text) {
    if (void* status = S_Find(mainWin, "Status_Bar")) TED_SetText(status, text ? text : "");
    EVT_Flush();
}

// A report needs a file name that is not blank; a cleanup alone needs none. With both options off
// there is nothing to run and the button is disabled.
void AUDIT_UpdateExecute(void* mainWin) {
    bool report = AUDIT_IsReportOn(mainWin) != 0;
    void* execute = S_Find(mainWin, "Audit_Execute");
    if (report && ParseIsStrSpaces(S_FileText(mainWin).c_str())) {
        S_SetPressable(execute, false);
        AUDIT_SetStatus(mainWin, kNeedFileName);
        return;
    }
    // If the report option is on here, its file name has already passed the blank check.
    S_SetPressable(execute, report || AUDIT_IsCleanupOn(mainWin));
    AUDIT_SetStatus(mainWin, "");
}

// Used around a run: AUDIT_Run turns the file field and the browse button off at its start and on
// again at each exit.
void AUDIT_EnableInputs(void* mainWin, int on) {
    void* field = S_Find(mainWin, "Audit_File");
    // Kept colour instances: the field only points at them. Without the editor's default colour
    // the field goes back to the kit's own.
    void* colour = on ? RES_Get("TEd", "DefBgColor") : RES_Get("annexdesk", "NotEditableBg");
    // A colour that is not yet initialized is sent its create event before the field is pointed at
    // it.
    if (colour && !RES_IsInitialized(colour)) RES_Notify(colour, KEV_CREATE);
    if (field && (colour || on)) VOBJ_SetBgColor(field, colour);
    S_SetPressable(field, on != 0);
    S_SetPressable(S_Find(mainWin, "Audit_Browse"), on != 0);
    EVT_Flush();
}

// The text returned belongs to the field, so the caller must copy it before the field changes.
// AUDIT_Run does so at once.
const char* AUDIT_GetReportPath(void* mainWin) {
    std::string text = S_FileText(mainWin);
    if (ParseIsStrSpaces(text.c_str())) {
        S_Alert(kNeedFileName);
        return nullptr;
    }
    // Kept for comparison, so the field is rewritten only when the name really changed: "audit "
    // becomes "audit.ADT", while "audit.ADT" is left untouched.
    std::string typed = text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t at = text.find(".ADT");
    if (at == std::string::npos || at + 4 != text.size()) text += ".ADT";
    // The file is named by the field's text: trailing blanks go too.
    if (text != typed) S_SetFileText(mainWin, text, true);
    // The name is read back from the field because the local string ends with this function.
    void* field = S_Find(mainWin, "Audit_File");
    return field ? TED_GetText(field) : nullptr;
}

AnnexConnection* AUDIT_GetConnection(void* mainWin) { return S_CurrentConnection(mainWin); }

const char* AUDIT_GetAppName(void* mainWin) {
    void* box = S_Find(mainWin, "AppName");
    if (!box || !CBOX_HasSel(box)) return nullptr;
    // The selected item is made the current one first, since the text is then read from the
    // current item.
    CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
    return CBOX_GetCurText(box);
}

int AUDIT_IsReportOn(void* mainWin) { return S_On(mainWin, "Audit_Report") ? 1 : 0; }
int AUDIT_IsCleanupOn(void* mainWin) { return S_On(mainWin, "Audit_Attachments") ? 1 : 0; }

// The draft and its header come first, then both sides are read and compared, then the optional
// cleanup, and last the orphan lines and totals. Each exit must end the wait state and turn the
// inputs back on.
void AUDIT_Run(void* mainWin) {
    WMGR_SetWaitState(mainWin, 1);
    AUDIT_EnableInputs(mainWin, 0);
    bool report = AUDIT_IsReportOn(mainWin) != 0, cleanup = AUDIT_IsCleanupOn(mainWin) != 0;
    std::string path, draft;
    int written = 0;
    if (report) {
        const char* chosen = AUDIT_GetReportPath(mainWin);
        if (!chosen) return S_EndRun(mainWin);
        path = chosen;
        draft = S_ReportDraft(path);
        // A failure here does not stop the run: comparison and cleanup still take place, and the
        // alert about the report comes at the end.
        written = !draft.empty() && AUDIT_WriteReportHeader(mainWin, draft.c_str());
    }
    // Whatever ends the run, the draft of a report that was not put in place goes.
    struct DraftHolder {
        // A reference, so that clearing draft after a successful rename also tells the destructor
        // there is nothing left to remove.
        std::string& name;
        ~DraftHolder() {
            if (!name.empty()) ::unlink(name.c_str());
        }
    } holder{draft};
    const char* name = AUDIT_GetAppName(mainWin);
    if (!name) return S_EndRun(mainWin);
    // Copied, because the pointer comes from the combo box and the name is needed again for the
    // cleanup.
    std::string app = name;
    AnnexConnection* connection = AUDIT_GetConnection(mainWin);
    if (!connection || !connection->handle) {
        S_EndRun(mainWin);
        S_Alert("Connection to the Object Attachments database was not initialized.");
        return;
    }
    AuditData* data = AUDIT_NewData();
    if (!data) return S_EndRun(mainWin);
    int links = ATADT_GetAttachmentWftiData(mainWin, app.c_str(), data, "");
    int stored = AUDIT_GetStoredAttachments(connection, data);
    // An incomplete list must not reach the comparison. If the host links were missing, every
    // stored attachment would look orphaned, and the cleanup would delete them all.
    if (!links || !stored) {
        AUDIT_FreeData(data);
        WMGR_SetWaitState(mainWin, 0);
        S_Alert("An error occurred while processing attachment data.\nCheck error log for details.");
        AUDIT_EnableInputs(mainWin, 1);
        return;
    }
    AUDIT_CompareLists(data);
    int attachmentsLeft = 0, linksLeft = 0;
    if (cleanup) {
        attachmentsLeft = AUDIT_DeleteOrphanAttachmentsCounted(connection, data);
        linksLeft = ATADT_DeleteOrphanedWftiData(mainWin, app.c_str(), data);
        // A negative result means the host deletion as a whole failed, so all orphan links are
        // reported as left: with four of them the message says 4, not -1.
        if (linksLeft < 0) linksLeft = HlLstGetCount(data->orphanLinks);
    }
    // Filled by AUDIT_WriteOrphans and handed to AUDIT_WriteTotals, which is why the lists can be
    // freed between the two.
    int storedCount = 0, storedOrphans = 0, hostCount = 0, hostOrphans = 0;
    if (report && written)
        written = AUDIT_WriteOrphans(mainWin, data, draft.c_str(), &storedCount, &storedOrphans, &hostCount, &hostOrphans);
    AUDIT_FreeData(data);
    if (report && written)
        written = AUDIT_WriteTotals(mainWin, draft.c_str(), storedCount, storedOrphans, hostCount, hostOrphans);
    // The draft no longer exists under its old name once it is in place, so the name is cleared
    // and the holder removes nothing.
    if (report && written && S_PutReportInPlace(draft, path)) draft.clear();
    else written = 0;
    // The wait state ends and the inputs return before any message or the report window appears.
    WMGR_SetWaitState(mainWin, 0);
    AUDIT_EnableInputs(mainWin, 1);
    S_ReportCleanup(attachmentsLeft, linksLeft);
    if (report && !written) S_Alert(("The audit report could not be written to " + path + ".").c_str());
    if (report && written) AUDIT_ShowReport(mainWin, path.c_str(), "annexdesk", "ReportWin");
}

int AUDIT_ExecuteNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS)
        if (void* mainWin = VOBJ_GetWindow(button)) AUDIT_Run(mainWin);
    return result;
}

int AUDIT_OptionNfy(void* button, int event) {
    // The default handling runs first, so the options are read after the press has been applied to
    // the button.
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS)
        if (void* mainWin = VOBJ_GetWindow(button)) AUDIT_UpdateExecute(mainWin);
    return result;
}

int AUDIT_ClearNfy(void* button, int event) {
    // Not quiet: an emptied name has to disable "Audit_Execute" again while the report option is
    // on.
    if (event == KEV_PRESS)
        if (void* mainWin = VOBJ_GetWindow(button)) S_SetFileText(mainWin, "", false);
    return BUT_DefNfy(button, event);
}

int AUDIT_HelpNfy(void* button, int event) {
    if (event == KEV_PRESS) CHELP_QueryFieldHelp(button);
    return BUT_DefNfy(button, event);
}

int AUDIT_FileNfy(void* field, int event) {
    // Creation is no edit: the flag is reset and the button is not re-evaluated.
    if (event == KEV_CREATE) {
        int result = TED_DefNfy(field, event);
        g_settingFile = false;
        return result;
    }
    // Execute follows the file's name as it is edited: Enter, the field left changed, each key.
    bool edited = event == KEV_TEXT_CHANGED || event == kFieldEventOther || event == KEV_VALUE_ENTERED || event == KEV_CHAR;
    if (!edited) return TED_DefNfy(field, event);
    // The field handles the event first, so that AUDIT_UpdateExecute sees the text with this edit
    // in it.
    int result = TED_DefNfy(field, event);
    EVT_Flush();
    if (!g_settingFile)
        if (void* mainWin = VOBJ_GetWindow(field)) AUDIT_UpdateExecute(mainWin);
    return result;
}

int AUDIT_BrowseNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* mainWin = VOBJ_GetWindow(button);
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "Audit files (*.ADT)", "*.ADT");
    // The dialog is started in the folder used last time by changing the process's current
    // directory. The old one is remembered here and must be put back, because relative paths
    // elsewhere depend on it.
    std::string remembered = S_CurrentDir();
    void* desktop = WMGR_GetMainWin();
    const char* kept = desktop ? CWIN_GetFileSelectDir(desktop) : nullptr;
    if (kept && *kept) os::SetCurrentDirectory(kept);
    char chosen[261] = "";
    int answered = FSELW_SelectFile("Choose new audit file...", "", types, chosen, sizeof chosen);
    // Asked before the directory is restored, and kept even when the dialog was cancelled.
    if (desktop) CWIN_SetFileSelectDir(desktop, FSELW_GetCurDir());
    os::SetCurrentDirectory(remembered);
    FSELW_DisposeTypeList(types);
    if (answered && mainWin) {
        // The extension is forced to ".ADT", so choosing "audit.txt" puts "audit.ADT" into the
        // field.
        S_SetFileText(mainWin, annexdesk::AuditFileName(chosen), false);
        if (void* field = S_Find(mainWin, "Audit_File")) TED_SetCursor(field, 0);
    }
    // Also runs after a cancelled dialog, so button and status line match the field either way.
    if (mainWin) AUDIT_UpdateExecute(mainWin);
    return result;
}
