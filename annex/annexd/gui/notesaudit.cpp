// The main window's audit panel: compares the attachments stored in each Notes database of the
// shown application's catalog with the host's rows for that database, deletes the orphans of
// both sides on request and writes and shows the ".ADT" report. A database whose host rows
// cannot be read, or whose ids cannot be compared, keeps everything it holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "annex/annexd/gui/atadt.h"
#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/nsfstore/nsfstore.h"
#include "platform/os/os.h"
#include "wkres/wkres_access.h"

namespace {

constexpr const char* kNeedFileName = "Please enter a valid audit report filename before proceeding.";

bool g_writingName = false;   // the AuditIdentifier field's flag: the program writes the name


bool S_IsOn(void* mainWindow, const char* name) {
    void* button = annexd::Find(mainWindow, name);
    return button && BUT_IsOn(button);
}

bool S_Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

int S_OptionNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) S_UpdateAuditExecute(VOBJ_GetWindow(button));
    return result;
}

// The Execute button follows the identifier as it is edited: Enter, the field left changed, and
// each key a person types into it.
int S_IdentifierNfy(void* field, int event) {
    int result = TED_DefNfy(field, event);
    bool edited = event == 210 || event == 214 || event == KEV_VALUE_ENTERED || event == KEV_CHAR;
    if (edited && !g_writingName) {
        EVT_Flush();
        S_UpdateAuditExecute(VOBJ_GetWindow(field));
    }
    return result;
}

int S_BrowseNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != 150) return result;
    void* mainWindow = VOBJ_GetWindow(button);
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "Audit files (*.ADT)", "*.ADT");
    char path[1024] = {};
    // The dialog runs in the desktop's file-selection folder, which then follows the dialog.
    std::string former = std::filesystem::current_path().string();
    const char* selectDir = CWIN_GetFileSelectDir(mainWindow);
    if (selectDir && *selectDir) os::SetCurrentDirectory(selectDir);
    int chosen = FSELW_SelectFile("Choose new audit file...", "", types, path, sizeof path);
    if (chosen && path[0]) CWIN_SetFileSelectDir(mainWindow, os::DirName(path).c_str());
    os::SetCurrentDirectory(former);
    FSELW_DisposeTypeList(types);
    if (chosen && path[0]) {
        std::string name = path;
        size_t dot = name.rfind('.');
        name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".ADT";
        g_writingName = true;
        annexd::SetText(annexd::Find(mainWindow, "AuditIdentifier"), name);
        g_writingName = false;
    }
    S_UpdateAuditExecute(mainWindow);
    return result;
}

// The report is written under a hidden temporary name beside it and put in place once whole, so
// a report that cannot be written, or a run that is stopped, never leaves half a report nor
// spoils an earlier one of that name. A draft not put in place goes with the holder.
struct ReportDraft {
    std::string name;
    explicit ReportDraft(const std::string& path) {
        if (path.empty()) return;
        name = os::TemporaryTemplate(os::ResolvePath(path));
        int fd = ::mkstemp(name.data());
        if (fd < 0) name.clear();
        else ::close(fd);
    }
    ~ReportDraft() {
        if (!name.empty()) ::unlink(name.c_str());
    }
    ReportDraft(const ReportDraft&) = delete;
    ReportDraft& operator=(const ReportDraft&) = delete;
    bool PutInPlace(const std::string& path) {
        int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || ::rename(name.c_str(), os::ResolvePath(path).c_str()) != 0) return false;
        name.clear();
        return true;
    }
};

int S_ExecuteNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) S_RunNotesAudit(VOBJ_GetWindow(button));
    return result;
}

void S_EndRun(void* mainWindow, const char* alert) {
    WMGR_SetWaitState(mainWindow, 0);
    S_EnableAuditFile(mainWindow, 1);
    if (alert) annexd::Inform(alert);
}

// The stored attachments of one database into the session; false when the note list cannot be read.
bool S_ReadStored(AuditSession* session, AttachmentDbEntry* entry, AttachmentDbList* dbList) {
    HlLst* ids = NSFSTORE_GetListOfNoteIDs(entry, dbList);
    if (!ids) return false;
    for (HlLstElt* e = ids->head; e; e = e->next) {
        AuditItem* item = ATADT_NewAuditItem();
        if (!item) continue;
        ATADT_SetItemId(item, static_cast<const char*>(e->data));
        ATADT_SetItemLocation(item, entry->dbmsId);
        HlLstAdd(session->stored, item);
    }
    HlLstDestroy(ids);
    return true;
}

void S_DeleteStoredOrphans(AuditSession* session, AttachmentDbEntry* entry, AttachmentDbList* dbList) {
    HlLst* noteIds = HlLstCreate();
    if (!noteIds) return;
    HlLstSetDestroyFunc(noteIds, std::free);
    for (HlLstElt* e = session->storedOrphans->head; e; e = e->next) {
        auto* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        if (!block) continue;
        *block = static_cast<int32_t>(std::strtol(ATADT_GetItemId(static_cast<AuditItem*>(e->data)), nullptr, 10));
        HlLstAdd(noteIds, block);
    }
    if (HlLstGetCount(noteIds) > 0) NSFSTORE_DeleteListOfNotes(entry, dbList, noteIds);
    HlLstDestroy(noteIds);
}

}  // namespace

void NOTESAUDIT_SetProcs(void* mainWindow) {
    RES_SetNfy(annexd::Find(mainWindow, "AuditExecute"), S_ExecuteNfy);
    RES_SetNfy(annexd::Find(mainWindow, "AuditLoadIdentPBut"), S_BrowseNfy);
    RES_SetNfy(annexd::Find(mainWindow, "AuditReport"), S_OptionNfy);
    RES_SetNfy(annexd::Find(mainWindow, "AuditVerify"), S_OptionNfy);
    RES_SetNfy(annexd::Find(mainWindow, "AuditIdentifier"), S_IdentifierNfy);
    g_writingName = false;
}

void NOTESAUDIT_Init(void* mainWindow) {
    if (void* execute = annexd::Find(mainWindow, "AuditExecute")) VOBJ_Disable(execute);
}

void S_SetAuditStatus(void* mainWindow, const char* text) {
    annexd::SetText(annexd::Find(mainWindow, "AuditStatusBar"), text ? text : "");
    EVT_Flush();
}

void S_UpdateAuditExecute(void* mainWindow) {
    bool report = S_IsOn(mainWindow, "AuditReport"), verify = S_IsOn(mainWindow, "AuditVerify");
    bool blank = S_Blank(annexd::Text(annexd::Find(mainWindow, "AuditIdentifier")));
    bool enabled = report ? !blank : verify;
    if (void* execute = annexd::Find(mainWindow, "AuditExecute")) enabled ? VOBJ_Enable(execute) : VOBJ_Disable(execute);
    S_SetAuditStatus(mainWindow, report && blank ? kNeedFileName : "");
}

std::string S_GetAuditFileName(void* mainWindow) {
    void* field = annexd::Find(mainWindow, "AuditIdentifier");
    std::string name = annexd::Text(field);
    if (S_Blank(name)) {
        annexd::Inform(kNeedFileName);
        return "";
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    size_t at = name.find(".ADT");
    if (at == std::string::npos || at + 4 != name.size()) {
        name += ".ADT";
        g_writingName = true;
        annexd::SetText(field, name);
        g_writingName = false;
    }
    return annexd::Text(field);
}

void S_EnableAuditFile(void* mainWindow, int flag) {
    void* field = annexd::Find(mainWindow, "AuditIdentifier");
    void* browse = annexd::Find(mainWindow, "AuditLoadIdentPBut");
    void* colour = flag ? RES_Get("TEd", "DefBgColor") : RES_Get("annexd", "NotEditableBg");
    if (field && colour) VOBJ_SetBgColor(field, colour);
    for (void* object : {field, browse}) {
        if (!object) continue;
        VOBJ_SetEditable(object, flag);
        flag ? VOBJ_Enable(object) : VOBJ_Disable(object);
    }
    EVT_Flush();
}

void S_RunNotesAudit(void* mainWindow) {
    WMGR_SetWaitState(mainWindow, 1);
    S_EnableAuditFile(mainWindow, 0);
    bool report = S_IsOn(mainWindow, "AuditReport"), verify = S_IsOn(mainWindow, "AuditVerify");
    std::string file;
    int written = 0;
    if (report) {
        file = S_GetAuditFileName(mainWindow);
        if (file.empty()) return S_EndRun(mainWindow, nullptr);
    }
    ReportDraft draft(file);
    if (report) written = !draft.name.empty() && ATADT_WriteReportHeader(mainWindow, draft.name.c_str());
    std::string app;
    AppAttachmentInfo* info = ATMAIN_ShownAppInfo(mainWindow, &app);
    AttachmentDbList* dbList = info ? info->dbList : nullptr;
    if (!dbList)
        return S_EndRun(mainWindow, "The audit process cannot continue because the database catalog is not present.");
    int storedCount = 0, storedOrphans = 0, hostRows = 0, hostOrphans = 0;
    std::string skipped, kept;
    for (HlLstElt* e = dbList->entries ? dbList->entries->head : nullptr; e; e = e->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(e->data);
        AuditSession* session = ATADT_CreateAuditSession(mainWindow);
        if (!session) {
            WMGR_SetWaitState(mainWindow, 0);
            annexd::Inform("Could not initialize audit session.");
            S_EnableAuditFile(mainWindow, 1);
            return;
        }
        bool hostRead = ATADT_GetAttachmentWftiData(mainWindow, app.c_str(), session, entry->dbmsId) == 1;
        if (!S_ReadStored(session, entry, dbList)) {
            ATADT_DestroyAuditSession(mainWindow, session);
            return S_EndRun(mainWindow, "An error occurred while processing Notes data.\nCheck the error log for details.");
        }
        ATADT_CompareAuditLists(session);
        // Without the host's rows every stored attachment would look orphaned: nothing of this
        // database is deleted then, and the report says so.
        bool safe = hostRead && ATADT_IdsComparable(session);
        if (verify && safe) {
            S_DeleteStoredOrphans(session, entry, dbList);
            ATADT_DeleteOrphanedWftiData(mainWindow, app.c_str(), session);
        }
        if (report && written == 1) {
            written = hostRead ? ATADT_WriteReportOrphans(mainWindow, session, draft.name.c_str(), &storedCount,
                                                          &storedOrphans, &hostRows, &hostOrphans)
                               : ATADT_WriteReportSkipped(mainWindow, draft.name.c_str(), entry->dbmsId);
            // Ids that are not numbers cannot be matched safely: the orphans are listed but kept.
            if (written == 1 && verify && hostRead && !safe)
                written = ATADT_WriteReportKept(mainWindow, draft.name.c_str(), entry->dbmsId);
        }
        if (!hostRead) skipped += std::string(skipped.empty() ? "" : ", ") + entry->dbmsId;
        if (verify && hostRead && !safe) kept += std::string(kept.empty() ? "" : ", ") + entry->dbmsId;
        ATADT_DestroyAuditSession(mainWindow, session);
    }
    if (report && written == 1)
        written = ATADT_WriteReportTotals(mainWindow, draft.name.c_str(), storedCount, storedOrphans, hostRows, hostOrphans);
    if (report && written == 1 && !draft.PutInPlace(file)) written = 0;
    WMGR_SetWaitState(mainWindow, 0);
    S_EnableAuditFile(mainWindow, 1);
    std::string status;
    if (!skipped.empty()) status = "Host rows not read, nothing deleted: " + skipped;
    if (!kept.empty()) status += (status.empty() ? "" : "; ") + std::string("Ids not numbers, nothing deleted: ") + kept;
    if (!status.empty()) S_SetAuditStatus(mainWindow, status.c_str());
    if (report && written != 1) annexd::Inform("The audit report could not be written to " + file + ".");
    if (report && written == 1) ATADT_ShowReport(mainWindow, file.c_str(), "annexd", "ReportWin");
}
