// Binding class procedures: installing and restoring the class defaults around the loading of a
// settings window, the window, panel and panel-list procedures, forwarding of binding events and
// the client data of settings windows.
#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/initext.h"
#include "prefkit/internal.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"

namespace {

// Supplies the notification procedures that turn kit widgets into bound settings fields, and swaps
// them in as class defaults while a window is loaded. Binding events enter at the window and are
// passed down through panels to the widgets, each parent handing on its own notification data,
// which points to the selector of the record copy. Opening a window needs a fixed order: install,
// load, restore, attach the window's client data, then initialise, link and load. Widgets find
// their records through that client data, which shares the owner's records but has its own section
// string.
int S_TedPass(void* o, int e) { return TED_DefNfy(o, e); }
int S_ButPass(void* o, int e) { return BUT_DefNfy(o, e); }
int S_IButPass(void* o, int e) { return IBUT_DefNfy(o, e); }
int S_CboxPass(void* o, int e) { return CBOX_DefNfy(o, e); }
int S_LboxPass(void* o, int e) { return LBOX_DefNfy(o, e); }
int S_WinPass(void* o, int e) { return WIN_DefNfy(o, e); }
int S_PanelPass(void* o, int e) { return PANEL_DefNfy(o, e); }
int S_PlistPass(void* o, int e) { return PLIST_DefNfy(o, e); }

// IBUT_Class is not among these four, so the installers leave its default alone, although
// INFY_RestoreNfyProcs resets it.
void S_SetButtons(NfyProc proc) {
    CLASS_SetDefNfy(BUT_ClassB(), proc);
    CLASS_SetDefNfy(PBUT_Class(), proc);
    CLASS_SetDefNfy(BUT_ClassD(), proc);
    CLASS_SetDefNfy(CBUT_Class(), proc);
}

PanelClientData* S_Panel(void* panel) { return static_cast<PanelClientData*>(RES_GetClient(panel)); }

// The panel's name is split at | and parsed as a field. A field with a variable makes the panel a
// radio group; otherwise it is plain, and a name of several parts is logged as suspect. If the
// split gives nothing, no client data is set and the next initialise event tries again.
void IPANL_InitClientData(void* panel) {
    const char* name = RES_GetName(panel);
    DynArray* tokens = GENOI_SplitName(PK_WindowData(panel) ? PK_WindowData(panel)->mainWindow : nullptr, name, '|');
    if (!tokens) return;
    FieldDescRec* field = GENOI_ParseFieldName(tokens, panel);
    if (tokens->count > 1 && (!field || !field->variable))
        PK_Log("IPANL", "Possible error in name of panel %s", name);
    PK_DisposeTokens(tokens);
    auto* data = static_cast<PanelClientData*>(PTR_New(sizeof(PanelClientData)));
    data->field = field;
    data->kind = field && field->variable ? IPANL_RADIO_GROUP : IPANL_PLAIN;
    RES_SetClient(panel, data);
}

void IPANL_FreeClientData(void* panel) {
    PanelClientData* data = S_Panel(panel);
    if (!data) return;
    GENOI_FreeFieldDesc(&data->field);
    PTR_Dispose(data);
    RES_SetClient(panel, nullptr);
}

void S_ShowRadioOn(void* button) {
    BUT_SetOn(button);
    auto* b = static_cast<ButtonClientData*>(RES_GetClient(button));
    if (b && b->link && b->link->linkKind == GENOI_LINK_PANEL && b->linked) VOBJ_Show(b->linked);
}

// Turns on the first button whose link value equals the stored value, ignoring case, and sends the
// other bound buttons the hide-link event. With buttons A, B, C and stored "b", B goes on and A
// and C hide their links. The panel must have a field, as a radio group has.
void ISPNL_LoadRadioGroup(void* panel, DynArray* list) {
    PanelClientData* data = S_Panel(panel);
    IRVariable* v = list ? IR_FindVariable(IR_FindSection(list, data->field->section), data->field->variable) : nullptr;
    bool matched = false;
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* c = RES_GetChild(panel, i);
        if (!GENOI_IsBoundToggle(c)) continue;
        auto* b = static_cast<ButtonClientData*>(RES_GetClient(c));
        if (v && !matched && b->link && strcasecmp(b->link->value, v->value) == 0) {
            S_ShowRadioOn(c);
            matched = true;
        } else {
            RES_Notify(c, PK_EV_HIDE_LINK);
        }
    }
    // With no list, no variable or an unknown value, the first child serves as the default choice,
    // provided it is a bound toggle.
    void* first = RES_GetChild(panel, 0);
    if (!matched && GENOI_IsBoundToggle(first)) S_ShowRadioOn(first);
}

// Stores the value of the first radio button that is on. If none is on the stored value stays as
// it was. An existing variable is updated in the given list, but a missing one is added to the
// working copy, whichever list was given.
void ISPNL_StoreRadioGroup(void* panel, IR* ir, DynArray* list) {
    PanelClientData* data = S_Panel(panel);
    void* on = nullptr;
    for (int i = 0; i < RES_GetChildCount(panel) && !on; ++i) {
        void* c = RES_GetChild(panel, i);
        if (c && BUT_GetKind(c) == BUT_KIND_RADIO && BUT_IsOn(c)) on = c;
    }
    if (!on || !list) return;
    char* value = nullptr;
    if (GENOI_IsBoundToggle(on)) {
        auto* b = static_cast<ButtonClientData*>(RES_GetClient(on));
        if (b->link) {
            if (data->field->quoted) GENOI_QuoteValue(b->link->value, &value);
            else value = STR_Dup(b->link->value, -1);
        }
    }
    IRVariable* v = IR_FindVariable(IR_FindSection(list, data->field->section), data->field->variable);
    if (v) IR_SetValue(v, value);
    else IR_AddVariable(ir, data->field->section ? data->field->section : "", IR_VARIABLE_LINE, data->field->variable,
                        value, IR_MODE_ORDINARY, IR_WORKING);
    PTR_Dispose(value);
}

// Both routes apply the same rule: store "PRO", in any case, means the main window's profile
// record, and other stores mean the ini record of the panel's own window.
IR* S_PanelRecord(void* panel, bool direct) {
    PanelClientData* data = S_Panel(panel);
    const char* store = data && data->field ? data->field->store : nullptr;
    if (!direct) return IR_SelectForWidget(store, panel);
    WindowClientData* w = PK_WindowData(panel);
    WindowClientData* m = PK_MainData(panel);
    if (store && strcasecmp(store, "PRO") == 0) return m ? m->profileIR : nullptr;
    return w ? w->ini : nullptr;
}

// The panel and panel-list procedures differ only in how they find the record, the hidden test
// of store and their kit default.
int S_PanelNfy(void* panel, int event, bool list) {
    NfyProc def = list ? PLIST_DefNfy : PANEL_DefNfy;
    PanelClientData* data = S_Panel(panel);
    switch (event) {
    case KEV_DESTROY:
        IPANL_FreeClientData(panel);
        return def(panel, event);
    case PK_EV_INIT:
        // Built once only, because INBOOK_LoadTree sends the initialise event again on each
        // reload.
        if (!data) IPANL_InitClientData(panel);
        NotifySubObjects(panel, event);
        return 1;
    case PK_EV_LOAD:
        if (data && data->kind == IPANL_RADIO_GROUP) {
            IR* ir = S_PanelRecord(panel, list);
            // A missing record becomes a null list, on which the group falls back to its first
            // button.
            ISPNL_LoadRadioGroup(panel, ir ? PK_CopyList(ir, RES_GetNfyData(panel)) : nullptr);
        }
        NotifySubObjects(panel, event);
        return 1;
    case PK_EV_STORE: {
        IR* ir = S_PanelRecord(panel, list);
        // A plain panel without a record stops the store for its whole subtree, while a panel list
        // still passes the event on.
        if (!list && !ir) return 1;
        // A hidden linked panel belongs to a radio choice that is not selected, so its fields are
        // not written. Panel lists skip this test here but not in the mandatory check below.
        if (!list && data && data->kind == IPANL_RADIO_LINKED && VOBJ_IsHidden(panel)) return 1;
        if (data && data->kind == IPANL_RADIO_GROUP && ir)
            ISPNL_StoreRadioGroup(panel, ir, PK_CopyList(ir, RES_GetNfyData(panel)));
        NotifySubObjects(panel, event);
        return 1;
    }
    case PK_EV_MANDATORY:
        if (data && data->kind == IPANL_RADIO_LINKED && VOBJ_IsHidden(panel)) return 1;
        NotifySubObjects(panel, event);
        return 1;
    case PK_EV_LINK:
    case PK_EV_REBUILD:
    case PK_EV_CLEAR:
    case PK_EV_COMPARE:
    case PK_EV_HIDE_LINK:
        NotifySubObjects(panel, event);
        return 1;
    default:
        return def(panel, event);
    }
}

}  // namespace

// ---- Shared helpers ---------------------------------------------------------------------------

DynArray* PK_CopyList(IR* ir, const void* selector) {
    if (!ir) return nullptr;
    int s = PK_Selector(selector);
    // A selector that names neither copy gives null, which callers must expect.
    return s == IR_WORKING ? ir->working : s == IR_LOADED ? ir->loaded : nullptr;
}

int PK_Selector(const void* data) { return data ? *static_cast<const int*>(data) : 0; }

void PK_Log(const char* module, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s" so that percent signs in it are not read as formats
    // again. Texts over 1023 characters are cut.
    ErrorLog(0, module, "%s", text);
}

// Climbs two levels, so a button inside a group finds a panel that lies beside the group and not
// in it.
void* PK_FindLinkedPanel(void* object, const char* name) {
    void* container = RES_GetParent(object);
    void* outer = container ? RES_GetParent(container) : nullptr;
    return outer ? GENOI_FindChild(outer, name) : nullptr;
}

void PK_DisposeTokens(DynArray* tokens) {
    GENOI_FreeTokens(tokens);
    ARR_Dispose(tokens);
}

// Reads the value straight from the file and not from the loaded records. The window's own path
// comes first, then the main window's. A matching section without the variable doesn't end the
// search, so a later section of the same name can still supply it. On false, value is unchanged.
bool PK_ReadFileValue(void* object, const FieldDescRec* field, std::string& value) {
    WindowClientData* m = PK_MainData(object);
    WindowClientData* w = PK_WindowData(object);
    const char* path = w && w->filePath[0] ? w->filePath : m ? m->filePath : "";
    if (!path[0] || !field || !field->section || !field->variable) return false;
    pk::IniDoc doc;
    if (!pk::ReadIniDoc(path, doc)) return false;
    for (const pk::IniSection& s : doc.sections) {
        if (s.name != field->section) continue;
        for (const pk::IniLine* l = doc.Begin(s); l != doc.End(s); ++l)
            if (l->kind == pk::IniKind::Variable && l->name == field->variable) {
                value = std::string(l->value);
                return true;
            }
    }
    return false;
}

WindowClientData* PK_WindowData(void* object) {
    if (!object) return nullptr;
    void* window = CLASS_IsSubclass(RES_GetClass(object), WIN_Class()) ? object : VOBJ_GetWindow(object);
    return window ? static_cast<WindowClientData*>(RES_GetClient(window)) : nullptr;
}

// Falls back to the window's own record when no main window is set or the main window has no
// client data, so null means that the object's window has none.
WindowClientData* PK_MainData(void* object) {
    WindowClientData* w = PK_WindowData(object);
    if (!w || !w->mainWindow) return w;
    auto* m = static_cast<WindowClientData*>(RES_GetClient(w->mainWindow));
    return m ? m : w;
}

IR* IR_SelectForWidget(const char* store, void* widget) {
    if (store && strcasecmp(store, "PRO") == 0) {
        WindowClientData* m = PK_MainData(widget);
        return m ? m->profileIR : nullptr;
    }
    WindowClientData* w = PK_WindowData(widget);
    return w ? w->ini : nullptr;
}

// ---- Installing the class procedures ----------------------------------------------------------

void INFY_InstallNfyProcs() {
    // These defaults apply to whole classes, so each install must be followed by a restore as soon
    // as the load ends. Binding events are sent after the restore, which relies on loaded objects
    // keeping the procedures they got during the load.
    CLASS_SetDefNfy(TED_Class(), ITED_DefNfy);
    CLASS_SetDefNfy(TED_MTEdClass(), ITED_DefNfy);
    CLASS_SetDefNfy(TED_TableClass(), ITED_DefNfy);
    S_SetButtons(ITBUT_DefNfy);
    CLASS_SetDefNfy(CBOX_Class(), ICBOX_DefNfy);
    CLASS_SetDefNfy(WIN_Class(), IWIN_DefNfy);
    CLASS_SetDefNfy(PANEL_Class(), IPANL_DefNfy);
    CLASS_SetDefNfy(PLIST_Class(), ISPNL_DefNfy);
    CLASS_SetDefNfy(LBOX_Class(), INTER_LBoxDefNfy);
}

// Covers the classes of all three installers. It sets fixed kit defaults and not the previous
// ones, so installs don't nest: an inner restore also ends the outer install.
void INFY_RestoreNfyProcs() {
    CLASS_SetDefNfy(TED_Class(), S_TedPass);
    CLASS_SetDefNfy(TED_MTEdClass(), S_TedPass);
    CLASS_SetDefNfy(TED_TableClass(), S_TedPass);
    CLASS_SetDefNfy(BUT_ClassB(), S_ButPass);
    CLASS_SetDefNfy(IBUT_Class(), S_IButPass);
    CLASS_SetDefNfy(PBUT_Class(), S_ButPass);
    CLASS_SetDefNfy(BUT_ClassD(), S_ButPass);
    CLASS_SetDefNfy(CBUT_Class(), S_ButPass);
    CLASS_SetDefNfy(CBOX_Class(), S_CboxPass);
    CLASS_SetDefNfy(LBOX_Class(), S_LboxPass);
    CLASS_SetDefNfy(WIN_Class(), S_WinPass);
    CLASS_SetDefNfy(PANEL_Class(), S_PanelPass);
    CLASS_SetDefNfy(PLIST_Class(), S_PlistPass);
}

void INFY_InstallInterfaceNfyProcs() {
    S_SetButtons(INTER_TButDefNfy);
    CLASS_SetDefNfy(TED_MTEdClass(), INTER_AssistTextNfy);
    CLASS_SetDefNfy(LBOX_Class(), INTER_LBoxDefNfy);
    CLASS_SetDefNfy(PANEL_Class(), INTER_PanelNfy);
}

void INFY_InstallDialogNfyProcs() {
    S_SetButtons(ITBUT_DialogNfy);
    CLASS_SetDefNfy(CBOX_Class(), ICBOX_DialogNfy);
    CLASS_SetDefNfy(WIN_Class(), IWIN_DialogWinNfy);
}

// ---- Procedures ---------------------------------------------------------------------------------

int IWIN_DefNfy(void* window, int event) {
    TryFrame frame("IWin");
    try {
        if (event == PK_EV_INIT) {
            // Cleared first so that the subobjects and child windows get the initialise event
            // without a selector left from an earlier load.
            static_cast<RES_Part*>(window)->nfyData = nullptr;
            NotifySubObjects(window, event);
            NotifyChildWindows(window, event);
            return 1;
        }
        // Depends on the numeric order of the event codes: a new code placed between these two is
        // forwarded as well and never reaches WIN_DefNfy.
        if (event >= PK_EV_LOAD && event <= PK_EV_HIDE_LINK && event != PK_EV_RELOAD) {
            NotifySubObjects(window, event);
            NotifyChildWindows(window, event);
            return 1;
        }
        // The client data goes before the clear event is sent, so widgets handling that event find
        // no window record through PK_WindowData. The kit default runs last, while the children
        // still exist for the clear.
        if (event == KEV_DESTROY) {
            FreeWindowClientData(window);
            RES_Notify(window, PK_EV_CLEAR);
        }
        return WIN_DefNfy(window, event);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WIN_Close(window);
        return 0;
    }
}

// Dialog windows just release their client data; binding events are not forwarded here.
int IWIN_DialogWinNfy(void* window, int event) {
    if (event == KEV_DESTROY) FreeWindowClientData(window);
    return WIN_DefNfy(window, event);
}

int IPANL_DefNfy(void* panel, int event) { return S_PanelNfy(panel, event, false); }
int ISPNL_DefNfy(void* panel, int event) { return S_PanelNfy(panel, event, true); }

// Works only after the initialise event has given the panel its client data; before that the call
// has no effect.
void IPANL_SetKind(void* panel, int kind) {
    if (PanelClientData* data = panel ? S_Panel(panel) : nullptr) data->kind = kind;
}

// Passes the parent's notification data on, so the selector reaches every level. Null children are
// skipped but still count in the result.
int NotifySubObjects(void* object, int event) {
    auto count = static_cast<int16_t>(RES_GetChildCount(object));
    void* data = RES_GetNfyData(object);
    for (int i = 0; i < count; ++i)
        if (void* c = RES_GetChild(object, i)) RES_NotifyData(c, event, data);
    return count;
}

int NotifyChildWindows(void* window, int event) {
    int count = WIN_GetChildCount(window);
    void* data = RES_GetNfyData(window);
    // Child windows are numbered from 1 to count, unlike the children of RES_GetChild, which start
    // at 0.
    for (int i = 1; i <= count; ++i)
        if (void* c = WIN_GetChild(window, i)) RES_NotifyData(c, event, data);
    return count;
}

// Records, profile and aliases are shared with the owner, and for that reason FreeWindowClientData
// disposes just the section and the record itself. Without an owner, or if the owner names no main
// window, the window becomes its own main window. The owner's file path is not taken over.
WindowClientData* NewWindowClientData(void* window, WindowClientData* owner, const char* section) {
    auto* data = static_cast<WindowClientData*>(PTR_New(sizeof(WindowClientData)));
    if (owner) {
        data->mainWindow = owner->mainWindow;
        data->ini = owner->ini;
        data->profileIR = owner->profileIR;
        data->profile = owner->profile;
        data->aliases = owner->aliases;
        data->qdFlag = owner->qdFlag;
    }
    if (!data->mainWindow) data->mainWindow = window;
    data->section = STR_Dup(section ? section : "", -1);
    RES_SetClient(window, data);
    return data;
}

void FreeWindowClientData(void* window) {
    auto* data = static_cast<WindowClientData*>(RES_GetClient(window));
    if (!data) return;
    PTR_Dispose(data->section);
    PTR_Dispose(data);
    RES_SetClient(window, nullptr);
}

// An empty or null path makes PK_ReadFileValue fall back to the main window's path. Without client
// data the call does nothing.
void SetWindowFilePath(void* window, const char* path) {
    if (auto* data = static_cast<WindowClientData*>(RES_GetClient(window)))
        std::snprintf(data->filePath, sizeof data->filePath, "%s", path ? path : "");
}

void* PK_OpenSettingsWindow(const char* module, const char* name, WindowClientData* owner, const char* section) {
    if (!GENOI_ResourceExists(module, name)) return nullptr;
    INFY_InstallNfyProcs();
    void* window = nullptr;
    TryFrame frame("IWin");
    try {
        window = WIN_Load(module, name);
    } catch (const os::NonLocalJump& jump) {
        // A handled failure continues below with a null window, so the restore runs for it just as
        // after a successful load.
        if (!ERR_Catched(&frame, jump)) throw;
        window = nullptr;
    }
    INFY_RestoreNfyProcs();
    if (!window) return nullptr;
    // The section falls back from the argument to the owner's and then to an empty one. The client
    // data must be in place before the initialise event, because panels look up their window's
    // record while parsing their names.
    NewWindowClientData(window, owner, section ? section : owner ? owner->section : "");
    WIN_Init(window);
    RES_Notify(window, PK_EV_INIT);
    RES_Notify(window, PK_EV_LINK);
    GENOI_SendLoad(window, IR_WORKING);
    return window;
}
