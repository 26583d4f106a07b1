// Re-entry: the user types a new key for an open document window ("NEW"); the current document
// is saved when changed, handed to the workflow, and the window is replaced by the new document.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oinfy.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/wmgr_doc.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "wkres/appwin/dwin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::SetMainWait;

using dkl_bits::InfoAlert;


// The re-entry window's record: the new key and document, whether the current document was
// saved during the request, and the document window worked on.
struct ReEntry {
    // Copied from the typed fields on an OK before the key is verified; WMGR_ReEnterDocument takes
    // its own copy before it deletes the record.
    DocKey key{};
    // Set just before the window ends with 2 or 3, once the new document's status is below 2.
    DTIDOC newDoc = nullptr;
    bool saved = false;
    bool batchFound = false;
    void* docWin = nullptr;
};

// Maps an open re-entry window to its record: the button procedures receive only the button, so
// they reach the record through the button's window.
std::map<void*, ReEntry*>& S_Records() {
    static std::map<void*, ReEntry*> records;
    return records;
}

// Null when the window has no record; both button handlers test for that before they use it.
ReEntry* S_ReEntryOf(void* window) {
    auto it = S_Records().find(window);
    return it == S_Records().end() ? nullptr : it->second;
}

void S_ReEntryMessage(void* window, const char* text) {
    if (void* f = wmgr::Part(window, wmgr::kMessage)) TED_SetText(f, text);
}

// Compares the three batch parts without regard to case; the document parts do not count. A null
// raw is taken as an all-zero key, so it matches only a typed key whose batch parts are all empty.
bool S_SameBatch(const DocKey& a, const char* raw) {
    DocKey b{};
    if (raw) std::memcpy(&b, raw, sizeof b);
    return STR_CompareNoCase(a.BatchType, b.BatchType) == 0 && STR_CompareNoCase(a.BatchPart2, b.BatchPart2) == 0 &&
           STR_CompareNoCase(a.BatchPart3, b.BatchPart3) == 0;
}

// Saves the current document when it is changed and open for writing; false when the host refused.
bool S_SaveCurrent(ReEntry* r, DTIDOC current) {
    // A document that is unchanged or not open for writing counts as success, but saved stays as
    // it was.
    if (DtiGetDocumentChangeStatus(current) != 'C' || DtiGetAccessMode(current) != 'W') return true;
    SetMainWait(1);
    RES_Notify(r->docWin, 10003);
    DtiSetRequest(current, 59);
    DtiSetAttachments(current, 'A');
    int status = DtiExecute(current, nullptr);
    SetMainWait(0);
    if (status > 1) return false;
    r->saved = true;
    return true;
}

// Works in a fixed order: build and verify the key, save the current document, pass it to the
// workflow, then make the new one. A failure returns with the window still open, so the user can
// correct the key and press OK again.
void S_ProcessOk(void* window) {
    ReEntry* r = S_ReEntryOf(window);
    S_ReEntryMessage(window, "");
    void* box = wmgr::Part(window, wmgr::kTypeBox);
    const char* code = box ? OINFY_GetSelectedValue(box) : nullptr;
    if (!r) return;
    if (!code) {
        S_ReEntryMessage(window, "INVALID/INCOMPLETE KEY");
        return;
    }
    if (r->newDoc) {
        WIN_EndModal(window, 1);
        return;
    }
    auto text = [&](int p, size_t width) {
        const char* t = wmgr::Part(window, p) ? TED_GetText(wmgr::Part(window, p)) : nullptr;
        return os::Utf8Cut(t ? t : "", std::string::npos, width);   // the key's parts count bytes
    };
    DocKey key{};
    // Each size is the field's width plus the closing zero: 4 + 1 = 5, 6 + 1 = 7, 12 + 1 = 13.
    std::snprintf(key.BatchPart2, 5, "%s", text(wmgr::kBatchPart2, 4).c_str());
    std::snprintf(key.BatchPart3, 7, "%s", text(wmgr::kBatchPart3, 6).c_str());
    std::snprintf(key.DocPart2, 5, "%s", text(wmgr::kDocPart2, 4).c_str());
    std::snprintf(key.KeyTail, 5, "%s", text(wmgr::kKeyTail, 4).c_str());
    std::snprintf(key.DocPart3, 13, "%s", text(wmgr::kDocPart3, 12).c_str());
    auto blank = [](const char* s) { return s[strspn(s, " ")] == '\0'; };
    // The type goes only to a half of the key whose second part was typed. With type INV, a blank
    // batch part and AP as the document part, DocType becomes INV and BatchType stays empty.
    if (!blank(key.BatchPart2)) std::snprintf(key.BatchType, 5, "%.4s", code);
    if (!blank(key.DocPart2)) std::snprintf(key.DocType, 5, "%.4s", code);
    // The check box is kept inside the number as a trailing '#', so 1234 becomes 1234#;
    // S_ShowCurrentKey splits it off again.
    if (BUT_IsOn(wmgr::Part(window, wmgr::kCheck))) std::strncat(key.DocPart3, "#", 12 - strlen(key.DocPart3));
    r->key = key;
    const char* raw = reinterpret_cast<const char*>(&key);
    const int kind = DtiVerifyDocKey(raw);
    if (kind == 0) {
        S_ReEntryMessage(window, "INVALID/INCOMPLETE KEY");
        return;
    }
    DTIDOC current = DWIN_GetDoc(r->docWin);
    if (!current) return;
    // The save comes before the workflow and the new document, so a refused save leaves the
    // current document in its window and creates nothing.
    if (!S_SaveCurrent(r, current)) {
        S_ReEntryMessage(window, "Save failed during NEW");
        return;
    }
    SetMainWait(1);
    DtiWorkflowDocument(&current, nullptr);
    SetMainWait(0);
    DTIDOC made = nullptr;
    // An earlier OK may have found a batch and then been refused, so the flag must not carry over
    // to this key.
    r->batchFound = false;
    // A key in the same batch is created from the current document; another key gets a fresh
    // handle on the same session, after a key of kind 5 has first been tried as an existing batch.
    if (S_SameBatch(key, DtiGetDocumentKey(current))) {
        made = DtiCreateNewBatchDocument(current, DtiGetQUORSession(current), raw);
    } else {
        if (kind == 5) r->batchFound = (made = wmgr::TryBatch(window, raw)) != nullptr;
        if (!made) {
            made = DtiCreateDocHandle(DtiGetQUORSession(current), raw);
            if (made) DtiOpenDocument(made, 1);
        }
    }
    if (!made) {
        InfoAlert("processing a request for NEW");
        return;
    }
    if (DtiGetEZStatus(made) < 2) {
        // TryBatch has already marked the lines of a batch it found, so only a document made
        // another way is marked here.
        if (!r->batchFound) wmgr::MarkFirstLine(made);
        r->newDoc = made;
        // WMGR_ReEnterDocument reads the result: 2 shows the new document, 3 shows it marked
        // pending.
        WIN_EndModal(window, r->batchFound ? 3 : 2);
        return;
    }
    // Refused: its messages are shown and the document closed; a save already made is
    // remembered, so OK or Cancel ends the window as saved.
    wmgr::ShowDocMessages(wmgr::Part(window, wmgr::kMessage), made);
    EVT_Flush();
    // Closed only after ShowDocMessages has read the messages from it.
    DtiCloseDocument(&made, nullptr);
}

// The default handling does not end the window; that is left to S_ProcessOk, which does so only
// when there is a document.
int S_ReEntryOkNfy(void* button, int event) {
    if (event == 150) S_ProcessOk(VOBJ_GetWindow(button));
    return BUT_DefNfy(button, event);
}

int S_CancelNfy(void* button, int event) {
    if (event == 150) {
        void* window = VOBJ_GetWindow(button);
        ReEntry* r = S_ReEntryOf(window);
        S_ReEntryMessage(window, "");
        EVT_Flush();
        // With 1 the caller closes the document window without a successor, with 0 it leaves it
        // alone. For example, if OK saved the current document but the new key was refused, Cancel
        // returns 1.
        WIN_EndModal(window, r && (r->saved || r->newDoc) ? 1 : 0);
    }
    return BUT_DefNfy(button, event);
}

void S_ShowCurrentKey(void* window, void* docWin) {
    const char* raw = DWIN_GetDocKey(docWin);
    if (!raw) return;
    DocKey key{};
    std::memcpy(&key, raw, sizeof key);
    wmgr::ShowKey(window, raw);
    TED_SetText(wmgr::Part(window, wmgr::kDocPart2), key.BatchPart2[strspn(key.BatchPart2, " ")] ? key.BatchPart2 : key.DocPart2);
    // A number such as 1234# is shown as 1234 with the check box on. Without the mark, the number
    // is shown only for a pending document and is otherwise cleared.
    const char* hash = std::strchr(key.DocPart3, '#');
    if (hash) {
        TED_SetText(wmgr::Part(window, wmgr::kDocPart3), std::string(key.DocPart3, hash - key.DocPart3).c_str());
        BUT_SetOn(wmgr::Part(window, wmgr::kCheck));
    } else if (DWIN_GetDocPending(docWin) == 1) {
        TED_SetText(wmgr::Part(window, wmgr::kDocPart3), key.DocPart3);
    } else {
        TED_SetText(wmgr::Part(window, wmgr::kDocPart3), "");
    }
}

// Ends the document window D: its document closed and cleared, the desktop told, D closed.
void S_EndDocWin(void* docWin) {
    HLWFC_OnDwinTerminate(docWin);
    DTIDOC doc = DWIN_GetDoc(docWin);
    SetMainWait(1);
    if (doc) DtiCloseDocument(&doc, nullptr);
    SetMainWait(0);
    // The window must not keep the closed document's handle while the broadcast and its own
    // closing still run.
    DWIN_SetDoc(docWin, nullptr);
    CWIN_BroadcastToAll(docWin);
    WIN_Close(docWin);
}

}  // namespace

void WMGR_ReEnterDocument(void* docWin) {
    if (!DWIN_IsDWin(docWin)) return;
    // Copied, because the name is still needed after docWin has been closed.
    std::string app = CWIN_GetLogicalAppName(docWin) ? CWIN_GetLogicalAppName(docWin) : "";
    wmgr::EnsureModule("opendoc");
    void* window = CWIN_WinLoad(docWin, app.c_str(), "opendoc", "Win1");
    if (!window) return;
    auto* r = new ReEntry();
    r->docWin = docWin;
    // Registered before the procedures are set, since they look the record up by window.
    S_Records()[window] = r;
    wmgr::SetApp(window, app.c_str());
    void* made = nullptr;
    TryFrame frame("wmgr");
    try {
        wmgr::SetKeyProcs(window, S_ReEntryOkNfy, S_CancelNfy);
        WIN_Init(window);
        if (void* group = wmgr::Part(window, wmgr::kModes); group && RES_GetChildCount(group) >= 3) {
            BUT_SetOn(RES_GetChild(group, 0));
            VOBJ_Disable(RES_GetChild(group, 1));
            VOBJ_Disable(RES_GetChild(group, 2));
        }
        void* box = wmgr::Part(window, wmgr::kTypeBox);
        // The box must be filled before S_ShowCurrentKey, which selects the current type in it.
        WMGR_PopulateCBox('D', app.c_str(), box);
        OINFY_InitNameCodeCBox(box);
        if (void* panel = wmgr::ViewPanel(window)) OINFY_SetClientData(box, panel);
        S_ShowCurrentKey(window, docWin);
        const intptr_t result = WIN_RunModal(window);
        // Taken out of the record before it is deleted; both are needed once this window has gone.
        DTIDOC newDoc = r->newDoc;
        DocKey key = r->key;
        S_Records().erase(window);
        wmgr::ForgetApp(window);
        delete r;
        r = nullptr;
        WIN_Close(window);
        window = nullptr;
        EVT_Flush();
        if (result < 1 || result > 3) return;
        // Asked for while docWin still exists, as S_EndDocWin closes it.
        void* mainWin = CWIN_GetMainWin(docWin);
        S_EndDocWin(docWin);
        if (result == 2 || result == 3)
            wmgr::ShowNewDocument(mainWin, app.c_str(), newDoc, reinterpret_cast<const char*>(&key), result == 3, &made);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        // Null once the try block has closed the window, so a jump from a later step does not
        // close it twice. A new document window that was only partly set up is closed through
        // made.
        if (window) {
            S_Records().erase(window);
            wmgr::ForgetApp(window);
            WIN_Close(window);
        }
        if (made) WIN_Close(made);
        delete r;
        SetMainWait(0);
    }
}
