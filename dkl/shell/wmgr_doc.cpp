// The document entry window: the user picks a document type and types a key, and the window
// opens the existing document, creates a new one on the host or lists a batch; the document
// information window shows a key. The key fields are the window's sub-objects by position.
#include "dkl/shell/wmgr_doc.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/hlwgt.h"
#include "dkl/listings/listing.h"
#include "dkl/datawin/oicom.h"
#include "dkl/datawin/oinfy.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/widgets/widgets.h"
#include "platform/os/os.h"
#include "wkres/appwin/dwin.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::SetMainWait;


// What the entry window ends with: kind 0 lists a batch, 1 an opened document, 2 a pending one.
struct EntryResult {
    // Kind 2 is set when a batch was found through S_TryBatch, and makes ShowNewDocument flag the
    // window as pending.
    int kind;
    DocKey key;
    // Null for kind 0. Otherwise the receiver of the result must put the document into a window or
    // close it.
    DTIDOC doc;
};

// The application each open entry window works for.
std::map<void*, std::string>& S_Apps() {
    // Keyed by window address. S_Open and S_BatchAllowed look the name up with operator[], so a
    // window that was never entered works with an empty name.
    static std::map<void*, std::string> apps;
    return apps;
}

void S_Message(void* window, const char* text) {
    if (void* field = wmgr::Part(window, wmgr::kMessage)) TED_SetText(field, text);
}

// A missing field or null text gives an empty string, so BuildKey needs no checks of its own.
std::string S_FieldText(void* window, int position, size_t width) {
    void* field = wmgr::Part(window, position);
    const char* text = field ? TED_GetText(field) : nullptr;
    return os::Utf8Cut(text ? text : "", std::string::npos, width);   // the key's parts count bytes
}

// Null, an empty text and a text of spaces count as blank; " 1" does not.
bool S_DocBlank(const char* text) { return !text || text[strspn(text, " ")] == '\0'; }

// The room includes the terminator: 5 holds four characters, and longer text is cut.
void S_PutDocField(char* field, size_t room, const std::string& text) { std::snprintf(field, room, "%s", text.c_str()); }

// The index of the first button that is on: 0 opens an existing document, 1 creates a new one and
// 2 lists a batch. It is 0 too when the group is missing or no button is on.
int S_Mode(void* window) {
    void* group = wmgr::Part(window, wmgr::kModes);
    for (int i = 0; group && i < RES_GetChildCount(group); ++i)
        if (BUT_IsOn(RES_GetChild(group, i))) return i;
    return 0;
}

// Clears the caller's pointer after closing, so a second call on the same variable does nothing.
void S_CloseQuietly(DTIDOC* doc) {
    if (!doc || !*doc) return;
    SetMainWait(1);
    DtiCloseDocument(doc, nullptr);
    SetMainWait(0);
    *doc = nullptr;
}

// A failed call of the transaction interface: the doing-what text in an alert; the window stays.
void S_DocHostFailed(DTIDOC* doc) {
    // S_Open may arrive here with the wait state still on; it must end before the alert needs the
    // user. S_CloseQuietly switches it on and off again for itself and accepts a null document.
    SetMainWait(0);
    S_CloseQuietly(doc);
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("opening a new or existing document");
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// Creates and opens a document of the key: mode 0 new, 1 existing; null when the host refused.
DTIDOC S_Open(void* window, const DocKey& key, int existing) {
    QUORSESSION session = CWIN_AppGetQUORSession(WMGR_GetMainWin(), S_Apps()[window].c_str());
    SetMainWait(1);
    DTIDOC doc = session ? DtiCreateDocument(session, reinterpret_cast<const char*>(&key)) : nullptr;
    // An open that fails with a status of 0 or 1 is reported here and gives null. With a higher
    // status the document is returned although the open failed, so that the caller can show the
    // messages it carries; callers must therefore check the status of a non-null result.
    if (doc && DtiOpenDocument(doc, existing) != 0 && DtiGetEZStatus(doc) <= 1) {
        S_DocHostFailed(&doc);
        return nullptr;
    }
    SetMainWait(0);
    // Reached with null when there was no session or the document could not be created; the alert
    // is shown here, so callers need not tell the user again.
    if (!doc) S_DocHostFailed(&doc);
    return doc;
}

// A batch key's module must allow batches: false (told in the message field) when it does not.
bool S_BatchAllowed(void* window, const DocKey& key) {
    // The module may be replaced through MODSUBST, and the BatchRes string is looked up under the
    // replacement.
    const char* module = WMGR_TranslateModuleName(key.BatchType);
    const char* res = CWIN_StrLoad(WMGR_GetMainWin(), S_Apps()[window].c_str(), module ? module : key.BatchType,
                                   "BatchRes");
    if (!res) {
        S_Message(window, "Batch Type (1/2/3) not defined");
        return false;
    }
    // The string is compared without regard to case; any value other than this one permits
    // batches.
    if (STR_CompareNoCase(res, "NoBatchWin") == 0) {
        TED_SetTextF(wmgr::Part(window, wmgr::kMessage), " %s Batches not supported", key.BatchType);
        return false;
    }
    return true;
}

// Code 5: the batch alone, opened as existing; kept (its lines marked changed) when found.
DTIDOC S_TryBatch(void* window, const DocKey& key) {
    // Only the batch parts and the tail are copied, so the document type, part 2 and part 3 stay
    // empty and the host is asked for the batch itself.
    DocKey batch{};
    S_PutDocField(batch.BatchType, 5, key.BatchType);
    S_PutDocField(batch.BatchPart2, 5, key.BatchPart2);
    S_PutDocField(batch.BatchPart3, 7, key.BatchPart3);
    S_PutDocField(batch.KeyTail, 5, key.KeyTail);
    DTIDOC doc = S_Open(window, batch, 1);
    if (!doc) return nullptr;
    // A status above 1 means the batch cannot be used: it is closed and null sends S_ProcessDocOk
    // on to the full key.
    if (DtiGetEZStatus(doc) > 1) {
        S_CloseQuietly(&doc);
        return nullptr;
    }
    DTICOMP comp = nullptr;
    // Only the first component's lines are marked; a batch without components is still returned.
    if (DtiGetNthComponent(doc, &comp, 0, nullptr) == 0)
        for (int i = 0; i < DtiGetNumLines(comp); ++i) DtiChangeNthLine(comp, i, nullptr);
    return doc;
}

void S_MarkFirstLine(DTIDOC doc) {
    DTICOMP comp = nullptr;
    DTILINE line = nullptr;
    // A document without a DOCD component, or with no line in it, is left unchanged and nothing is
    // reported.
    if (DtiGetComponent(doc, &comp, "DOCD", nullptr) == 0 && DtiGetNthLine(comp, &line, 0, nullptr) == 0)
        DtiSetLineSec1Sec2(line, nullptr);
}

void S_End(void* window, int kind, const DocKey& key, DTIDOC doc) {
    // The result travels through the modal loop as an integer and must be deleted by whoever
    // started the loop. Its address is never 0, which keeps it apart from the 0 that CancelNfy
    // ends with.
    auto* result = new EntryResult{kind, key, doc};
    WIN_EndModal(window, reinterpret_cast<intptr_t>(result));
}

// Each refusal returns without ending the modal loop, so the window stays open with what was
// typed; only S_End closes the dialogue.
void S_ProcessDocOk(void* window) {
    // Must come before BuildKey, which reads the number field again and so picks up the stripped
    // text.
    wmgr::StripNumber(window);
    const int mode = S_Mode(window);
    S_Message(window, "");
    EVT_Flush();
    DocKey key{};
    wmgr::BuildKey(window, reinterpret_cast<char*>(&key), false);
    // Only opening an existing document honours the check box: number 123 is looked for as 123#,
    // and a number of 12 characters is left as it is.
    if (mode == 0 && BUT_IsOn(wmgr::Part(window, wmgr::kCheck))) std::strncat(key.DocPart3, "#", 12 - strlen(key.DocPart3));
    const int code = DtiVerifyDocKey(reinterpret_cast<const char*>(&key));
    // This comes before the mode is looked at, so listing a batch is refused as well for a module
    // that has none.
    if ((code == 2 || code == 5) && !S_BatchAllowed(window, key)) return;
    // Listing is decided before code 0 is tested, so a key too incomplete for a document may still
    // be used to list.
    if (mode == 2) {
        S_End(window, 0, key, nullptr);
        return;
    }
    if (code == 0) {
        S_Message(window, "INVALID/INCOMPLETE KEY");
        return;
    }
    DTIDOC doc = nullptr;
    bool batchFound = false;
    if (mode == 1) {
        doc = S_Open(window, key, 0);
    } else {
        // For code 5 the batch alone is tried first, and the full key only when that yields
        // nothing.
        if (code == 5) batchFound = (doc = S_TryBatch(window, key)) != nullptr;
        if (!batchFound) doc = S_Open(window, key, 1);
    }
    // S_Open has already shown its alert.
    if (!doc) return;
    // The host answered but refused: its messages go into the window and the document is closed,
    // leaving the user free to correct the key.
    if (DtiGetEZStatus(doc) > 1) {
        wmgr::ShowDocMessages(wmgr::Part(window, wmgr::kMessage), doc);
        EVT_Flush();
        S_CloseQuietly(&doc);
        return;
    }
    // New documents and batches are left out: S_TryBatch has already marked a batch's lines.
    if (mode == 0 && !batchFound) S_MarkFirstLine(doc);
    S_End(window, batchFound ? 2 : 1, key, doc);
}

int S_DocOkNfy(void* button, int event) {
    if (event == 150) S_ProcessDocOk(VOBJ_GetWindow(button));
    return BUT_DefNfy(button, event);
}

// Modes 0 to 2 select their button; 3 and more disable the batch button and select mode - 3.
void S_SetModes(void* window, int mode, int allModes) {
    void* group = wmgr::Part(window, wmgr::kModes);
    if (!group || RES_GetChildCount(group) < 3) return;
    int on = mode >= 3 ? mode - 3 : mode;
    // Values outside the three buttons fall back to the first one, as with -1, or with 6, which
    // gives 3.
    if (on < 0 || on > 2) on = 0;
    for (int i = 0; i < 3; ++i) {
        void* button = RES_GetChild(group, i);
        if (i == on) BUT_SetOn(button);
        else BUT_SetOff(button);
        // Without allModes the buttons that are not selected are disabled, so the user cannot
        // leave the given mode.
        if ((mode >= 3 && i == 2) || (!allModes && i != on)) VOBJ_Disable(button);
    }
}

// The panel is found by its exact name, not by position, and may be absent; callers must test for
// null.
void* S_ViewPanel(void* window) {
    for (int i = 0; i < RES_GetChildCount(window); ++i)
        if (std::strcmp(RES_GetName(RES_GetChild(window, i)), "ViewPanel") == 0) return RES_GetChild(window, i);
    return nullptr;
}

void S_ShowKey(void* window, const DocKey& key) {
    void* box = wmgr::Part(window, wmgr::kTypeBox);
    OINFY_SwitchNameCodeDisplay(box, 0, key.DocType, key.BatchType);
    TED_SetText(wmgr::Part(window, wmgr::kDocPart2), key.DocPart2);
    TED_SetText(wmgr::Part(window, wmgr::kDocPart3), key.DocPart3);
    TED_SetText(wmgr::Part(window, wmgr::kBatchPart2), key.BatchPart2);
    TED_SetText(wmgr::Part(window, wmgr::kBatchPart3), key.BatchPart3);
    TED_SetText(wmgr::Part(window, wmgr::kKeyTail), key.KeyTail);
}

void S_EnsureModule(const char* module) {
    // The file name is the module's name with .DAT added, so opendoc is loaded from opendoc.DAT. A
    // null or empty name, or a module already loaded, does nothing.
    if (module && *module && !RES_IsModuleLoaded(module)) RES_LoadModule(module, (std::string(module) + ".DAT").c_str());
}

// Shared by windows built on the same child positions. Children that a window lacks are skipped,
// so a window need not have all of them.
void S_SetProcs(void* win, NfyProc ok, NfyProc cancel) {
    RES_SetNfy(win, wmgr::KeyWindowNfy);
    if (void* box = wmgr::Part(win, wmgr::kTypeBox)) RES_SetNfy(box, OINFY_NameCodeCBoxNfy);
    if (void* b = wmgr::Part(win, wmgr::kOk)) RES_SetNfy(b, ok);
    if (void* b = wmgr::Part(win, wmgr::kCancel)) RES_SetNfy(b, cancel);
    for (int p : {wmgr::kBatchPart2, wmgr::kBatchPart3, wmgr::kDocPart2, wmgr::kDocPart3, wmgr::kKeyTail})
        if (void* f = wmgr::Part(win, p)) RES_SetNfy(f, wmgr::KeyFieldNfy);
    // The buttons of the view panel, where there is one, get the name and code procedure that
    // works with the type box.
    if (void* panel = S_ViewPanel(win))
        for (int i = 0; i < RES_GetChildCount(panel); ++i) RES_SetNfy(RES_GetChild(panel, i), OINFY_NameCodeButNfy);
}

// The window loaded for the application with its procedures set; null when it cannot be had.
void* S_LoadKeyWindow(void* window, const char* app, const char* module, NfyProc ok) {
    S_EnsureModule(module);
    // The existence test comes first, so a missing window gives null without a load being tried.
    if (!CWIN_ResExists(window, app, module, "Win1", nullptr)) return nullptr;
    void* win = CWIN_WinLoad(window, app, module, "Win1");
    if (win) S_SetProcs(win, ok, wmgr::CancelNfy);
    return win;
}

void S_CouldNotLoad() { STBAR_SetHighlightText("Document could not be loaded"); }

}  // namespace

namespace wmgr {

// Events 108 and 10006 to 10008 get the CTED handling and the others the plain TED one, which
// makes these fields a mixture of the two classes.
int KeyFieldNfy(void* field, int event) {
    if (event == 108 || (event >= 10006 && event <= 10008)) return CTED_DefNfy(field, event);
    return TED_DefNfy(field, event);
}

int CancelNfy(void* button, int event) {
    // The 0 is what the callers read as no document chosen.
    if (event == 150) WIN_EndModal(VOBJ_GetWindow(button), 0);
    return BUT_DefNfy(button, event);
}

int KeyWindowNfy(void* window, int event) {
    // Event 107 alone gets the CWIN handling; the window otherwise behaves as a plain WIN.
    if (event == 107) return CWIN_DefNfy(window, event);
    return WIN_DefNfy(window, event);
}

// Shows an open document in a window of its own. Null means that no window was made and the
// document is still the caller's to close.
void* ShowNewDocument(void* mainWin, const char* app, DTIDOC doc, const char* rawKey, int pending, void** made) {
    DocKey key{};
    std::memcpy(&key, rawKey, sizeof key);
    SetMainWait(1);
    // The document type names the module, after substitution, and that module must be loaded
    // before DWIN_LoadDoc.
    S_EnsureModule(WMGR_TranslateModuleName(key.DocType));
    void* win = DWIN_LoadDoc(doc, mainWin, app, 0);
    SetMainWait(0);
    if (!win) return nullptr;
    *made = win;
    // By now *made holds the window, so if one of the following steps raises a failure the caller
    // can still close it.
    WIN_Init(win);
    DWIN_SetDocKey(win, rawKey);
    if (pending) DWIN_SetDocPending(win, 1);
    RES_NotifyData(win, 10001, nullptr);
    // A freshly shown document starts with a blank change status, except when its request is 42.
    if (DtiGetRequest(doc) != 42) DtiSetDocumentChangeStatus(doc, ' ');
    DWIN_PutLabelOnDocWin(win, doc);
    WIN_Show(win);
    return win;
}

void SetKeyProcs(void* window, NfyProc ok, NfyProc cancel) { S_SetProcs(window, ok, cancel); }
// Whoever calls SetApp must call ForgetApp before the window is closed, or the entry outlives it.
// A null name is stored as an empty one.
void SetApp(void* window, const char* app) { S_Apps()[window] = app ? app : ""; }
void ForgetApp(void* window) { S_Apps().erase(window); }
void ShowKey(void* window, const char* raw) {
    DocKey key{};
    // Copying into a DocKey spares the caller any alignment rule, but raw must hold a whole
    // DocKey.
    std::memcpy(&key, raw, sizeof key);
    S_ShowKey(window, key);
}
DTIDOC TryBatch(void* window, const char* raw) {
    DocKey key{};
    std::memcpy(&key, raw, sizeof key);
    return S_TryBatch(window, key);
}
void MarkFirstLine(DTIDOC doc) { S_MarkFirstLine(doc); }
void* ViewPanel(void* window) { return S_ViewPanel(window); }
void EnsureModule(const char* module) { S_EnsureModule(module); }

// Null in gives null out, so a lookup can be tested once at its end.
void* Part(void* window, int position) { return window ? RES_GetChild(window, position) : nullptr; }

void StripNumber(void* window) {
    void* field = Part(window, wmgr::kDocPart3);
    const char* text = field ? TED_GetText(field) : nullptr;
    // Only a leading space matters; a number without one passes silently, and the user sees no
    // alert.
    if (!text || text[0] != ' ') return;
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("The document number contains leading spaces, which will be removed.");
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    // The stripping works in place, so it is done on a copy of the field's text and then written
    // back.
    std::string copy = text;
    OICOM_StripSpaces(copy.data());
    TED_SetText(field, copy.c_str());
}

// Fills raw from the window, and raw must have room for a DocKey. The key is cleared first, so
// when no type is selected the result is false with an empty key.
bool BuildKey(void* window, char* raw, bool) {
    DocKey& key = *reinterpret_cast<DocKey*>(raw);
    key = DocKey{};
    void* box = Part(window, wmgr::kTypeBox);
    const char* code = box ? OINFY_GetSelectedValue(box) : nullptr;
    if (!code) return false;
    S_PutDocField(key.DocPart2, 5, S_FieldText(window, wmgr::kDocPart2, 4));
    S_PutDocField(key.DocPart3, 13, S_FieldText(window, wmgr::kDocPart3, 12));
    S_PutDocField(key.KeyTail, 5, S_FieldText(window, wmgr::kKeyTail, 4));
    // The selected code is one value but may serve as document type, batch type or both, depending
    // on which parts were typed. With code ABCD and only document part 2 filled, DocType becomes
    // ABCD and BatchType stays empty; with batch parts filled too, both get ABCD.
    if (!S_DocBlank(key.DocPart2) || !S_DocBlank(key.DocPart3)) S_PutDocField(key.DocType, 5, std::string(code).substr(0, 4));
    S_PutDocField(key.BatchPart2, 5, S_FieldText(window, wmgr::kBatchPart2, 4));
    S_PutDocField(key.BatchPart3, 7, S_FieldText(window, wmgr::kBatchPart3, 6));
    if (!S_DocBlank(key.BatchPart2) || !S_DocBlank(key.BatchPart3)) S_PutDocField(key.BatchType, 5, std::string(code).substr(0, 4));
    // With no part typed at all the code goes into DocType, so the choice of type is not lost.
    if (S_DocBlank(key.DocType) && S_DocBlank(key.BatchType)) S_PutDocField(key.DocType, 5, std::string(code).substr(0, 4));
    return true;
}

void ShowDocMessages(void* field, DTIDOC doc) {
    if (!field || !doc) return;
    DTIITEM item = reinterpret_cast<DTIITEM>(doc);
    int count = DtiGetNumMessages(item);
    if (count == 0) {
        DTICOMP comp = nullptr;
        DTILINE line = nullptr;
        if (DtiGetNthComponent(doc, &comp, 0, nullptr) == 0 && DtiGetNthLine(comp, &line, 0, nullptr) == 0) {
            item = reinterpret_cast<DTIITEM>(line);
            count = DtiGetNumMessages(item);
        }
    }
    char text[512];
    for (int i = 0; i < count; ++i) {
        // Emptied before each fetch, so a message that cannot be read shows as an empty line and
        // does not repeat the one before.
        text[0] = '\0';
        DtiGetNthMessageText(item, i, text);
        // The first message replaces the field's text and the others are appended on new lines.
        // The fixed format keeps percent signs in a message literal.
        if (i == 0) TED_SetTextF(field, "%s", text);
        else TED_InsertF(field, "\n%s", text);
    }
    // After several insertions the selection is put back to the start of the text.
    if (count > 1) TED_SetSel(field, 0, 0);
}

}  // namespace wmgr

void WMGR_PopulateCBox(char type, const char* logicalName, void* cbox) {
    DynArray* list = nullptr;
    CWIN_GetWinListByType(type, &list);
    if (!list && type == 'D') {   // the document types are listed the first time they are asked for
        CWIN_CreateDocumentList();
        CWIN_GetWinListByType(type, &list);
    }
    const char* suffix = CWIN_AppGetModuleSuffix(WMGR_GetMainWin(), logicalName);
    // Without a list, a suffix or a box nothing is changed, so the old items of the box stay.
    if (!list || !suffix || !cbox) return;
    while (CBOX_GetCount(cbox) > 0) {
        CBOX_First(cbox);
        CBOX_DeleteItem(cbox);
    }
    for (int i = 0; i < ARR_Count(list); ++i) {
        const char* entry = static_cast<const char*>(ARR_Get(list, i));
        // The first character of an entry is the application's suffix and the rest is the shown
        // name. The number passed is the 1-based position in the whole list: for suffix A and the
        // entries AINV, BORD and ACRD the box gets INV with 1 and CRD with 3.
        if (entry && *entry && entry[0] == suffix[0]) CBOX_AppendItem(cbox, entry + 1, i + 1, 0);
    }
}

void* WMGR_OpenDocumentEntryWin(const char* title, const char* key, int mode, int allModes, int checkFlag, void* window,
                                const char* logicalName) {
    void* mainWin = window ? CWIN_GetMainWin(window) : WMGR_GetMainWin();
    const char* app = logicalName ? logicalName : "";
    QUORSESSION session = nullptr;
    {
        // The inner scope ends this frame before the second one below is set up.
        TryFrame frame("wmgr");   // not connected: no session, nothing said
        try {
            session = CWIN_AppGetQUORSession(mainWin, app);
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
        }
    }
    // Checked before any window is loaded, so an unconnected user does not get a dialogue that
    // could not reach the host.
    if (!session) return nullptr;
    void* entry = S_LoadKeyWindow(window ? window : mainWin, app, "opendoc", S_DocOkNfy);
    if (!entry) {
        S_CouldNotLoad();
        return nullptr;
    }
    // Stored before the window is initialised, since the handlers and the call below look the
    // application up by window.
    S_Apps()[entry] = app;
    void* shown = nullptr;
    void* made = nullptr;
    EntryResult* result = nullptr;
    TryFrame frame("wmgr");
    try {
        HLWGT_InitDKLData(entry);
        HLWGT_SetUserClientData(entry, wmgr::Part(entry, wmgr::kMessage));
        // The name is taken from the map and not from app, so the pointer refers to the copy that
        // is kept while the window is open.
        HLWGT_SetLogicalAppName(entry, S_Apps()[entry].c_str());
        WIN_Init(entry);
        if (title) WIN_SetTitle(entry, title);
        S_SetModes(entry, mode, allModes);
        if (void* check = wmgr::Part(entry, wmgr::kCheck); check && !checkFlag) VOBJ_Disable(check);
        void* box = wmgr::Part(entry, wmgr::kTypeBox);
        WMGR_PopulateCBox('D', app, box);
        OINFY_InitNameCodeCBox(box);
        if (key) {
            DocKey k{};
            std::memcpy(&k, key, sizeof k);
            S_ShowKey(entry, k);
        }
        if (void* panel = S_ViewPanel(entry)) {
            OINFY_SetClientData(box, panel);
            // The first button of the view panel is the initial choice.
            if (RES_GetChildCount(panel) > 0) BUT_SetOn(RES_GetChild(panel, 0));
        }
        result = reinterpret_cast<EntryResult*>(WIN_RunModal(entry));
        HLWGT_TerminateDKLData(entry);
        S_Apps().erase(entry);
        WIN_Close(entry);
        // Cleared so that the handler below does not close the window a second time if opening the
        // document fails.
        entry = nullptr;
        if (!result) return nullptr;
        if (result->kind == 0) {
            // The key is copied because the result is deleted before the list window opens.
            // Setting the pointer to null keeps the handler from deleting it again.
            DocKey copy = result->key;
            delete result;
            result = nullptr;
            shown = SUSF_OpenSuspenseFileWin("SUSF", app, mainWin, reinterpret_cast<const char*>(&copy), nullptr, 1, nullptr, 1, 0);
            if (shown) WIN_Show(shown);
            return shown;
        }
        // From here made tells the handler whether a document window exists that would have to be
        // closed.
        if (result->kind == 1 || result->kind == 2)
            shown = wmgr::ShowNewDocument(mainWin, app, result->doc, reinterpret_cast<const char*>(&result->key),
                                          result->kind == 2, &made);
        if (!shown) {
            // No window took the document over, so it is closed here.
            S_CloseQuietly(&result->doc);
            S_CouldNotLoad();
        }
        delete result;
        return shown;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        if (entry) {
            S_Apps().erase(entry);
            WIN_Close(entry);
        }
        // When a window was made it is closed and the document is not closed separately; only
        // without a window is the document closed directly.
        if (made) WIN_Close(made);
        else if (result) S_CloseQuietly(&result->doc);
        delete result;
        // The failure may have come between switching the wait state on and off, so it is ended
        // here in any case.
        SetMainWait(0);
        S_CouldNotLoad();
        return nullptr;
    }
}

int WMGR_OpenDocumentInfoWin(const char* logicalName, const char* title, const char* key) {
    void* mainWin = WMGR_GetMainWin();
    S_EnsureModule("docinfo");
    void* info = CWIN_WinLoad(mainWin, logicalName, "docinfo", "Win1");
    if (!info) return 0;
    TryFrame frame("wmgr");
    try {
        RES_SetNfy(info, wmgr::KeyWindowNfy);
        // Children 0 to 5 are the key fields and child 6 is the button that closes the window;
        // these positions belong to docinfo alone and differ from the entry window's layout.
        for (int i = 0; i < 6; ++i)
            if (void* f = RES_GetChild(info, i)) RES_SetNfy(f, wmgr::KeyFieldNfy);
        if (void* b = RES_GetChild(info, 6)) RES_SetNfy(b, wmgr::CancelNfy);
        WIN_Init(info);
        if (title) WIN_SetTitle(info, title);
        // Without a key the structure stays empty and the fields are shown blank.
        DocKey k{};
        if (key) std::memcpy(&k, key, sizeof k);
        // The order must match the children of the window, document parts before batch parts,
        // because the loop below pairs them by index.
        const char* shown[6] = {k.DocType, k.DocPart2, k.DocPart3, k.BatchPart2, k.BatchPart3, k.KeyTail};
        for (int i = 0; i < 6; ++i)
            if (void* f = RES_GetChild(info, i)) TED_SetText(f, shown[i]);
        intptr_t result = WIN_RunModal(info);
        WIN_Close(info);
        // The button set above ends the loop with 0, so closing the window through it returns 0,
        // the same value as for a window that could not be loaded.
        return result ? 1 : 0;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WIN_Close(info);
        SetMainWait(0);
        return 0;
    }
}
