// The document window class: loading a document's window, its key and labels, the document
// requests of the menu bar, the questions before unsaved changes are lost, and the class
// procedure that keeps the error-box source and closes the document with the window.
#include "wkres/appwin/dwin.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/nfy.h"
#include "dkl/datawin/oicom.h"
#include "dkl/shell/stnote.h"
#include "wkres/widgets/widgets.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

// The class procedure is not set here; DWIN_Install hands this record and DWIN_DefNfy over
// together. The record's address is the class identity, so DWIN_GetNamedDWin can compare pointers.
CLASS_Rec g_dwinClass = {"DWIN", nullptr, sizeof(DWinRec), 0, nullptr, 0, nullptr, nullptr, nullptr};

// Room for 16 characters and the closing NUL. The blocks in the action array have this size, so a
// longer name in the map would be cut by snprintf.
enum { ACTION_NAME_SIZE = 17 };
// Each offset is the one before plus its width: 0+5=5, 5+5=10, 10+7=17, up to 40+5=45, the key's
// full length. The two tables must change together. Part 3 (bytes 17 to 21) also chooses the
// window's module and names its defaults file.
const int kKeyOffset[7] = {0, 5, 10, 17, 22, 27, 40};
const int kKeyWidth[7] = {5, 5, 7, 5, 5, 13, 5};

// The checked cast behind the accessors: a null or a window of another class comes back as null,
// and the callers turn that into 0, null or no action.
DWinRec* S_DWin(void* window) { return DWIN_IsDWin(window) ? static_cast<DWinRec*>(window) : nullptr; }

// Part n of a 45-byte key (its text up to the first NUL, within the part's width).
std::string S_KeyPart(const char* key, int n) {
    // The width limit is needed because a part that fills its width has no NUL of its own and
    // would run into the next part. n must be 0 to 6; it indexes the tables unchecked.
    if (!key) return std::string();
    const char* p = key + kKeyOffset[n];
    return std::string(p, strnlen(p, kKeyWidth[n]));
}

// A text formatted with the key's first six parts.
std::string S_FormatWithKey(const char* format, const char* key) {
    // The format may use fewer than six conversions, but each must be a %s. Longer results are cut
    // at 511 characters. A null key gives six empty parts.
    char out[512];
    std::snprintf(out, sizeof out, format, S_KeyPart(key, 0).c_str(), S_KeyPart(key, 1).c_str(),
                  S_KeyPart(key, 2).c_str(), S_KeyPart(key, 3).c_str(), S_KeyPart(key, 4).c_str(),
                  S_KeyPart(key, 5).c_str());
    return out;
}

// The spaces are removed in place, which shortens the text but not the string's recorded size.
// Returning through c_str() drops what is left behind the new NUL.
std::string S_Collapsed(std::string text) {
    std::string copy = text;
    OICOM_StripAllSpaces(copy.data());
    return copy.c_str();
}

const char* S_DocKeyText(DTIDOC doc) { return doc ? DtiGetDocumentKey(doc) : nullptr; }

// At most 15 characters of the status are kept. A missing document and one with an empty status
// both read "NEW", while other code tests the raw empty text to recognise such a document.
std::string S_DocWinStatusText(DTIDOC doc) {
    std::string status = doc ? std::string(DtiGetStatusText(doc)).substr(0, 15) : std::string();
    return status.empty() ? "NEW" : status;
}

// A label format does two jobs: it writes the status bar's second message and returns the window
// title. The VStr returned is new, and DWIN_PutLabelOnDocWin disposes of it. With status HOLD and
// 12 lines while the first document line is selected, the message ends in "Ln 1/12".
VStr* S_DocLabel(void* window) {
    DTIDOC doc = DWIN_GetDoc(window);
    std::string status = S_DocWinStatusText(doc);
    char msg[128];
    if (CWIN_IsFirstDocLineSel(window)) {
        DTICOMP comp = nullptr;
        if (doc) DtiGetComponent(doc, &comp, "DOCD", nullptr);
        int lines = comp ? DtiGetNumLines(comp) : 0;
        // The total is shown when the "DOCD" component was found and has lines; otherwise "/0"
        // would appear, so the text stops at "Ln 1".
        if (lines > 0) std::snprintf(msg, sizeof msg, "Status: %-8s Ln 1/%d", status.c_str(), lines);
        else std::snprintf(msg, sizeof msg, "Status: %-8s Ln 1", status.c_str());
    } else {
        std::snprintf(msg, sizeof msg, "Status: %-8s", status.c_str());
    }
    STBAR_SetMessage2(msg);
    return VSTR_NewFromStr(DWIN_KeyTitle(DWIN_GetDocKey(window)).c_str());
}

// The batch counterpart of S_DocLabel, with the same contract but no line position.
VStr* S_BatchLabel(void* window) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Status: %-8s", S_DocWinStatusText(DWIN_GetDoc(window)).c_str());
    STBAR_SetMessage2(msg);
    return VSTR_NewFromStr(DWIN_KeyTitle(DWIN_GetDocKey(window)).c_str());
}

// Attaches the document: key buffer, pending flag, label format, batch flag, action array.
void S_InitDKLData(DWinRec* d, DTIDOC doc, int kind) {
    d->doc = doc;
    // The window keeps its own copy of the key, so DWIN_SetDocKey can change what the title shows
    // without touching the document. calloc leaves the parts empty when the document has no key.
    d->key = static_cast<char*>(std::calloc(DOCKEY_SIZE, 1));
    if (const char* key = S_DocKeyText(doc)) std::memcpy(d->key, key, DOCKEY_SIZE);
    d->pending = 0;
    // Kind 2 is what DtiVerifyDocKey returned for a batch key; the flag and the label format must
    // agree on it.
    d->batch = kind == 2 ? 1 : 0;
    d->labelFormat = kind == 2 ? S_BatchLabel : S_DocLabel;
    d->actions = ARR_New();
    if (!d->actions) {
        STBAR_SetMessage1("DWIN: Array creation allocation failed in S_InitDKLData");
        return;
    }
    char* open = static_cast<char*>(std::calloc(ACTION_NAME_SIZE, 1));
    if (!open) {
        STBAR_SetMessage1("DWIN: Memory allocation failed in S_InitDKLData");
        return;
    }
    // The array starts with "OPEN", so DWIN_GetLastDocAction has an answer before the first named
    // request.
    std::strcpy(open, "OPEN");
    ARR_Set(d->actions, ARR_Append(d->actions, sizeof(void*)), open);
}

// Each entry is a block of its own from calloc, so the entries are freed before the array that
// holds their addresses. Clearing the pointer keeps a second closing event from freeing them
// again.
void S_FreeActions(DWinRec* d) {
    for (int i = 0; i < ARR_Count(d->actions); ++i) std::free(ARR_Get(d->actions, i));
    ARR_Dispose(d->actions);
    d->actions = nullptr;
}

// An empty name means the request is run but leaves no entry in the action array.
struct ActionMapEntry {
    int menuId, request;
    const char* name;
};
// The request is the menu id less 2000, with two exceptions: 2050 gives 32, like 2032, and 2062
// gives 42, like 2042. Code that must tell 2050 from 2032 therefore has to look at the menu id, as
// DWIN_ExecuteDTIRequest does.
const ActionMapEntry kActionMap[] = {
    {2001, 1, ""}, {2004, 4, ""}, {2005, 5, ""}, {2032, 32, "APRV"}, {2033, 33, ""}, {2035, 35, "DELET"},
    {2036, 36, ""}, {2037, 37, "EDIT"}, {2039, 39, ""}, {2041, 41, "HOLD"}, {2042, 42, ""},
    {2044, 44, "OVRD"}, {2045, 45, "UOVRD"}, {2048, 48, "QUEUE"}, {2049, 49, "RUN"}, {2050, 32, "APRV"},
    {2052, 52, "SCHED"}, {2053, 53, ""}, {2055, 55, "UAPRV"}, {2057, 57, "UNDEL"}, {2058, 58, ""},
    {2059, 59, "SAVE"}, {2060, 60, ""}, {2061, 61, ""}, {2062, 42, ""},
};

// The request of a menu command (0: none); a named request is recorded in the action array.
int S_DtiActionMap(void* window, int menuId) {
    // The name is recorded at the lookup, before the request runs, so an entry tells what was
    // asked for and not that it succeeded.
    for (const ActionMapEntry& e : kActionMap) {
        if (e.menuId != menuId) continue;
        if (*e.name) {
            DWinRec* d = S_DWin(window);
            if (!d || !d->actions) {
                STBAR_SetMessage1("DWIN: Null Document Action Array Ptr");
            } else if (char* block = static_cast<char*>(std::calloc(ACTION_NAME_SIZE, 1))) {
                std::snprintf(block, ACTION_NAME_SIZE, "%s", e.name);
                ARR_Set(d->actions, ARR_Append(d->actions, sizeof(void*)), block);
            } else {
                STBAR_SetMessage1("DWIN: Memory allocation failure in S_DtiActionMap");
            }
        }
        // The request is returned even when its name could not be recorded; a failed allocation
        // costs the record, not the command.
        return e.request;
    }
    return 0;
}

// The result is a position in the "ConfirmClose" message list. Position 0 there holds the format,
// so 0 can stand for "no question" here. 2049 and 2050 share question 5.
int S_CloseQuestionIndex(int menuId) {
    switch (menuId) {
    case 2035: return 1;
    case 2036: return 2;
    case 2041: return 3;
    case 2059: return 4;
    case 2049:
    case 2050: return 5;
    case 2052: return 6;
    default: return 0;
    }
}

// These requests bring another document in place of the current one. They need the unsaved-changes
// question first and end in S_ReplaceWindow instead of a refresh.
bool S_IsLoadRequest(int request) { return request == 4 || request == 5 || request == 60 || request == 61; }

const char* S_MsgListEntry(const char* list, int n) { return RES_GetListString("msgs", list, n); }

int S_AskYesNo(const std::string& text) {
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    // The alert is released here, after its answer is taken, so callers get a plain number to
    // compare with ALRTW_YES.
    ALRTW_Release(alert);
    return answer;
}

// True when nothing would be lost: there is no document, its change status is ' ' or 'R', or its
// access mode is 'R'. Status 'C', set on a fresh copy by S_ReplaceWindow, counts as changed, so
// closing the copy asks first unless its access mode is 'R'.
bool S_Unchanged(DTIDOC doc) {
    if (!doc) return true;
    char change = DtiGetDocumentChangeStatus(doc);
    return change == ' ' || change == 'R' || DtiGetAccessMode(doc) == 'R';
}

// Runs one request of the transaction interface on the window's document.
int S_RunRequest(void* window, DTIDOC* newDoc, char mode, int request) {
    // A local handle, passed by address to DtiWorkflowDocument; the request then runs on whatever
    // handle that call leaves here. The window's own handle is not changed.
    DTIDOC doc = DWIN_GetDoc(window);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "dwin", "DWIN_ExecuteDTIRequest", "dkl", "executing a DTI request");
    int failed = ElogCatch(&rec, [&] {
        if (!S_IsLoadRequest(request)) {
            if (void* list = DWIN_GetFocusPnlst(window)) PNLST_RemoveFirstNewLine(list);
        } else if (DtiWorkflowDocument(&doc, &rec) != 0) {
            // A failed workflow step counts as a failure of the whole, and the request itself is
            // not run.
            return 1;
        }
        return DtiExecuteAction(doc, newDoc, mode, request, DtiGetQUORSession(doc), &rec);
    });
    // Failure is passed on here and not by the return value, which is 0 on the path that returns.
    // Callers therefore do not test it.
    if (failed) wkres::FailHostStep(&rec);
    return 0;
}

// Once the host holds the imported document (nothing unsaved, no error), its file goes.
void S_ForgetStoredImport(void* window, DTIDOC doc) {
    DWinRec* d = S_DWin(window);
    // All of these must hold before the file is deleted: with an EZ status of 2 or more, or
    // changes still pending, the import file may be the sole copy of the data.
    if (!d || !d->importFile || !doc || DtiGetEZStatus(doc) >= 2 || DtiGetDocumentChangeStatus(doc) != ' ') return;
    os::RemoveFile(d->importFile);
    std::free(d->importFile);
    d->importFile = nullptr;
}

void S_RefreshDocWin(void* window) {
    // The null data matters: on 10001 without data DWIN_DefNfy fetches the document's messages
    // into the error box.
    RES_NotifyData(window, 10001, nullptr);
    CWIN_UpdateDynED(window, 3083);
}

// The new document of a load or copy request replaces the window.
void S_ReplaceWindow(void* window, DTIDOC newDoc, int request) {
    // The key is copied out first, because closing the old window frees its key buffer and the new
    // window needs the value. The application name below is copied for the same reason.
    char key[DOCKEY_SIZE];
    std::memcpy(key, DWIN_GetDocKey(window), DOCKEY_SIZE);
    if (request == 33) std::memcpy(key, S_DocKeyText(DWIN_GetDoc(window)), DOCKEY_SIZE);
    std::string app = CWIN_GetLogicalAppName(window) ? CWIN_GetLogicalAppName(window) : "";
    void* mainWin = WMGR_GetMainWin();
    // The wait state is put on the main window, since the document window goes away before the
    // load is over.
    WMGR_SetWaitState(mainWin, 1);
    HLWFC_OnDwinTerminate(window);
    DWinRec* d = S_DWin(window);
    // The old document is dealt with here, closed for a copy and destroyed for a load, and the
    // handle cleared before WIN_Close. Otherwise the closing branch of DWIN_DefNfy would close it
    // a second time.
    if (request == 33) DtiCloseDocument(&d->doc, nullptr);
    else DtiDestroyDocument(&d->doc);
    d->doc = nullptr;
    WIN_Close(window);
    void* next = DWIN_LoadDoc(newDoc, mainWin, app.c_str(), 0);
    WMGR_SetWaitState(mainWin, 0);
    // By now the old window is gone, so a failed load leaves neither window.
    if (!next) return;
    WIN_Init(next);
    // This replaces the key that DWIN_LoadDoc took from the new document. It must come before the
    // label is put on, because the title is built from the window's key.
    DWIN_SetDocKey(next, key);
    RES_NotifyData(next, 10001, nullptr);
    // 'C' makes S_Unchanged report a copy as changed, so it is not dropped without a question; a
    // loaded document starts as unchanged.
    DtiSetDocumentChangeStatus(newDoc, request == 33 ? 'C' : ' ');
    DWIN_PutLabelOnDocWin(next, newDoc);
    EVT_Refresh();
    EVT_Flush();
    WIN_Show(next);
}

// The notifier client's procedure: the application is quitting.
void S_DocWinQuitClient(NFIER_Client* client, void*) {
    void* window = client ? client->data : nullptr;
    if (!window) return;
    void* root = WIN_GetRoot(window);
    // Status 1 means the user already refused to quit at another window, so this one stays open
    // and asks nothing.
    if (root && CWIN_GetQuitStatus(root) == 1) return;
    // 10003 goes out before the change status is read; the other two confirmations keep the same
    // order.
    RES_Notify(window, 10003);
    DTIDOC doc = DWIN_GetDoc(window);
    if (doc && !S_Unchanged(doc)) {
        const char* format = RES_GetString("msgs", "UnsavedAppQuit");
        std::string text = S_Collapsed(S_FormatWithKey(
            format ? format : "Document %s %s %s %s %s %s changes won't be saved. Quit, nevertheless ?", DWIN_GetDocKey(window)));
        if (S_AskYesNo(text) != ALRTW_YES) {
            // The refusal is stored on the root window, where the clients of the remaining
            // document windows find it.
            if (root) CWIN_SetQuitStatus(root, 1);
            return;
        }
        // An empty status text marks a document without a status yet. Its changes are being given
        // up, so its unsaved attachments are deleted too.
        if (DWIN_GetAttachArray(window) && !*DtiGetStatusText(doc))
            ATTCH_DeleteUnsavedAttachments(static_cast<ATTCHARRAY>(DWIN_GetAttachArray(window)), "D");
    }
    WIN_Close(window);
}

void S_AddDocWinQuitClient(void* window) {
    // Reached on creation and again on event 10059, so the test is repeated here rather than in
    // the callers.
    if (CWIN_IsRegisterWithNfier(window) != 1) return;
    void* root = WIN_GetRoot(window);
    wkres::AttachQuitClient(window, root ? CWIN_GetNotifier(root) : nullptr, S_DocWinQuitClient);
}

void S_DocWinActivated(void* window) {
    // A window without a document must not become the last active one or the source of the error
    // box.
    if (!DWIN_GetDoc(window)) return;
    CWIN_SetLastActiveWin(window);
    EBOX_SetSourceWin(window, 1);
}

// Trailing blanks are dropped because the type becomes both a file name and a section: "ABC  "
// gives ABCDFT.INI and [ABC].
std::string S_DocWinType(void* window) {
    std::string type = S_KeyPart(DWIN_GetDocKey(window), 3);
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return type;
}

void S_ReportDefaults(const char* text) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "dwin", "S_DocLoadDefaults", "dkl", text);
    // The same text goes to the log as a failure and to the user as a plain notice.
    rec.severity = ELOG_FAILURE;
    ElogReport(&rec);
    wkres::Alert(ALRTW_INFO, text);
}

// True when the file (found along HL_PATH) has a "[section]" line.
bool S_HasDefaultsSection(const std::string& file, const std::string& section) {
    std::string path = os::FindFile(file, os::SearchPath("HL_PATH"));
    std::string text;
    // A missing or unreadable file counts as having no section, which makes S_DocSaveDefaults try
    // to create it.
    if (path.empty() || !os::ReadWholeFile(path, text)) return false;
    std::string header = "[" + section + "]";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // The last line may lack a newline: find then gives npos, the rest of the text is taken,
        // and the loop ends below after the comparison.
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (STR_CompareNoCase(line.c_str(), header.c_str()) == 0) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// The fields' values go into the defaults file in one rewrite: a failure or a stop leaves the
// file with all of them or with the ones it had. A failure is told, and the window keeps its
// values to be saved again.
void S_DocSaveDefaults(void* window) {
    std::string type = S_DocWinType(window);
    // Without a type there is neither a file name nor a section, so nothing is saved and nothing
    // is reported.
    if (type.empty()) return;
    std::string file = type + "DFT.INI";
    // The section is created only when the search did not find it; an existing one is left as it
    // is.
    bool saved = S_HasDefaultsSection(file, type) || ParseCreateSection(file.c_str(), type.c_str(), nullptr) == 0;
    if (saved) {
        // The batch must exist before the event is sent, so that the values written by the panel
        // lists are gathered into it, and Commit must follow the event.
        ParseFileBatch batch(file.c_str());
        NPANL_PropagateOnce(window, 10043);   // each panel list: its first line
        saved = batch.Commit();
    }
    if (!saved) S_ReportDefaults(("The default fields could not be saved to " + file + ".").c_str());
}

// The defaults file is only read: it may be read-only.
void S_DocLoadDefaults(void* window) {
    std::string type = S_DocWinType(window);
    // Each way out below clears the wait state before a message is shown, so the user is not asked
    // to answer under a wait cursor.
    WMGR_SetWaitState(window, 1);
    std::string path = os::FindFile(type + "DFT.INI", os::SearchPath("HL_PATH"));
    char text[128];
    bool found = false;
    if (!path.empty()) {
        std::ifstream in(path);
        if (!in) {
            std::snprintf(text, sizeof text, "Cannot open defaults for [%s]", type.c_str());
            WMGR_SetWaitState(window, 0);
            S_ReportDefaults(text);
            return;
        }
        std::string line;
        const std::string section = "[" + type + "]";
        while (std::getline(in, line)) {
            line.resize(os::Utf8Prefix(line, 255));   // lines of at most 255 characters
            size_t start = line.find_first_not_of(" \t");
            // Skipping blank lines also keeps npos out of the substr below. For " [ABC] \r" start
            // is 1 and end is 5, so the five characters "[ABC]" are compared.
            if (start == std::string::npos) continue;
            size_t end = line.find_last_not_of(" \t\r");
            if (STR_CompareNoCase(line.substr(start, end - start + 1).c_str(), section.c_str()) == 0) {
                found = true;
                break;
            }
        }
    }
    // A missing file and a missing section end here alike, with the same message.
    if (!found) {
        std::snprintf(text, sizeof text, "Cannot locate defaults for [%s]", type.c_str());
        WMGR_SetWaitState(window, 0);
        S_ReportDefaults(text);
        return;
    }
    // This function only checks that the section is there; the panel lists fetch their own values
    // when they get 10044.
    NPANL_PropagateOnce(window, 10044);
    WMGR_SetWaitState(window, 0);
}

}  // namespace

int DWIN_Install() {
    return wkres::InstallAppWindowClass(g_dwinClass, "DWIN", DWIN_DefNfy);
}

int DWIN_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
CLASS_Rec* DWIN_Class() { return &g_dwinClass; }
void* DWIN_Create() { return CLASS_NewObject(&g_dwinClass); }
int DWIN_IsDWin(const void* window) { return wkres::IsOfClass(window, g_dwinClass) ? 1 : 0; }

// The accessors share one rule: on a window of another class a getter gives null or 0 and a setter
// does nothing. Setters return the window they were given.
DTIDOC DWIN_GetDoc(void* w) { return S_DWin(w) ? S_DWin(w)->doc : nullptr; }
// The document held before is neither closed nor released here. Whatever handle is stored last is
// closed with the window.
void* DWIN_SetDoc(void* w, DTIDOC doc) { if (S_DWin(w)) S_DWin(w)->doc = doc; return w; }
int DWIN_GetDocPending(void* w) { return S_DWin(w) ? S_DWin(w)->pending : 0; }
void* DWIN_SetDocPending(void* w, int f) { if (S_DWin(w)) S_DWin(w)->pending = f; return w; }
int DWIN_GetIsBatch(void* w) { return S_DWin(w) ? S_DWin(w)->batch : 0; }
void* DWIN_SetIsBatch(void* w, int f) { if (S_DWin(w)) S_DWin(w)->batch = f; return w; }
// This points into the window's own buffer, which is freed on closing; copy the key if it must
// outlive the window.
char* DWIN_GetDocKey(void* w) { return S_DWin(w) ? S_DWin(w)->key : nullptr; }
void* DWIN_SetDocKey(void* w, const char* key) {
    // DOCKEY_SIZE bytes are copied whatever the text's length, so key must be a full key buffer
    // and not a short string.
    if (S_DWin(w) && S_DWin(w)->key && key) std::memcpy(S_DWin(w)->key, key, DOCKEY_SIZE);
    return w;
}
int DWIN_GetDocFullName(void* w) { return S_DWin(w) ? S_DWin(w)->fullName : 0; }
void* DWIN_SetDocFullName(void* w, int n) { if (S_DWin(w)) S_DWin(w)->fullName = n; return w; }
DWIN_LabelFormat DWIN_GetDocLabelFormat(void* w) { return S_DWin(w) ? S_DWin(w)->labelFormat : nullptr; }
void* DWIN_SetDocLabelFormat(void* w, DWIN_LabelFormat f) { if (S_DWin(w)) S_DWin(w)->labelFormat = f; return w; }
void* DWIN_GetFocusPnlst(void* w) { return S_DWin(w) ? S_DWin(w)->focusPnlst : nullptr; }
void* DWIN_SetFocusPnlst(void* w, void* l) { if (S_DWin(w)) S_DWin(w)->focusPnlst = l; return w; }
int DWIN_GetDocComment(void* w) { return S_DWin(w) ? S_DWin(w)->comment : 0; }
void* DWIN_SetDocComment(void* w, int c) { if (S_DWin(w)) S_DWin(w)->comment = c; return w; }
void* DWIN_GetAttachArray(void* w) { return S_DWin(w) ? S_DWin(w)->attachArray : nullptr; }
// The window destroys the array it holds when it closes, but a replaced array is not released
// here.
void* DWIN_SetAttachArray(void* w, void* a) { if (S_DWin(w)) S_DWin(w)->attachArray = a; return w; }
void DWIN_SetImportFile(void* w, const char* path) {
    DWinRec* d = S_DWin(w);
    if (!d) return;
    // The window owns its copy of the path. Replacing it frees the old text but leaves the old
    // file on disk.
    std::free(d->importFile);
    d->importFile = path ? strdup(path) : nullptr;
}

std::string DWIN_KeyTitle(const char* key) {
    // The widths are minimums, so nothing is cut: "AB" is padded to four places, while a part
    // filling all five bytes pushes the rest one place to the right.
    return S_FormatWithKey("Batch: %-4s %-4s %-6s Document: %-4s %-4s %-12s", key);
}

void* DWIN_LoadDoc(DTIDOC doc, void* parent, const char* app, int mdiStyle) {
    const char* keyText = S_DocKeyText(doc);
    // This return comes before the document procedures are installed, so there is nothing to
    // restore. The later exits each call NFY_RestoreOIDefNfyProcs.
    if (!doc || !keyText) return nullptr;
    NFY_InstallDocDefNfyProcsDS(static_cast<DefNfyProcs*>(CWIN_AppGetDefNfyProcs(parent, app)), 0);
    void* window = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "dwin", "DWIN_LoadDoc", "dkl", "Loading Document/Batch Ticket Window");
    TryFrame frame("dwin");
    try {
        DTICOMP first = nullptr;
        // The first component is fetched before a window is made, so a host failure here leaves no
        // window to undo.
        int failed = ElogCatch(&rec, [&] { return DtiGetNthComponent(doc, &first, 0, &rec); });
        if (failed) wkres::FailHostStep(&rec);
        int kind = DtiVerifyDocKey(keyText);
        std::string module;
        const char* resName = "Win1";
        std::string batchRes;
        if (kind == 2) {
            // A batch takes two steps: the module found from the whole key names a window resource
            // in its "BatchRes" string, and that resource is then loaded from module
            // "BatchTicket". The name is copied to batchRes so that resName points to text held
            // here.
            module = WMGR_TranslateModuleName(std::string(keyText, strnlen(keyText, DOCKEY_SIZE)).c_str());
            const char* res = CWIN_StrLoad(parent, app, module.c_str(), "BatchRes");
            if (!res) ERR_Fatal("%s.%s:  Batch window resource not found. ", module.c_str(), "BatchRes");
            batchRes = res;
            module = "BatchTicket";
            resName = batchRes.c_str();
        } else {
            module = WMGR_TranslateModuleName(S_KeyPart(keyText, 3).c_str());
        }
        window = CWIN_CWinLoad(parent, app, module.c_str(), resName);
        if (!window || !S_DWin(window)) {
            // A window of the wrong class is destroyed and the pointer cleared at once, because
            // the handler below destroys any window still set and casts it to a DWinRec.
            if (window) RES_Destroy(window);
            window = nullptr;
            ERR_Fatal("%s.%s:  Document window resource not found. ", module.c_str(), "Win1");
        }
        // The class procedure goes in before the window is given its document, key and actions,
        // since that procedure is what releases them.
        RES_SetNfy(window, CLASS_GetDefNfy(&g_dwinClass));
        S_InitDKLData(S_DWin(window), doc, kind);
        CWIN_SetEBoxWin(window, CWIN_GetEBoxWin(parent));
        CWIN_SetEBoxContent(window, EBOX_CreateContent());
        EBOX_SetSourceWin(window, 1);
        void* mainWin = CWIN_GetMainWin(parent);
        // With a main window the document goes into its first child; without one, the given parent
        // is used directly. An mdiStyle of 0 means the window's own style.
        WMGR_SetParentWin(window, mainWin ? mainWin : parent, mainWin ? RES_GetChild(mainWin, 0) : nullptr,
                          mdiStyle ? mdiStyle : CWIN_GetMDIStyle(window));
        CWIN_SetTBarInfo(window, CWIN_GetTBarInfo(parent));
    } catch (const os::NonLocalJump& jump) {
        if (window) {
            S_DWin(window)->doc = nullptr;   // the caller keeps the document of a failed load
            RES_Destroy(window);
        }
        NFY_RestoreOIDefNfyProcs();
        // A jump that does not belong to this frame is passed on, after the window and the
        // installed procedures have been cleaned up.
        if (!ERR_Catched(&frame, jump)) throw;
        return nullptr;
    }
    NFY_RestoreOIDefNfyProcs();
    return window;
}

void DWIN_PutLabelOnDocWin(void* window, DTIDOC doc) {
    DWIN_LabelFormat format = DWIN_GetDocLabelFormat(window);
    if (!format) return;
    // Calling the format also writes the status bar. The title is this function's to dispose of,
    // once WIN_SetTitle has been given its text.
    VStr* title = format(window);
    WIN_SetTitle(window, VSTR_GetStr(title));
    VSTR_Dispose(title);
    if (STNOTE_AreStickyNotesActive() && STNOTE_DoesStickyNoteExist(window)) STNOTE_IndicateStickyNote(window);
    if (doc) HLWFC_IndicateComments(window, HLWFC_DoWFlowCommentsExist(DtiGetQUORSession(doc), DtiGetDocumentKey(doc)));
    if (!DWIN_GetIsBatch(window)) {
        if (void* attach = DWIN_GetAttachArray(window)) {
            int n = ATTCH_GetNumDocAttach(static_cast<ATTCHARRAY>(attach));
            // -1 is the error result and 0 means no attachments; the title is marked for positive
            // counts alone.
            if (n == -1) STR_Printf("An error occured while retrieving number of attachments.\n");
            else if (n > 0) ATTCH_SetWinLabel(window, n);
        }
    } else if (void* first = RES_GetChild(window, 0)) {
        std::string module = WMGR_TranslateModuleName(DWIN_GetDocKey(window));
        const char* full = RES_GetString(module.c_str(), "DocFullName");
        // Without a "DocFullName" string the key itself is shown, followed by " Batch".
        std::string text = std::string(full ? full : DWIN_GetDocKey(window)) + " Batch";
        if (CLASS_IsSubclass(RES_GetClass(first), LABEL_Class())) LABEL_SetText(first, text.c_str());
        else RES_SetAttr(first, "text", text.c_str());
    }
}

int DWIN_IsValidDocAction(void* window, int menuId) {
    if (!S_DWin(window)) return 0;
    return S_DtiActionMap(window, menuId) != 0 ? 1 : 0;
}

const char* DWIN_GetLastDocAction(void* window) {
    DWinRec* d = S_DWin(window);
    if (!d || ARR_Count(d->actions) == 0) return nullptr;
    // The text belongs to the window's action array: callers must not free it or keep it past the
    // window's closing.
    return static_cast<const char*>(ARR_Get(d->actions, ARR_Count(d->actions) - 1));
}

void DWIN_ExecuteDTIRequest(void* window, int menuId, char mode, int noClose) {
    // One lookup both finds the request and records its name. Loads and copies then end in a new
    // window, while other requests refresh this one and may offer to close it.
    int request = S_DtiActionMap(window, menuId);
    if (request == 0) return;
    // noClose drops the question for callers that close the window themselves, as
    // DWIN_ConfirmCloseUnsavedDoc does after its save.
    int question = noClose ? 0 : S_CloseQuestionIndex(menuId);
    if (S_IsLoadRequest(request)) {
        if (request == 60 && DWIN_GetIsBatch(window)) {
            const char* text = S_MsgListEntry("Warnings", 10);
            STBAR_SetMessage1(text ? text : "Already on Batch Ticket");
            return;
        }
        if (!DWIN_ConfirmLoadNextDoc(window)) return;
    }
    if (request == 33 && DWIN_GetIsBatch(window)) {
        const char* text = S_MsgListEntry("Errors", 5);
        wkres::Alert(ALRTW_INFO, text ? text : "Batch Ticket copy not allowed");
        return;
    }
    RES_Notify(window, 10003);
    DTIDOC newDoc = nullptr;
    if (request == 33) {
        if (!DWIN_ConfirmLoadNextDoc(window)) return;
        DTIDOC doc = DWIN_GetDoc(window);
        // A copy does not go through S_RunRequest; its new document comes from WMGR_CopyDocument,
        // and a null result leaves the window as it is.
        newDoc = WMGR_CopyDocument("Target Document for COPY", DWIN_GetDocKey(window), 1, doc, DWIN_GetDocKey(window),
                                   "copydoc", CWIN_GetLogicalAppName(window));
    } else {
        S_RunRequest(window, &newDoc, mode, request);
        // Command 2050 is two requests in a row: the map gave 32, run above, and 49 follows. No
        // lookup is made for the second, so "APRV" alone is recorded.
        if (menuId == 2050) S_RunRequest(window, &newDoc, mode, 49);
    }
    if (!S_IsLoadRequest(request) && request != 33) {
        DTIDOC doc = DWIN_GetDoc(window);
        // This must see the document's state straight after the request, since that state decides
        // whether the import file can go.
        S_ForgetStoredImport(window, doc);
        DWIN_PutLabelOnDocWin(window, doc);
        S_RefreshDocWin(window);
        // An EZ status of 2 or more is handled as an error throughout this class: the window then
        // stays open, so its messages can be read.
        if (question && DtiGetEZStatus(doc) < 2) {
            const char* format = S_MsgListEntry("ConfirmClose", 0);
            const char* entry = S_MsgListEntry("ConfirmClose", question);
            char text[512];
            // The chosen entry is set into the list's format; for menu id 2059 that is entry 4.
            // S_Collapsed then tidies the spaces.
            std::snprintf(text, sizeof text, format ? format : "%s", entry ? entry : "Close the document window?");
            if (S_AskYesNo(S_Collapsed(text)) == ALRTW_YES) {
                HLWFC_OnDwinTerminate(window);
                WIN_Close(window);
            }
        }
        return;
    }
    if (!newDoc) return;
    if (DtiGetEZStatus(newDoc) >= 2) {
        // The new document gets no window, so for these two requests its messages are copied to
        // the current one, where the refresh below can show them.
        if (request == 60 || request == 61) DtiCopyMessages(DWIN_GetDoc(window), newDoc, nullptr);
        S_RefreshDocWin(window);
        return;
    }
    S_ReplaceWindow(window, newDoc, request);
}

// Returns 1 when the current document may be given up. It does not save or close anything; that is
// left to the caller.
int DWIN_ConfirmLoadNextDoc(void* window) {
    RES_Notify(window, 10003);
    if (S_Unchanged(DWIN_GetDoc(window))) return 1;
    const char* format = RES_GetString("msgs", "UnsavedCurrDoc");
    std::string text = S_Collapsed(S_FormatWithKey(
        format ? format : "Document %s %s %s %s %s %s changes won't be saved. Proceed, nevertheless ?", DWIN_GetDocKey(window)));
    return S_AskYesNo(text) == ALRTW_YES ? 1 : 0;
}

// Returns 1 when the window was closed, after which the caller must not use it, and 0 when it
// stays.
int DWIN_ConfirmCloseUnsavedDoc(void* window) {
    RES_Notify(window, 10003);
    DTIDOC doc = DWIN_GetDoc(window);
    if (S_Unchanged(doc)) {
        // An unchanged document with no status text has no saved state, so workflow is told that
        // the window ends without a save.
        if (doc && !*DtiGetStatusText(doc)) HLWFC_OnDwinTerminateWithoutSave(window);
        else HLWFC_OnDwinTerminate(window);
        WIN_Close(window);
        return 1;
    }
    const char* format = RES_GetString("msgs", "UnsavedDocPromptSave");
    std::string text = S_Collapsed(S_FormatWithKey(
        format ? format : "Document %s %s %s %s %s %s has changed. Save the changes ?", DWIN_GetDocKey(window)));
    ALRTW_Alert* alert = ALRTW_DefAskAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    if (answer == ALRTW_CANCEL) {
        // Cancel also clears the notifier flag, and the window stays as it was.
        CWIN_SetNotifierFlag(window, 0);
        return 0;
    }
    // An answer that is none of the three buttons is taken like a cancel, so the document is not
    // lost by accident.
    if (answer != ALRTW_YES && answer != ALRTW_NO) return 0;
    if (answer == ALRTW_YES) {
        DWIN_ExecuteDTIRequest(window, 2059, 'A', 1);   // a failed save raises: nothing is closed
        HLWFC_OnDwinTerminate(window);
    }
    if (DWIN_GetAttachArray(window) && !*DtiGetStatusText(doc))
        ATTCH_DeleteUnsavedAttachments(static_cast<ATTCHARRAY>(DWIN_GetAttachArray(window)), "D");
    HLWFC_OnDwinTerminateWithoutSave(window);
    WIN_Close(window);
    return 1;
}

void* DWIN_GetNamedDWin(void*, const char* name) {
    void* panel = WMGR_GetMainPanel();
    if (!panel || !name) return nullptr;
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* w = RES_GetChild(panel, i);
        // The class must match exactly, so windows of derived classes are passed over. The first
        // child with a matching module name, in any case, is returned.
        if (RES_GetClass(w) != &g_dwinClass) continue;
        const char* module = RES_GetModule(w);
        if (module && STR_CompareNoCase(module, name) == 0) return w;
    }
    return nullptr;
}

char* DWIN_GetDocKeyString(const char* key) {
    // The caller owns this 256-byte block; a longer text is cut to fit.
    auto* out = static_cast<char*>(PTR_New(256));
    std::string text;
    for (int n = 0; n < 6; ++n) {
        std::string part = S_KeyPart(key, n);
        OICOM_TrimStr(part.data());
        // Trimming works in place, so the string is rebuilt up to its NUL; otherwise the size test
        // below would count the old length.
        part = part.c_str();
        text += part;
        // A part of one character, or none, gets no space after it. Parts AB, 1, C, INV, 2 and 99
        // give "AB 1CINV 299 ", and part 6 follows untrimmed.
        if (part.size() > 1) text += ' ';
    }
    text += S_KeyPart(key, 6);
    std::snprintf(out, 256, "%s", text.c_str());
    return out;
}

int DWIN_DefNfy(void* window, int event) {
    // Several cases use d without a test, so this procedure must be attached to windows of this
    // class only.
    DWinRec* d = S_DWin(window);
    switch (event) {
    case KEV_CREATE: {
        // The base class sees the creation first; the quit client is attached to the window after
        // that.
        int rc = CWIN_DefNfy(window, event);
        S_AddDocWinQuitClient(window);
        RES_Notify(window, 10029);
        return rc;
    }
    case KEV_FOCUS_IN:
        // This goes to WIN_DefNfy directly, passing over the CWIN handling the other cases use.
        WIN_DefNfy(window, event);
        S_DocWinActivated(window);
        return 1;
    case KEV_MOUSE_DOWN: {
        int rc = CWIN_DefNfy(window, event);
        if (EVT_GetButton() == 1) {
            bool shift = EVT_GetModifiers() & EVT_MOD_SHIFT;
            {
                // With shift held the tracking is skipped and the window itself is selected;
                // without it, that happens only when CMPLX_TrackRect returns 0.
                if (shift || !CMPLX_TrackRect(window)) CMPLX_WinSelected(window, 1);
            }
        }
        return rc;
    }
    case KEV_FIELD_FOCUS: {
        int rc = CWIN_DefNfy(window, event);
        if (d->doc) RES_Notify(window, 10051);
        return rc;
    }
    case KEV_ACTIVATE: {
        int rc = CWIN_DefNfy(window, event);
        S_DocWinActivated(window);
        return rc;
    }
    case KEV_DEACTIVATE:
        STBAR_SetMessage2("");
        return CWIN_DefNfy(window, event);
    case KEV_CLOSING:
    case KEV_DESTROY:
        // Closing, or destroyed with its parent without a close: the document goes with the window.
        if (event == KEV_CLOSING) {
            CWIN_UnSetLastActiveWin(window);
            EBOX_SetSourceWin(window, 0);
        }
        if (d->attachArray) ATTCH_DestroyAttchArray(static_cast<ATTCHARRAY>(d->attachArray));
        // Everything released in this branch is set to null, because both events share it and the
        // second to arrive must find nothing left to free.
        d->attachArray = nullptr;
        // The client holds this window as its data, so it is detached before the window is gone
        // and a later quit could call it.
        wkres::DetachQuitClient(window);
        if (event == KEV_CLOSING) CWIN_BroadcastToAll(window);
        // The handle is already null when S_ReplaceWindow has dealt with the document, or when a
        // failed load leaves it to its caller.
        if (d->doc) {
            WMGR_SetWaitState(window, 1);
            DtiCloseDocument(&d->doc, nullptr);
            WMGR_SetWaitState(window, 0);
            d->doc = nullptr;
        }
        S_FreeActions(d);
        std::free(d->key);
        d->key = nullptr;
        std::free(d->importFile);
        d->importFile = nullptr;
        if (event == KEV_CLOSING) STBAR_SetMessage2("");
        // The base class comes last here, after the class's own fields have been released.
        return CWIN_DefNfy(window, event);
    case KEV_CONTROL_MENU:
        if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
            DWIN_ConfirmCloseUnsavedDoc(window);
            // Returning without the base procedure lets the answer decide: the confirmation closes
            // the window itself, and after a cancel nothing else may close it.
            return 1;
        }
        return CWIN_DefNfy(window, event);
    case KEV_WINDOW_COMMAND:
        if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == WIN_CLOSE_COMMAND) {
            DWIN_ConfirmCloseUnsavedDoc(window);
            return 1;
        }
        return CWIN_DefNfy(window, event);
    case 10001:
        // Messages are fetched only for a notice without data; one that carries data goes straight
        // to the base class.
        if (!RES_GetNfyData(window))
            EBOX_RetrieveMessages(CWIN_GetEBoxWin(window), window);
        return CWIN_DefNfy(window, event);
    case 10043:
        S_DocSaveDefaults(window);
        return 1;
    case 10044:
        S_DocLoadDefaults(window);
        return 1;
    case 10059:
        // The quit client is attached again only when the event's data is this window's present
        // root; notices about other windows are ignored.
        if (RES_GetNfyData(window) == WIN_GetRoot(window)) S_AddDocWinQuitClient(window);
        return 1;
    default:
        return CWIN_DefNfy(window, event);
    }
}
