// The action engine of the document listing: scan, more, locate, re-list, pages, row actions on
// the selected rows, process dates, document commands and a row's workflow status; each action
// builds one request, executes it at most once and shows what came back.
#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/listings/listing.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/routeview/routeview.h"
#include "utilbox/elog.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace listing {
namespace {

using dkl_bits::SelectFirstRow;

// A document in a new document window under the main window, keyed and told to fill itself; the
// wait state shown on `waitOn` meanwhile. Null when the window cannot be loaded.
void* S_LoadDocWin(void* waitOn, DTIDOC doc, const char* app, const char* key) {
    // The wait state is raised before the load and lowered after the null check, so a window that
    // fails to load does not leave the pointer waiting.
    WMGR_SetWaitState(waitOn, 1);
    void* docWin = DWIN_LoadDoc(doc, WMGR_GetMainWin(), app, 0);
    if (docWin) {
        WIN_Init(docWin);
        // The key goes in before the notification, because the window starts filling itself as
        // soon as it is told to.
        DWIN_SetDocKey(docWin, key);
        RES_Notify(docWin, 10001);
    }
    WMGR_SetWaitState(waitOn, 0);
    return docWin;
}

// Sets flag 1 on every record of the handle, whether its row is selected or not. The requests that
// fetch a list call this just before they execute; the row actions skip it and work from the
// selected rows.
void S_MarkSustiRecords(SUSTIHANDLE h) {
    for (SUSTIREC r = SustiGetFirstRec(h); r; r = SustiGetNextRec(r)) SustiSetRecordFlags(r, 1);
}

void S_ClearInquiryLine(void* window) {
    void* line = InquiryLine(window);
    // The null test sits in the loop condition, so a window without an inquiry line is left alone.
    // Children that do not derive from the text field class, such as labels, keep their content.
    for (int i = 0; line && i < RES_GetChildCount(line); ++i) {
        void* obj = RES_GetChild(line, i);
        if (CLASS_IsSubclass(RES_GetClass(obj), TED_Class())) TED_SetText(obj, "");
    }
}

// Overwrites the twelve characters at positions 6 to 17 with zeros and keeps the length, so all
// that follows stays at its offset. A request shorter than 18 characters is left as it is.
void S_Seekless(std::string& request) {
    if (request.size() >= 18) request.replace(6, 12, std::string(12, '0'));
}

// The row actions' key part: the selected rows' keys, else the inquiry-line key; false (with
// the message) when there is neither.
bool S_RowActionRequest(void* window, void* lbox, int id, bool dates, std::string& request) {
    int n = CountSelectedValidKeys(lbox);
    if (n > 0) {
        // A null key makes the selected rows the source. The inquiry line is read only when no
        // selected row has a valid key, so a key left standing there cannot redirect a row action.
        request = CreateActionTranStr(lbox, id, nullptr, dates);
        return true;
    }
    char key[kDocKeySize];
    SUSF_GetInquiryLineKey(window, key);
    if (IsDocKeyBlank(key)) {
        EBOX_SetSourceWin(window, 0);
        ShowHighlighted("No rows selected");
        return false;
    }
    request = CreateActionTranStr(lbox, id, key, dates);
    return true;
}

// Runs one document command on exactly one document: the selected row, or the inquiry-line key
// when no row is selected. A returned document opens in its own window; otherwise its messages go
// to the error box and the row is read again.
void S_ExecuteSuspenseAction(void* window, int command) {
    ListingState* st = State(window);
    void* lbox = ListBox(window);
    if (!st || !lbox) return;
    char key[kDocKeySize] = {};
    int row = 0;
    SUSTIREC record = RowRecord(lbox, 1);
    // Row numbers and records advance in step from row 1, so the record at hand belongs to row r.
    // The walk ends when either runs out.
    for (int r = 1; r <= LBOX_GetNRows(lbox) && record; ++r, record = SustiGetNextRec(record)) {
        if (!LBOX_IsSelected(lbox, r, 1)) continue;
        // A nonzero row means an earlier row was already taken. With rows 2 and 5 selected, row
        // becomes 2 on the first hit and the hit at 5 refuses the command, after undoing the flag
        // set on record 2.
        if (row) {
            ShowHighlighted("Multiple rows selected");
            ResetRecordFlags(lbox);
            return;
        }
        SustiSetRecordFlags(record, 1);
        GetRowDocKey(lbox, record, key);
        row = r;
    }
    // With the inquiry-line key, row stays 0, which later skips the re-read because no row in the
    // list needs refreshing.
    if (!row) {
        SUSF_GetInquiryLineKey(window, key);
        if (IsDocKeyBlank(key)) {
            ShowHighlighted("No rows selected");
            return;
        }
    }
    int kind = DtiVerifyDocKey(key);
    if (kind == 0) {
        ShowHighlighted("Incomplete key specified");
        return;
    }
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "susf", "S_ExecuteSuspenseAction", "dkl", "processing document command from susf");
    DTIDOC doc = nullptr;
    int status = 0;
    bool failed = false;
    WMGR_SetWaitState(lbox, 1);
    // The handler only notes the failure, so the wait state is lifted in one place for both
    // outcomes before any message appears.
    ElogCatch(&rec, [&] {
        status = SustiExecuteSuspense(st->view, key, command, &doc, &rec);
        return 0;
    }, [&] { failed = true; });
    WMGR_SetWaitState(lbox, 0);
    if (failed) {
        Info(rec.text);
        ERR_FailSilent();
    }
    // This branch returns ahead of the close further down, because the document window goes on
    // using the document.
    if (status == SUSTI_DOCUMENT_RETURNED) {
        void* docWin = S_LoadDocWin(lbox, doc, st->app.c_str(), key);
        DtiSetDocumentChangeStatus(doc, 32);
        if (docWin) {
            DWIN_PutLabelOnDocWin(docWin, doc);
            WIN_Show(docWin);
        }
        return;
    }
    CWIN_SetEBoxContent(window, EBOX_CreateContent());
    EBOX_SetSourceWin(window, 1);
    // The messages are read out of the document, so this has to come before the close on the next
    // line. The error box content is replaced first, so messages of an earlier command do not mix
    // in.
    if (doc) EBOX_RetrieveSustiDocMessages(CWIN_GetEBoxWin(window), window, doc);
    if (doc) DtiCloseDocument(&doc, nullptr);
    // Asks for one row by its key to bring the listed row up to date. If nothing matches, the list
    // box is left undrawn and the row keeps its old look.
    if (row && status != 2) {
        std::string request = CreateSusfTranStr(lbox, "3", kind == 5 ? "17" : "02", 1, 0, key, nullptr);
        WMGR_SetWaitState(lbox, 1);
        ResetErrorCounts(lbox);
        int again = SustiExecute(st->view, request.c_str(), nullptr);
        RestoreReturnFlags(SustiGetSustiHandle(st->view), again, 3);
        if (again != LISTING_NOTHING_MATCHED) {
            LBOX_Update(lbox);
            MarkRowWindows(lbox, row);
        }
        WMGR_SetWaitState(lbox, 0);
    }
}

// Copy Document of the one selected row: the copy, keyed by the inquiry line when it holds a key,
// opens in a document window. 1 when a copy came back.
int S_CopyDocument(void* window) {
    ListingState* st = State(window);
    void* lbox = ListBox(window);
    if (!st || !lbox) return 0;
    char key[kDocKeySize] = {};
    int row = 0;
    SUSTIREC record = RowRecord(lbox, 1);
    for (int r = 1; r <= LBOX_GetNRows(lbox) && record; ++r, record = SustiGetNextRec(record)) {
        if (!LBOX_IsSelected(lbox, r, 1)) continue;
        if (row) {
            ResetRecordFlags(lbox);
            ShowHighlighted("Multiple rows selected");
            return 0;
        }
        SustiSetRecordFlags(record, 1);
        GetRowDocKey(lbox, record, key);
        row = r;
    }
    // No selection ends quietly here. Unlike the document commands, a copy never takes its source
    // from the inquiry line, which names the target instead.
    if (!row) return 0;
    int kind = DtiVerifyDocKey(key);
    if (kind == 2 || kind == 0) {
        ShowHighlighted(kind == 2 ? "Copy of batch ticket not allowed" : "Incomplete key specified");
        return 0;
    }
    char target[kDocKeySize];
    SUSF_GetInquiryLineKey(window, target);
    // In a batch listing a target key of kind 2 counts as no target, just like a blank one, and
    // the copy is then requested with a null target key.
    bool noTarget = IsDocKeyBlank(target) || (SustiIsBatchListing(st->view) == 1 && DtiVerifyDocKey(target) == 2);
    DTIDOC handle = DtiCreateDocHandle(CWIN_AppGetQUORSession(window, nullptr), key);
    DTIDOC copy = WMGR_CopyDocument("Copy Document", noTarget ? nullptr : target, 1, handle, key, "copydoc", st->app.c_str());
    if (!copy) return 0;
    // A copy whose status is 2 or higher gets no window, yet the result is still 1: it reports
    // that a copy came back, not that it was shown.
    if (DtiGetEZStatus(copy) < 2) {
        void* docWin = S_LoadDocWin(window, copy, st->app.c_str(), target);
        if (docWin) {
            DWIN_PutLabelOnDocWin(docWin, copy);
            DtiSetDocumentChangeStatus(copy, 67);
            WIN_Show(docWin);
        }
    }
    return 1;
}

// Decides by the number of selected rows with valid keys: one shows that row's status, several are
// refused, and none falls back on the inquiry line. It sends no listing request.
void S_WorkflowStatus(void* window, void* lbox) {
    int n = CountSelectedValidKeys(lbox);
    char key[kDocKeySize];
    if (n == 1) {
        for (int r = 1; r <= LBOX_GetNRows(lbox); ++r)
            if (LBOX_IsSelected(lbox, r, 1)) {
                GetRowDocKey(lbox, RowRecord(lbox, r), key);
                if (!IsDocKeyBlank(key)) SUSF_ShowWorkUnitStatus(key, window);
                return;
            }
    } else if (n > 1) {
        EBOX_SetSourceWin(window, 0);
        ShowHighlighted("Multiple rows selected");
    } else {
        SUSF_GetInquiryLineKey(window, key);
        if (!IsDocKeyBlank(key)) {
            SUSF_ShowWorkUnitStatus(key, window);
        } else {
            EBOX_SetSourceWin(window, 0);
            ShowHighlighted("No rows selected");
        }
    }
}

// The date action: the edit in progress ends first; its text must be a future date.
bool S_DatesReady(void* lbox) {
    if (!LBOX_IsEditorOpen(lbox)) return true;
    int row = 0, col = 0;
    LBOX_GetEditCell(lbox, &row, &col);
    LBOX_SetCurCell(lbox, row, col);
    // The text is copied before the commit, since the editor's own text need not outlive the edit.
    // A null text counts as empty.
    std::string text = LBOX_GetEditText(lbox) ? LBOX_GetEditText(lbox) : "";
    LBOX_CommitEdit(lbox);
    // Only blankness is tested here: empty or all-space text stops the action, and anything else
    // is passed on. The edit has been committed by then in either case.
    if (text.find_first_not_of(' ') == std::string::npos) {
        ShowHighlighted("FUTURE DATE NOT FOUND");
        return false;
    }
    return true;
}

// Each case either builds a request and breaks to the shared execution below, or returns with
// nothing sent. A new action that talks to the host must therefore fill request before its break.
void S_PerformSusfAction(void* window, int id) {
    ListingState* st = State(window);
    void* lbox = ListBox(window);
    if (!st || !lbox || !st->view) return;
    SUSTIVIEW view = st->view;
    SUSTIHANDLE h = SustiGetSustiHandle(view);
    int rows = RowsPerPage(lbox);
    bool batched = SustiIsBatchListing(view) == 1;
    int numSel = SustiGetNumSelections(view);
    // Mode 2 stands for the row actions; the cases that fetch a list set it to 1. It is used only
    // when the return flags are restored after execution.
    int mode = 2;
    std::string request;
    switch (id) {
    case 1281: {
        char key[kDocKeySize];
        SUSF_GetInquiryLineKey(window, key);
        // The selection text must be collected before ClearDocSelection empties its source. The
        // string belongs to this case and is disposed of once it has been copied into the request.
        char* sel = CreateDocSelStr(window);
        if (!IsDocKeyBlank(key)) {
            ClearDocSelection(window);
            // The sources rank in this order: key with selection, key alone, selection alone, the
            // held selection, and last an unrestricted list. Their requests start with type 1, 3,
            // 2, the held text as it stands, and 4.
            if (sel) request = CreateSusfTranStr(lbox, "1", batched ? "17" : "02", rows, 1, key, nullptr) + sel;
            else request = CreateSusfTranStr(lbox, "3", batched ? "17" : "02", rows, 0, key, nullptr);
        } else if (sel) {
            ClearDocSelection(window);
            request = CreateSusfTranStr(lbox, "2", "01", rows, numSel, nullptr, nullptr) + sel;
        } else if (const char* held = SustiGetDocSelStr(view)) {
            request = held;
        } else {
            request = CreateSusfTranStr(lbox, "4", "01", rows, 0, nullptr, nullptr);
        }
        if (sel) STR_Dispose(sel);
        S_MarkSustiRecords(h);
        mode = 1;
        SelectFirstRow(lbox);
        break;
    }
    case 1282:
    case 1290: {
        // Bit 2 of the return flags marks the end of the list. Testing it first leaves the
        // selection and the records untouched when there is nothing more to fetch.
        if (SustiGetReturnFlags(h) & 2) {
            ShowHighlighted("No More Entries");
            return;
        }
        LBOX_UnselectAll(lbox);
        // The last record's row becomes the only selection before the request is built. An empty
        // list gives 1 instead of row 0.
        int last = std::max(SustiGetNumRecs(h), 1);
        LBOX_SelectCell(lbox, last, 1, 1);
        char* sel = CreateDocSelStr(window);
        const char* saveKey = SustiGetSaveDocKey(h);
        bool saved = !IsDocKeyBlank(saveKey);
        if (sel) {
            ClearDocSelection(window);
            request = CreateSusfTranStr(lbox, "1", batched ? "19" : "04", rows, 1, nullptr, saveKey) + AppendKeyList(lbox, false) + sel;
        } else if (const char* held = SustiGetDocSelStr(view)) {
            request = CreateSusfTranStr(lbox, "1", "04", 0, numSel, nullptr, saveKey);
            std::string heldText = held;
            // Splices a new request onto the held one. With a held text 20 characters longer than
            // kHeaderLength, the result is 4 new characters, the held header from position 4 on,
            // the key list, then those last 20 characters. A held text of 4 characters or fewer
            // leaves the new header whole.
            if (heldText.size() > 4) request.replace(4, std::string::npos, heldText.substr(4));
            request.resize(kHeaderLength);
            request += AppendKeyList(lbox, false);
            if (heldText.size() > kHeaderLength) request += heldText.substr(kHeaderLength);
        } else {
            request = CreateSusfTranStr(lbox, "3", batched ? "19" : "04", rows, 0, nullptr, saveKey) + AppendKeyList(lbox, false);
        }
        if (sel) STR_Dispose(sel);
        if (saved) request += AppendSaveDocKey(lbox);
        // This is the one difference in the request between 1290 and 1282.
        if (id == 1290) S_Seekless(request);
        S_MarkSustiRecords(h);
        SelectFirstRow(lbox);
        mode = 1;
        break;
    }
    case 1283: {
        char key[kDocKeySize];
        SUSF_GetInquiryLineKey(window, key);
        // The key is checked before the selection fields are cleared, so a refused locate costs
        // the user nothing already entered.
        if (DtiVerifyDocKey(key) == 0) {
            ShowHighlighted("Incomplete key specified");
            return;
        }
        ClearDocSelection(window);
        request = CreateSusfTranStr(lbox, "3", batched ? "18" : "03", 1, 0, key, nullptr);
        S_MarkSustiRecords(h);
        mode = 1;
        SelectFirstRow(lbox);
        break;
    }
    case 1284:
        // Re-listing ignores whatever is typed in the window: it repeats the held selection, or
        // starts from the top when none is held or the listing is batched.
        if (batched) request = CreateSusfTranStr(lbox, "3", "17", rows, 0, nullptr, nullptr);
        else if (const char* held = SustiGetDocSelStr(view)) request = held;
        else request = CreateSusfTranStr(lbox, "4", "01", rows, 0, nullptr, nullptr);
        S_MarkSustiRecords(h);
        mode = 1;
        SelectFirstRow(lbox);
        break;
    case 1285:
        S_ClearInquiryLine(window);
        return;
    case 1286:
    case 1287: {
        // A page is a stored request sent again, so no new one is built. Null means there is no
        // page in that direction; the first row has been selected by then all the same.
        const char* page = id == 1286 ? SustiGetPrevSelection(view) : SustiGetNextSelection(view);
        mode = 1;
        SelectFirstRow(lbox);
        if (!page) {
            ShowHighlighted(id == 1286 ? "No previous page" : "No next page");
            return;
        }
        request = page;
        S_MarkSustiRecords(h);
        break;
    }
    case 1304:
    case 1305:
    case 1309:
    case 1310:
        MarkRowWindows(lbox, 0);
        [[fallthrough]];
    case 1288:
    case 1289:
    case 1300:
    case 1306:
    case 1307:
    case 1308:
    case 1312:
    case 1313:
        if (!S_RowActionRequest(window, lbox, id, false, request)) return;
        break;
    case 1311:
        // The open edit has to be committed before the request is built from the rows, or the date
        // just typed would still be in the editor.
        if (!S_DatesReady(lbox)) return;
        // Without a selected valid key the request uses the inquiry line, so no row's cell is
        // changed.
        if (CountSelectedValidKeys(lbox) > 0)
            for (int r = 1; r <= LBOX_GetNRows(lbox); ++r)
                if (LBOX_IsSelected(lbox, r, 1)) LBOX_SetCellValue(lbox, r, 3, 0);
        if (!S_RowActionRequest(window, lbox, id, true, request)) return;
        break;
    case 1328:
        S_WorkflowStatus(window, lbox);
        return;
    default:
        return;
    }
    WMGR_SetWaitState(lbox, 1);
    ResetErrorCounts(lbox);
    // A host that fails the request (a row action it could not store among them) is told, and
    // the rows stay as they were, selected, to be sent again.
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "susf", "S_PerformSusfAction", "dkl", "running a listing request");
    int status = 0;
    bool failed = false;
    ElogCatch(&rec, [&] {
        status = SustiExecute(view, request.c_str(), &rec);
        return 0;
    }, [&] { failed = true; });
    if (failed) {
        WMGR_SetWaitState(lbox, 0);
        Info(rec.text);
        return;
    }
    // Comes before the tests of bits 2 and 4 below, which read these flags.
    RestoreReturnFlags(h, status, mode);
    bool requery = id == 1281 || id == 1282 || id == 1283 || id == 1284 || id == 1290;
    if (status == LISTING_NOTHING_MATCHED) {
        if ((id == 1281 || id == 1282 || id == 1290) && (SustiGetReturnFlags(h) & 2)) ShowHighlighted("No Entries");
        if (id == 1283) ShowHighlighted("No Entry on SUSF matches selection");
        SetRefillState(window);
    } else {
        // A scan, locate or re-list starts a new chain of pages, so the old chain goes before the
        // new request is saved; the other order would discard the new one too. Requests 1282 and
        // 1290 extend the chain. The request is a copy, so a held text it came from may be
        // disposed of.
        if (id == 1281 || id == 1283 || id == 1284) SustiDisposeSelections(view);
        if (requery) SustiSaveTranStr(view, request.c_str());
        // Page moves refill the list box like a fetch but are not saved again, since their request
        // came from the stored ones. Row actions keep the same rows and only redraw them.
        if (requery || id == 1286 || id == 1287) RES_Notify(lbox, 10001);
        else LBOX_Update(lbox);
        RES_Notify(window, 10001);
    }
    if ((SustiGetReturnFlags(h) & 4) && (id == 1281 || id == 1282 || id == 1284)) SUSF_SetSeekLimitMessage(window);
    WMGR_SetWaitState(lbox, 0);
}

}  // namespace
}  // namespace listing

// Accepts 1281 to 1290 and 1297 to 1313, ends included: 1290 gives 1, 1291 and 1296 give 0, and
// 1297 gives 1 again.
int SUSF_IsValidSusfAction(int id) { return (id >= 1281 && id <= 1290) || (id >= 1297 && id <= 1313) ? 1 : 0; }

int SUSF_MenuAction(void* window, int id, const char*) {
    using namespace listing;
    ListingState* st = State(window);
    void* lbox = ListBox(window);
    // Nothing starts while tran is set. The result 0 means the action was turned away here or at
    // the date question; 1 means only that it was dispatched, even for an id the switch does not
    // know.
    if (!st || st->tran || !lbox) return 0;
    switch (id) {
    case 1281: case 1282: case 1283: case 1284: case 1286: case 1287: case 1290:
        // These actions replace the listed rows, so dates not yet sent could be lost. A nonzero
        // answer stops before any state changes.
        if (ConfirmDateLoss(lbox)) return 0;
        st->refreshNeeded = 0;
        S_PerformSusfAction(window, id);
        break;
    case 1285: case 1288: case 1289: case 1300: case 1304: case 1305: case 1306: case 1307: case 1308:
    case 1309: case 1310: case 1311: case 1312: case 1328:
        S_PerformSusfAction(window, id);
        break;
    case 1297: SUSF_OpenNewFileWindow(window); break;
    case 1298: SUSF_OpenOpenFileWindow(window); break;
    case 1299: S_CopyDocument(window); break;
    case 1301: S_ExecuteSuspenseAction(window, 37); break;
    case 1302: S_ExecuteSuspenseAction(window, 49); break;
    case 1303: S_ExecuteSuspenseAction(window, 48); break;
    case 1313:
        // The row action follows only when printing reports 1.
        if (PrintSusfList(window) == 1) S_PerformSusfAction(window, 1313);
        break;
    default:
        break;
    }
    return 1;
}

void SUSF_ShowWorkUnitStatus(const char* key, void* window) {
    using namespace listing;
    ListingState* st = State(window);
    QUORSESSION session = CWIN_AppGetQUORSession(WMGR_GetMainWin(), st ? st->app.c_str() : nullptr);
    // Yields key part i, or a substitute when it is empty or begins with a space: part alt if alt
    // is not negative, otherwise the fallback text.
    auto part = [&](int i, int alt, const char* fallback) {
        std::string p = KeyPart(key, i);
        if (p.empty() || p[0] == ' ') return alt >= 0 ? KeyPart(key, alt) : std::string(fallback);
        return p;
    };
    // The workflow key is six parts joined at fixed widths, 34 characters in all when none is
    // longer than its width. If part 0 is blank and part 3 is "AB", the first four characters are
    // "AB" and two spaces. Longer parts are not cut.
    const int widths[6] = {4, 4, 6, 4, 4, 12};
    std::string values[6] = {part(0, 3, ""), part(1, 4, ""), part(2, -1, " "), KeyPart(key, 3), KeyPart(key, 4), KeyPart(key, 5)};
    std::string unit;
    for (int i = 0; i < 6; ++i) {
        std::string v = values[i];
        if (v.size() < static_cast<size_t>(widths[i])) v.resize(static_cast<size_t>(widths[i]), ' ');
        unit += v;
    }
    char category[5] = {};
    // Serves as an existence test: any nonzero result means workflow does not know the unit, and
    // the category itself is not used further.
    if (WftiGetWorkUnitWorkCategory(session, unit.c_str(), category, nullptr) != 0) {
        STBAR_SetMessage1("");
        ShowHighlighted("Work unit not in workflow.");
        return;
    }
    GLIM_ShowWorkUnitStatus(key, session, "SUSF", unit.c_str());
}
