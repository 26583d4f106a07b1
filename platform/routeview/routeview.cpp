// ROUTEVIEW and its families over the host emulator: application and desktop workflow
// information, attachment counts, workflow comments and work-unit status. Without the GUI kit
// nothing is drawn; each visible effect is written to the journal instead.
#include "platform/routeview/routeview.h"
#include "platform/routeview/routeview_internal.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/kit/kitjournal.h"
#include "platform/os/os.h"
#include "platform/rlx/internal.h"
#include "utilbox/parse.h"

// The host's row for one application, copied when the information is made: a later change in the
// host is not seen until it is made again.
struct RouteviewAppInfoRec {
    rlx::HostApplication app;
    std::string iniFile;
};


// The session is borrowed: ending the service frees this record and leaves the session open.
struct AttchServiceRec {
    QUORSESSION session = nullptr;
    std::string logicalName;
};

// kind is "T" or "D", and ownerKey is already in the form the attachments table is searched by, so
// the queries below bind both unchanged.
struct AttchArrayRec {
    AttchServiceRec* service = nullptr;
    std::string kind, ownerKey;
};

namespace routeview {

namespace {
// Guards g_journal alone. S_Journal takes no other lock while holding it, so it can be called with
// the global or the host mutex held.
std::mutex g_journalMutex;
std::vector<std::string> g_journal;
// Text, because the interval is read, held and written back as text and not calculated with here.
constexpr const char* kDefaultPollSeconds = "300";
}  // namespace

// The mail side takes the host's mutex while holding this one, so code that holds the host's mutex
// must not go on to take this one, or two threads could block each other.
std::recursive_mutex& GlobalMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<void*, std::vector<RouteviewGlobalInfoRec*>>& Globals() {
    static std::map<void*, std::vector<RouteviewGlobalInfoRec*>> globals;
    return globals;
}

// The caller must hold GlobalMutex for the call and for as long as it uses the record, since a
// termination on another thread may free it.
RouteviewGlobalInfoRec* CurrentGlobal(void* mainWindow) {
    auto& globals = Globals();
    auto it = globals.find(mainWindow);
    if (it != globals.end() && !it->second.empty()) return it->second.back();
    // A window of its own (a dialog of the main window): the information made last.
    RouteviewGlobalInfoRec* last = nullptr;
    // The map is ordered by window address, which says nothing about age, so serials are compared.
    // With serials 1 and 4 under one window and 3 under another, an unknown window gets record 4.
    for (auto& [window, records] : globals)
        for (RouteviewGlobalInfoRec* record : records)
            if (!last || record->serial > last->serial) last = record;
    return last;
}

// Hands out a copy, so the caller can read it while other threads go on adding lines.
std::vector<std::string> Journal() {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    return g_journal;
}

void ClearJournal() {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.clear();
}

// Kept in memory only where the kit keeps its journal (a test program).
void S_Journal(const std::string& line) {
    // Only ClearJournal shortens the list, so without this check it would grow for as long as the
    // program runs.
    if (!kit::KeepsJournal()) return;
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.push_back(line);
}

}  // namespace routeview

using routeview::S_Journal;

// Null stands alike for a missing name, an application the host does not know and a host that
// cannot be read; a caller cannot tell them apart.
ROUTEVIEWAPPINFO ROUTEVIEW_InitAppInfo(const char* iniFile, const char* appName) {
    if (!appName) return nullptr;
    try {
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        rlx::Statement st(rlx::HostDb(),
                          "SELECT logical_name, name, rlx_session, help_table, ext_error_table, frontend FROM applications "
                          "WHERE logical_name = ?");
        st.Bind(1, rlx::Upper(appName));
        if (!st.Step()) return nullptr;
        auto* info = new RouteviewAppInfoRec;
        // The values fill the structure by position, so the order of the columns in the SELECT has
        // to match the order of its members.
        info->app = {st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Int(5) != 0};
        info->iniFile = iniFile ? iniFile : "";
        return info;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void ROUTEVIEW_TerminateAppInfo(ROUTEVIEWAPPINFO info) { delete info; }

ROUTEVIEWGLOBALINFO ROUTEVIEW_InitGlobalInfo(void* mainWindow, const char* iniFile) {
    static long serial = 0;
    auto* info = new RouteviewGlobalInfoRec;
    info->mainWindow = mainWindow;
    info->iniFile = iniFile ? iniFile : "";
    // The INI file is read before the lock is taken: the record is still private to this call, and
    // other threads need not wait for the file.
    std::string poll = rlx::IniValue(info->iniFile, "WORKFLOW", "InboxPollSeconds");
    info->inboxPollSeconds = poll.empty() ? routeview::kDefaultPollSeconds : poll;
    info->emailProtocol = rlx::IniValue(info->iniFile, "WORKFLOW", "EmailProtocol");
    info->emailPostOffice = rlx::IniValue(info->iniFile, "WORKFLOW", "EmailPostOffice");
    info->emailInboxName = rlx::IniValue(info->iniFile, "WORKFLOW", "EmailInboxName");
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    // Counted under the lock, so serials are unique and rise in the order the records join the
    // map; CurrentGlobal relies on this.
    info->serial = ++serial;
    // Every record handed out stays valid until it is itself terminated: a second start for one
    // window adds a record and never frees the one an earlier caller holds.
    routeview::Globals()[mainWindow].push_back(info);
    return info;
}

void ROUTEVIEW_TerminateGlobalInfo(void* mainWindow, ROUTEVIEWGLOBALINFO* info) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    auto& globals = routeview::Globals();
    if (info && *info) {
        // Only a record this library made and has not yet freed is freed, whatever window holds it.
        for (auto it = globals.begin(); it != globals.end(); ++it) {
            auto& records = it->second;
            // Compares addresses only, so a pointer to no known record is not followed.
            auto found = std::find(records.begin(), records.end(), *info);
            if (found == records.end()) continue;
            records.erase(found);
            delete *info;
            // No empty list is left behind for the window. The erase ends the iterator's life, so
            // the loop must stop here.
            if (records.empty()) globals.erase(it);
            break;
        }
    } else {
        // Information never made by this caller: the window's own records end with the window.
        auto it = globals.find(mainWindow);
        if (it != globals.end()) {
            for (RouteviewGlobalInfoRec* record : it->second) delete record;
            globals.erase(it);
        }
    }
    // Cleared even when no record matched. A further call with the same variable therefore takes
    // the other branch and frees what the window still has.
    if (info) *info = nullptr;
}

// Looks up exactly this window, without CurrentGlobal's fallback, so a dialog with no record of
// its own saves nothing and gets 0.
int ROUTEVIEW_SaveWFValues(void* mainWindow, const char* iniFile) {
    RouteviewGlobalInfoRec values;
    {
        std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
        auto it = routeview::Globals().find(mainWindow);
        if (it == routeview::Globals().end() || it->second.empty()) return 0;   // nothing to save
        // Copied so that the file is written without holding the lock, and a termination meanwhile
        // does no harm.
        values = *it->second.back();
    }
    if (!iniFile || !*iniFile) return 1;
    // Written in every case, so an interval the file never held is stored as the default "300".
    int failed = ParseWriteValueNoFail(iniFile, "WORKFLOW", "InboxPollSeconds", values.inboxPollSeconds.c_str(), nullptr);
    const std::pair<const char*, const std::string*> mail[] = {{"EmailProtocol", &values.emailProtocol},
                                                              {"EmailPostOffice", &values.emailPostOffice},
                                                              {"EmailInboxName", &values.emailInboxName}};
    // An empty setting is skipped, which leaves any value already in the file as it is. Failures
    // are gathered, so one failed write does not keep the next from being tried.
    for (const auto& [key, value] : mail)
        if (!value->empty()) failed |= ParseWriteValueNoFail(iniFile, "WORKFLOW", key, value->c_str(), nullptr);
    return failed == 0 ? 0 : 1;
}

void* ROUTEVIEW_GetInboxWindow(void*) { return nullptr; }

ATTCHHANDLE ATTCH_Init(_ProfileRec*, QUORSESSION session, const char* logicalName) {
    std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
    if (!session || !rlx::IsLiveHandle(session, rlx::HandleKind::Session)) return nullptr;
    auto* service = new AttchServiceRec;
    service->session = session;
    service->logicalName = logicalName ? logicalName : "";
    return service;
}

void ATTCH_Terminate(ATTCHHANDLE handle) { delete handle; }

ATTCHARRAY ATTCH_CreateAttchArray(ATTCHHANDLE handle, const char* kind, const char* ownerKey) {
    if (!handle || !kind || !ownerKey || (std::string(kind) != "T" && std::string(kind) != "D")) return nullptr;
    auto* array = new AttchArrayRec;
    array->service = handle;
    array->kind = kind;
    // Both kinds are brought to one form of key here; HLWFC_DoWFlowCommentsExist converts its
    // document key the same way.
    array->ownerKey = std::string(kind) == "D" ? rlx::DocKeyId(rlx::DocKeyParts(ownerKey)) : rlx::TrimRight(ownerKey);
    return array;
}

void ATTCH_DestroyAttchArray(ATTCHARRAY array) { delete array; }

namespace {

// Asking for the other kind than the array was made for gives -1, not 0: a transaction array has
// no document count.
int S_Count(ATTCHARRAY array, const char* kind) {
    if (!array || array->kind != kind) return -1;
    try {
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        rlx::Statement st(rlx::HostDb(), "SELECT COUNT(*) FROM attachments WHERE owner_kind = ? AND owner_key = ? AND saved = 1");
        st.Bind(1, array->kind).Bind(2, array->ownerKey);
        // COUNT gives a row even when nothing matches, so no attachments is 0 and -1 is left for
        // failures.
        return st.Step() ? static_cast<int>(st.Int(0)) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

int ATTCH_GetNumTranAttach(ATTCHARRAY array) { return S_Count(array, "T"); }

int ATTCH_GetNumDocAttach(ATTCHARRAY array) { return S_Count(array, "D"); }

int ATTCH_SetWinLabel(void*, int count) {
    S_Journal("attachments label: " + std::to_string(count));
    return 0;
}

// Rows with saved = 1 stay, so the counts above do not change. Finding nothing to remove is also
// success (0).
int ATTCH_DeleteUnsavedAttachments(ATTCHARRAY array, const char* kind) {
    if (!array || !kind || array->kind != kind) return 1;
    try {
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        rlx::Statement st(rlx::HostDb(), "DELETE FROM attachments WHERE owner_kind = ? AND owner_key = ? AND saved = 0");
        st.Bind(1, array->kind).Bind(2, array->ownerKey);
        st.Run();
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

void HLWFC_OnDwinTerminate(void*) { S_Journal("document window closed"); }

void HLWFC_OnDwinTerminateWithoutSave(void*) { S_Journal("document window closed without saving"); }

// 0 also covers a session that is not open and a host that cannot be read, so it does not prove
// that there are no comments.
int HLWFC_DoWFlowCommentsExist(QUORSESSION session, const char* docKey) {
    if (!docKey) return 0;
    try {
        // Held over both the session check and the query, so code that takes the same mutex cannot
        // come between them.
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        if (!session || !rlx::IsLiveHandle(session, rlx::HandleKind::Session)) return 0;
        rlx::Statement st(rlx::HostDb(), "SELECT 1 FROM workflow_rows WHERE data_code = 'COMMENTS' AND key1 = ? LIMIT 1");
        st.Bind(1, rlx::DocKeyId(rlx::DocKeyParts(docKey)));
        return st.Step() ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void HLWFC_IndicateComments(void*, int exist) { S_Journal(exist ? "workflow comments shown" : "no workflow comments"); }

void WORKLIST_Refresh(void*, void*, int selected) { S_Journal(selected ? "work list refreshed (shown)" : "work list refreshed"); }

void WORKLIST_NAV_TerminateCommonData() {}

// key must be given but is not used further, and category appears only in the journal line, beside
// the category the host holds. An unknown unit returns 1 and leaves no line.
int GLIM_ShowWorkUnitStatus(const char* key, QUORSESSION session, const char* category, const char* workUnit) {
    if (!key || !workUnit) return 1;
    try {
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        if (!session || !rlx::IsLiveHandle(session, rlx::HandleKind::Session)) return 1;
        // Blanks are dropped wherever they stand, not just at the end: "AB 12 " is looked up as
        // "AB12".
        std::string unit;
        for (char c : std::string(workUnit))
            if (c != ' ') unit += c;
        rlx::Statement st(rlx::HostDb(), "SELECT category, status, assigned_to FROM work_units WHERE work_unit = ?");
        st.Bind(1, unit);
        if (!st.Step()) return 1;
        S_Journal("work unit " + unit + " (" + (category ? category : "") + "): category " + st.Text(0) + ", status " +
                  st.Text(1) + ", assigned to " + st.Text(2));
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}
