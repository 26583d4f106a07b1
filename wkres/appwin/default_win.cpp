// The default window: the window the desktop opens for the user at start, marked from the menu and
// kept in the desktop record as a GoTo code and application ("%s@%s"), a business function
// ("BF$$@%d*%d"), the to-do list ("TD$$@LIST") or none (the navigator).
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_db.h"
#include "dkl/shell/hlnav.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Shown wherever the stored default is removed, since a null defaultWin stands for the navigator.
constexpr const char* kNavigatorDefault = "Navigator Window has been set as default";

DesktopRec* S_Desktop() { return wkres::DesktopOf(WMGR_GetMainWin()); }

// Without a stored default nothing changes and no message is shown.
void S_Clear(DesktopRec* d) {
    if (!d->defaultWin) return;
    wkres::Replace(d->defaultWin, nullptr);
    STBAR_SetHighlightText(kNavigatorDefault);
}

// Takes at most width characters and cuts the spaces at the end; leading spaces stay. "ORD " with
// width 4 gives "ORD"; null or all spaces gives an empty string.
std::string S_Trimmed(const char* text, size_t width) {
    std::string s(text ? text : "", 0, text ? strnlen(text, width) : 0);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The GoTo item of a code (and application): the default becomes its code and application.
void S_SetDefaultFromGoto(DesktopRec* d, const std::string& code, const char* app) {
    // The failing paths below leave defaultWin untouched. CWIN_SetDefaultWin has cleared it by
    // then, so the navigator remains the default.
    FILE* file = GOTO_OpenGotoFile(nullptr);
    if (!file) {
        STBAR_SetHighlightText("Error reading from Go To Database");
        return;
    }
    GotoItem item{};
    // An empty application is passed as null, the same as from callers that know none.
    int found = GOTO_GetTableByCode(file, code.c_str(), app && *app ? app : nullptr, &item);
    // Closed before the result is looked at, so that no return below leaves the file open.
    GOTO_CloseGotoFile(file);
    if (found == GOTO_READ_ERROR) {
        STBAR_SetHighlightText("Error reading from Go To Database");
        return;
    }
    if (found != GOTO_FOUND) {
        wkres::Alert(ALRTW_INFO, "The active window could not be set as the default.  Please try setting it from the "
                                 "Go To window");
        return;
    }
    char text[64];
    // Built from the item found and not from the arguments: code "ORD " and application "SALES"
    // are stored as "ORD@SALES".
    std::snprintf(text, sizeof text, "%s@%s", S_Trimmed(item.code, sizeof item.code).c_str(),
                  S_Trimmed(item.appName, sizeof item.appName).c_str());
    wkres::Replace(d->defaultWin, text);
    char shown[128];
    std::snprintf(shown, sizeof shown, "%s set as default", S_Trimmed(item.description, sizeof item.description).c_str());
    STBAR_SetHighlightText(shown);
}

std::string S_FullName(void* w) {
    // Starts empty, so the result is an empty string if the call writes nothing.
    char buffer[256] = "";
    RES_GetFullName(w, buffer, sizeof buffer);
    return buffer;
}

// The module part of the full resource name: up to the first "." and at most eight characters.
std::string S_ModulePart(void* w) {
    std::string full = S_FullName(w);
    // Without a "." find gives npos and the minimum is 8: "ORDERENTRY" becomes "ORDERENT", while
    // "SALES.Win1" becomes "SALES".
    return full.substr(0, std::min<size_t>(full.find('.'), 8));
}

std::string S_AppOf(void* w) {
    // A window without an application gives null, from which a std::string must not be built.
    const char* app = CWIN_GetLogicalAppName(w);
    return app ? app : "";
}

// The window must be a CWin with business-function information; CWIN_SetDefaultWin checks both
// before the call.
void S_FromBusinessFunction(DesktopRec* d, void* w) {
    int first = 0, second = 0;
    if (!BHNAV_GetBFuncIndexes(wkres::AsCWin(w)->bfuncInfo, &first, &second)) {
        STBAR_SetHighlightText("Internal error setting Default");
        return;
    }
    char text[32];
    // Indexes 3 and 12 give "BF$$@3*12". Two ints of at most 11 characters each fit the 32 bytes
    // with the prefix, the star and the end.
    std::snprintf(text, sizeof text, "BF$$@%d*%d", first, second);
    wkres::Replace(d->defaultWin, text);
    char shown[160];
    const char* label = BHWGT_GetBFuncLabelFromInfo(wkres::AsCWin(w)->bfuncInfo);
    std::snprintf(shown, sizeof shown, "%s set as default", label ? label : "");
    STBAR_SetMessage1(shown);
}

void S_FromNavigator(DesktopRec* d, void* w) {
    // Object 1 is refused, any other nonzero object makes the navigator the default, and 0 takes
    // the line selected in the Go To list.
    int object = HLNAV_GetCurSelectedActObj(w);
    if (object == 1) {
        wkres::Alert(ALRTW_INFO, "To set a business function as the default you must first open it.");
    } else if (object != 0) {
        wkres::Replace(d->defaultWin, nullptr);
        STBAR_SetHighlightText(kNavigatorDefault);
    } else {
        GotoItem item{};
        if (!GOTO_GetSelectedTable(GOTO_GetGotoLBox(w), &item)) {
            STBAR_SetHighlightText("No Selection in Go To Window");
            return;
        }
        S_SetDefaultFromGoto(d, S_Trimmed(item.code, sizeof item.code), S_Trimmed(item.appName, sizeof item.appName).c_str());
    }
}

// A window without business-function information, by its exact class.
void S_ByClass(DesktopRec* d, void* w) {
    // Classes are compared for identity, so a window of a derived class matches none of these
    // tests and ends in one of the last two branches.
    CLASS_Rec* cls = RES_GetClass(w);
    if (cls == TWIN_Class()) {
        GTIVIEW view = TWIN_GetTableView(w);
        const char* table = view ? GtiGetTableName(view) : nullptr;
        S_SetDefaultFromGoto(d, table ? table : "", S_AppOf(w).c_str());
    } else if (cls == FWIN_Class()) {
        FFTIVIEW view = FWIN_GetFFView(w);
        const char* table = view ? FftiGetTableName(view) : nullptr;
        S_SetDefaultFromGoto(d, table ? table : "", S_AppOf(w).c_str());
    } else if (cls == DWIN_Class()) {
        DTIDOC doc = DWIN_GetDoc(w);
        const char* raw = doc ? DtiGetDocumentKey(doc) : nullptr;
        // Zeroed first, so that a window without a document gives an empty code instead of
        // leftover bytes.
        DocKey key{};
        if (raw) std::memcpy(&key, raw, sizeof key);
        S_SetDefaultFromGoto(d, S_Trimmed(key.DocType, 4), S_AppOf(w).c_str());
    } else if (cls == CWIN_Class() && HLNAV_IsWinNavigator(w)) {
        S_FromNavigator(d, w);
    } else if (cls == CWIN_Class() && S_FullName(w).rfind("SUS", 0) == 0) {
        // This branch has to stand before the plain CWIN_Class one, which would otherwise take
        // these windows. It looks up four characters of the name together with the application:
        // "SUSA.Main" gives "SUSA".
        S_SetDefaultFromGoto(d, S_FullName(w).substr(0, 4), S_AppOf(w).c_str());
    } else if (cls == CWIN_Class()) {
        S_SetDefaultFromGoto(d, S_ModulePart(w), nullptr);
    } else if (!wkres::AsCWin(w) && S_FullName(w).rfind("Todo", 0) == 0) {
        wkres::Replace(d->defaultWin, "TD$$@LIST");
        STBAR_SetHighlightText("To do list set as default");
    } else {
        S_SetDefaultFromGoto(d, S_ModulePart(w), nullptr);
    }
}

}  // namespace

void CWIN_SetDefaultWin(int flag) {
    DesktopRec* d = S_Desktop();
    if (!d) return;
    // The old default goes before anything else is checked. Flag 0 needs no more than this, and
    // with any other flag a later failure leaves the navigator as the default.
    S_Clear(d);
    if (flag == 0) return;
    void* nav = HLNAV_GetMainNavWin();
    // An active main navigator is preferred over what WIN_GetActive reports.
    void* w = nav && WIN_IsActive(nav) ? nav : WIN_GetActive();
    // The application windows live in the main window's panel: its active child is the one meant.
    if ((!w || w == WMGR_GetMainWin()) && WMGR_GetMainPanel()) w = WPNL_GetActive(WMGR_GetMainPanel());
    if (!w) return;
    CWinRec* c = wkres::AsCWin(w);
    if (c && c->bfuncInfo) {
        if (wkres::Alert(ALRTW_QUESTION, "Set Business Function as default? \nSelect \"No\" for active window only") ==
            ALRTW_YES) {
            S_FromBusinessFunction(d, w);
            return;
        }
        // After any answer but yes the window is looked up by its module name without an
        // application; S_ByClass is not used.
        S_SetDefaultFromGoto(d, S_ModulePart(w), nullptr);
        return;
    }
    S_ByClass(d, w);
}
