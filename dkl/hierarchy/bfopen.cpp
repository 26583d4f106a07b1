// Opening the windows of an open business function: the window kind from the entry's type letter,
// bringing up a window the instance already has, the openers of each kind, and the chaining of
// table and free-form windows of one application through the host's Jump and Leaf actions.
#include <cctype>
#include <cstring>
#include <string>

#include "dkl/hierarchy/bftbr.h"
#include "dkl/shell/dkl.h"
#include "dkl/listings/listing.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/nmbar.h"
#include "dkl/shell/wmgr_doc.h"
#include "utilbox/elog.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::InfoAlert;

constexpr const char* kJumpText = "executing a Jump action from BusinessHierarchy window";
constexpr const char* kLeafText = "executing a Leaf action from BusinessHierarchy window";
constexpr int kDocKeySize = 45;
constexpr int kDocTypeAt = 17;
constexpr int kActionJump = 1044;
constexpr int kActionLeaf = 1008;

using CustomFunc = void* (*)(void*, const char*, const char*, void*);

// Null equals nothing, not even another null, so a missing application name can't match a leaf
// source.
bool S_NoCaseEqual(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

void* S_Main() { return WMGR_GetMainWin(); }

// Accepts only the class itself, not one derived from it. Liveness is asked before the class
// because a leaf source can still hold a window that has been closed since.
bool S_IsExactly(void* window, CLASS_Rec* cls) { return window && RES_IsLive(window) && RES_GetClass(window) == cls; }

// Asks whether the entry's application has a "Win1" resource of the class under the entry's code.
// An entry without a code answers false before the lookup.
bool S_TableExists(const BFWindowRec* entry, CLASS_Rec* cls) {
    return entry->code && CWIN_ResExists(S_Main(), entry->appl, entry->code, "Win1", cls) != 0;
}

// Runs an opener inside a kit error frame: its window, or null after an error (a window made so
// far is closed or told to go with 171).
template <typename F>
void* S_GuardedOpen(F&& open, bool closeOnError) {
    void* window = nullptr;
    TryFrame frame("BFTBR");
    try {
        window = open(&window);
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on untouched, so the outer handler still gets
        // it.
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        if (window && RES_IsLive(window)) {
            if (closeOnError)
                WIN_Close(window);
            else
                RES_Notify(window, 171);
        }
        return nullptr;
    }
    return window;
}

void* S_OpenTableFromFile(const BFWindowRec* entry) {
    return S_GuardedOpen([&](void**) -> void* {
        // The test sits inside the guard, so an error raised by the lookup also ends as a null
        // window.
        if (!S_TableExists(entry, TWIN_Class())) return nullptr;
        return TWIN_OpenFromFile(entry->code, S_Main(), entry->appl, nullptr, 0);
    }, false);
}

// Goes straight to FWIN_Open without asking S_TableExists first.
void* S_OpenFFormFromFile(const BFWindowRec* entry) {
    return S_GuardedOpen([&](void**) { return FWIN_Open(entry->code, S_Main(), entry->appl, nullptr, 0); }, false);
}

void* S_OpenDocListing(const BFWindowRec* entry) {
    return S_GuardedOpen([&](void**) {
        return SUSF_OpenSuspenseFileWin(entry->code, entry->appl, S_Main(), nullptr, 0, 1, nullptr, 1, 0);
    }, false);
}

void* S_OpenTranList(const BFWindowRec* entry) {
    return S_GuardedOpen([&](void**) { return TLIST_LeafToTransactionListWin(entry->code, entry->appl, S_Main()); }, false);
}

// The host action (Jump or Leaf) asked of the source window's view with the entry's code as its
// first field; a refusal is shown with the record's text and fails silently.
void S_RequestAction(GTIVIEW view, int action, const char* code, const char* function, const char* text) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "bftbr", function, "dkl", text);
    bool failed = false;
    ElogCatch(&rec, [&] {
        GtiSetActionRequest(view, action);
        GtiSetNthField(view, 1, code, &rec);
        return 0;
    }, [&] { failed = true; });
    if (failed) {
        InfoAlert(rec.text);
        ERR_FailSilent();
    }
}

void* S_JumpToTable(const BFWindowRec* entry, void* source) {
    // Both conditions are checked before the request, so a source of the wrong class or a missing
    // table leaves the view's action unchanged.
    if (!S_IsExactly(source, TWIN_Class()) || !S_TableExists(entry, TWIN_Class())) return nullptr;
    return S_GuardedOpen([&](void**) -> void* {
        // The request is placed in the source's view before TWIN_Jump, which is given the source
        // window and the code but not the action.
        S_RequestAction(TWIN_GetTableView(source), kActionJump, entry->code, "S_JumpToTable", kJumpText);
        WMGR_SetWaitState(S_Main(), 1);
        RES_Notify(source, 10003);
        void* window = TWIN_Jump(source, entry->code);
        WMGR_SetWaitState(S_Main(), 0);
        return window;
    }, true);
}

// A window of the class whose view is the toolbar's exist view: the one a Leaf found already open.
void* S_FindExisting(CLASS_Rec* cls, bool freeForm) {
    void* toolbar = BHWGT_GetBFTBar();
    void* exist = toolbar ? BHWGT_GetBFuncTBarBFExistView(toolbar) : nullptr;
    // Without a toolbar or an exist view there is nothing to compare with, so the window list
    // isn't even built.
    if (!exist) return nullptr;
    DynArray* open = NMBAR_BuildOWArray(S_Main());
    void* found = nullptr;
    for (int i = 0; open && i < ARR_Count(open) && !found; ++i) {
        void* w = ARR_Get(open, i);
        // The class has to be checked before the view is read, because the getter below is chosen
        // by freeForm and suits only that class.
        if (!CLASS_IsSubclass(RES_GetClass(w), cls)) continue;
        void* view = freeForm ? static_cast<void*>(FWIN_GetFFView(w)) : static_cast<void*>(TWIN_GetTableView(w));
        if (view == exist) found = w;
    }
    // Only the array is disposed; the windows in it stay open, the one found included.
    ARR_Dispose(open);
    return found;
}

// Shared body of the two leaf openers: freeForm picks the window class and the execute call, and
// function is the name handed on to the error record. The source must be a live window of exactly
// the table class.
void* S_Leaf(const BFWindowRec* entry, void* source, bool freeForm, const char* function) {
    if (!S_IsExactly(source, TWIN_Class())) return nullptr;
    GTIVIEW view = TWIN_GetTableView(source);
    const char* table = view ? GtiGetTableName(view) : nullptr;
    // A table is not leafed to itself. Case is ignored, so a source on table ORDERS refuses an
    // entry with the code orders.
    if (!table || !entry->code || S_NoCaseEqual(table, entry->code)) return nullptr;
    CLASS_Rec* cls = freeForm ? FWIN_Class() : TWIN_Class();
    if (!S_TableExists(entry, cls)) return nullptr;
    return S_GuardedOpen([&](void**) -> void* {
        S_RequestAction(view, kActionLeaf, entry->code, function, kLeafText);
        WMGR_SetWaitState(S_Main(), 1);
        RES_Notify(source, 10003);
        void* window = freeForm ? FWIN_ExecuteLeafFromTWIN(source) : TWIN_Execute(source);
        WMGR_SetWaitState(S_Main(), 0);
        // No window from the execute call need not be a failure: the leaf may have led to a window
        // that was already open, which is then looked up by its view.
        return window ? window : S_FindExisting(cls, freeForm);
    }, true);
}

void* S_LeafToTable(const BFWindowRec* entry, void* source) { return S_Leaf(entry, source, false, "S_LeafToTable"); }
void* S_LeafToFForm(const BFWindowRec* entry, void* source) { return S_Leaf(entry, source, true, "S_LeafToFForm"); }

// Adds a new leaf source to the instance's array and returns it for the caller to fill with an
// application and a window.
BFLeafSource* S_NewLeafSource(BFuncInstanceInfo* instance) {
    BFLeafSource* leaf = BHWGT_NewLeafSource();
    ARR_Set(instance->leafSources, ARR_Append(instance->leafSources, sizeof(void*)), leaf);
    return leaf;
}

// Makes window the place from which the next window of this application is leafed. A null window
// from a failed open is recorded too, so the next attempt starts from the file again. An entry
// without an application changes nothing.
void S_RecordLeaf(BFLeafSource* leaf, const BFWindowRec* entry, void* window) {
    if (!leaf || !entry->appl) return;
    BHWGT_SetLeafAppl(leaf, entry->appl);
    BHWGT_SetLeafWindow(leaf, window);
}

// Table (or free-form) windows chained by application within the instance.
void* S_OpenChained(const BFWindowRec* entry, BFuncInstanceInfo* instance, bool freeForm) {
    auto fromFile = [&] { return freeForm ? S_OpenFFormFromFile(entry) : S_OpenTableFromFile(entry); };
    auto leafFrom = [&](void* source) { return freeForm ? S_LeafToFForm(entry, source) : S_LeafToTable(entry, source); };
    BFLeafSource* leaf = nullptr;
    void* window = nullptr;
    // Once the instance has leaf sources, the entry's application selects the one to leaf from. If
    // it has none, or one without a window, the new window is opened from the file and recorded,
    // so later ones can chain from it.
    if (ARR_Count(instance->leafSources) > 0) {
        leaf = BFTBR_FindLeafSource(instance, entry->appl);
        if (leaf && BHWGT_GetLeafWindow(leaf)) {
            window = leafFrom(BHWGT_GetLeafWindow(leaf));
        } else {
            window = fromFile();
            if (!leaf) leaf = S_NewLeafSource(instance);
        }
    } else if (freeForm) {
        // A first free-form window is returned without a leaf source being made, so this call
        // leaves the array empty.
        return fromFile();
    } else {
        void* last = CWIN_GetLastActiveWin(S_Main());
        char* appl = last && S_IsExactly(last, TWIN_Class()) ? CWIN_GetLogicalAppName(last) : nullptr;
        // A first table jumps only if the last active window is a table of the same application.
        // With SALES active, an entry for sales jumps and one for STOCK opens from its file.
        window = appl && S_NoCaseEqual(appl, entry->appl) ? S_JumpToTable(entry, last) : fromFile();
        leaf = S_NewLeafSource(instance);
    }
    S_RecordLeaf(leaf, entry, window);
    return window;
}

// Chooses the opener for the kind. A kind without a case gives null, which BFTBR_OpenBFWindow
// treats as nothing opened.
void* S_OpenByKind(int kind, const BFWindowRec* entry, BFuncInstanceInfo* instance) {
    switch (kind) {
    case BFTBR_KIND_TABLE: return S_OpenChained(entry, instance, false);
    case BFTBR_KIND_FREE_FORM: return S_OpenChained(entry, instance, true);
    case BFTBR_KIND_DOCUMENT: {
        char key[kDocKeySize] = {};
        // At most four characters of the code go to bytes 17 to 20 of the key. strncpy fills a
        // shorter code up with zeros, and byte 21 stays 0 from the initialisation, so the code
        // ends there either way.
        if (entry->code) std::strncpy(key + kDocTypeAt, entry->code, 4);
        return S_GuardedOpen([&](void**) { return WMGR_OpenDocumentEntryWin(nullptr, key, 3, 1, 1, S_Main(), entry->appl); }, false);
    }
    case BFTBR_KIND_DOC_LISTING: return S_OpenDocListing(entry);
    case BFTBR_KIND_CUSTOM: {
        auto func = reinterpret_cast<CustomFunc>(CWIN_AppGetGotoCustomFunc(S_Main(), entry->appl));
        // An application without such a function gives null rather than a call through a null
        // pointer.
        return func ? S_GuardedOpen([&](void**) { return func(nullptr, entry->code, entry->appl, nullptr); }, false) : nullptr;
    }
    case BFTBR_KIND_TRAN_LIST: return S_OpenTranList(entry);
    case BFTBR_KIND_TRAN_SELECTION: return S_GuardedOpen([&](void**) { return TRSEL_OpenTranSelWin(entry->appl, nullptr); }, false);
    case BFTBR_KIND_DOC_SEL_PREF: return S_GuardedOpen([&](void**) { return DPREF_OpenDocSelPref(entry->appl); }, false);
    case BFTBR_KIND_DOC_SEL_SETUP: return S_GuardedOpen([&](void**) { return DPREF_OpenDocSelPrefSetup(entry->appl); }, false);
    default: return nullptr;
    }
}

// A new window tied to the business function and its instance, and the toolbar laid out for it.
void S_RecordWindow(void* window, int kind, int slot, BFuncInfo* info, BFuncInstanceInfo* instance, void** out) {
    // The slot is filled first, so the window already counts as the instance's while it is being
    // initialised and shown.
    BHWGT_SetSlotWindow(instance->windows, slot, window);
    if (kind == BFTBR_KIND_TABLE || kind == BFTBR_KIND_FREE_FORM) {
        WMGR_SetWaitState(S_Main(), 1);
        WIN_Init(window);
        // The ties are set before the 10001 notice and before the window is shown, so handlers run
        // by either can already find the business function and its instance.
        CWIN_SetBFuncInfo(window, info);
        CWIN_SetBFuncInstanceInfo(window, instance);
        RES_NotifyData(window, 10001, nullptr);
        WMGR_SetWaitState(S_Main(), 0);
        WIN_Show(window);
        *out = window;
    } else {
        // These kinds get no WIN_Init or 10001 notice here; they are only tied to the function and
        // instance, then shown.
        CWIN_SetBFuncInfo(window, info);
        CWIN_SetBFuncInstanceInfo(window, instance);
        *out = window;
        WIN_Show(window);
    }
    // The layout comes last because it marks the buttons by what the slots hold and by which
    // windows are visible.
    BFTBR_LayoutBFTBar(BHWGT_GetBFTBar(), window, info, instance);
}

// The slot number is the entry's place among the function's windows, looked up by its section. The
// toolbar uses the same number to match buttons with slots. Without a function or section the
// answer is -1.
int S_Position(const BFWindowRec* entry, const BFuncInfo* info) {
    return info && info->function && entry->section ? BHIR_FindWinBySection(info->function, entry->section) : -1;
}

// Brings up the window already in the slot: 1 when there was one to bring up.
bool S_BringUp(void* window, void** out) {
    if (!window) return false;
    if (WIN_IsVisible(window)) {
        *out = window;
        WIN_Show(window);
        return true;
    }
    if (WIN_GetShowState(window) == WIN_SHOW_MINIMIZED) {
        *out = window;
        WIN_Raise(window);
        return true;
    }
    // A window that is neither visible nor minimised isn't brought up; BFTBR_OpenBFWindow then
    // opens a new one and puts it in the slot.
    return false;
}

}  // namespace

// Lower-case letters count as upper-case. A null entry is read as a blank and so ends in the
// default case with its message.
int BFTBR_GetWindowKind(const BFWindowRec* window) {
    int letter = window ? std::toupper(static_cast<unsigned char>(BHIR_GetWinKind(window))) : ' ';
    switch (letter) {
    case 'T': return BFTBR_KIND_TABLE;
    case 'D': return BFTBR_KIND_DOCUMENT;
    case 'S': return BFTBR_KIND_DOC_LISTING;
    case 'C': return BFTBR_KIND_CUSTOM;
    // This letter is known, so no message is shown here, but S_OpenByKind has no opener for the
    // kind.
    case 'O': return BFTBR_KIND_NOTHING;
    case 'L': return BFTBR_KIND_TRAN_LIST;
    case 'R': return BFTBR_KIND_TRAN_SELECTION;
    case 'Q': return BFTBR_KIND_DOC_SEL_PREF;
    case 'P': return BFTBR_KIND_DOC_SEL_SETUP;
    case 'F': return BFTBR_KIND_FREE_FORM;
    default:
        BHNAV_ShowMessage(1);
        return BFTBR_KIND_NONE;
    }
}

// Gives the first leaf source whose application matches without regard to case, or null if there
// is none.
BFLeafSource* BFTBR_FindLeafSource(BFuncInstanceInfo* instance, const char* appl) {
    if (!instance || !appl) return nullptr;
    for (int i = 0; i < ARR_Count(instance->leafSources); ++i) {
        auto* leaf = static_cast<BFLeafSource*>(ARR_Get(instance->leafSources, i));
        if (S_NoCaseEqual(BHWGT_GetLeafAppl(leaf), appl)) return leaf;
    }
    return nullptr;
}

// Points the application's leaf source at window, adding one if needed, so a later call for the
// same application replaces the window instead of adding an entry. Windows outside the table class
// and its subclasses are ignored.
void BFTBR_SetLeafSource(BFuncInstanceInfo* instance, const char* appl, void* window) {
    if (!instance || !appl || !window || !CLASS_IsSubclass(RES_GetClass(window), TWIN_Class())) return;
    BFLeafSource* leaf = BFTBR_FindLeafSource(instance, appl);
    if (!leaf) leaf = S_NewLeafSource(instance);
    BHWGT_SetLeafAppl(leaf, appl);
    BHWGT_SetLeafWindow(leaf, window);
}

// Returns 1 only for a newly opened window. The answer 0 covers both a failure and a window that
// was merely brought up; in the second case *out holds that window.
int BFTBR_OpenBFWindow(BFWindowRec* entry, BFuncInfo* info, BFuncInstanceInfo* instance, void** out) {
    void* dummy = nullptr;
    // A caller may pass null for out; the stand-by variable lets the rest write through the
    // pointer without testing it.
    if (!out) out = &dummy;
    *out = nullptr;
    int slot = entry && instance ? S_Position(entry, info) : -1;
    // This one test catches a missing entry or instance, a section not found in the function, and
    // an index past the instance's slots.
    if (slot < 0 || slot >= ARR_Count(instance->windows)) {
        BHNAV_ShowMessage(0);
        return 0;
    }
    // A window already there ends the call before any opener runs, so it isn't counted a second
    // time.
    if (S_BringUp(BHWGT_SlotWindow(instance->windows, slot), out)) return 0;
    int kind = BFTBR_GetWindowKind(entry);
    void* window = nullptr;
    // The openers have guards of their own, but S_RecordWindow runs outside them; this frame
    // catches errors from its initialising and showing.
    TryFrame frame("BFTBR");
    try {
        window = S_OpenByKind(kind, entry, instance);
        if (window) S_RecordWindow(window, kind, slot, info, instance, out);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        BHNAV_ShowMessage(0);
        return 0;
    }
    if (window) {
        BHIR_IncWinNumber(entry);
        return 1;
    }
    // A document entry that yields no window ends quietly here; the other kinds get the general
    // message.
    if (kind != BFTBR_KIND_DOCUMENT) BHNAV_ShowMessage(0);
    return 0;
}

// Acts on an entry whose window may be open already. It returns 0 even when it shows a window,
// except where it passes on the answer of BFTBR_OpenBFWindow, so callers should look at *out.
int BFTBR_ReopenBFWindow(BFWindowRec* entry, BFuncInfo* info, BFuncInstanceInfo* instance, void** out) {
    void* dummy = nullptr;
    if (!out) out = &dummy;
    *out = nullptr;
    int slot = entry && instance ? S_Position(entry, info) : -1;
    if (slot < 0 || slot >= ARR_Count(instance->windows)) {
        BHNAV_ShowMessage(0);
        return 0;
    }
    int kind = BFTBR_GetWindowKind(entry);
    bool chained = kind == BFTBR_KIND_TABLE || kind == BFTBR_KIND_TRAN_LIST || kind == BFTBR_KIND_FREE_FORM;
    // With an empty slot there is nothing to reopen, so the normal open does the work and the
    // result is also put on the toolbar's window list.
    if (chained && !BHWGT_SlotWindow(instance->windows, slot)) {
        int r = BFTBR_OpenBFWindow(entry, info, instance, out);
        BHWGT_KeepOpenWindow(BHWGT_GetBFuncTBarBFWindowsArr(BHWGT_GetBFTBar()), *out);
        return r;
    }
    // Other kinds, and instances without a leaf source, are left as they are, with *out null.
    if (!chained || ARR_Count(instance->leafSources) == 0) return 0;
    BFLeafSource* leaf = BFTBR_FindLeafSource(instance, entry->appl);
    void* source = leaf ? BHWGT_GetLeafWindow(leaf) : nullptr;
    void* window = nullptr;
    if (kind == BFTBR_KIND_TRAN_LIST) {
        // The list window in the slot is reused if there is a window to leaf from, or if the entry
        // has no table of its own. Otherwise a new list is opened.
        if (leaf && (source || !S_TableExists(entry, TWIN_Class()))) {
            TLIST_LeafToOpenTransactionListWin(BHWGT_SlotWindow(instance->windows, slot), S_Main(), entry->appl, entry->code, 1);
            window = BHWGT_SlotWindow(instance->windows, slot);
        } else {
            window = S_OpenTranList(entry);
        }
    } else if (source) {
        // The leaf's own result is not used: the slot is known to be filled at this point, and its
        // window is the one shown and recorded.
        kind == BFTBR_KIND_TABLE ? S_LeafToTable(entry, source) : S_LeafToFForm(entry, source);
        window = BHWGT_SlotWindow(instance->windows, slot);
    } else {
        window = kind == BFTBR_KIND_TABLE ? S_OpenTableFromFile(entry) : S_OpenFFormFromFile(entry);
    }
    if (!leaf) leaf = S_NewLeafSource(instance);
    S_RecordLeaf(leaf, entry, window);
    // The actions above may have closed the window, so it is checked for life before it is shown
    // and handed out.
    if (window && RES_IsLive(window)) {
        WIN_Show(window);
        *out = window;
    }
    return 0;
}
