// The copy window: the user types the key of the target of a document copy; its OK makes the new
// document on the host from the source document.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "dkl/datawin/oinfy.h"
#include "wkres/widgets/widgets.h"
#include "dkl/shell/wmgr_doc.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Child positions in the copy window, as taken by wmgr::Part. The kSource entries display the
// source key and the others belong to the target. The target positions must agree with those in
// namespace wmgr, because wmgr::StripNumber and wmgr::BuildKey read this same window through them.
enum { kTypeBox = 0, kBatchPart2 = 1, kBatchPart3 = 2, kDocPart2 = 3, kDocPart3 = 4, kCheck = 5, kOk = 7, kCancel = 8,
       kMessage = 9, kKeyTail = 10, kSourceName = 18, kSourceBatch2 = 20, kSourceBatch3 = 21, kSourceTail = 23,
       kSourceDoc2 = 25, kSourceDoc3 = 26 };

// The source document of each open copy window, and the failure its OK met (raised again for
// the caller once the window is closed).
std::map<void*, DTIDOC>& S_Sources() {
    // Entries are keyed by the window's address, so they must be erased before the window is
    // closed; a later window at the same address would otherwise inherit them.
    static std::map<void*, DTIDOC> sources;
    return sources;
}

std::map<void*, std::string>& S_Failures() {
    static std::map<void*, std::string> failures;
    return failures;
}

void S_SetField(void* window, int position, const char* text) {
    // A position without a child is skipped, and null text clears the field.
    if (void* f = wmgr::Part(window, position)) TED_SetText(f, text ? text : "");
}

// Strips the parts in place, so that padded host keys compare and display without their blanks.
void S_StripKey(DocKey* key) {
    for (char* field : {key->BatchType, key->BatchPart2, key->BatchPart3, key->DocType, key->DocPart2, key->DocPart3,
                        key->KeyTail})
        OICOM_StripSpaces(field);
}

bool S_SameType(const char* a, const char* b) { return STR_CompareNoCase(a, b) == 0; }

// The message a refused copy shows: the second message when there are several, else the first;
// with none on the document, those of line 0 of its first component by the same rule.
void S_ShowCopyMessage(void* field, DTIDOC doc) {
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
    if (count == 0 || !field) return;
    char text[512] = "";
    // Indexes count from 0, so with three messages the one at index 1 is shown, and with a single
    // message the one at index 0.
    DtiGetNthMessageText(item, count > 1 ? 1 : 0, text);
    TED_SetText(field, text);
}

// Runs inside the modal loop of WMGR_CopyDocument. Ending the loop with a document means success
// and ending it with 0 means none; returning without ending it keeps the window open for another
// try.
void S_ProcessCopyOk(void* window) {
    wmgr::StripNumber(window);
    DocKey key{};
    wmgr::BuildKey(window, reinterpret_cast<char*>(&key), false);
    // The checked box adds a hash sign to the number: 123 becomes 123#. BuildKey leaves at most 12
    // characters, so the limit cannot go below 0, and a full 12-character number gets no sign.
    if (BUT_IsOn(wmgr::Part(window, kCheck))) std::strncat(key.DocPart3, "#", 12 - strlen(key.DocPart3));
    if (DtiVerifyDocKey(reinterpret_cast<const char*>(&key)) == 0) {
        S_SetField(window, kMessage, "INVALID/INCOMPLETE KEY FOR TARGET DOCUMENT");
        return;
    }
    DTIDOC source = S_Sources()[window];
    DTIDOC made = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "wmgrs", "S_CopyDocOkTButNfy", "dkl", "Copy Action");
    WMGR_SetWaitState(WMGR_GetMainWin(), 1);
    int failed = DtiCopyDocument(source, &made, reinterpret_cast<const char*>(&key), &rec);
    // The wait ends before the outcome is examined, so each path below leaves the pointer and the
    // lock restored.
    WMGR_SetWaitState(WMGR_GetMainWin(), 0);
    if (failed) {
        if (made) DtiCloseDocument(&made, nullptr);
        // Only the text is kept here; WMGR_CopyDocument raises the failure after it has closed the
        // window, not from within this button's event.
        S_Failures()[window] = rec.text;
        WIN_EndModal(window, 0);
        return;
    }
    // The call itself can succeed while the source document's status refuses the copy: below 2 the
    // new document is handed over, from 2 on it is closed and the reason shown.
    if (DtiGetEZStatus(source) < 2) {
        WIN_EndModal(window, reinterpret_cast<intptr_t>(made));
        return;
    }
    if (made) DtiCloseDocument(&made, nullptr);
    S_ShowCopyMessage(wmgr::Part(window, kMessage), source);
}

int S_CopyOkNfy(void* button, int event) {
    // The event still goes on to BUT_DefNfy afterwards, so the button's default handling runs even
    // when the modal loop has just been ended.
    if (event == 150) S_ProcessCopyOk(VOBJ_GetWindow(button));
    return BUT_DefNfy(button, event);
}

// Source and target shown; false when their types differ (the user is told, nothing is copied).
bool S_ShowKeys(void* window, const char* sourceKey, const char* targetKey, DTIDOC source) {
    void* box = wmgr::Part(window, kTypeBox);
    DocKey src{}, dst{};
    if (sourceKey) {
        // Reads a whole DocKey, so the caller's key must be at least that long; the target key
        // below is read the same way.
        std::memcpy(&src, sourceKey, sizeof src);
        S_StripKey(&src);
        // The type box is borrowed to turn the source's codes into a display name. That name must
        // be copied out before the box is switched to the target type further down.
        OINFY_SwitchNameCodeDisplay(box, 0, src.DocType, src.BatchType);
        S_SetField(window, kSourceName, CBOX_GetCurText(box));
        S_SetField(window, kSourceDoc2, src.DocPart2);
        S_SetField(window, kSourceDoc3, src.DocPart3);
        S_SetField(window, kSourceBatch2, src.BatchPart2);
        S_SetField(window, kSourceBatch3, src.BatchPart3);
        S_SetField(window, kSourceTail, src.KeyTail);
    }
    // Without a target key the user starts with empty key fields, and there are no types to
    // compare.
    if (!targetKey) return true;
    std::memcpy(&dst, targetKey, sizeof dst);
    S_StripKey(&dst);
    // The types are compared only when both keys are given, after stripping and without regard to
    // case.
    if (sourceKey && (!S_SameType(src.DocType, dst.DocType) || !S_SameType(src.BatchType, dst.BatchType))) {
        const char* text = RES_GetListString("msgs", "Errors", 4);
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text ? text : "The target document must be of the same type");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        return false;
    }
    OINFY_SwitchNameCodeDisplay(box, 0, dst.DocType, dst.BatchType);
    S_SetField(window, kDocPart2, dst.DocPart2);
    // The target's number is filled in only for a source without components; otherwise that field
    // is left for the user to type.
    if (source && DtiGetNumComponents(source) == 0) S_SetField(window, kDocPart3, dst.DocPart3);
    S_SetField(window, kBatchPart2, dst.BatchPart2);
    S_SetField(window, kBatchPart3, dst.BatchPart3);
    S_SetField(window, kKeyTail, dst.KeyTail);
    return true;
}

}  // namespace

DTIDOC WMGR_CopyDocument(const char* title, const char* targetKey, int checkFlag, DTIDOC source, const char* sourceKey,
                         const char* module, const char* logicalName) {
    void* mainWin = WMGR_GetMainWin();
    const char* app = logicalName ? logicalName : "";
    // The module must be loaded before its Win1 resource is looked for.
    wmgr::EnsureModule(module);
    if (!CWIN_ResExists(mainWin, app, module, "Win1", nullptr)) return nullptr;
    void* win = CWIN_WinLoad(mainWin, app, module, "Win1");
    if (!win) return nullptr;
    RES_SetNfy(win, wmgr::KeyWindowNfy);
    void* box = wmgr::Part(win, kTypeBox);
    if (box) RES_SetNfy(box, OINFY_NameCodeCBoxNfy);
    if (void* b = wmgr::Part(win, kOk)) RES_SetNfy(b, S_CopyOkNfy);
    if (void* b = wmgr::Part(win, kCancel)) RES_SetNfy(b, wmgr::CancelNfy);
    for (int p : {kBatchPart2, kBatchPart3, kDocPart2, kDocPart3, kKeyTail})
        if (void* f = wmgr::Part(win, p)) RES_SetNfy(f, wmgr::KeyFieldNfy);
    // S_CopyOkNfy finds its source through this entry, so it must exist before the modal loop
    // starts.
    S_Sources()[win] = source;
    WIN_Init(win);
    if (title) WIN_SetTitle(win, title);
    if (void* check = wmgr::Part(win, kCheck); check && !checkFlag) VOBJ_Disable(check);
    WMGR_PopulateCBox('D', app, box);
    // The box is filled, prepared and cleared before S_ShowKeys, which then selects the type in
    // it.
    OINFY_InitNameCodeCBox(box);
    if (box) CBOX_ClearSel(box);
    DTIDOC made = nullptr;
    if (S_ShowKeys(win, sourceKey, targetKey, source)) {
        // The target type is fixed by the keys, so the user may not change it.
        if (box) VOBJ_Disable(box);
        // OK ends the loop with the new document's pointer; Cancel ends it with 0, which becomes
        // null here.
        made = reinterpret_cast<DTIDOC>(WIN_RunModal(win));
    }
    S_Sources().erase(win);
    std::string failure;
    if (auto it = S_Failures().find(win); it != S_Failures().end()) {
        // The failure text is copied out and its entry removed while the window still exists; the
        // alert waits until the window is gone.
        failure = it->second;
        S_Failures().erase(it);
    }
    WIN_Close(win);
    EVT_Flush();
    if (!failure.empty()) {   // the host's reason, then a silent failure for the caller's request
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(failure.c_str());
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        ERR_FailSilent();
    }
    return made;
}
