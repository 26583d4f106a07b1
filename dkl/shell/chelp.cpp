// Desktop help over the kit's help window: creation and layout, the file's refresh through the
// auto-update library and its location by module suffix, and the window, field and contents
// requests.
#include "dkl/shell/chelp.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/frl/frl.h"
#include "platform/os/os.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::InfoAlert;

// Both directory arguments of the refresh in S_RefreshHelp get this text; the search builds its
// own SYSTEM and HELP path in S_HelpDirs.
constexpr const char* kHelpDir = "SYSTEM\\HELP";
constexpr const char* kMustChooseField = "A field must be chosen before a 'field level help' query.";
constexpr const char* kNoFieldHelp = "Field level help is not available";
constexpr int kBaseNameMax = 9;
// Compared without regard to case against the start of a window's module name. No entry is the
// beginning of another, so at most one can match; keep that so when adding one, because the loop
// in S_HelpBaseName does not stop at a match and the last would win.
const char* const kModuleBases[] = {"SUSF", "SUSA", "SUSE", "SUSJ", "SUSP", "RLDEF", "ANNEXDESK", "RELAYD"};

std::string S_OrEmptyText(const char* text) { return text ? text : ""; }

// The fallback serves both when APPNAMES is not loaded and when it is loaded but has no such
// string.
std::string S_AppText(const char* name, const char* fallback) {
    if (RES_IsModuleLoaded("APPNAMES"))
        if (const char* text = RES_GetString("APPNAMES", name)) return text;
    return fallback;
}

std::string S_TitlePrefix() { return S_AppText("S_HLHELPTITLEPREFIX", "HALCYON Desktop Help"); }
std::string S_HelpOnHelpTitle() { return S_AppText("S_HLHELPONHELPTITLE", "HALCYON Desktop Help On Help"); }

bool S_StartsNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The directories a help file is looked for in, in order.
std::vector<std::string> S_HelpDirs() {
    std::vector<std::string> dirs{"."};
    // Without HL_LHOME this step is left out and the search goes from the current directory
    // straight to HL_PATH.
    if (const char* home = std::getenv("HL_LHOME")) dirs.push_back(os::JoinPath(os::JoinPath(home, "SYSTEM"), "HELP"));
    for (const std::string& dir : os::SearchPath("HL_PATH")) dirs.push_back(dir);
    return dirs;
}

// A name that os::IsSafeName refuses is answered like one that was not found, with an empty path.
std::string S_FindHelp(const std::string& name) {
    if (!os::IsSafeName(name)) return "";
    return os::FindFile(name, S_HelpDirs());
}

bool S_Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// Only the plain base name with HLP is refreshed; a file with a module suffix or another extension
// is used as it stands.
void S_RefreshHelp(const std::string& base) {
    std::string name = base + ".HLP";
    FRL_EnsureLatestVersion(name.c_str(), kHelpDir, kHelpDir, "CHELP");  // never fails the request
}

// The extension comes without its dot, which S_LocateHelpFile adds. A window that has no main
// window gets HLP, as does a main window with no extension set.
std::string S_Extension(void* window) {
    void* main = window ? CWIN_GetMainWin(window) : WMGR_GetMainWin();
    std::string ext = S_OrEmptyText(main ? CWIN_GetHelpFileExt(main) : nullptr);
    return ext.empty() ? "HLP" : ext;
}

// Falls back to the desktop's main window both for a null window and for one without a main
// window; the result can still be null.
void* S_MainOf(void* window) {
    void* main = window ? CWIN_GetMainWin(window) : nullptr;
    return main ? main : WMGR_GetMainWin();
}

// Clears the main window's handle when the help window it keeps is destroyed, so that the next
// request creates a new one. The comparison leaves the handle alone when it already names another
// help window.
int S_HelpWinNfy(void* help, int event) {
    if (event == KEV_DESTROY)
        if (void* main = WMGR_GetMainWin(); main && CWIN_GetQuorHelpWinWgt(main) == help) CWIN_SetQuorHelpWinWgt(main, nullptr);
    return HELPW_DefNfy(help, event);
}

void* S_EnsureHelpWin(void* window) {
    // The desktop keeps the help window by handle: one the user closed reads as none.
    void* help = CWIN_GetQuorHelpWinWgt(window);
    if (!help) {
        help = CHELP_CreateInitHelpW();
        CWIN_SetQuorHelpWinWgt(window, help);
    }
    return help;
}

// Top 10 pixels below the main window's top; then shown. A help window coming on the screen is
// centred across the main window; one already up keeps its x.
int S_PlaceAndShow(void* help, void* window) {
    VOBJ_Rect mainRect{}, helpRect{};
    WIN_GetFrameRect(S_MainOf(window), &mainRect);
    WIN_GetFrameRect(help, &helpRect);
    int x = helpRect.left;
    // Visibility has to be read before HELPW_Show below, or a window just coming up would count as
    // already placed.
    if (!WIN_IsVisible(help)) {
        int mainWidth = mainRect.right - mainRect.left, helpWidth = helpRect.right - helpRect.left;
        // With the main window at left 100 and 1000 wide, a help window 400 wide goes to 100 + 300
        // = 400. One wider than the main window starts at its left edge instead of further left.
        x = mainRect.left + std::max(0, (mainWidth - helpWidth) / 2);
    }
    WIN_SetOrigin(help, x, mainRect.top + 10);
    return HELPW_Show(help);
}

// Opens the file in the help window titled "prefix - base"; false when it is not found.
bool S_OpenHelpFile(void* help, void* window, const std::string& base, const std::string& title) {
    // The refresh comes before the search, so that a newly fetched file can be the one found.
    S_RefreshHelp(base);
    std::string path = S_LocateHelpFile(base, window);
    // S_LocateHelpFile has already shown the alert, and the help window keeps its former file and
    // title.
    if (path.empty()) return false;
    HELPW_SetFile(help, path.c_str());
    WIN_SetTitle(help, title.c_str());
    return true;
}

// The help topics a grid's current column offers, in the order they are tried.
std::vector<std::string> S_GridTopics(void* grid) {
    std::vector<std::string> topics;
    LBOX_GoFocus(grid);
    int row = 0, col = 0;
    LBOX_GetCurCell(grid, &row, &col);
    std::string type = S_OrEmptyText(CLBOX_GetColTypeStr(grid, col));
    // For a type beginning with N the complex fields are skipped and the column's own field name
    // is the one topic; an empty type still tries them.
    if (type.empty() || type[0] != 'N') {
        DynArray* specs = CLBOX_GetColSpecs(grid);
        // Columns count from 1 and the array from 0, so column 3 reads element 2. A column outside
        // the array gives a null spec, and the loop below does not run.
        void* spec = col >= 1 && col <= ARR_Count(specs) ? ARR_Get(specs, col - 1) : nullptr;
        for (int i = 0; spec && i < CLBOX_GetColNumComplexFields(grid, col); ++i)
            if (const char* field = COLSP_GetField(spec, i)) topics.push_back(field);
    }
    topics.push_back(S_OrEmptyText(CLBOX_GetColFieldName(grid, col)));
    return topics;
}

std::vector<std::string> S_FieldTopics(void* widget) {
    // The button test accepts subclasses of the class, while the grid test below needs exactly the
    // CLBOX class; a subclass of it would be looked up by its own name.
    if (CLASS_IsSubclass(RES_GetClass(widget), IBUT_Class()) && BUT_GetKind(widget) == 2)
        return {S_OrEmptyText(RES_GetName(RES_GetParent(widget)))};
    if (RES_GetClass(widget) == CLBOX_Class()) return S_GridTopics(widget);
    return {S_OrEmptyText(RES_GetName(widget))};
}

// A null field asks for help on the window as a whole. With a field, its topics are tried in order
// and the first one present in the file is shown. When none is present the user is told, by an
// alert for ANNEXDESK and in the status bar otherwise, and the help window still comes up.
void S_WindowHelp(void* window, void* field) {
    if (!window) return;
    std::string base = S_HelpBaseName(window);
    if (base.empty()) return;
    void* help = S_EnsureHelpWin(window);
    if (!S_OpenHelpFile(help, window, base, S_TitlePrefix() + " - " + base)) return;
    if (field) {
        int topic = -1;
        for (const std::string& keyword : S_FieldTopics(field))
            if ((topic = HELPW_FindTopic(help, keyword.c_str())) >= 0) break;
        if (topic >= 0) {
            HELPW_ShowTopic(help, topic);
        } else if (S_StartsNoCase(base, "ANNEXDESK")) {
            InfoAlert(kNoFieldHelp);
        } else {
            STBAR_SetMessage1(kNoFieldHelp);
            STBAR_HighLightMsg();
        }
    }
    S_PlaceAndShow(help, window);
}

int S_Contents(void* window, const char* base, const char* title, bool onHelp) {
    if (!window) return 0;
    void* help = S_EnsureHelpWin(window);
    std::string file = S_OrEmptyText(base);
    // An empty text and one of blanks only both count as not given; the main window then supplies
    // the file name.
    if (file.find_first_not_of(' ') == std::string::npos)
        file = S_OrEmptyText(onHelp ? CWIN_GetHelpOnHelpFile(S_MainOf(window)) : CWIN_GetAppHelpFile(S_MainOf(window)));
    std::string heading = S_OrEmptyText(title);
    if (heading.find_first_not_of(' ') == std::string::npos) heading = onHelp ? S_HelpOnHelpTitle() : S_TitlePrefix();
    // Returns 0 when no file could be opened; otherwise the result is that of HELPW_Show.
    if (!S_OpenHelpFile(help, window, file, heading)) return 0;
    return S_PlaceAndShow(help, window);
}

}  // namespace

std::string S_LocateHelpFile(const std::string& base, void* window) {
    std::string ext = "." + S_Extension(window);
    // The suffixes come from the last active window, which need not be the window that help was
    // asked for.
    void* last = CWIN_GetLastActiveWin(S_MainOf(window));
    if (last) {
        const char* app = CWIN_GetLogicalAppName(last);
        for (const char* suffix : {app ? CWIN_AppGetCusModSuffix(last, app) : nullptr,
                                   app ? CWIN_AppGetModuleSuffix(last, app) : nullptr}) {
            if (!suffix || !*suffix) continue;
            // With base SUSF, suffix X1 and extension HLP, this looks for SUSFX1.HLP. A suffixed
            // file that is missing or unreadable is passed over without a word; only the plain
            // SUSF.HLP, tried last, raises an alert.
            std::string path = S_FindHelp(base + suffix + ext);
            if (!path.empty() && S_Readable(path)) return path;
        }
    }
    std::string name = base + ext;
    std::string path = S_FindHelp(name);
    if (path.empty()) {
        InfoAlert("[" + name + "] Cannot locate help file.");
        return "";
    }
    if (!S_Readable(path)) {
        InfoAlert("[" + name + "] Help file is not readable.");
        return "";
    }
    return path;
}

std::string S_HelpBaseName(void* window) {
    std::string base;
    if (TWIN_IsTWin(window)) {
        GTIVIEW view = TWIN_GetTableView(window);
        base = S_OrEmptyText(view ? GtiGetTableName(view) : nullptr);
    } else if (DWIN_IsDWin(window)) {
        const auto* key = reinterpret_cast<const DocKey*>(DWIN_GetDocKey(window));
        // The document type is used when it has one, at most 4 bytes; otherwise up to 9 bytes from
        // the start of the key. strnlen keeps the read within those lengths when no terminator is
        // stored.
        if (key) base = key->DocType[0] ? std::string(key->DocType, strnlen(key->DocType, 4))
                                        : std::string(reinterpret_cast<const char*>(key), strnlen(reinterpret_cast<const char*>(key), 9));
    } else if (FWIN_IsFWin(window)) {
        FFTIVIEW view = FWIN_GetFFView(window);
        base = S_OrEmptyText(view ? FftiGetTableName(view) : nullptr);
    } else if (RES_GetClass(window) == CWIN_Class()) {
        char full[256] = "";
        RES_GetFullName(window, full, sizeof full);
        // The module is the text before the first dot: susf2.Win1 gives susf2, which matches SUSF,
        // and the base takes the spelling of the list.
        std::string module(full, strcspn(full, "."));
        for (const char* word : kModuleBases)
            if (S_StartsNoCase(module, word)) base = word;
    }
    // Trailing blanks would otherwise become part of the file name; a name of blanks only becomes
    // empty and ends in the alert below.
    size_t end = base.find_last_not_of(' ');
    base = end == std::string::npos ? "" : base.substr(0, end + 1);
    if (base.empty()) {
        InfoAlert(kMustChooseField);
        return "";
    }
    // ANNEXDESK, with nine characters, just fits the limit. Names passed to S_Contents do not come
    // through here and are not cut.
    return os::Utf8Cut(base, std::string::npos, kBaseNameMax);
}

// Creates the help window and rearranges its parts for the desktop. It does not show the window or
// record it anywhere; the caller stores the handle.
void* CHELP_CreateInitHelpW() {
    void* help = HELPW_Create();
    if (!RES_IsInitialized(help)) WIN_Init(help);
    void* part2 = HELPW_GetPart(help, 2);
    if (void* button = BUT_GetDefault(help)) {
        VOBJ_Rect r{};
        VOBJ_GetRect(part2, &r);
        int width = r.right - r.left, height = r.bottom - r.top;
        BUT_SetText(button, "");
        // The button goes directly right of part 2, three times as wide and twice as high: a part
        // at left 10, top 5, 20 wide and 10 high gives a button from 30 to 90 across and 5 to 25
        // down.
        VOBJ_Rect b{r.left + width, r.top, r.left + width + 3 * width, r.top + 2 * height};
        VOBJ_SetRect(button, &b);
        // The rectangle was measured from part 2, so the button is put in the same container
        // unless it is there already.
        if (void* container = RES_GetParent(part2); container && RES_GetParent(button) != container)
            PANEL_AddObject(container, button);
        VOBJ_Disable(button);
    }
    if (!RES_IsInitialized(help)) WIN_Init(help);
    // Close stays: a person leaves the window with it, or with Escape, without a window manager.
    for (int n : {6, 8, 2, 1, 5}) VOBJ_Hide(HELPW_GetPart(help, n));
    if (void* optional = HELPW_GetOptPart(help)) VOBJ_Hide(optional);
    VOBJ_Rect p0{};
    VOBJ_GetRect(HELPW_GetPart(help, 0), &p0);
    int p0Width = p0.right - p0.left;
    // Doubles the height and keeps the top: 5 to 15 becomes 5 to 25.
    p0.bottom = p0.top + 2 * (p0.bottom - p0.top);
    VOBJ_SetRect(HELPW_GetPart(help, 0), &p0);
    for (int n : {3, 4}) {
        VOBJ_Rect r{};
        VOBJ_GetRect(HELPW_GetPart(help, n), &r);
        // Both edges move by the same amount, so the width stays: with part 0 at 30 wide, a left
        // edge of 100 becomes 40.
        r.left -= 2 * p0Width;
        r.right -= 2 * p0Width;
        r.bottom = r.top + 2 * (r.bottom - r.top);
        VOBJ_SetRect(HELPW_GetPart(help, n), &r);
    }
    if (void* container = RES_GetParent(HELPW_GetPart(help, 4))) {
        VOBJ_Rect r{3, 13, 3 + 444, 13 + 28};
        VOBJ_SetRect(container, &r);
    }
    RES_SetNfy(help, S_HelpWinNfy);
    return help;
}

void CHELP_InitAppHelp(void* window) {
    if (window) CWIN_SetQuorHelpWinWgt(window, CHELP_CreateInitHelpW());
}

// Only forgets the handle; CHELP_TerminateHelpWinWgt is the call that also disposes of the window.
void CHELP_ExitAppHelp(void* window) {
    if (window) CWIN_SetQuorHelpWinWgt(window, nullptr);
}

int CHELP_TerminateHelpWinWgt(void* window) {
    void* help = window ? CWIN_GetQuorHelpWinWgt(window) : nullptr;
    if (!help) return 0;
    // The handle is cleared before the window is disposed of, so that nothing called during
    // disposal can fetch it from this window. A second call finds none and returns 0.
    CWIN_SetQuorHelpWinWgt(window, nullptr);
    HELPW_Dispose(help);
    return 1;
}

void CHELP_QueryWindowHelp(void* window) { S_WindowHelp(window, nullptr); }

void CHELP_QueryFieldHelp(void* widget) {
    if (widget) S_WindowHelp(VOBJ_GetWindow(widget), widget);
}

int CHELP_QueryContentsHelpFromMBar(void* window, const char* base, const char* title) {
    return S_Contents(window, base, title, false);
}

int CHELP_QueryHelpOnHelp(void* window, const char* base, const char* title) {
    return S_Contents(window, base, title, true);
}

// Unlike S_MainOf, this does not fall back to the desktop's main window: without a main window or
// a key list the answer is 0.
int CHELP_MatchHelpKey(void* window) {
    void* main = window ? CWIN_GetMainWin(window) : nullptr;
    void* keys = main ? CWIN_GetHelpKyLstPtr(main) : nullptr;
    return keys ? KEY_Match(keys) : 0;
}
