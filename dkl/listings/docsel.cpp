// The document selection window (modal, and its preference form that saves and loads the
// selections) and the listing opened straight from the saved selections. The window's fields
// write their values by name into a selection transaction of the host; Find opens the Document
// Listing with it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <memory>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/listings/listing.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/kitfile.h"
#include "utilbox/elog.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace listing {
namespace {

// Runs the modal document selection window and turns its fields into an open Document Listing. A
// record registered under the window holds the host transaction, the status area and the resulting
// listing, and button procedures find it by climbing from the button to the window. Gathering,
// clearing, saving and loading share one recursive walk over the widgets, told apart by an event
// number. Find gathers the fields afresh and, when the listing has entries, ends the modal run,
// after which that listing is returned. Saved selections can also be fed straight into a
// transaction without showing the window.
constexpr int kMaxSaved = 253;

// State of one selection run. count is the number of selection records in use and capacity the
// number the transaction was sized for, so capacity has to grow before a record past it is
// written. A windowed run keeps this in g_docSelRecs until the modal run ends; the windowless path
// keeps one on the stack, where the null statusArea makes status texts do nothing.
struct DocSelRec {
    int count = 1;
    int capacity = 1;
    void* result = nullptr;
    std::string app;
    std::string savedKey;   // 45 characters once a search stopped at the seek limit
    std::string prefPath;
    // Five positions, 'A' or blank, and the NUL. Only the windowless path fills this; the window
    // builds the same string from its check boxes.
    char approvals[6] = "     ";
    SUSTISELTRAN tran = nullptr;
    void* statusArea = nullptr;
    void* choices = nullptr;   // the SelectChoices window (preference form)
};

// Keyed by window, which lets button procedures, given only a button, reach their run's state. The
// record is held by pointer, so its address stays the same while other entries come and go.
std::map<void*, std::unique_ptr<DocSelRec>> g_docSelRecs;

// Climbs from the object itself through its parents to the first registered window; null when the
// object lies in none.
DocSelRec* S_DocSelOf(void* object) {
    for (void* o = object; o; o = RES_GetParent(o)) {
        auto it = g_docSelRecs.find(o);
        if (it != g_docSelRecs.end()) return it->second.get();
    }
    return nullptr;
}

void* S_Window(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (g_docSelRecs.count(o)) return o;
    return nullptr;
}

void S_DocSelStatus(DocSelRec* rec, const char* text) {
    if (rec && rec->statusArea) TED_SetText(rec->statusArea, text);
}

// For an application "AB" the section is "AB_DSEL", so several applications can keep selections in
// one preference file.
std::string S_Section(const DocSelRec* rec) { return rec->app + "_DSEL"; }

bool S_DocSelIsA(void* obj, CLASS_Rec* cls) { return cls && CLASS_IsSubclass(RES_GetClass(obj), cls); }

// Each ";"-separated value goes into its own selection record of the field.
void S_SetSelectionValues(DocSelRec* rec, const char* field, const std::string& text) {
    QUORSESSION session = CWIN_AppGetQUORSession(WMGR_GetMainWin(), rec->app.c_str());
    int i = 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find(';', start);
        std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Room is made before the write, five records at a time. With capacity 1 and "10;20;30",
        // value 0 fits, value 1 raises the capacity to 6, and value 2 fits again.
        if (i >= rec->capacity) {
            rec->capacity += 5;
            SustiReallocTran(session, &rec->tran, rec->capacity, nullptr);
        }
        SustiSetSelectionField(rec->tran, field, value.c_str(), i, nullptr);
        ++i;
        // The piece after the last ";" is written too, even when empty: "10;" sets record 0 to
        // "10" and record 1 to an empty value.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // count only rises here, so after several fields it equals the longest list: three values in
    // one field and two in another give 3.
    if (i > rec->count) rec->count = i;
}

// ---- Gathering, clearing, saving and loading, per widget ----------------------------------------

void S_Walk(void* parent, DocSelRec* rec, int event, Entries* saved, const Entries* loaded);

// A name missing from the section yields an empty text, so loading blanks that field or unchecks
// that box instead of leaving the old value. The first of several equal names wins.
std::string S_Loaded(const Entries* loaded, const char* name) {
    for (const auto& [n, v] : *loaded)
        if (n == name) return v;
    return "";
}

// Applies one event to one widget: 10000 gathers into the transaction, 10001 clears, 10043 appends
// to saved and 10044 takes from loaded. saved must be set for 10043 and loaded for 10044; the
// other events use neither. Unnamed widgets can be cleared but are not gathered, saved or loaded.
void S_Widget(void* obj, DocSelRec* rec, int event, Entries* saved, const Entries* loaded) {
    const char* name = RES_GetName(obj);
    // The status area would otherwise be handled like an input field: cleared, saved or sent as a
    // selection.
    if (obj == rec->statusArea) return;
    if (S_DocSelIsA(obj, TED_Class())) {
        if (event == 10000 && *name) {
            std::string text = TED_GetText(obj);
            // A field of blanks only is left out, so it puts no condition into the transaction.
            if (text.find_first_not_of(' ') != std::string::npos) S_SetSelectionValues(rec, name, text);
        } else if (event == 10001) {
            TED_SetText(obj, "");
        } else if (event == 10043 && *name) {
            std::string text = TED_GetText(obj);
            // The limit counts bytes, not characters, hence the cut at a UTF-8 boundary, which
            // keeps a multi-byte character whole. Only the saved copy is shortened; the field on
            // screen keeps its full text.
            if (text.size() > kMaxSaved) {
                text.resize(os::Utf8Boundary(text, kMaxSaved));
                S_DocSelStatus(rec, "Value is too long to save - truncated while saving");
            }
            saved->emplace_back(name, text);
        } else if (event == 10044 && *name) {
            TED_SetText(obj, S_Loaded(loaded, name).c_str());
        }
        return;
    }
    if (S_DocSelIsA(obj, CBUT_Class())) {
        // A check box is saved as "A" when on and "Z" when off. On loading, only "A" in either
        // case checks it. Event 10000 does nothing here, because approval boxes are gathered
        // through their panel.
        if (event == 10001) BUT_SetChecked(obj, 0);
        else if (event == 10043 && *name) saved->emplace_back(name, BUT_IsOn(obj) ? "A" : "Z");
        else if (event == 10044 && *name) BUT_SetChecked(obj, STR_CompareNoCase(S_Loaded(loaded, name).c_str(), "A") == 0);
        return;
    }
    if (S_DocSelIsA(obj, PANEL_Class())) {
        // Gathering treats this panel as one field: child i sets position i, so with the first and
        // third boxes on the value is "A A  ". A child that is no check box leaves its position
        // blank. For the other events the panel is walked like any other, and its boxes are
        // handled one by one.
        if (event == 10000 && std::strcmp(name, "APPROVALS") == 0) {
            char field[6] = "     ";
            for (int i = 0; i < RES_GetChildCount(obj) && i < 5; ++i) {
                void* b = RES_GetChild(obj, i);
                if (S_DocSelIsA(b, CBUT_Class()) && BUT_IsOn(b)) field[i] = 'A';
            }
            SustiSetSelectionField(rec->tran, "APPROVALS", field, 0, nullptr);
            return;
        }
        S_Walk(obj, rec, event, saved, loaded);
    }
}

void S_Walk(void* parent, DocSelRec* rec, int event, Entries* saved, const Entries* loaded) {
    for (int i = 0; i < RES_GetChildCount(parent); ++i) S_Widget(RES_GetChild(parent, i), rec, event, saved, loaded);
}

// Starts from an empty transaction, so values from an earlier Find or Validate do not linger.
// count goes back to 1, while capacity keeps its grown size because the transaction is not
// reopened.
void S_Gather(void* window, DocSelRec* rec) {
    rec->count = 1;
    SustiClearTranBuffer(rec->tran);
    S_DocSelStatus(rec, "");
    S_Walk(window, rec, 10000, nullptr, nullptr);
}

// ---- Find, continue, validate -------------------------------------------------------------------

std::string S_FirstListingMessage(void* listing) {
    // Message 1 is used only when there are at least two entries, since the index starts at 0. The
    // text is returned as a copy, as callers close the listing right afterwards.
    EBoxContent* content = static_cast<EBoxContent*>(CWIN_GetEBoxContent(listing));
    if (content && ARR_Count(content) > 1) {
        const char* text = EBOX_GetNthMessage(content, 1);
        if (text && *text) return text;
    }
    return "No Entries Match Selection";
}

int S_AskContinueSearch(void* window) {
    const char* text = CWIN_StrLoadNthStr(window, nullptr, "msgs", "Warnings", 11);
    return OICOM_CustomAlertWin(1, 0, 2, 1, 3, "&Continue Search", "Search &All", "Cancel",
                                text && *text ? text : "The search stopped at the seek limit.");
}

SUSTIHANDLE S_ListingHandle(void* listing) { return SustiGetSustiHandle(SUSF_GetSustiView(listing)); }

// Opens the listing; 1 when it has entries (kept as the result), else the reason in the status area.
int S_OpenListing(void* window, DocSelRec* rec, int useSeekLimit, bool fromSaved) {
    // The saved key is used only on a continued search and only at its full 45 characters;
    // otherwise the search starts from the beginning. A new Find therefore ignores a key left by
    // an earlier one.
    const char* start = fromSaved && rec->savedKey.size() == kDocKeySize ? rec->savedKey.data() : nullptr;
    void* listing = SUSF_OpenSuspenseFileWin("SUSF", rec->app.c_str(), WMGR_GetMainWin(), nullptr, rec->tran, rec->count,
                                             start, useSeekLimit, 0);
    rec->result = listing;
    if (!listing) {
        S_DocSelStatus(rec, "Unable to open the Document Listing");
        return 0;
    }
    SUSTIHANDLE h = S_ListingHandle(listing);
    if (SustiGetNumRecs(h) > 0) return 1;
    // No records and flag 4 mean the search stopped at the seek limit, which is reported as 2. The
    // key is copied by length, not up to a NUL, and before the listing that supplies it is closed.
    if (SustiGetReturnFlags(h) & 4) {
        rec->savedKey.assign(SustiGetSaveDocKey(h), kDocKeySize);
        WIN_Close(listing);
        rec->result = nullptr;
        return 2;
    }
    S_DocSelStatus(rec, S_FirstListingMessage(listing).c_str());
    WIN_Close(listing);
    rec->result = nullptr;
    (void)window;
    return 0;
}

// Repeats the search while it stops at the seek limit, each round starting from the key of the
// round before. The modal run ends only when a listing has entries; on 0 the window stays open
// with the reason in its status area, so the user can change the selections.
void S_FindDocuments(void* window, DocSelRec* rec) {
    int found = S_OpenListing(window, rec, 1, false);
    while (found == 2) {
        // The transaction is filled again from the fields before each continued search.
        S_Gather(window, rec);
        int answer = S_AskContinueSearch(window);
        if (answer == 3) return;
        found = S_OpenListing(window, rec, answer == 2 ? 1 : 0, true);
        if (found == 2) S_DocSelStatus(rec, "No Entries Match Selection");
    }
    if (found == 1) WIN_EndModal(window, 1);
}

// Sends the gathered selections through a table view and shows the messages the host returns.
// S_Gather has to run first, as this reads rec->tran and rec->count as they stand.
void S_ValidateSelections(void* window, DocSelRec* rec) {
    ElogRecord elog;
    ElogEnter(&elog, nullptr, "docsel", "S_ValidateSelections", "dkl", "Validating the selections");
    QUORSESSION session = CWIN_AppGetQUORSession(WMGR_GetMainWin(), rec->app.c_str());
    // Starts as null so that the cleanup after the guarded steps can tell whether a view was
    // created before an error.
    SUSTIVIEW view = nullptr;
    bool failed = false;
    std::string shown;
    WMGR_SetWaitState(window, 1);
    ElogCatch(&elog, [&] {
        view = SustiCreateTableViewSub1(session, "SUSF", 0, nullptr, &elog);
        SustiOpenTableViewSub1(view, session, &elog);
        std::string text = CreateValidationStr(rec->tran, rec->count);
        SustiCreateTableViewSub2(view, text.c_str(), &elog);
        SustiOpenTableViewSub2(view, session, &elog);
        SUSTIHANDLE h = SustiGetSustiHandle(view);
        int n = SustiGetGlobalErrorCount(h);
        // Each message is reckoned at 55 characters against a limit of 1000. 18 messages give 991
        // and are all shown; 19 give 1046, so 18 lines are shown, the last of them replaced by the
        // "too many" notice.
        int shownCount = n * 55 + 1 > 1000 ? 18 : n;
        for (int i = 0; i < shownCount; ++i) {
            char code[300] = {}, message[300] = {};
            SustiGetGlobalMessageData(h, "MESSCODE", code, i, &elog);
            SustiGetGlobalMessageData(h, "MESSTEXT", message, i, &elog);
            char line[700];
            bool last = i == shownCount - 1;
            if (last && shownCount < n)
                std::snprintf(line, sizeof line, "%-2d/%-2d: %s", i + 1, shownCount, "Too many error/warning messages");
            else
                std::snprintf(line, sizeof line, last ? "%-2d/%-2d: %s - %s" : "%-2d/%-2d: %s - %s\n", i + 1, shownCount, code, message);
            shown += line;
        }
        return 0;
    }, [&] { failed = true; });
    // Placed after the guarded steps so that the view is freed and the wait state ended on success
    // and on failure alike.
    if (view) SustiFreeTableView(&view, nullptr);
    WMGR_SetWaitState(window, 0);
    if (failed) {
        Info(elog.text);
        return;
    }
    S_DocSelStatus(rec, shown.empty() ? "Validation Successful" : shown.c_str());
}

// ---- Saving and loading -------------------------------------------------------------------------

bool S_FindSection(DocSelRec* rec, const std::string& path, Entries& entries) {
    return ReadPrefSection(path, S_Section(rec), entries);
}

void S_LoadDefaultPrefs(void* window, DocSelRec* rec) {
    // The path is kept even when the section is missing, so later Load and Save dialogs still
    // start from this file.
    rec->prefPath = PrefFile();
    Entries entries;
    if (!S_FindSection(rec, rec->prefPath, entries)) {
        S_DocSelStatus(rec, "Unable to Load Document Selections");
        return;
    }
    S_Walk(window, rec, 10044, nullptr, &entries);
}

void S_LoadPrefsFromFile(void* window, DocSelRec* rec) {
    char* path = DPREF_SelectPrefFile(rec->prefPath.c_str(), "Select File to Load from", 1);
    if (!path) return;
    Entries entries;
    // Copied so that the dialog's string can be disposed of at once, whichever way the method
    // returns.
    std::string chosen = path;
    STR_Dispose(path);
    if (!S_FindSection(rec, chosen, entries)) {
        S_DocSelStatus(rec, "Unable to Load Document Selections");
        return;
    }
    // Changed only after a successful read; a file without the section does not become the current
    // one.
    rec->prefPath = chosen;
    S_Walk(window, rec, 10044, nullptr, &entries);
}

void S_SavePrefsToFile(void* window, DocSelRec* rec) {
    char* path = DPREF_SelectPrefFile(rec->prefPath.c_str(), "Select File to Save to", 0);
    if (!path) return;
    std::string chosen = path;
    STR_Dispose(path);
    Entries entries;
    // The fields are read only after a file was chosen, so cancelling the dialog leaves no
    // truncation warning. After a successful save such a warning stays visible, as nothing
    // overwrites it.
    S_Walk(window, rec, 10043, &entries, nullptr);
    if (!WritePrefSection(chosen, S_Section(rec), entries)) {
        S_DocSelStatus(rec, "Unable to Save Document Selections");
        return;
    }
    rec->prefPath = chosen;
    // The desktop keeps (and frees with free()) its preference file's name.
    void* main = WMGR_GetMainWin();
    // The old name is fetched before it is replaced and freed only after the desktop holds the new
    // one, so the desktop never points at freed memory.
    char* before = CWIN_GetDocPrefFileName(main);
    CWIN_SetDocPrefFileName(main, strdup(chosen.c_str()));
    std::free(before);
}

// Event 150 is the press. The action comes from the first word in kWords that the button's name
// contains, matched with case; a button with none of them keeps its default behaviour.
int S_DocSelButtonNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* window = S_Window(button);
    DocSelRec* rec = S_DocSelOf(button);
    if (!window || !rec) return BUT_DefNfy(button, event);
    std::string name = RES_GetName(button);
    static const char* const kWords[] = {"Find", "Save", "Load", "Validate", "Clear", "Cancel"};
    const char* word = nullptr;
    for (const char* w : kWords)
        if (name.find(w) != std::string::npos) {
            word = w;
            break;
        }
    if (!word) return BUT_DefNfy(button, event);
    S_DocSelStatus(rec, "");
    if (!std::strcmp(word, "Find")) {
        S_Gather(window, rec);
        S_FindDocuments(window, rec);
    } else if (!std::strcmp(word, "Save")) {
        S_SavePrefsToFile(window, rec);
    } else if (!std::strcmp(word, "Load")) {
        S_LoadPrefsFromFile(window, rec);
    } else if (!std::strcmp(word, "Validate")) {
        S_Gather(window, rec);
        S_ValidateSelections(window, rec);
    } else if (!std::strcmp(word, "Clear")) {
        S_DocSelStatus(rec, "");
        S_Walk(window, rec, 10001, nullptr, nullptr);
    } else {
        WIN_EndModal(window, 0);
    }
    return 1;
}

// The default handling runs first and its result is returned whatever happens next. choices is
// null in the plain selection window, where an icon press therefore opens no list.
int S_DocSelIconNfy(void* button, int event) {
    int result = IBUT_DefNfy(button, event);
    DocSelRec* rec = S_DocSelOf(button);
    if (event == 150 && rec) {
        S_DocSelStatus(rec, "");
        if (rec->choices) RunChoices(rec->choices, button, rec->app.c_str());
    }
    return result;
}

void S_InstallDocSelButtons(void* parent) {
    for (int i = 0; i < RES_GetChildCount(parent); ++i) {
        void* obj = RES_GetChild(parent, i);
        // Icon buttons are tested first, so one whose class also counts as a push button still
        // gets the icon procedure.
        if (S_DocSelIsA(obj, IBUT_Class()) && std::strstr(RES_GetName(obj), "_IBUT")) RES_SetNfy(obj, S_DocSelIconNfy);
        else if (S_DocSelIsA(obj, BUT_ClassB()) || S_DocSelIsA(obj, BUT_ClassD())) RES_SetNfy(obj, S_DocSelButtonNfy);
        S_InstallDocSelButtons(obj);
    }
}

// Loads, runs and takes down one selection window; returns the listing opened by Find, or null on
// cancel or failure. capacity must be the size the transaction is opened with, as
// S_SetSelectionValues relies on it to know when to grow.
void* S_RunSelectionWin(const char* appName, const char* module, const char* winName, int capacity, bool prefs) {
    void* main = WMGR_GetMainWin();
    QUORSESSION session = CWIN_AppGetQUORSession(main, appName);
    if (!session) return nullptr;
    EnsureModule(module);
    void* window = CWIN_WinLoad(main, nullptr, module, winName);
    if (!window) return nullptr;
    auto owned = std::make_unique<DocSelRec>();
    DocSelRec* rec = owned.get();
    rec->app = appName;
    rec->capacity = capacity;
    if (SustiOpenSelectionTran(session, &rec->tran, "SUSF", "SUSF", capacity, nullptr) != 0) {
        RES_Destroy(window);
        return nullptr;
    }
    // Registered before the procedures are installed and the window is initialised, so a button
    // event from then on finds its record.
    g_docSelRecs[window] = std::move(owned);
    rec->statusArea = NamedObject(window, "StatusAreaTEd");
    S_InstallDocSelButtons(window);
    WIN_SetModalStyle(window, 1);
    WIN_Init(window);
    if (prefs) {
        S_LoadDefaultPrefs(window, rec);
        rec->choices = LoadChoicesWin();
    }
    intptr_t ended = WIN_RunModal(window);
    // The result is read before the record is erased below; rec is dangling after that.
    void* result = ended ? rec->result : nullptr;
    SustiCloseSelectionTran(session, &rec->tran);
    CloseChoicesWin(rec->choices);
    g_docSelRecs.erase(window);
    WIN_Close(window);
    return result;
}

}  // namespace
}  // namespace listing

// Chooses the window layout by the application's front-end security and runs it without preference
// loading. The transaction starts with one record and grows when a field lists more values.
void* DOC_OpenDocSelWin(const char* appName) {
    using namespace listing;
    void* main = WMGR_GetMainWin();
    const char* win = CWIN_AppIsFrontEndSecurity(main, appName) ? "DocSel_Fend" : "DocSel_NoFend";
    return S_RunSelectionWin(appName, "DocSelection", win, 1, false);
}

void* DPREF_OpenDocSelPrefSetup(const char* appName) {
    using namespace listing;
    return S_RunSelectionWin(appName, "DocSel", "DocSelection", 5, true);
}

// Opens the listing from the saved section with no selection window. When the section cannot be
// read or the transaction cannot be opened, the preference form is shown instead, and its result
// is returned.
void* DPREF_OpenDocSelPref(const char* appName) {
    using namespace listing;
    void* main = WMGR_GetMainWin();
    QUORSESSION session = CWIN_AppGetQUORSession(main, appName);
    if (!session) return nullptr;
    DocSelRec rec;
    rec.app = appName;
    rec.capacity = 5;
    Entries entries;
    bool read = ReadPrefSection(PrefFile(), S_Section(&rec), entries) &&
                SustiOpenSelectionTran(session, &rec.tran, "SUSF", "SUSF", 5, nullptr) == 0;
    if (!read) return DPREF_OpenDocSelPrefSetup(appName);
    for (const auto& [name, value] : entries) {
        // Approval boxes were saved singly and are put back into one string. The number starts at
        // index 10, after one separator: "APPROVALS_3" gives 3 and sets position 2. Numbers
        // outside 1 to 5 are ignored.
        if (strncasecmp(name.c_str(), "APPROVALS", 9) == 0 && name.size() >= 11) {
            int n = std::atoi(name.c_str() + 10);
            if (n >= 1 && n <= 5) rec.approvals[n - 1] = !value.empty() && value[0] == 'A' ? 'A' : ' ';
            continue;
        }
        S_SetSelectionValues(&rec, name.c_str(), value);
    }
    SustiSetSelectionField(rec.tran, "APPROVALS", rec.approvals, 0, nullptr);
    void* result = nullptr;
    int useSeekLimit = 1;
    while (true) {
        // Null in the first round; later rounds pass the 45-character key where the search before
        // stopped.
        const char* start = rec.savedKey.size() == kDocKeySize ? rec.savedKey.data() : nullptr;
        void* listing = SUSF_OpenSuspenseFileWin("SUSF", appName, main, nullptr, rec.tran, rec.count, start, useSeekLimit, 0);
        if (!listing) {
            OICOM_CustomAlertWin(1, 0, 1, 0, 0, "OK", nullptr, nullptr, "Unable to open the Document Listing");
            break;
        }
        SUSTIHANDLE h = S_ListingHandle(listing);
        if (SustiGetNumRecs(h) > 0) {
            result = listing;
            break;
        }
        if (!(SustiGetReturnFlags(h) & 4)) {
            Info(S_FirstListingMessage(listing).c_str());
            WIN_Close(listing);
            break;
        }
        // The key has to be copied while the listing is still open.
        rec.savedKey.assign(SustiGetSaveDocKey(h), kDocKeySize);
        WIN_Close(listing);
        int answer = S_AskContinueSearch(main);
        if (answer != 1 && answer != 2) break;
        useSeekLimit = answer == 2 ? 1 : 0;
    }
    SustiCloseSelectionTran(session, &rec.tran);
    return result;
}

// Returns a new string that the caller releases with STR_Dispose, or null when no file was chosen.
// load does not change the dialog.
char* DPREF_SelectPrefFile(const char* current, const char* title, int load) {
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "Doc Pref file (*.wfl)", "*.wfl");
    char path[1024] = {};
    int chosen = FSELW_SelectFile(title, current && *current ? current : nullptr, types, path, sizeof path);
    FSELW_DisposeTypeList(types);
    (void)load;
    return chosen && *path ? STR_Dup(path, -1) : nullptr;
}
