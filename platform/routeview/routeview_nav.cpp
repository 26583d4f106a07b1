// ROUTEVIEW's windows for the desktop: the navigator's in-box and work list, manual routing and
// notification, workflow options, comments and attachments windows. Nothing is drawn: what would
// be shown goes to the journal, with what the host knows of the work unit.
#include <cstring>

#include "platform/kit/kit.h"
#include "platform/rlx/internal.h"
#include "platform/routeview/routeview.h"
#include "platform/routeview/routeview_internal.h"

// The navigator's registration calls, when the running program has a navigator.
void HLNAV_RegisterActObjHandler(int index, HLNAV_TreeHandler handler) __attribute__((weak));
// Weak symbols that nothing defines have a null address, so S_Register must test them before
// calling.
void HLNAV_RegisterActObjMenuHandler(int index, HLNAV_MenuHandler handler) __attribute__((weak));
void HLNAV_RegisterActObjMenuUpdateHandler(int index, HLNAV_MenuUpdateHandler handler) __attribute__((weak));

namespace {

constexpr int kInboxIndex = 2;
constexpr int kWorklistIndex = 4;
// Other event values count as a refresh in both tree handlers.
constexpr int kEventNodeSelected = 217;

// A null object, a null name and an empty name all become "?", so the journal text is never built
// from a null pointer.
std::string S_Name(void* object) {
    const char* name = object ? RES_GetName(object) : nullptr;
    return name && *name ? name : "?";
}

void S_InboxTree(void*, int event, void*) {
    routeview::S_Journal(event == kEventNodeSelected ? "in-box shown in the navigator" : "in-box refreshed");
}

void S_WorklistTree(void*, int event, void*) {
    routeview::S_Journal(event == kEventNodeSelected ? "work list shown in the navigator" : "work list refreshed");
}

void S_Menu(void*, int menuId, void*) { routeview::S_Journal("navigator menu " + std::to_string(menuId)); }

void S_MenuUpdate(void*, void*) {}

// Registration is all or nothing: with one of the three calls undefined, none is made and the
// journal says so.
void S_Register(int index, HLNAV_TreeHandler tree, const char* what) {
    if (!HLNAV_RegisterActObjHandler || !HLNAV_RegisterActObjMenuHandler || !HLNAV_RegisterActObjMenuUpdateHandler) {
        routeview::S_Journal(std::string(what) + ": no navigator to register with");
        return;
    }
    HLNAV_RegisterActObjHandler(index, tree);
    HLNAV_RegisterActObjMenuHandler(index, S_Menu);
    HLNAV_RegisterActObjMenuUpdateHandler(index, S_MenuUpdate);
    routeview::S_Journal(std::string(what) + " registered with the navigator");
}

// The work unit of a document key or of an 18-byte work-unit key; empty when the host has none.
struct WorkUnit {
    std::string id, category, status, owner;
};

// "SUSF" means key is a document key; any other category means it is a work-unit key. The key is
// not tested for null here, so callers must do that. The host lock is held until the row has been
// copied out.
WorkUnit S_FindWorkUnit(const std::string& category, const char* key) {
    WorkUnit unit;
    std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
    std::string sql = "SELECT work_unit, category, status, assigned_to FROM work_units WHERE ";
    std::string value;
    if (category == "SUSF") {
        sql += "doc_key = ?";
        value = rlx::DocKeyId(rlx::DocKeyParts(key));
    } else {
        sql += "work_unit = ?";
        // Up to 4 characters come from offset 0 and up to 12 from offset 5, each ending early at a
        // zero byte, then losing trailing blanks. "INVA", a zero byte and "P00000002   " give
        // "INVAP00000002". Offset 5 is read even when the first part is short, so the buffer must
        // reach that far.
        value = rlx::TrimRight(std::string(key, strnlen(key, 4))) + rlx::TrimRight(std::string(key + 5, strnlen(key + 5, 12)));
    }
    rlx::Statement st(rlx::HostDb(), sql.c_str());
    st.Bind(1, value);
    // The SELECT's column order must match WorkUnit's member order. Without a row the id stays
    // empty, which is what ROUTEVIEW_ManualRoute tests.
    if (st.Step()) unit = {st.Text(0), st.Text(1), st.Text(2), st.Text(3)};
    return unit;
}

}  // namespace

// Here 1 means success, unlike ROUTEVIEW_ManualRoute, where 0 does. HostDb is called only to find
// out whether it throws.
int ROUTEVIEW_LibInit() {
    try {
        rlx::HostDb();
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// Returns 0 when the unit is found, and 1 for a null category or key, an unknown unit or a host
// exception. The unit is only looked up and journaled; its row is not changed.
int ROUTEVIEW_ManualRoute(const char* appName, const char* category, const char* key) {
    if (!category || !key) return 1;
    try {
        WorkUnit unit = S_FindWorkUnit(category, key);
        if (unit.id.empty()) {
            routeview::S_Journal("manual route: no work unit in workflow");
            return 1;
        }
        routeview::S_Journal("manual route of " + std::string(appName ? appName : "") + ": work unit " + unit.id +
                             " (" + unit.category + "), status " + unit.status + ", assigned to " + unit.owner);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

void ROUTEVIEW_ManualNfy(void* window) { routeview::S_Journal("manual notification from " + S_Name(window)); }

void ROUTEVIEW_SetupOptions() { routeview::S_Journal("workflow options"); }

// The handle is only tested for null. The answer 0 covers both a table that is not listed and a
// failed query.
int ATTCH_IsOpenTable(ATTCHHANDLE handle, const char* tableName) {
    if (!handle || !tableName) return 0;
    try {
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        rlx::Statement st(rlx::HostDb(), "SELECT 1 FROM code_tables WHERE table_name = 'ATTCHTBL' AND code_key = ? LIMIT 1");
        st.Bind(1, rlx::Upper(rlx::TrimRight(tableName)));
        return st.Step() ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void ATTCH_LoadInit(void* window) { routeview::S_Journal("attachments window for " + S_Name(window)); }

void HLWFC_AddComments(void* window) { routeview::S_Journal("add workflow comments for " + S_Name(window)); }

void HLWFC_ViewComments(void* window) { routeview::S_Journal("view workflow comments for " + S_Name(window)); }

void WORKLIST_NAV_InitCommonData() { routeview::S_Journal("work list started"); }

void WORKLIST_NAV_Init(void*, void*, void*) { S_Register(kWorklistIndex, S_WorklistTree, "work list"); }

void INBOX_NAV_Init(void*, void*, void*) { S_Register(kInboxIndex, S_InboxTree, "in-box"); }

void INBOX_NAV_InitCommonData() { routeview::S_Journal("in-box started"); }

void INBOX_NAV_TerminateCommonData() { routeview::S_Journal("in-box ended"); }

void WORKLIST_HandleManualRoute(void* navigatorWindow) {
    routeview::S_Journal("manual route from the work list of " + S_Name(navigatorWindow));
}

// A press is answered without touching the button, so a null button is accepted there; other
// events get BUT_DefNfy's result.
int INBOX_TButNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        routeview::S_Journal("in-box opened");
        return 1;
    }
    return BUT_DefNfy(button, event);
}
