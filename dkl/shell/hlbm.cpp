// Bookmarks: adding one for the active window, the add/edit dialog, opening, deleting and editing,
// and the common data of the navigator's activity object 3.
#include <cstring>
#include <string>

#include "dkl/shell/btrf.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlbm.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "dkl/datawin/push.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/kit/utf8.h"
#include "utilbox/elog.h"
#include "utilbox/hllst.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::ShowStatusMessage;

using dkl_bits::TryInDkl;

using dkl_bits::InfoAlert;

// Turns the active document or table window into a stored bookmark, and a stored bookmark back
// into an open window. A new record takes its proposed name from the window, passes through the
// modal dialog, is written to the file and only then joins one of two lists in memory. Those
// lists, the file path and the enabled flag share one block kept as navigator client data, so the
// init call must come before bookmarks are added or replaced. Adding and opening run inside
// TryInDkl, where ERR_FailSilent abandons the work and a status message follows.
constexpr int kKeyDocTypeOffset = 17;

// Null becomes an empty string; only spaces are stripped, not tabs.
std::string S_TrimText(const char* text) {
    std::string s = text ? text : "";
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

void S_CopyField(char* out, size_t size, const std::string& text) { os::Utf8CopyTo(out, size, text); }

}  // namespace

// An empty result means the name is accepted. Characters and bytes are limited separately: 20
// two-byte letters pass the first test but need 40 bytes, so the second refuses them and reports
// that 16 fit.
std::string HLBM_NameFault(const std::string& name) {
    size_t characters = kitcore::Utf8Count(name);
    if (characters == 0 || characters > HLBM_NAME_LEN)
        return " Bookmark names must be 1 to " + std::to_string(HLBM_NAME_LEN) + " characters";
    if (name.size() > HLBM_NAME_LEN) {
        // The record keeps a name in 32 bytes: the message gives what fits of these letters.
        size_t fits = os::Utf8Count(name.substr(0, os::Utf8Fit(name, name.size(), HLBM_NAME_LEN)));
        return " Name too long: at most " + std::to_string(fits) + " characters of these letters are kept";
    }
    return "";
}

// The record keeps a description in 255 bytes: a longer one is refused whole, never stored cut.
std::string HLBM_DescriptionFault(const std::string& description) {
    // An empty description is allowed. 130 two-byte letters make 260 bytes and are refused, with
    // 127 reported as fitting.
    if (description.size() <= HLBM_DESC_LEN) return "";
    size_t fits = os::Utf8Count(description.substr(0, os::Utf8Fit(description, description.size(), HLBM_DESC_LEN)));
    return " Description too long: at most " + std::to_string(fits) + " characters of these letters are kept";
}

namespace {

// ---- The dialog ------------------------------------------------------------------------------

struct DialogState {
    // The caller's record, changed only when the input is accepted, so a cancel leaves it as it
    // was.
    BookmarkRec* rec;
    // 0 adds a bookmark, 1 edits one.
    int mode;
    // The stored texts an edit is compared with.
    std::string oldName, oldDesc;
    // Starts as cancelled, so a dialog that ends without OK counts as a cancel.
    int result = 1;
};

DialogState* S_Dialog(void* object) {
    return static_cast<DialogState*>(RES_GetClient(VOBJ_GetWindow(object)));
}

// Checks the input; ends the dialog when it is accepted.
void S_AcceptDialog(void* object) {
    void* win = VOBJ_GetWindow(object);
    DialogState* d = S_Dialog(object);
    // S_BookmarkDialog clears the client after the modal loop, so a notification arriving later
    // ends here.
    if (!d) return;
    void* nameField = PANEL_FindObject(win, "TEDName");
    void* status = PANEL_FindObject(win, "Status");
    std::string name = S_TrimText(TED_GetText(nameField));
    std::string desc = S_TrimText(TED_GetText(PANEL_FindObject(win, "TEDDesc")));
    // A refused name stays in its field for the user to correct.
    if (std::string fault = HLBM_NameFault(name); !fault.empty()) {
        if (status) TED_SetText(status, fault.c_str());
        return;
    }
    if (std::string fault = HLBM_DescriptionFault(desc); !fault.empty()) {
        if (status) TED_SetText(status, fault.c_str());
        return;
    }
    // An edited bookmark already occupies its own name, so keeping that name must skip the test
    // for a free one. When adding, the test always runs.
    bool unchanged = d->mode == 1 && name == d->oldName;
    if (!unchanged && !S_IsBookmarkNameFree(name.c_str(), nullptr)) {
        if (status) TED_SetText(status, " A bookmark with that name already exists");
        return;
    }
    if (d->mode == 1 && unchanged && desc == d->oldDesc) {
        // Tells the caller there is nothing to write; the record is not touched.
        d->result = 2;
    } else {
        S_CopyField(d->rec->name, sizeof d->rec->name, name);
        // An empty description is stored as one space; the dialog trims it back to empty when it
        // is shown again.
        S_CopyField(d->rec->description, sizeof d->rec->description, desc.empty() ? " " : desc);
        d->result = 0;
    }
    WIN_EndModal(win, d->result);
}

int S_DialogButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    // Any button other than OK cancels. The handler is set on OK and Cancel only.
    if (std::strcmp(RES_GetName(button), "OK") == 0) {
        S_AcceptDialog(button);
    } else if (DialogState* d = S_Dialog(button)) {
        d->result = 1;
        WIN_EndModal(VOBJ_GetWindow(button), 1);
    }
    return 1;
}

int S_DialogTedNfy(void* ted, int event) {
    bool name = std::strcmp(RES_GetName(ted), "TEDName") == 0;
    // Only the two text fields use this handler, so a field that is not TEDName is the
    // description. Each has its own event that accepts the dialog, through the same checks as OK.
    if (name && event == KEV_TEXT_CHANGED && EVT_GetKey() == 0) {
        S_AcceptDialog(ted);
        return 1;
    }
    if (!name && event == KEV_KEY && (EVT_GetKey() == 8 || EVT_GetKey() == 10)) {
        S_AcceptDialog(ted);
        return 1;
    }
    return TED_DefNfy(ted, event);
}

}  // namespace

// 1 when cancelled, 2 when (mode 1) nothing changed, 0 when the record got the name and description.
// An edit shown again after a failed write compares with the stored bookmark (stored) rather than
// with what it shows.
int S_BookmarkDialog(BookmarkRec* rec, int mode, const BookmarkRec* stored) {
    void* win = WIN_Load("HLBM", "Win1");
    if (!win) ERR_FailSilent();
    // Without a separate stored record, what the dialog shows is also what it compares with.
    if (!stored) stored = rec;
    // Lives on this stack frame while the window points to it; that holds because WIN_RunModal
    // returns only after the dialog has ended.
    DialogState state{rec, mode, stored->name, stored->description};
    RES_SetClient(win, &state);
    WIN_SetTitle(win, mode == 0 ? "Add Bookmark" : "Edit Bookmark");
    void* name = PANEL_FindObject(win, "TEDName");
    void* desc = PANEL_FindObject(win, "TEDDesc");
    for (const char* b : {"OK", "Cancel"})
        if (void* button = PANEL_FindObject(win, b)) RES_SetNfy(button, S_DialogButtonNfy);
    if (name) RES_SetNfy(name, S_DialogTedNfy);
    if (desc) RES_SetNfy(desc, S_DialogTedNfy);
    WIN_SetModalStyle(win, 1);
    WIN_Init(win);
    if (name) {
        // This limit is in characters, while the record's is in bytes, so S_AcceptDialog still has
        // to check the length.
        TED_SetMaxChars(name, HLBM_NAME_LEN);
        TED_SetText(name, rec->name);
    }
    if (desc) {
        TED_SetMaxChars(desc, HLBM_DESC_LEN);
        TED_SetText(desc, S_TrimText(rec->description).c_str());
    }
    WIN_RunModal(win);
    // Cleared before the close, so notifications sent while closing find no state to act on.
    RES_SetClient(win, nullptr);
    WIN_Close(win);
    return state.result;
}

namespace {

// Fills the application fields and the code name of a new bookmark from its window.
void S_FillFromWindow(BookmarkRec* rec, void* window, char type) {
    rec->type = type;
    // Can be null; the application fields then become empty.
    const char* app = CWIN_GetLogicalAppName(window);
    S_CopyField(rec->application, sizeof rec->application, S_TrimText(app));
    char* complete = app ? CWIN_GetCompleteLogicalAppName(app, window) : nullptr;
    S_CopyField(rec->applicationName, sizeof rec->applicationName, S_TrimText(complete));
    // rec->code must be filled before this call: it is the input here and also the fallback when
    // no code name comes back.
    char* codeName = OICOM_GetCodeName(rec->code, app ? app : "", type);
    S_CopyField(rec->codeName, sizeof rec->codeName, S_TrimText(codeName ? codeName : rec->code));
    // The returned code name belongs to this function, and S_CopyField has already taken its text.
    if (codeName) PTR_Dispose(codeName);
}

// Writes a new bookmark. A write that fails is told and the dialog comes back with what the user
// typed, to try again or cancel. True when written.
bool S_WriteNewBookmark(BookmarkRec* rec) {
    // The dialog puts the corrected name and description into the same record, so each round
    // writes what the user last accepted. In add mode any result but 0 is a cancel.
    while (!S_WriteBookmark(rec, 0)) {
        InfoAlert("Could not create bookmark: the bookmark file could not be written.");
        if (S_BookmarkDialog(rec, 0, nullptr) != 0) return false;
    }
    return true;
}

// 1 when added or cancelled, 0 on a failure (the caller's message), -1 for any other window.
int S_AddFor(void* window, BookmarkData* data) {
    // Owned here until S_AppendBookmark hands it to a list; every return without an append frees
    // it first.
    BookmarkRec* rec = S_NewBookmarkRec();
    if (DWIN_IsDWin(window)) {
        DTIDOC doc = DWIN_GetDoc(window);
        // The open document's key is preferred; the window's own key serves when it has no
        // document.
        const char* key = doc ? DtiGetDocumentKey(doc) : DWIN_GetDocKey(window);
        char proposal[HLBM_DOCKEY_LEN + 1] = "";
        // The proposal is the key's text from offset 17, trimmed and cut to HLBM_CODE_LEN. If
        // nothing stands there the whole key is used, and without a key a fixed placeholder.
        if (key && key[kKeyDocTypeOffset]) S_CopyField(proposal, sizeof proposal, os::Utf8Cut(S_TrimText(key + kKeyDocTypeOffset), std::string::npos, HLBM_CODE_LEN));
        else if (key && key[0]) S_CopyField(proposal, sizeof proposal, S_TrimText(key));
        else S_CopyField(proposal, sizeof proposal, "<N/A>");
        S_CopyField(rec->name, sizeof rec->name, proposal);
        // The code keeps the proposal even if the user then types another name, since the dialog
        // changes only name and description.
        S_CopyField(rec->code, sizeof rec->code, proposal);
        if (S_BookmarkDialog(rec, 0, nullptr) != 0) {
            S_FreeBookmarkRec(rec);
            return 1;
        }
        S_FillFromWindow(rec, window, 'D');
        rec->docKey = static_cast<char*>(PTR_New(HLBM_DOCKEY_LEN));
        std::memset(rec->docKey, 0, HLBM_DOCKEY_LEN);
        // Copied by length and not as a string, so bytes behind a zero are kept; the last byte
        // stays zero from the memset.
        if (key) std::memcpy(rec->docKey, key, HLBM_DOCKEY_LEN - 1);
        if (!S_WriteNewBookmark(rec)) {
            S_FreeBookmarkRec(rec);
            return 1;
        }
        // Appended only after the write succeeded, so the list gains no bookmark the file lacks.
        S_AppendBookmark(data->docs, rec);
    } else if (TWIN_IsTWin(window)) {
        GTIVIEW view = TWIN_GetTableView(window);
        const char* table = view ? GtiGetTableName(view) : nullptr;
        char* extracted = view ? GtiExtractTableData(view, nullptr) : nullptr;  // a malloc block
        // Copied so that the malloc block can be freed at once, before any of the returns below.
        std::string text = extracted ? extracted : "";
        // Tells a failed extraction from a table whose data is empty; the empty one may still be
        // stored.
        bool gotText = extracted != nullptr;
        std::free(extracted);
        S_CopyField(rec->name, sizeof rec->name, S_TrimText(table));
        S_CopyField(rec->code, sizeof rec->code, S_TrimText(table));
        if (S_BookmarkDialog(rec, 0, nullptr) != 0) {
            S_FreeBookmarkRec(rec);
            return 1;
        }
        S_FillFromWindow(rec, window, 'T');
        // Oversized data is refused, not cut; the 0 makes HLBM_AddBookmark show its failure
        // message.
        if (!gotText || text.size() > HLBM_TABLE_DATA_MAX) {
            S_FreeBookmarkRec(rec);
            return 0;
        }
        rec->tableData = STR_Dup(text.c_str(), -1);
        bool written = S_WriteNewBookmark(rec);
        // The table data is needed only for the write. The record in the list goes without it, and
        // S_OpenBookmark reads it from the file again.
        PTR_Dispose(rec->tableData);
        rec->tableData = nullptr;
        if (!written) {
            S_FreeBookmarkRec(rec);
            return 1;
        }
        S_AppendBookmark(data->tables, rec);
    } else {
        S_FreeBookmarkRec(rec);
        return -1;
    }
    return 1;
}

}  // namespace

int HLBM_AddBookmark() {
    int result = 0;
    // A plain return from the lambda counts as success, so the disabled case shows its own message
    // and not the general failure one.
    bool ok = TryInDkl([&] {
        void* panel = WMGR_GetMainPanel();
        void* window = panel ? WPNL_GetActive(panel) : nullptr;
        BookmarkData* data = S_BookmarkData();
        if (!window || !data || !data->docs || !data->tables) ERR_FailSilent();
        if (!data->enabled) {
            ShowStatusMessage("Bookmarks are disabled");
            result = 0;
            return;
        }
        int added = S_AddFor(window, data);
        if (added == 0) ERR_FailSilent();
        // A window of another kind is explained to the user but is no failure: the result is still
        // 1, as it is after a cancel.
        if (added < 0) InfoAlert("Only documents and tables can be bookmarked.");
        HLNAV_Synchronize(HLNAV_ACT_BOOKMARKS);
        result = 1;
    });
    if (!ok) {
        ShowStatusMessage("Could not create bookmark");
        return 0;
    }
    return result;
}

// ---- Opening, deleting and renaming ----------------------------------------------------------

int S_OpenBookmark(BookmarkRec* rec, char type, void* view) {
    // Replaced by a more exact text before some of the failures below; the last one set is shown.
    std::string message = "Could not open bookmark";
    void* opened = nullptr;
    bool ok = TryInDkl([&] {
        // Fills the record from the file, since the one passed in may lack the table data.
        if (!S_ReadBookmark(rec)) ERR_FailSilent();
        void* main = WMGR_GetMainWin();
        HlLst* apps = HlLstCreate();
        CWIN_ProvideLogicalAppNameList(main, apps);
        bool known = false;
        for (HlLstElt* e = apps->head; e && !known; e = e->next)
            known = std::strcmp(static_cast<const char*>(e->data), rec->application) == 0;
        HlLstDestroy(apps);  // no destroy function: the names stay the applications'
        // Tested only after the name list is destroyed, because ERR_FailSilent leaves the lambda
        // and would skip the cleanup.
        if (!known) {
            ErrorLog(1, "BOOKMARKS", "Unknown/unconnected logical application,'%s'", rec->application);
            message = "The bookmark's logical application is not connected or invalid";
            ERR_FailSilent();
        }
        if (type == 'D') {
            // A document that is already open is brought up instead of opened twice; this counts
            // as success and leaves the navigator as it is.
            if (void* shown = OICOM_IsDocumentOpen(rec->docKey)) {
                WIN_Show(shown);
                return;
            }
            // The field is read from the view's window, or from the main navigator when no view is
            // given; a missing value is passed on as empty text.
            const char* sec2 = HLNAV_GetSec2FieldValue(view ? VOBJ_GetWindow(view) : HLNAV_GetMainNavWin());
            opened = ACTN_OpenDocumentWin(rec->docKey, rec->application, 'W', sec2 ? sec2 : "");
        } else {
            WMGR_SetWaitState(nullptr, 1);
            opened = ACTN_OpenTableWithData(main, rec->code, rec->application, rec->tableData ? rec->tableData : "", 1);
            WMGR_SetWaitState(nullptr, 0);
        }
        // Released before the result is checked, so a failed opening does not keep the data in the
        // record.
        if (rec->tableData) {
            PTR_Dispose(rec->tableData);
            rec->tableData = nullptr;
        }
        if (!opened) {
            message = std::string("Could not open '") + rec->name + "'";
            ERR_FailSilent();
        }
        // Reached only when a new window was opened.
        if (CWIN_GetNavWinMinimize())
            if (void* nav = HLNAV_GetMainNavWin()) WIN_Minimize(nav);
    });
    if (!ok) {
        ShowStatusMessage(message.c_str());
        return 0;
    }
    return 1;
}

// The 1 asks S_WriteBookmark to delete, where a new bookmark passes 0. The type argument is
// ignored.
int S_DeleteBookmarkRecord(BookmarkRec* rec, char) { return S_WriteBookmark(rec, 1); }

// The stored record under the old name is read (with its table data) and written back under the
// new name and description (none: the stored one) in one write, so a failure or a stop leaves the
// bookmark as it was or as edited, never both.
int S_ReplaceBookmark(const char* oldName, char type, const char* newName, const char* description) {
    BookmarkRec* rec = S_NewBookmarkRec();
    S_CopyField(rec->name, sizeof rec->name, oldName);
    rec->type = type;
    // The lookup needs the old name and the type, so both are set before the read and the new name
    // only after it.
    int ok = S_ReadBookmark(rec);
    BookmarkData* data = S_BookmarkData();
    if (ok && data) {
        S_CopyField(rec->name, sizeof rec->name, newName);
        // Copies the whole field size, so description must point to a buffer of at least that
        // size, not to a short string.
        if (description) std::memcpy(rec->description, description, sizeof rec->description);
        std::string record = S_BookmarkRecord(rec);
        char key[256] = {};
        // Built from the old name, although the record already carries the new one: this key finds
        // the record to be replaced.
        std::string k = S_BookmarkKey(oldName, type);
        std::memcpy(key, k.data(), k.size());
        WMGR_SetWaitState(nullptr, 1);
        // The length is passed in 16 bits, so a record with its table data must stay below 65536
        // bytes.
        ok = BTRF_ReplaceRecord(data->path, record.data(), static_cast<uint16_t>(record.size()), key);
        WMGR_SetWaitState(nullptr, 0);
    }
    S_FreeBookmarkRec(rec);
    return ok && data ? 1 : 0;
}

int S_RenameBookmark(const char* oldName, const char* newName, char type) {
    // The null description keeps the stored one.
    return S_ReplaceBookmark(oldName, type, newName, nullptr);
}

// ---- Common data -----------------------------------------------------------------------------

BookmarkData* S_BookmarkData() {
    // Null once HLBM_NAV_TerminateCommonData has run, so callers have to test it.
    return static_cast<BookmarkData*>(HLNAV_GetActObjCommonClientData(HLNAV_ACT_BOOKMARKS));
}

void HLBM_NAV_InitCommonData() {
    auto* data = static_cast<BookmarkData*>(PTR_New(sizeof(BookmarkData)));
    // Zeroing leaves the path empty and both loaded flags at 0.
    std::memset(data, 0, sizeof *data);
    data->enabled = 1;
    data->docs = ARR_New();
    data->tables = ARR_New();
    HLNAV_SetActObjCommonClientData(HLNAV_ACT_BOOKMARKS, data);
    // Reading the pointer back shows whether the navigator took it. If not, the block still
    // belongs to this function and is freed here.
    if (HLNAV_GetActObjCommonClientData(HLNAV_ACT_BOOKMARKS) != data) {
        ARR_Dispose(data->docs);
        ARR_Dispose(data->tables);
        PTR_Dispose(data);
        InfoAlert("Could not initialize your bookmarks.");
        return;
    }
    S_CopyField(data->path, sizeof data->path, S_BookmarkFilePath());
}

void HLBM_NAV_TerminateCommonData() {
    BookmarkData* data = S_BookmarkData();
    // Without data there is nothing to free, so HLBM_InitNewUser can call this before any init.
    if (!data) return;
    for (DynArray* list : {data->docs, data->tables}) {
        // The lists hold bare pointers, so the records are freed one by one before their array.
        for (int i = 0; i < ARR_Count(list); ++i) S_FreeBookmarkRec(static_cast<BookmarkRec*>(ARR_Get(list, i)));
        ARR_Dispose(list);
    }
    data->docs = data->tables = nullptr;
    data->docsLoaded = data->tablesLoaded = 0;
    // Detached before it is freed, so S_BookmarkData cannot return a disposed block.
    HLNAV_SetActObjCommonClientData(HLNAV_ACT_BOOKMARKS, nullptr);
    PTR_Dispose(data);
}

void HLBM_InitNewUser() {
    // The old block must go first, since the init replaces the pointer to it. The init also asks
    // for the file path again.
    HLBM_NAV_TerminateCommonData();
    HLBM_NAV_InitCommonData();
}

