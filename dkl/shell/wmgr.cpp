// The library start and the window manager: main-window lookup, focus field, attaching windows,
// the wait state (the locked flag of the window that holds the status bar), dotted widget lookup,
// module substitution and the small text helpers on resource names and labels.
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "wkres/wkres.h"

namespace {

// Set once by DKL_LibInit and not cleared in this file, so the library start runs its steps a
// single time per process.
bool g_dklInit = false;

// Compared as case-sensitive prefixes of a window's full name, so an entry also matches longer
// names that begin with it, such as MAIN.Win10.
const char* const kMainNames[] = {"MAIN.Win1", "RELAYD.Win1", "WFMAIN.Win1", "annexd.Win1", "annexdesk.Win1"};

// The buffer starts out empty, so an object for which nothing is written yields an empty string.
std::string S_FullName(const void* object) {
    char buffer[256] = "";
    RES_GetFullName(object, buffer, sizeof buffer);
    return buffer;
}

// The window that holds the status bar (the lock window), or null.
void* S_LockWindow() {
    void* date = STBAR_GetDateTEd();
    if (!date) return nullptr;
    // The walk starts at the parent of the status bar's date field and stops at the nearest
    // ancestor that is a CWin.
    for (void* o = RES_GetParent(date); o; o = RES_GetParent(o))
        if (CWIN_IsCWin(o)) return o;
    return nullptr;
}

// Capture goes to the active window while the wait cursor shows; S_PointerOff is the counterpart
// and gives it up again.
void S_PointerOn() {
    MSW_SetWaitCursor(1);
    MSW_SetCapture(WIN_GetActive());
}

void S_PointerOff() {
    MSW_SetWaitCursor(0);
    // Input that arrived during the wait is thrown away here; WMGR_EndWaitWithNoDiscard is the
    // variant that keeps it.
    EVT_DiscardInput();
    MSW_SetCapture(nullptr);
}

// Empty parts are dropped, so "A..B." gives A and B, and an empty text gives an empty list.
std::vector<std::string> S_SplitWords(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        if (dot > start) parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

bool S_Same(const std::string& a, const std::string& b) { return STR_CompareNoCase(a.c_str(), b.c_str()) == 0; }

}  // namespace

int DKL_LibInit() {
    if (g_dklInit) return 1;
    ERR_Master();
    // The flag goes up before ERR_Init runs, so later calls return 1 without starting anything,
    // whatever the first call returned.
    g_dklInit = true;
    return ERR_Init();
}

int DKL_ResInit() {
    NFY_InitModule();
    CLBOX_InitModule();
    return PNLST_InitModule();
}

int WMGR_IsMainWin(void* window) {
    if (!window) return 0;
    std::string name = S_FullName(window);
    for (const char* main : kMainNames)
        if (name.compare(0, std::strlen(main), main) == 0) return 1;
    return 0;
}

// Window numbers run from 1 to WIN_GetCount. When no name matches, the last window looked at is
// returned, and null only when there are no windows; a caller that needs a real main window must
// test with WMGR_IsMainWin.
void* WMGR_GetMainWin() {
    void* last = nullptr;
    for (int i = 1; i <= WIN_GetCount(); ++i) {
        last = WIN_GetNth(i);
        if (WMGR_IsMainWin(last)) return last;
    }
    return last;
}

void* WMGR_GetMainPanel() {
    void* mainWin = WMGR_GetMainWin();
    return mainWin ? RES_GetChild(mainWin, 0) : nullptr;
}

void* WMGR_GetFocusField() {
    void* mainWin = WMGR_GetMainWin();
    void* field = mainWin ? CWIN_GetFocusField(mainWin) : nullptr;
    // Without a focus field the main window itself is returned, so the result is not necessarily a
    // field.
    return field ? field : mainWin;
}

int WMGR_SetFocusField(void* field) {
    void* mainWin = WMGR_GetMainWin();
    // This test is needed because WMGR_GetMainWin may hand back an ordinary window; the focus is
    // then left alone and 0 returned.
    if (!WMGR_IsMainWin(mainWin)) return 0;
    CWIN_SetFocusField(field, mainWin);
    return 1;
}

// Mode 1 makes parent the window's parent. Modes 2 and 3 put the window into the panel when that
// panel is a direct child of parent, and otherwise attach it to parent. Other modes, or a null
// parent, do nothing.
void WMGR_SetParentWin(void* window, void* parent, void* panel, int mode) {
    if (!parent) return;
    if (mode == 1) {
        WIN_SetParent(window, parent);
    } else if (mode == 2 || mode == 3) {
        if (panel && RES_GetParent(panel) == parent)
            WPNL_AddChild(panel, window);
        else
            WIN_AttachTo(parent, window, 18);
    }
}

// The window argument is only tested for null: null switches the pointer without touching a lock,
// while any other value works on the window that holds the status bar.
void WMGR_SetWaitState(void* window, int state) {
    if (!window) {
        if (state) S_PointerOn();
        else S_PointerOff();
        return;
    }
    void* lock = S_LockWindow();
    if (!lock) return;
    bool locked = CWIN_IsLocked(lock) != 0;
    // The lock flag doubles as the memory of the wait state, so repeated calls with the same state
    // change nothing. Calls do not nest: one call with 0 ends the wait however many calls with 1
    // came before.
    if (state && !locked) {
        S_PointerOn();
        CWIN_SetLocked(lock, 1);
    } else if (!state && locked) {
        S_PointerOff();
        CWIN_SetLocked(lock, 0);
    }
}

void WMGR_EndWaitWithNoDiscard() {
    MSW_SetWaitCursor(0);
    MSW_SetCapture(nullptr);
    void* mainWin = WMGR_GetMainWin();
    if (mainWin && CWIN_IsCWin(mainWin)) CWIN_SetLocked(mainWin, 0);
}

// The first two parts must match the window's module (before the first dot of its full name) and
// its own name (after the last dot), ignoring case. The remaining parts name children level by
// level: for MAIN.Win1, the text "main.win1.Panel.OK" leads to OK inside Panel, and "MAIN.Win1"
// alone gives the window itself.
void* WMGR_WinGetNamedWgt(void* window, const char* dottedName) {
    if (!window || !dottedName) return nullptr;
    std::vector<std::string> parts = S_SplitWords(dottedName);
    std::string full = S_FullName(window);
    size_t first = full.find('.'), last = full.rfind('.');
    if (first == std::string::npos) return nullptr;
    std::string module = full.substr(0, first), name = full.substr(last + 1);
    if (parts.size() < 2) return nullptr;
    if (!S_Same(parts[0], module) || !S_Same(parts[1], name)) return nullptr;
    if (parts.size() == 2) return window;
    void* container = window;
    for (size_t i = 2; i < parts.size(); ++i) {
        for (int c = 0; c < RES_GetChildCount(container); ++c) {
            void* child = RES_GetChild(container, c);
            if (!S_Same(RES_GetName(child), parts[i])) continue;
            if (i + 1 == parts.size()) return child;
            container = child;
            break;
        }
    }
    return nullptr;
}

// Returns the substitute listed under MODSUBST, or the caller's own pointer when there is none, so
// the result must not be freed and null comes back only for null.
const char* WMGR_TranslateModuleName(const char* module) {
    if (!module) return nullptr;
    if (!RES_Exists("MODSUBST", module, nullptr)) return module;
    const char* text = RES_GetString("MODSUBST", module);
    return text ? text : module;
}

namespace {
int S_NamePart(const char* fullName, char** out, bool before) {
    // The old value is freed first, so *out must be null or a malloc-family string on entry. The
    // caller owns the new one; when 0 is returned *out is null.
    std::free(*out);
    *out = nullptr;
    if (!fullName) return 0;
    // The first dot ends the module and the last dot starts the resource name: "MAIN.Win1.OK"
    // gives MAIN or OK.
    const char* dot = before ? std::strchr(fullName, '.') : std::strrchr(fullName, '.');
    if (!dot) return 0;
    *out = before ? strndup(fullName, static_cast<size_t>(dot - fullName)) : strdup(dot + 1);
    return 1;
}
}  // namespace

int WMGR_GetModuleName(const char* fullName, char** out) { return S_NamePart(fullName, out, true); }
int WMGR_GetResName(const char* fullName, char** out) { return S_NamePart(fullName, out, false); }

// Works in place: leading spaces go and inner runs shrink to one. For example "  a   b" becomes "a
// b".
void WMGR_EnsureOneSpaceOnly(char* text) {
    if (!text) return;
    std::string in = text, out;
    size_t i = in.find_first_not_of(' ');
    if (i == std::string::npos) i = in.size();
    while (i < in.size()) {
        if (in[i] != ' ') {
            out += in[i++];
            continue;
        }
        size_t run = in.find_first_not_of(' ', i);
        size_t len = (run == std::string::npos ? in.size() : run) - i;
        if (run == std::string::npos) {
            // A run that reaches the end of the text is kept only when it is a single space: "a "
            // stays as it is, while "a  " becomes "a".
            if (len == 1) out += ' ';
            break;
        }
        out += ' ';
        i = run;
    }
    // The result is never longer than the input, so it fits the caller's buffer together with its
    // terminator.
    std::memcpy(text, out.c_str(), out.size() + 1);
}

int WMGRS_SendDataToWin(void* window, void* record) {
    RES_NotifyData(window, 10002, record);
    // The answer is read after the notification, so a handler can set more in the record to ask
    // for another round.
    return static_cast<ViewRefreshRec*>(record)->more != 0 ? 1 : 0;
}
