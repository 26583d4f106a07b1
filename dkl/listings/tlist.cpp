// The Transaction Listing window: a page of one transaction module of the host, whose map (read
// from the host) names the key and selection fields of the inquiry line; its actions and paging
// mirror the document listing's.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/shell/hlnav.h"
#include "dkl/listings/listing.h"
#include "dkl/shell/dkl_bits.h"
#include "utilbox/elog.h"
#include "wkres/widgets/clbox.h"
#include "wkres/crosscalls.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace listing {
// Opens and drives a window that lists transactions: inquiry fields, a held selection or a
// selected row become a fixed-layout request text, StiExecute runs it, and the list box draws the
// records that come back. The window's ListingState holds the view and the key and selection
// entries. Those entries are shared working space, so they must be filled before S_KeyPart and
// S_SelPart print them. Opening takes two stages, because the host's map has to be read before a
// request can be laid out. Event 10001 tells the list box and the window that new records are in
// place.
ListingState* NewState(void* window);
void DropState(void* window);
void InstallListingProcs(void* window, NfyProc winProc, NfyProc lboxProc);
}  // namespace listing

namespace listing {
namespace {

using dkl_bits::SelectFirstRow;

using dkl_bits::AllSpaces;

// The result is exactly width bytes, so fields laid end to end keep their offsets: INVOICE at
// width 4 becomes INVO, and AP becomes AP with two blanks. A negative width gives an empty string.
std::string S_FitColumn(const std::string& text, int width) {
    std::string out = os::Utf8Cut(text, std::string::npos, static_cast<size_t>(std::max(width, 0)));   // whole characters
    out.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return out;
}

// Only a four-letter name starting with SUS, in upper or lower case, yields a letter: suse gives
// E. Other names give 0, which TranHeader prints as a blank.
char S_TypeLetter(const std::string& module) {
    if (module.size() != 4 || strncasecmp(module.c_str(), "SUS", 3) != 0) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(module[3])));
}

STIVIEW S_ListView(void* window) {
    ListingState* st = State(window);
    return st ? st->view : nullptr;
}

// Prints the key entries' current values at the widths of the map's key format. A blank value
// still takes its full width so that later keys keep their offsets: with widths 4 and 6, a blank
// first key and then 000001 give four blanks and 000001. An unreadable format gives an empty
// string.
std::string S_KeyPart(void* window) {
    char format[512] = {};
    if (StiGetSendRecvTranKeyFormatStr(S_ListView(window), format, nullptr) != 0) return "";
    std::vector<int> widths = KeyFormatWidths(format);
    std::string out;
    ListingState* st = State(window);
    for (size_t i = 0; i < widths.size() && i < st->keys.size(); ++i)
        out += S_FitColumn(AllSpaces(st->keys[i].value) ? " " : st->keys[i].value, widths[i]);
    return out;
}

// The selection format alternates value and flag, so width i belongs to entry i / 2 and the next
// width to that entry's Y or N. With widths 4 and 1, a given AP prints as AP, two blanks and Y; an
// empty entry prints as four blanks and N.
std::string S_SelPart(void* window) {
    char format[512] = {};
    if (StiGetSendRecvTranSelFormatStr(S_ListView(window), format, nullptr) != 0) return "";
    std::vector<int> widths = KeyFormatWidths(format);
    std::string out;
    ListingState* st = State(window);
    for (size_t i = 0; i + 1 < widths.size() + 1 && i / 2 < st->sels.size() && i < widths.size(); i += 2) {
        const KeyEntry& e = st->sels[i / 2];
        out += S_FitColumn(AllSpaces(e.value) ? " " : e.value, widths[i]);
        if (i + 1 < widths.size()) out += S_FitColumn(e.given ? "Y" : "N", widths[i + 1]);
    }
    return out;
}

std::string S_Seek12(void* window) {
    ListingState* st = State(window);
    return Digits(st ? CWIN_AppGetSeekLimit(window, st->app.c_str()) : 0, 12);
}

// key decides only the first header character, Y when it is not blank; its text never enters the
// request. The inquiry actions can therefore pass a literal Y while withKeys prints the real keys
// from the entries. In a SUSE listing, type 3 with code 02, key Y and option 0 starts Y302EN,
// followed by the seek limit.
std::string S_CreateTranListStr(void* window, const char* type, const char* code, int option, const char* key,
                                bool withKeys) {
    ListingState* st = State(window);
    bool keyFlag = key && !AllSpaces(key);
    std::string text = TranHeader(keyFlag, type, code, st->typeLetter, option != 0, S_Seek12(window), RowsPerPage(ListBox(window)));
    if (withKeys) text += S_KeyPart(window);
    return text;
}

// Keys are upper-cased byte by byte, while selection values are sent as typed. An entry without an
// edit field becomes empty, which removes what S_AppendKeyList may have left there.
void S_ReadKeyInquiry(void* window) {
    for (KeyEntry& e : State(window)->keys) {
        std::string v = e.ted ? TED_GetText(e.ted) : "";
        for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        e.value = v;
    }
}

bool S_ReadSelInquiry(void* window) {
    bool any = false;
    for (KeyEntry& e : State(window)->sels) {
        e.value = e.ted ? TED_GetText(e.ted) : "";
        e.given = !AllSpaces(e.value);
        any = any || e.given;
    }
    return any;
}

// Looks at the edit fields and not at the entries, whose values may stem from a listed row.
bool S_IsKeyInquiryBlank(void* window) {
    for (const KeyEntry& e : State(window)->keys)
        if (e.ted && !AllSpaces(TED_GetText(e.ted))) return false;
    return true;
}

// Rows count from 1 in record order, so row 3 is the first record moved on twice. A row below 1 or
// past the last record gives null.
STIREC S_RowRecord(void* window, int row) {
    STIREC r = StiGetFirstRec(StiGetStiHandle(S_ListView(window)));
    for (int i = 1; i < row && r; ++i) r = StiGetNextRec(r);
    return row >= 1 ? r : nullptr;
}

std::string S_Field(STIREC record, const char* name) {
    char buffer[300] = {};
    if (!record || StiGetRecordField(record, name, buffer, nullptr) != 0) return "";
    return buffer;
}

// Walks rows and records in step and adds one S_KeyPart block for each selected row. The key
// entries serve as the buffer, so afterwards they hold the last selected row's keys and not what
// the user typed. Unselected records are flagged 0, so a caller that needs all of them flagged
// must call S_MarkRecords afterwards.
std::string S_AppendKeyList(void* window) {
    void* lbox = ListBox(window);
    ListingState* st = State(window);
    std::string out;
    STIREC record = S_RowRecord(window, 1);
    for (int r = 1; r <= LBOX_GetNRows(lbox) && record; ++r, record = StiGetNextRec(record)) {
        if (!LBOX_IsSelected(lbox, r, 1)) {
            StiSetRecordFlags(record, 0);
            continue;
        }
        StiSetRecordFlags(record, 1);
        for (KeyEntry& e : st->keys) {
            e.value = S_Field(record, e.name.c_str());
            while (!e.value.empty() && e.value.back() == ' ') e.value.pop_back();
        }
        out += S_KeyPart(window);
    }
    return out;
}

// Also clears bit 2 of the return flags, which would otherwise make the next refill answer No More
// Entries on account of the dropped selection. Without a held selection nothing changes, flags
// included. A pointer from StiGetTranSelStr must not be used after this.
void S_ClearTranSel(void* window) {
    STIVIEW view = S_ListView(window);
    if (!view || !StiGetTranSelStr(view)) return;
    StiFreeTranSelStr(view);
    STIHANDLE h = StiGetStiHandle(view);
    StiSetReturnFlags(h, StiGetReturnFlags(h) & ~2);
    if (void* b = NamedObject(MainPanel(window), "ACTION_CLEARSEL")) VOBJ_Disable(b);
}

void S_MarkRecords(STIHANDLE h) {
    for (STIREC r = StiGetFirstRec(h); r; r = StiGetNextRec(r)) StiSetRecordFlags(r, 1);
}

// A non-zero value in column 2 marks a change that a new page would wipe out. Returns 0 to go on,
// without asking when nothing changed; callers give up on other values.
int S_ConfirmTranDateLoss(void* lbox) {
    bool changed = false;
    for (int r = 1; r <= LBOX_GetNRows(lbox) && !changed; ++r) changed = LBOX_GetCellValue(lbox, r, 2) != 0;
    if (!changed) return 0;
    return ConfirmProcessDateLoss(WindowOf(lbox));
}

void S_RestoreTranReturnFlags(STIHANDLE h, int status, int mode) {
    RestoreReturnFlags(reinterpret_cast<SUSTIHANDLE>(h), status, mode);
}

// Each case builds a request or returns; the common end runs it and passes the outcome on. Cases
// with nothing to send return before the wait state is set, so they have nothing to undo. The
// question about losing changed dates is asked in TLIST_MenuAction, so a direct call skips it.
void S_PerformTranAction(void* window, int id) {
    ListingState* st = State(window);
    void* lbox = ListBox(window);
    if (!st || !lbox || !st->view) return;
    STIVIEW view = st->view;
    STIHANDLE h = StiGetStiHandle(view);
    int mode = 2;
    std::string request;
    switch (id) {
    // The filled fields pick the request: keys and selection give type 1 with code 02, keys alone
    // 3 with 02, selection alone 2 with 01. With both empty the held selection is sent again, or 4
    // with 01 if there is none. New input drops the held selection; empty input keeps it.
    case 2305: {
        S_ReadKeyInquiry(window);
        bool sel = S_ReadSelInquiry(window);
        if (!S_IsKeyInquiryBlank(window)) {
            S_ClearTranSel(window);
            request = sel ? S_CreateTranListStr(window, "1", "02", 0, "Y", true) + S_SelPart(window)
                          : S_CreateTranListStr(window, "3", "02", 0, "Y", true);
        } else if (sel) {
            S_ClearTranSel(window);
            request = S_CreateTranListStr(window, "2", "01", 0, nullptr, false) + S_SelPart(window);
        } else if (const char* held = StiGetTranSelStr(view)) {
            request = held;
        } else {
            request = S_CreateTranListStr(window, "4", "01", 0, nullptr, false);
        }
        S_MarkRecords(h);
        mode = 1;
        SelectFirstRow(lbox);
        break;
    }
    case 2306:
    case 2312: {
        if (StiGetReturnFlags(h) & 2) {
            ShowHighlighted("No More Entries");
            return;
        }
        // Only the last record's row is left selected, so S_AppendKeyList below yields one key
        // block, the point from which the listing goes on. With 20 records that is row 20.
        LBOX_UnselectAll(lbox);
        LBOX_SelectCell(lbox, std::max(StiGetNumRecs(h), 1), 1, 1);
        std::string saveKey = StiGetSaveTranKey(h) ? StiGetSaveTranKey(h) : "";
        bool saved = !AllSpaces(saveKey);
        bool sel = S_ReadSelInquiry(window);
        if (sel) {
            S_ClearTranSel(window);
            request = S_CreateTranListStr(window, "1", "04", 0, saveKey.c_str(), false) + S_AppendKeyList(window) + S_SelPart(window);
        } else if (const char* held = StiGetTranSelStr(view)) {
            int keyLength = 0;
            StiGetMapSendRecvTranKeyLen(view, &keyLength, nullptr);
            std::string heldText = held;
            request = S_CreateTranListStr(window, "1", "04", 0, saveKey.c_str(), false);
            // The flag, type and code in the first four characters stay from the new header and
            // the rest comes from the held text, so a held Y102 request keeps its letter, seek
            // limit and row count but goes out with code 04. Cutting to kHeaderLength then drops
            // the held keys to make room for the last row's.
            if (heldText.size() > 4) request.replace(4, std::string::npos, heldText.substr(4));
            request.resize(kHeaderLength);
            request += S_AppendKeyList(window);
            // The held selection part begins after the header and one key block: with a
            // 58-character header and keys of 20 characters, it is copied from offset 78.
            size_t from = static_cast<size_t>(kHeaderLength + keyLength);
            if (heldText.size() > from) request += heldText.substr(from);
        } else {
            request = S_CreateTranListStr(window, "3", "04", 0, saveKey.c_str(), false) + S_AppendKeyList(window);
        }
        // The saved key goes last, fitted to the map's key length. The header's Y flag was set
        // from the same key, so the two agree.
        if (saved) {
            int keyLength = 0;
            StiGetMapSendRecvTranKeyLen(view, &keyLength, nullptr);
            request += S_FitColumn(saveKey, keyLength);
        }
        // 2312 is the same refill with the twelve seek-limit digits at offset 6 set to zero. This
        // must follow the copying of the held header, which would bring its limit back.
        if (id == 2312) request.replace(6, 12, std::string(12, '0'));
        S_MarkRecords(h);
        SelectFirstRow(lbox);
        mode = 1;
        break;
    }
    case 2307:
        S_ReadKeyInquiry(window);
        S_ClearTranSel(window);
        request = S_CreateTranListStr(window, "3", "03", 0, "Y", true);
        // Offset 54 is the four-digit row count that ends the header, so this asks for one row
        // instead of a page.
        request.replace(54, 4, Digits(1, 4));
        S_MarkRecords(h);
        mode = 1;
        SelectFirstRow(lbox);
        break;
    case 2308:
        if (const char* held = StiGetTranSelStr(view)) request = held;
        else request = S_CreateTranListStr(window, "4", "01", 0, nullptr, false);
        S_MarkRecords(h);
        mode = 1;
        SelectFirstRow(lbox);
        break;
    case 2309:
    case 2310: {
        const char* page = id == 2309 ? StiGetPrevSelection(view) : StiGetNextSelection(view);
        mode = 1;
        SelectFirstRow(lbox);
        if (!page) {
            ShowHighlighted(id == 2309 ? "No previous page" : "No next page");
            return;
        }
        request = page;
        S_MarkRecords(h);
        break;
    }
    case 2311:
        for (KeyEntry& e : st->keys)
            if (e.ted) TED_SetText(e.ted, "");
        return;
    case 1329:
        ShowHighlighted("No rows selected");
        return;
    default:
        return;
    }
    WMGR_SetWaitState(lbox, 1);
    for (STIREC r = StiGetSelectionRec(h); r; r = StiGetNextRec(r)) (void)r;
    int status = StiExecute(view, request.c_str(), nullptr);
    S_RestoreTranReturnFlags(h, status, mode);
    // Bit 4 brings up the seek-limit message, but not after 2312, which ran without a limit.
    if ((StiGetReturnFlags(h) & 4) && (id == 2305 || id == 2306 || id == 2308)) SUSF_SetSeekLimitMessage(window);
    if (status == LISTING_NOTHING_MATCHED) {
        if (id == 2305 && (StiGetReturnFlags(h) & 2)) ShowHighlighted("No Entries");
        if ((id == 2306 || id == 2312) && (StiGetReturnFlags(h) & 2)) ShowHighlighted("No More Entries");
        if (id == 2307) ShowHighlighted("No Entry matches selection");
        SetRefillState(window);
    } else {
        // Scan, positioning and restart begin a new series of pages, so the old page requests are
        // dropped before the new one is saved; the other order would throw away the request just
        // saved. A refill only adds its request. Paging saves nothing, since its request came from
        // the view.
        if (id == 2305 || id == 2307 || id == 2308) StiDisposeSelections(view);
        if (id == 2305 || id == 2307 || id == 2308 || id == 2306 || id == 2312) StiSaveTranStr(view, request.c_str());
        RES_Notify(lbox, 10001);
        SetRefillState(window);
        RES_Notify(window, 10001);
    }
    WMGR_SetWaitState(lbox, 0);
}

// Sends the current request again unchanged and, unlike a scan or refill, does not save it. The
// text is copied first because it belongs to the view that StiExecute is about to work on.
// Declining to lose changed dates leaves the list untouched.
void S_RerunTranSelection(void* window) {
    STIVIEW view = S_ListView(window);
    void* lbox = ListBox(window);
    const char* current = view ? StiGetCurSelection(view) : nullptr;
    if (!current || S_ConfirmTranDateLoss(lbox)) return;
    std::string copy = current;
    STIHANDLE h = StiGetStiHandle(view);
    S_MarkRecords(h);
    WMGR_SetWaitState(lbox, 1);
    int status = StiExecute(view, copy.c_str(), nullptr);
    S_RestoreTranReturnFlags(h, status, 4);
    if (status == LISTING_NOTHING_MATCHED) {
        ShowHighlighted("No Entry matches selection");
    } else {
        RES_Notify(window, 10001);
        RES_Notify(lbox, 10001);
    }
    WMGR_SetWaitState(lbox, 0);
}

// A numeric column made of several fields shows them joined by blanks and cut to 40 characters,
// ending at the first field that cannot be read. Other columns show one field cut to the edit
// width, or uncut when that width is not positive.
std::string S_TranCellText(void* lbox, int row, int col) {
    void* window = WindowOf(lbox);
    STIREC record = S_RowRecord(window, row);
    void* sp = CLBOX_GetColColSp(lbox, col);
    if (!record || !sp) return "";
    const char* type = COLSP_GetTypeStr(sp);
    if (type && (type[0] == 'N' || type[0] == 'n') && COLSP_GetNumComplexFields(sp) > 1) {
        std::string text;
        for (int i = 0; i < COLSP_GetNumComplexFields(sp); ++i) {
            char buffer[300] = {};
            if (StiGetRecordField(record, COLSP_GetField(sp, i), buffer, nullptr) != 0) break;
            text += std::string(buffer) + " ";
        }
        return os::Utf8Cut(text, 40);
    }
    std::string text = S_Field(record, COLSP_GetFieldName(sp));
    int width = COLSP_GetEditWidth(sp);
    if (width > 0) text = os::Utf8Cut(text, static_cast<size_t>(width));   // the column's characters
    return text;
}

// The first selected row's transaction opened in its table window (the type names the module);
// none without a selected row, a readable type and system id, or a window.
void* S_OpenTranTableWin(void* window) {
    void* lbox = ListBox(window);
    STIREC record = nullptr;
    for (int r = 1; lbox && r <= LBOX_GetNRows(lbox) && !record; ++r)
        if (LBOX_IsSelected(lbox, r, 1)) record = S_RowRecord(window, r);
    if (!record) return nullptr;
    char type[300] = {}, systemId[300] = {};
    if (StiGetRecordField(record, "XKM_TRANS_TYPE", type, nullptr) != 0 ||
        StiGetRecordField(record, "XKM_TRANS_SYSTEM_ID", systemId, nullptr) != 0)
        return nullptr;
    // The type becomes the name of the table to open, so the record's trailing blanks must not
    // reach it.
    std::string t = os::Utf8Cut(type, 40);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (AllSpaces(t)) return nullptr;
    std::string request = std::string("%s %s %s%s %s") + " " + systemId;
    ListingState* st = State(window);
    void* table = TWIN_OpenFromFile(t.c_str(), WMGR_GetMainWin(), st->app.c_str(), request.c_str(), 0);
    if (!table) return nullptr;
    GtiSetActionRequest(TWIN_GetTableView(table), 1015);
    WMGR_SetWaitState(window, 1);
    WIN_Init(table);
    RES_Notify(table, 10001);
    WMGR_SetWaitState(window, 0);
    WIN_Show(table);
    return table;
}

int S_TListLBoxNfy(void* lbox, int event) {
    switch (event) {
    case KEV_KEY:
        // Keys select rows only while no cell editor is open, since an open editor needs them for
        // its text.
        if (VOBJ_HasFocus(lbox) && !LBOX_IsEditorOpen(lbox) && SelectRowsByKey(lbox)) return 1;
        return CLBOX_DefNfy(lbox, event);
    case KEV_CELL_CLICK: {
        int result = CLBOX_DefNfy(lbox, event);
        // The default handling may have destroyed the box, so it is checked before being touched
        // again.
        if (RES_IsLive(lbox) && EVT_GetButton() == 1) SelectWholeRows(lbox);
        return result;
    }
    case 0: {
        int result = CLBOX_DefNfy(lbox, 0);
        for (int col = 1; col <= CLBOX_GetNumCol(lbox); ++col)
            if (!CLBOX_GetColColSp(lbox, col)) {
                Info("A ColSp resource must be defined for each column of the suspense file list box before it can be opened");
                return result;
            }
        int rows = 20;
        void* window = VOBJ_GetWindow(lbox);
        const char* module = RES_GetModule(window);
        // STILINES can set the number of rows, but only for a window named Win1 and only with a
        // positive number; 0 or a text that is no number keeps 20.
        if (module && std::strcmp(RES_GetName(window), "Win1") == 0 && CWIN_ResExists(window, nullptr, module, "STILINES", nullptr)) {
            long value = 0;
            const char* text = CWIN_StrLoad(window, nullptr, module, "STILINES");
            if (text && STR_ScanLong(text, &value) && value > 0) rows = static_cast<int>(value);
        }
        CLBOX_SetNumRow(lbox, rows);
        return result;
    }
    case 212: {
        LBOX_DrawInfo info{};
        if (!LBOX_GetCurDrawInfo(lbox, &info)) return CLBOX_DefNfy(lbox, event);
        void* sp = CLBOX_GetColColSp(lbox, info.col);
        std::string text;
        int n = StiGetNumRecs(StiGetStiHandle(S_ListView(WindowOf(lbox))));
        if (info.row == 0) text = sp && COLSP_GetHeader(sp) ? COLSP_GetHeader(sp) : "";
        else if (info.row <= n) text = S_TranCellText(lbox, info.row, info.col);
        LBOX_DrawText(lbox, text.c_str());
        if (info.focus) LBOX_DrawFocus(lbox);
        return 1;
    }
    case 226: {
        int result = CLBOX_DefNfy(lbox, event);
        if (LBOX_GetCurRow(lbox) >= 1) S_OpenTranTableWin(WindowOf(lbox));
        return result;
    }
    case 10001: {
        void* window = WindowOf(lbox);
        // Fresh records have no changed dates, so the marks that S_ConfirmTranDateLoss looks for
        // are cleared.
        for (int r = 1; r <= LBOX_GetNRows(lbox); ++r) LBOX_SetCellValue(lbox, r, 2, 0);
        if (void* main = CWIN_GetMainWin(window)) RES_NotifyData(main, 10046, window);
        int n = StiGetNumRecs(StiGetStiHandle(S_ListView(window)));
        if (n > 0) LBOX_SetCellValue(lbox, n, 1, 1);
        for (int r = n + 1; r <= LBOX_GetNRows(lbox); ++r) LBOX_SetCellValue(lbox, r, 1, 0);
        LBOX_Update(lbox);
        SelectFirstRow(lbox);
        LBOX_SetFocusCur(lbox);
        return 1;
    }
    default:
        return CLBOX_DefNfy(lbox, event);
    }
}

int S_TListActionButNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* window = WindowOf(button);
    std::string name = RES_GetName(button);
    if (name == "ACTION_OPEN") {
        S_OpenTranTableWin(window);
    } else if (name == "ACTION_NEWSEL") {
        ListingState* st = State(window);
        std::string app = st ? st->app : "", module = st ? st->module : "";
        // The selection window is opened before this one is closed, so a failed opening leaves the
        // listing in place. If closing is refused, the new window is closed again and the main
        // window is notified about this one.
        void* fresh = TRSEL_OpenTranSelWin(app.c_str(), module.c_str());
        if (fresh) {
            if (WIN_Close(window)) {
                if (void* nav = HLNAV_GetMainNavWin()) WIN_Show(nav);
                WIN_Show(fresh);
            } else {
                WIN_Close(fresh);
                RES_NotifyData(WMGR_GetMainWin(), 10046, window);
            }
        }
    } else if (name == "ACTION_REFRESH") S_RerunTranSelection(window);
    else if (name == "ACTION_SCAN") TLIST_MenuAction(window, 2305, nullptr);
    else if (name == "ACTION_REFILL") TLIST_MenuAction(window, 2306, nullptr);
    else if (name == "ACTION_CLEARSEL") S_ClearTranSel(window), SetRefillState(window);
    else return BUT_DefNfy(button, event);
    return 1;
}

int S_TListWinNfy(void* window, int event) {
    ListingState* st = State(window);
    switch (event) {
    case 0: {
        return OpenListingWin(window, st);
    }
    case 114:
    case 117: {
        int result = CWIN_DefNfy(window, event);
        ActivateListingWin(window, st);
        return result;
    }
    case 171: {
        if (st) {
            DetachQuitClient(window, st);
            if (st->view) StiFreeTableView(&st->view, nullptr);
        }
        return CloseListingWin(window, event);
    }
    case 1:
        // Destroyed without being closed (the desktop ending): the view goes with the window.
        if (st && st->view) StiFreeTableView(&st->view, nullptr);
        DropState(window);
        return CWIN_DefNfy(window, event);
    case 10001:
        if (!RES_GetNfyData(window) && st && st->view) {
            EBOX_RetrieveStiMessages(CWIN_GetEBoxWin(window), window);
            SetRefillState(window);
        }
        return 1;
    default:
        return CWIN_DefNfy(window, event);
    }
}

int S_FindFieldColumn(void* lbox, const std::string& name) {
    for (int col = 1; col <= CLBOX_GetNumCol(lbox); ++col) {
        const char* field = CLBOX_GetColFieldName(lbox, col);
        if (field && name == field) return col;
    }
    return -1;
}

// Map elements come keys first, in the order in which S_KeyPart and S_SelPart pair entries with
// widths. With 3 keys among 5 elements, elements 0 to 2 become keys, 3 and 4 selections. A key
// without an edit field or column is logged but still added, since leaving it out would shift the
// later keys.
void S_AllocInitKeyAndSelRec(void* window) {
    ListingState* st = State(window);
    char format[512];
    if (StiGetSendRecvTranKeyFormatStr(st->view, format, nullptr) != 0) Info("ERROR: Unable to read field lengths from .MAP file");
    if (StiGetSendRecvTranSelFormatStr(st->view, format, nullptr) != 0) Info("ERROR: Unable to read field lengths from .MAP file");
    int keys = StiGetNumKeysInMap(st->view), all = StiGetNumMapElts(st->view);
    for (int i = 0; i < all; ++i) {
        KeyEntry e;
        const char* name = StiGetNthFieldName(st->view, i, nullptr);
        e.name = name ? name : "";
        void* ted = NamedObject(InquiryLine(window), e.name.c_str());
        // An object of the right name that is not a text edit counts as missing, so the TED_ calls
        // get no other kind of widget.
        e.ted = ted && CLASS_IsSubclass(RES_GetClass(ted), TED_Class()) ? ted : nullptr;
        e.column = S_FindFieldColumn(ListBox(window), e.name);
        if (i < keys) {
            if (!e.ted) ErrorLog(0, "TLIST", "TEd for key field %s missing", e.name.c_str());
            if (e.column < 0) ErrorLog(0, "TLIST", "Column for key field %s missing", e.name.c_str());
            st->keys.push_back(e);
        } else {
            st->sels.push_back(e);
        }
    }
}

}  // namespace
}  // namespace listing

STIVIEW TLIST_GetStiView(void* window) {
    using namespace listing;
    ListingState* st = State(window);
    return st && st->tran ? st->view : nullptr;
}

int TLIST_IsListingWin(void* window) { using namespace listing; return State(window) && State(window)->tran ? 1 : 0; }

namespace listing {
namespace {
void* S_OpenTranListWin(const char* module, const char* appName, void* owner, DynArray* items, const char* key,
                        int useSeekLimit, const std::string* leaf);
}  // namespace
}  // namespace listing

void* TLIST_OpenTransactionListWin(const char* module, const char* appName, void* owner, DynArray* items,
                                   const char* key, int useSeekLimit) {
    return listing::S_OpenTranListWin(module, appName, owner, items, key, useSeekLimit, nullptr);
}

namespace listing {
namespace {
// The opener; with leaf, the request is the leaf request "23" followed by leaf.
void* S_OpenTranListWin(const char* module, const char* appName, void* owner, DynArray* items, const char* key,
                        int useSeekLimit, const std::string* leaf) {
    // This comes before the module's resources are looked up. A module without Win1 or KeyList
    // gives null before a wait state is set or a window made.
    EnsureModule(module);
    if (!CWIN_ResExists(owner, appName, module, "Win1", nullptr)) return nullptr;
    if (!CWIN_ResExists(owner, appName, module, "KeyList", nullptr)) return nullptr;
    int keyCount = RES_GetListCount(module, "KeyList");
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "tlist", "TLIST_OpenTransactionListWin", "dkl", "opening a window with a view of TLIST");
    WMGR_SetWaitState(owner, 1);
    void* window = nullptr;
    TryFrame frame("dkl");
    try {
        window = CWIN_CWinLoad(owner, appName, module, "Win1");
        if (!window) {
                        WMGR_SetWaitState(owner, 0);
            return nullptr;
        }
        // The state must exist before the window and list box procedures are installed, because
        // they fetch it on their events.
        ListingState* st = NewState(window);
        st->tran = true;
        st->module = module, st->app = appName ? appName : "";
        st->typeLetter = S_TypeLetter(module);
        CWIN_SetEBoxWin(window, CWIN_GetEBoxWin(owner));
        void* mainWin = CWIN_GetMainWin(owner) ? CWIN_GetMainWin(owner) : owner;
        WMGR_SetParentWin(window, mainWin, CWIN_GetMainPanel(mainWin), CWIN_GetMDIStyle(mainWin));
        InstallListingProcs(window, S_TListWinNfy, S_TListLBoxNfy);
        for (const char* b : {"ACTION_OPEN", "ACTION_REFRESH", "ACTION_SCAN", "ACTION_REFILL", "ACTION_CLEARSEL", "ACTION_NEWSEL"})
            if (void* button = NamedObject(MainPanel(window), b)) RES_SetNfy(button, S_TListActionButNfy);
        QUORSESSION session = nullptr, own = nullptr;
        if (!StartListingWin(window, owner, appName, session, own)) return nullptr;
        bool failed = false;
        ElogCatch(&rec, [&] {
            // The first stage opens the view with the key count from KeyList, after which
            // S_AllocInitKeyAndSelRec can fill the entries from the map. Only then can a request
            // be printed for the second stage.
            st->view = StiCreateTableViewSub1(session, module, 0, nullptr, &rec);
            StiSetNumKeysInMap(st->view, keyCount);
            StiOpenTableViewSub1(st->view, own, &rec);
            S_AllocInitKeyAndSelRec(window);
            std::string request;
            if (leaf) {
                request = S_CreateTranListStr(window, "3", "23", 0, key, false) + *leaf;
            } else if (items && ARR_Count(items) > 0) {
                for (KeyEntry& e : st->keys) e.value.clear();
                for (KeyEntry& e : st->sels) e.value.clear(), e.given = false;
                // Items are matched to entries by name regardless of case; a later item of the
                // same name overwrites an earlier one, and unmatched names are passed over. The
                // include setting, not the text, decides a selection's Y or N.
                for (int i = 0; i < ARR_Count(items); ++i) {
                    auto* item = static_cast<TranSelItem*>(ARR_Get(items, i));
                    for (KeyEntry& e : st->keys)
                        if (STR_CompareNoCase(e.name.c_str(), item->name) == 0) e.value = item->value ? item->value : "";
                    for (KeyEntry& e : st->sels)
                        if (STR_CompareNoCase(e.name.c_str(), item->name) == 0)
                            e.value = item->value ? item->value : "", e.given = item->include != 0;
                }
                // The option flag is Y when the first map key has a value. A blank or null key
                // asks with code 02; otherwise the code is 04 and the key follows the selection
                // part.
                bool first = !st->keys.empty() && !AllSpaces(st->keys[0].value);
                const char* code = !key || AllSpaces(key) ? "02" : "04";
                request = S_CreateTranListStr(window, "1", code, first, key, true) + S_SelPart(window);
                if (key && !AllSpaces(key)) request += key;
                // The selection is held before the seek limit may be zeroed below, so a later
                // refill or restart from it carries the application's limit.
                StiAllocTranSelStr(st->view, request.c_str(), key, &rec);
                if (void* clear = NamedObject(MainPanel(window), "ACTION_CLEARSEL")) VOBJ_Enable(clear);
            } else {
                request = S_CreateTranListStr(window, "4", "01", 0, key, false);
            }
            if (!useSeekLimit) request.replace(6, 12, std::string(12, '0'));
            StiCreateTableViewSub2(st->view, request.c_str(), &rec);
            StiSaveTranStr(st->view, request.c_str());
            CWIN_SetEBoxContent(window, EBOX_CreateContent());
            EBOX_SetSourceWin(window, 1);
            StiOpenTableViewSub2(st->view, own, &rec);
            return 0;
        }, [&] { failed = true; });
        if (failed) {
            WMGR_SetWaitState(owner, 0);
            Info(rec.text);
            ERR_FailSilent();
        }
        RES_Notify(ListBox(window), 10001);
        RES_Notify(window, 10001);
                WMGR_SetWaitState(owner, 0);
        return window;
    } catch (const os::NonLocalJump& jump) {
                // The view is freed before the window is closed. The state is dropped even if the
                // window is already gone, and a jump this frame did not catch is thrown on once
                // the owner's wait state is released.
                if (window && RES_IsLive(window)) {
            if (ListingState* st = State(window); st && st->view) StiFreeTableView(&st->view, nullptr);
            WIN_Close(window);
        }
        if (window) DropState(window);
        WMGR_SetWaitState(owner, 0);
        if (!ERR_Catched(&frame, jump)) throw;
        return nullptr;
    }
}

}  // namespace
}  // namespace listing

namespace listing {
namespace {

// Up to 40 characters of the protected fields' values of a table view, from field 4 or from two
// after the date-time marker field.
std::string S_ExtractTableData(GTIVIEW view) {
    // Reading starts at index 4, or two past the marker field: a marker at index 6 starts it at 8.
    // The first value that would push the text past 40 bytes ends the loop and is left out whole:
    // after 30 bytes, one of 15 is dropped, and so is a later one of 5.
    int start = 4, count = GtiGetNumFields(view);
    for (int i = 0; i < count; ++i) {
        const char* name = GtiGetNthFieldName(view, i, nullptr);
        if (name && STR_CompareNoCase(name, "$$$$$$$$$$DATE_TIME$$$$$$$$$$$") == 0) start = i + 2;
    }
    std::string text;
    for (int i = start; i < count; ++i) {
        const char* name = GtiGetNthFieldName(view, i, nullptr);
        if (!name || !GtiIsFieldProtected(view, name)) continue;
        char value[300] = {};
        int status = GtiGetNthField(view, i, value, nullptr);
        if (text.size() + std::strlen(value) > 40) break;
        if (status == 0) text += value;
    }
    return text;
}

// The transaction of the owner's last active table window of the application: its type (the
// table name cut to 4, or 3 before a blank) and system id; false when there is none.
bool S_TableTransaction(void* owner, const char* appName, GTIVIEW* view, std::string* type, std::string* systemId) {
    void* last = CWIN_GetLastActiveWin(owner);
    if (!last || !TWIN_IsTWin(last) || !CWIN_GetLogicalAppName(last) || std::strcmp(CWIN_GetLogicalAppName(last), appName) != 0)
        return false;
    *view = TWIN_GetTableView(last);
    const char* table = *view ? GtiGetTableName(*view) : nullptr;
    if (!table) return false;
    *type = std::string(table).substr(0, 4);
    // INV HEADER is cut to INV and a blank, then loses the blank; INVOICE becomes INVO. The short
    // form has to equal a TranList entry exactly in TLIST_GetTranSuspense.
    if (type->size() == 4 && (*type)[3] == ' ') type->resize(3);
    char id[300] = {};
    GtiGetHeaderField(*view, "XKM_TRANS_SYSTEM_ID", id, nullptr);
    *systemId = id;
    return true;
}

std::string S_LeafTail(GTIVIEW view, const std::string& type, const std::string& systemId) {
    return S_FitColumn(type, 4) + systemId + S_ExtractTableData(view);
}

}  // namespace
}  // namespace listing

// Narrows the listing to the table's transaction only when its type belongs to the module asked
// for and its system id is not blank. A type found under SUSE, asked for with SUSA, opens the
// general SUSA listing.
void* TLIST_LeafToTransactionListWin(const char* module, const char* appName, void* owner) {
    using namespace listing;
    void* main = WMGR_GetMainWin();
    EnsureModule(module);
    if (!CWIN_ResExists(owner ? owner : main, appName, module, "Win1", nullptr)) return nullptr;
    GTIVIEW view = nullptr;
    std::string type, systemId;
    if (S_TableTransaction(owner ? owner : main, appName, &view, &type, &systemId)) {
        char* suspense = TLIST_GetTranSuspense(type.c_str(), appName);
        bool same = suspense && STR_CompareNoCase(suspense, module) == 0 && !AllSpaces(systemId);
        // TLIST_GetTranSuspense hands out a copy that its caller has to release, match or not.
        if (suspense) STR_Dispose(suspense);
        if (same) {
            std::string tail = S_LeafTail(view, type, systemId);
            return S_OpenTranListWin(module, appName, main, nullptr, nullptr, 1, &tail);
        }
    }
    return TLIST_OpenTransactionListWin(module, appName, main, nullptr, nullptr, 1);
}

// Reuses an open listing: the leaf request replaces its page and the same window is returned.
// Without a listing state or a table transaction, a new listing is opened instead. The request is
// not saved in the view, unlike those of a scan or refill.
void* TLIST_LeafToOpenTransactionListWin(void* listing, void* owner, const char* appName, const char* module,
                                         int useSeekLimit) {
    using namespace listing;
    GTIVIEW table = nullptr;
    std::string type, systemId;
    ListingState* st = State(listing);
    if (!st || !S_TableTransaction(owner, appName, &table, &type, &systemId))
        return TLIST_OpenTransactionListWin(module, appName, WMGR_GetMainWin(), nullptr, nullptr, 1);
    void* lbox = ListBox(listing);
    WMGR_SetWaitState(owner, 1);
    std::string request = S_CreateTranListStr(listing, "3", "23", 0, nullptr, false) + S_LeafTail(table, type, systemId);
    if (!useSeekLimit) request.replace(6, 12, std::string(12, '0'));
    STIHANDLE h = StiGetStiHandle(st->view);
    S_MarkRecords(h);
    SelectFirstRow(lbox);
    WMGR_SetWaitState(lbox, 1);
    int status = StiExecute(st->view, request.c_str(), nullptr);
    S_RestoreTranReturnFlags(h, status, 1);
    if (StiGetReturnFlags(h) & 4) SUSF_SetSeekLimitMessage(listing);
    if (status == LISTING_NOTHING_MATCHED) {
        ShowHighlighted("No Entry matches selection");
        SetRefillState(listing);
    } else {
        LBOX_Update(lbox);
        RES_Notify(listing, 10001);
    }
    WMGR_SetWaitState(lbox, 0);
    RES_Notify(lbox, 10001);
    RES_Notify(listing, 10001);
    WMGR_SetWaitState(owner, 0);
    return listing;
}

// Returns 0 when the window is no transaction listing or the user keeps the changed dates,
// otherwise 1, even for an id it does nothing with. Ids that replace the page ask first; 1329 and
// 2311 leave the rows alone and do not.
int TLIST_MenuAction(void* window, int id, const char*) {
    using namespace listing;
    ListingState* st = State(window);
    if (!st || !st->tran) return 0;
    if ((id >= 2305 && id <= 2310) || id == 2312) {
        if (S_ConfirmTranDateLoss(ListBox(window))) return 0;
        S_PerformTranAction(window, id);
    } else if (id == 1329 || id == 2311) {
        S_PerformTranAction(window, id);
    }
    return 1;
}

// Reads the first selected row only; without one, both buffers stay as they were. No sizes are
// passed, so the buffers must be large enough for the whole fields.
int TLIST_GetTranTypeAndKey(void* window, char* systemId, char* type) {
    using namespace listing;
    void* lbox = ListBox(window);
    for (int r = 1; lbox && r <= LBOX_GetNRows(lbox); ++r) {
        if (!LBOX_IsSelected(lbox, r, 1)) continue;
        STIREC record = S_RowRecord(window, r);
        if (!record) return 0;
        StiGetRecordField(record, "XKM_TRANS_TYPE", type, nullptr);
        return StiGetRecordField(record, "XKM_TRANS_SYSTEM_ID", systemId, nullptr);
    }
    return 0;
}

// The modules are searched in this fixed order and the first whose TranList holds the type exactly
// wins. A module without a TranList ends the search with null: if SUSA lacks one, SUSJ and SUSP
// are not tried.
char* TLIST_GetTranSuspense(const char* type, const char* appName) {
    void* main = WMGR_GetMainWin();
    for (const char* module : {"SUSE", "SUSA", "SUSJ", "SUSP"}) {
        if (!CWIN_ResExists(main, appName, module, "TranList", nullptr)) return nullptr;
        bool found = false;
        for (int i = 0; i < RES_GetListCount(module, "TranList") && !found; ++i) {
            const char* item = RES_GetListString(module, "TranList", i);
            found = item && type && std::strcmp(item, type) == 0;
        }
        if (found) return STR_Dup(module, -1);
    }
    return nullptr;
}
