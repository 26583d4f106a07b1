// Shared window actions: a table or free-form window opened and filled with data from a buffer,
// a document window opened for a document key (with an organisation override), and the host's
// help for the window the user works in.
#include <cstring>
#include <string>

#include "dkl/tools/actn.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/datawin/hlp.h"
#include "dkl/datawin/oicom.h"
#include "dkl/datawin/push.h"
#include "platform/rlx/rlx.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

// Opens windows for callers that hold only a name or a document key, and gives back the window or
// null. The two data openers share S_OpenWithData, while ACTN_OpenDocumentWin goes from the key to
// a host document and from there to a window. Both run their steps in a lambda under TryInFrame
// and keep the window and document in variables outside it, so that after an error the code behind
// the lambda can see what was made and close it. The wait state is a flag and not a count, so one
// "off" there is enough wherever the error struck.
constexpr int kTableAction = 1004;
constexpr int kFormAction = FWIN_ACTION_OPENED;
// Positions within a document key: the type is read from 17 and the organisation part fills 40 to
// 43, with its closing zero at 44. A key that takes an override therefore needs a buffer of at
// least 45 bytes.
constexpr size_t kOrgOffset = 40, kTypeOffset = 17, kKeyEnd = 44;


// The data goes in after WIN_Init and before the action, so the action finds the view filled. NULL
// data is passed on as an empty text, and only an execute value of exactly 1 runs the action.
void* S_OpenWithData(void* caller, const char* name, const char* app, const char* data, int execute, bool table) {
    if (!name) return nullptr;
    void* mainWin = WMGR_GetMainWin();
    void* window = nullptr;
    bool ok = dkl_bits::TryInFrame("actn", [&] {
        WMGR_SetWaitState(mainWin, 1);
        window = table ? TWIN_OpenFromFile(name, caller, app, nullptr, 0) : FWIN_Open(name, caller, app, nullptr, 0);
        // Leaves the lambda, so the lines below can count on a window.
        if (!window) ERR_FailSilent();
        WIN_Init(window);
        WMGR_SetWaitState(mainWin, 0);
        if (table) GtiPopulateTableData(TWIN_GetTableView(window), data ? data : "", nullptr);
        else FftiPopulateFFormData(FWIN_GetFFView(window), data ? data : "", nullptr);
        if (execute == 1) {
            if (table) TWIN_ExecuteAction(window, kTableAction);
            else FWIN_Execute(window, kFormAction);
        }
        WMGR_SetWaitState(mainWin, 1);
        RES_NotifyData(window, 10001, nullptr);
        WMGR_SetWaitState(mainWin, 0);
        WIN_Show(window);
    });
    if (ok) return window;
    // The error may have come with the wait state on or off; an "off" while unlocked changes
    // nothing.
    WMGR_SetWaitState(mainWin, 0);
    if (window) WIN_Close(window);
    return nullptr;
}

void S_StatusHighlighted(const char* text) {
    STBAR_HighLightMsg();
    STBAR_SetMessage1(text);
}

// The host's message for a document it refused: the second document message when there are
// two or more, else the first; without any, the same from the first line of the first component.
std::string S_RefusalText(DTIDOC doc) {
    // Starts empty, so a document without any message gives an empty text, and the caller then
    // shows nothing.
    char text[512] = "";
    DTIITEM item = doc;
    if (DtiGetNumMessages(doc) <= 0) {
        DTICOMP comp = nullptr;
        DTILINE line = nullptr;
        if (DtiGetNthComponent(doc, &comp, 0, nullptr) == 0 && comp && DtiGetNthLine(comp, &line, 0, nullptr) == 0)
            item = line;
    }
    // Messages count from 0, so index 1 is the second one.
    if (item) DtiGetNthMessageText(item, DtiGetNumMessages(item) >= 2 ? 1 : 0, text);
    return text;
}

// Changes the caller's key in place. Bytes 40 to 44 are cleared first so that nothing of a longer
// old value remains: "AB" leaves "AB" and zeros, and "ABCDE" leaves "ABCD".
void S_ApplyOverride(char* key, const char* override) {
    if (!override || OICOM_IsStrSpaces(override) || !*override) return;
    std::memset(key + kOrgOffset, 0, kKeyEnd - kOrgOffset + 1);
    std::strncpy(key + kOrgOffset, override, 4);
    key[kKeyEnd] = '\0';
}

}  // namespace

void* ACTN_OpenTableWithData(void* caller, const char* name, const char* app, const char* data, int execute) {
    return S_OpenWithData(caller, name, app, data, execute, true);
}

void* ACTN_OpenFFormWithData(void* caller, const char* name, const char* app, const char* data, int execute) {
    return S_OpenWithData(caller, name, app, data, execute, false);
}

void* ACTN_OpenDocumentWin(char* docKey, const char* app, char mode, const char* override) {
    if (!docKey || !DtiVerifyDocKey(docKey)) {
        S_StatusHighlighted("Invalid doc. key - cannot open document window ");
        return nullptr;
    }
    S_ApplyOverride(docKey, override);
    void* mainWin = WMGR_GetMainWin();
    DTIDOC doc = nullptr;
    void* window = nullptr;
    std::string refusal;
    bool ok = dkl_bits::TryInFrame("actn", [&] {
        WMGR_SetWaitState(mainWin, 1);
        QUORSESSION session = CWIN_AppGetQUORSession(mainWin, app);
        // A plain return counts as success for TryInFrame, so the code below tells this case apart
        // by the null document and shows no message.
        if (!session) {
            WMGR_SetWaitState(mainWin, 0);
            return;
        }
        doc = DtiCreateDocument(session, docKey);
        if (!doc) ERR_FailSilent();
        // The interface's flag 1 opens the host's stored document (0 would make a new one).
        if (mode == 'R') DtiOpenDocumentForRead(doc, 1);
        else DtiOpenDocument(doc, 1);
        WMGR_SetWaitState(mainWin, 0);
        // Statuses 0 and 1 go on to the window. From 2 on the lambda ends normally with no window,
        // and the text kept here is shown after it.
        if (DtiGetEZStatus(doc) >= 2) {
            refusal = S_RefusalText(doc);
            return;
        }
        WMGR_SetWaitState(mainWin, 1);
        std::string type(docKey + kTypeOffset);
        std::string module = WMGR_TranslateModuleName(type.c_str());
        if (!RES_IsModuleLoaded(module.c_str())) RES_LoadModule(module.c_str(), (module + ".DAT").c_str());
        window = DWIN_LoadDoc(doc, mainWin, app, 0);
        if (!window) ERR_FailSilent();
        WIN_Init(window);
        DWIN_SetDocKey(window, docKey);
        RES_NotifyData(window, 10001, nullptr);
        WMGR_SetWaitState(mainWin, 0);
        // Set after the load and the refresh, so that a change mark left by either does not stay
        // on the document.
        DtiSetDocumentChangeStatus(doc, ' ');
        DWIN_PutLabelOnDocWin(window, doc);
        WIN_Show(window);
    });
    WMGR_SetWaitState(mainWin, 0);
    // The document stays open here because the window goes on using it; every other way out closes
    // it below.
    if (ok && window) return window;
    if (ok && doc && !refusal.empty()) {
        S_StatusHighlighted(refusal.c_str());
        EVT_Flush();
    }
    if (window) WIN_Close(window);
    if (doc) {
        WMGR_SetWaitState(mainWin, 1);
        DtiCloseDocument(&doc, nullptr);
        WMGR_SetWaitState(mainWin, 0);
    }
    return nullptr;
}

int ACTN_ShowHelp(void* window) {
    if (!window) return 0;
    if (CLASS_IsSubclass(RES_GetClass(window), TWIN_Class())) {
        GTIVIEW view = TWIN_GetTableView(window);
        if (!view) return 0;
        HLP_ShowHostHelp(window, GtiGetTableName(view));
        return 1;
    }
    if (DWIN_IsDWin(window) && DWIN_GetDoc(window)) {
        const char* key = DWIN_GetDocKey(window);
        if (!key) return 0;
        const char* type = key + kTypeOffset;
        // A key with an empty or blank type part falls back to the text at the start of the key.
        HLP_ShowHostHelp(window, *type && !OICOM_IsStrSpaces(type) ? type : key);
        return 1;
    }
    return 0;
}
