// Notebook pages of settings windows: each page edits the section named in braces in its tab
// label; delivering binding events to the widgets of every page, reloading pages, and the
// application-details window whose pages edit the sections of one application.
#include <set>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"

namespace {

// Ties notebook pages to the settings section named in their tab label and drives binding events
// through the widgets on them. Ordinary windows get one client record per page from
// INBOOK_InitClientData; the window built by InitWinTwo shares one record between its notebook and
// pages and rewrites the section name in it as each page loads. Loads run through INBOOK_LoadTree,
// which walks nested panels. ShowWinTwo runs the window InitWinTwo returned, and S_WinTwoNfy frees
// the shared record on destroy.
bool S_IsNotebook(void* o) { return o && CLASS_IsSubclass(RES_GetClass(o), NBOOK_Class()); }
bool S_IsPanel(void* o) { return o && CLASS_IsSubclass(RES_GetClass(o), PANEL_Class()); }

const char* S_PageLabel(void* page) {
    const char* label = RES_GetAttr(page, "label");
    return label ? label : RES_GetName(page);
}

// The tab shows its label without the braced section name ("Desktop {DESKTOP}" shows
// "Desktop"; a label of the braces alone shows the section name). The label attribute keeps it.
void S_ShowPlainLabel(void* page, const char* section) {
    std::string label = S_PageLabel(page);
    size_t open = label.find('{'), close = open == std::string::npos ? open : label.find('}', open);
    if (close == std::string::npos) return;
    std::string shown = label.substr(0, open) + label.substr(close + 1);
    // Blanks around the cut are trimmed. For "Desktop {DESKTOP}" open is 8 and close is 16, so
    // "Desktop " is kept and its last non-blank, at 6, gives "Desktop".
    size_t b = shown.find_first_not_of(' '), e = shown.find_last_not_of(' ');
    shown = b == std::string::npos ? std::string(section) : shown.substr(b, e - b + 1);
    PANEL_SetLabel(page, shown.c_str());
}

// A null container also counts as not found and is logged, so lookups can be chained without a
// test after each one.
void* S_Find(void* container, const char* name, const char* message) {
    void* o = container ? PANEL_FindObject(container, name) : nullptr;
    if (!o) PK_Log("INBOOK", "%s", message);
    return o;
}

// Loads the tree from the working copy and then from the loaded copy, so the last load event the
// widgets get carries the loaded values.
void S_LoadBoth(void* object, void* window) {
    int working = IR_WORKING, loaded = IR_LOADED;
    INBOOK_LoadTree(object, window, &working);
    INBOOK_LoadTree(object, window, &loaded);
}

// Sets a link variable of the application's chain in the working copy and shows it.
void S_Link(void* window, IR* ir, const std::string& section, const char* variable, const std::string& value,
            const char* widget) {
    IR_AddVariable(ir, section.c_str(), IR_VARIABLE_LINE, variable, value.c_str(), IR_MODE_KEEP, IR_WORKING);
    // Setting the value again makes sure it reaches the working list even if the add kept an
    // existing one. A missing widget below affects just the display.
    IR_SetValue(IR_FindVariable(IR_FindSection(ir->working, section.c_str()), variable), value.c_str());
    void* w = PANEL_FindObject(window, widget);
    if (!w) {
        PK_Log("INBOOK", "Wgt for linking %s not found", variable);
        return;
    }
    TED_SetText(w, value.c_str());
    RES_Notify(w, PK_EV_COMPARE);
}

// The details window shares the opener's records and profile: its destroy frees only its own
// alias list, the pages' shared record and its client record.
std::set<void*>& S_OpenDetails() {
    static std::set<void*> open;
    return open;
}

int S_WinTwoNfy(void* window, int event) {
    if (event == KEV_DESTROY) {
        S_OpenDetails().erase(window);
        // All pages point at one shared record, so their pointers are cleared first and the record
        // is freed once, through the notebook, before the default destroy runs.
        if (void* book = PANEL_FindObject(window, "WinTwoNoteBook")) {
            auto* shared = static_cast<PageClientData*>(RES_GetClient(book));
            for (int p = 0; p < NBOOK_GetPageCount(book); ++p)
                if (void* page = NBOOK_GetPage(book, p)) RES_SetClient(page, nullptr);
            if (shared) {
                PTR_Dispose(shared->section);
                PTR_Dispose(shared);
                RES_SetClient(book, nullptr);
            }
        }
        if (auto* w = static_cast<WindowClientData*>(RES_GetClient(window))) {
            GENOI_FreeAliasList(w->aliases);
            w->aliases = nullptr;
        }
    }
    return IWIN_DefNfy(window, event);
}

}  // namespace

// Copies the text between the first { and the next }, cut to 254 characters, so output needs 255
// bytes. In "Desktop {DESKTOP}" the braces are at 8 and 16, n is 7 and the result is "DESKTOP".
// Without a complete pair output stays untouched, so callers must preset it.
void INBOOK_ParseSectionName(const char* label, char* output) {
    if (!label) return;
    const char* open = std::strchr(label, '{');
    const char* close = open ? std::strchr(open, '}') : nullptr;
    if (!close) return;
    size_t n = static_cast<size_t>(close - open - 1);
    if (n > 254) n = 254;
    std::memcpy(output, open + 1, n);
    output[n] = '\0';
}

// The section is duplicated because INBOOK_FreeClientData disposes it with the record; the
// pointers taken from the template stay owned elsewhere.
PageClientData* INBOOK_SetClientData(void*, void* page, PageClientData* templ, const char* section) {
    auto* d = static_cast<PageClientData*>(PTR_New(sizeof(PageClientData)));
    if (templ) {
        d->mainWindow = templ->mainWindow;
        d->ini = templ->ini;
        d->profileIR = templ->profileIR;
        d->profile = templ->profile;
        d->aliases = templ->aliases;
    }
    d->section = STR_Dup(section ? section : "", -1);
    RES_SetClient(page, d);
    return d;
}

// Meant for pages with a record of their own. Pages of the details window share one, which would
// be freed once per page here.
void INBOOK_FreeClientData(void* page) {
    auto* d = static_cast<PageClientData*>(RES_GetClient(page));
    if (!d) return;
    PTR_Dispose(d->section);
    PTR_Dispose(d);
    RES_SetClient(page, nullptr);
}

int INBOOK_InitClientData(void* notebook, void* window) {
    auto* w = static_cast<WindowClientData*>(RES_GetClient(window));
    PageClientData templ{};
    if (w) templ = {w->mainWindow, w->ini, w->profileIR, w->profile, w->aliases, nullptr, w->qdFlag};
    int pages = NBOOK_GetPageCount(notebook);
    // Declared outside the loop: a label without braces leaves the buffer alone, so that page gets
    // the section of the page before it, or an empty one if it comes first.
    char section[256] = "";
    for (int i = 0; i < pages; ++i) {
        void* page = NBOOK_GetPage(notebook, i);
        if (!page) break;
        INBOOK_ParseSectionName(S_PageLabel(page), section);
        INBOOK_SetClientData(window, page, &templ, section);
        S_ShowPlainLabel(page, section);
    }
    return pages;
}

// Returns the number of children. A null child ends the round with 0, although the children before
// it have already been notified.
int NotifyChildrenInPage(void* page, void* data, int event) {
    int n = RES_GetChildCount(page);
    for (int i = 0; i < n; ++i) {
        void* c = RES_GetChild(page, i);
        if (!c) return 0;
        RES_NotifyData(c, event, data);
    }
    return n;
}

// Serves every notebook that is a direct child of the window; a null child or page ends the whole
// walk.
void NotifyPagesInWindow(void* window, void* data, int event) {
    for (int i = 0; i < RES_GetChildCount(window); ++i) {
        void* o = RES_GetChild(window, i);
        if (!o) return;
        if (!S_IsNotebook(o)) continue;
        for (int p = 0; p < NBOOK_GetPageCount(o); ++p) {
            void* page = NBOOK_GetPage(o, p);
            if (!page) return;
            NotifyChildrenInPage(page, data, event);
        }
    }
}

// Initialise and link come before load because the panel procedures build their client data on
// initialise and read it on load. A nested panel is walked first and then gets a load event
// itself. The object passed in gets none here, and data must point to an int that selects the
// copy.
void INBOOK_LoadTree(void* object, void* window, void* data) {
    RES_Notify(object, PK_EV_INIT);
    RES_Notify(object, PK_EV_LINK);
    for (int i = 0; i < RES_GetChildCount(object); ++i) {
        void* c = RES_GetChild(object, i);
        if (!c) return;
        if (S_IsPanel(c)) INBOOK_LoadTree(c, window, data);
        RES_NotifyData(c, PK_EV_LOAD, data);
    }
}

// Reloads the pages of the first notebook from the loaded copy, then stops. The record's lists are
// not changed here.
void RevertWindowInformation(void* window) {
    for (int i = 0; i < RES_GetChildCount(window); ++i) {
        void* o = RES_GetChild(window, i);
        if (!o) return;
        if (!S_IsNotebook(o)) continue;
        int loaded = IR_LOADED;
        for (int p = 0; p < NBOOK_GetPageCount(o); ++p) {
            void* page = NBOOK_GetPage(o, p);
            if (!page) return;
            INBOOK_LoadTree(page, window, &loaded);
        }
        return;
    }
}

void* InitWinTwo(void* opener, const char* application) {
    void* window = nullptr;
    TryFrame frame("INBOOK");
    try {
        INFY_InstallNfyProcs();
        window = WIN_Load("setup", "WinTwo");
        INFY_RestoreNfyProcs();
        if (!window) return nullptr;
        void* book = PANEL_FindObject(window, "WinTwoNoteBook");
        if (book) RES_SetNfy(book, INBOOK_NoteBookNfy);
        RES_SetNfy(window, S_WinTwoNfy);
        auto* owner = PK_WindowData(opener);
        WindowClientData* w = NewWindowClientData(window, owner, application);
        // NewWindowClientData took over the opener's main window; pointing at the window itself
        // makes PK_MainData find this record for the widgets inside.
        w->mainWindow = window;
        w->aliases = GENOI_LoadAlias();
        if (owner) w->qdFlag = PK_MainData(opener) ? PK_MainData(opener)->qdFlag : 0;
        WIN_Init(window);
        PageClientData* shared = static_cast<PageClientData*>(PTR_New(sizeof(PageClientData)));
        *shared = {window, w->ini, w->profileIR, w->profile, w->aliases, static_cast<char*>(PTR_New(256)), w->qdFlag};
        if (book) RES_SetClient(book, shared);
        RES_Notify(window, PK_EV_INIT);
        std::string app = application;
        WIN_SetTitle(window, ("Application Details for " + app).c_str());
        // Static because the window keeps the pointer after the return. It is set after the
        // initialise event, on which IWIN_DefNfy clears nfyData.
        static int one = 1;
        static_cast<RES_Part*>(window)->nfyData = &one;
        for (int p = 0; book && p < NBOOK_GetPageCount(book); ++p) {
            void* page = NBOOK_GetPage(book, p);
            char name[256] = "";
            INBOOK_ParseSectionName(S_PageLabel(page), name);
            S_ShowPlainLabel(page, name);
            std::string pageName = name;
            // For application MAIL, page APPLN runs its loads with section MAIL and page
            // CONNECTION with MAIL_CONNECTION.
            std::snprintf(shared->section, 255, "%s", pageName == "APPLN" ? app.c_str() : (app + "_" + pageName).c_str());
            RES_SetClient(page, shared);
            for (int s = 0; s < RES_GetChildCount(page); ++s) {
                void* sub = RES_GetChild(page, s);
                for (int o = 0; sub && o < RES_GetChildCount(sub); ++o) {
                    void* obj = RES_GetChild(sub, o);
                    std::string objName = RES_GetName(obj);
                    // Some panels switch the section: for MAIL, PANSQL on APPLN uses
                    // MAIL_ATT_CONNECTION, ZEPH uses MAIL_PROTOCOL, and other panels on
                    // APPSECURITY use MAIL. The name then stays in force until it is next written,
                    // so it also covers later objects and the page load.
                    if (S_IsPanel(obj)) {
                        if (pageName == "APPLN" && objName == "PANSQL")
                            std::snprintf(shared->section, 255, "%s_ATT_CONNECTION", app.c_str());
                        else if ((pageName == "CONNECTION" || pageName == "APPSECURITY") && objName == "ZEPH")
                            std::snprintf(shared->section, 255, "%s_PROTOCOL", app.c_str());
                        else if (pageName == "APPSECURITY")
                            std::snprintf(shared->section, 255, "%s", app.c_str());
                    }
                    S_LoadBoth(obj, window);
                }
            }
            S_LoadBoth(page, window);
        }
        // Chains the sections, for MAIL through MAIL_SERVER and MAIL_CONNECTION to MAIL_PROTOCOL.
        // It runs after the page loads so that they can't replace the texts it shows.
        if (w->ini) {
            S_Link(window, w->ini, app, "RLXSession", app + "_SERVER", "INI|RLXSession|S");
            S_Link(window, w->ini, app + "_SERVER", "CommunicationSession", app + "_CONNECTION",
                   "INI|CommunicationSession|S|CON");
            S_Link(window, w->ini, app + "_CONNECTION", "INISection", app + "_PROTOCOL", "INI|INISection|S|CON");
        }
        S_OpenDetails().insert(window);
        if (void* n = PANEL_FindObject(window, "N|PANLINK|PANSTAB")) VOBJ_Disable(n);
        if (void* y = PANEL_FindObject(window, "Y|PANLINK|PANFRONTEND")) VOBJ_Disable(y);
        return window;
    } catch (const os::NonLocalJump& jump) {
        // A jump that belongs to another frame travels on. Otherwise the class procedures are
        // restored here, since the jump may have left WIN_Load before the restore above; restoring
        // twice sets the same defaults again.
        if (!ERR_Catched(&frame, jump)) throw;
        INFY_RestoreNfyProcs();
        if (window) WIN_Close(window);
        return nullptr;
    }
}

intptr_t ShowWinTwo(void* window) { return WIN_RunModal(window); }

bool PK_DetailsWindowOpen(void* window) { return window && S_OpenDetails().count(window) != 0; }

// Acts when the page for APPSECURITY comes to the front: it copies the protocol choice from the
// communication panel, shows the matching child of ZEPH and sets the radio button from the check
// box. For that page it returns 1 without the kit default, even if a widget is missing.
int INBOOK_NoteBookNfy(void* notebook, int event) {
    if (event != KEV_PAGE_CHANGED) return NBOOK_DefNfy(notebook, event);
    char name[256] = "";
    void* page = NBOOK_GetPage(notebook, NBOOK_GetCurPage(notebook));
    INBOOK_ParseSectionName(page ? S_PageLabel(page) : "", name);
    if (std::strcmp(name, "APPSECURITY") != 0) return NBOOK_DefNfy(notebook, event);
    void* window = VOBJ_GetWindow(notebook);
    void* comm = S_Find(window, "PanelCommunication", "SYNC: Panel Resource Not Found.");
    void* first = S_Find(comm, "INI|PIPE_PROTOCOL|S|CON", "CBOX INI|PIPE_PROTOCOL|S not found in PanelCommunication");
    void* security = first ? S_Find(window, "ApplicationSecurityPanel", "SYNC: Panel Resource Not Found.") : nullptr;
    void* second = security ? S_Find(security, "OTHER|PIPE_PROTOCOL|S",
                                     "CBOX INI|PIPE_PROTOCOL|S not found in ApplicationSecurityPanel")
                            : nullptr;
    if (!second) return 1;
    CBOX_SetCurId(second, CBOX_GetCurId(first));
    CBOX_SelectCur(second);
    RES_Notify(second, KEV_CHOICE_MADE);
    void* zeph = S_Find(security, "ZEPH", "SYNC: Panel Resource Not Found.");
    if (!zeph) return 1;
    // All children are hidden first, so that just the one linked to the current choice shows
    // afterwards. Without a valid selection or target none is shown.
    for (int i = 0; i < RES_GetChildCount(zeph); ++i) VOBJ_Hide(RES_GetChild(zeph, i));
    auto* d = static_cast<ChoiceBoxClientData*>(RES_GetClient(first));
    int sel = CBOX_GetSelIndex(first);
    ChoiceEntry* e = d && d->entries && sel >= 0 && sel < d->entries->count
                         ? static_cast<ChoiceEntry*>(d->entries->items[sel]) : nullptr;
    void* shown = e && e->link->target ? GENOI_FindChild(zeph, e->link->target) : nullptr;
    if (!shown) {
        PK_Log("INBOOK", "SYNC: SubWgt Resource Not Found.");
        return 1;
    }
    VOBJ_Show(shown);
    void* app = S_Find(window, "ApplicationPanel", "SYNC: Panel Resource Not Found.");
    void* check = app ? S_Find(app, "INI|FrontendSecEnabled|YN", "CBUT INI|FrontendSecEnabled|YN not found in ApplicationPanel") : nullptr;
    void* no = check ? S_Find(security, "N|PANLINK|PANSTAB", "RBUT N|PANLINK|PANSTAB not found in ApplicationSecurityPanel") : nullptr;
    void* yes = no ? S_Find(security, "Y|PANLINK|PANFRONTEND", "RBUT Y|PANLINK|PANFRONTEND not found in ApplicationSecurityPanel") : nullptr;
    if (!yes) return 1;
    // A checked box selects Y, an unchecked one N. The press event gives the button's procedure
    // the chance to act on the change.
    void* on = BUT_IsOn(check) ? yes : no;
    BUT_SetOn(on);
    RES_Notify(on, KEV_PRESS);
    return 1;
}
