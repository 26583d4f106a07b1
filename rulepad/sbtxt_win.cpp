// The subject and text window: the user picks a message template or a work variable, page by
// page, and OK puts it into the subject or text field of the action page with its source.
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "rulepad/act.h"
#include "rulepad/act_message_win.h"
#include "rulepad/cell_fit.h"
#include "rulepad/lookups.h"
#include "rulepad/rldef.h"

namespace {

// Runs a modal window whose handlers share one record, kept on the stack of SBTXT_Run and found
// through the client pointer of the topmost window. Pressing a source's radio button shows its
// cached page or fetches the first one; the paging buttons drop that cache and fetch anew. A click
// on a row shows its full wording and enables OK, and OK writes the text, id, flag and source to
// the action page's field before it ends the window. These numbers are child positions, so they
// must agree with the order of the window's children in the resource.
enum { kSource = 0, kRows = 1, kFirst = 2, kNext = 3, kOK = 4, kCancel = 5, kStatus = 6, kFullText = 7 };
// Positions of the two radio buttons inside the kSource child, used by S_Radio.
enum { kTemplates = 0, kVariables = 1 };

// Its pointers are borrowed, and it lives only as long as the call of SBTXT_Run, which must detach
// it from the window before closing.
struct SbtxtWinRec {
    void* owner = nullptr;
    void* field = nullptr;
    void* button = nullptr;
    int position = 0;   // the opening button's place on the action page: 5 subject, 7 text
    // Null when the rule, stage or process above the page cannot be found.
    WFTIINSTANCE instance = nullptr;
};

// The page last fetched for one source, kept while the window is open.
struct SbtxtPageCache {
    std::vector<rulepad::LookupRow> rows;
    // 1 when the host has rows beyond this page; it decides whether Next can be pressed.
    int more = 0;
};

// Climbs to the object without a parent. The record hangs on that object, so the handlers can pass
// whichever child they were called for.
void* S_Win(void* object) {
    void* w = object;
    while (w && RES_GetParent(w)) w = RES_GetParent(w);
    return w;
}
SbtxtWinRec* S_Rec(void* object) { return static_cast<SbtxtWinRec*>(RES_GetClient(S_Win(object))); }
void* S_Child(void* object, int i) { return RES_GetChild(S_Win(object), i); }
void* S_Radio(void* object, int i) { return RES_GetChild(S_Child(object, kSource), i); }
SbtxtPageCache* S_Cache(void* radio) { return radio ? static_cast<SbtxtPageCache*>(RES_GetClient(radio)) : nullptr; }
// Null when neither source is on; S_Cache accepts that null.
void* S_OnRadio(void* object) {
    for (int i : {kTemplates, kVariables})
        if (BUT_IsOn(S_Radio(object, i))) return S_Radio(object, i);
    return nullptr;
}

// First can be pressed at all times, Next only when the cached page reported more rows. A missing
// cache turns Next off.
void S_SetPaging(void* object, SbtxtPageCache* cache) {
    VOBJ_SetEditable(S_Child(object, kFirst), 1);
    VOBJ_SetEditable(S_Child(object, kNext), cache && cache->more == 1);
}

// The columns' widths: the id, and the wording over the rest of the list (the window's 520 pixels
// less its margins, the id and the scroll bar), so that a template's wording is cut only when it
// is longer than the list is wide.
constexpr int kIdWidth = 80;
// With the id column 80 + 400 = 480 of the 520 pixels are used, which leaves 40 for the margins
// and the scroll bar.
constexpr int kWordingWidth = 400;

// List rows count from 1, so the counter is raised before it is used, and the list grows by one
// row at a time.
void S_ShowRows(void* lbox, const std::vector<rulepad::LookupRow>& rows) {
    LBOX_Clear(lbox);
    int n = 0;
    for (const auto& row : rows) {
        ++n;
        LBOX_SetSize(lbox, n, 2);
        LBOX_SetText(lbox, n, 1, row.first.c_str());
        LBOX_SetText(lbox, n, 2, row.second.c_str());
    }
    if (n == 0) return;
    LBOX_SetColWidth(lbox, 1, kIdWidth);
    LBOX_SetColWidth(lbox, 2, kWordingWidth);
}

// OK stays off until a row is clicked, so a choice made in the previous list cannot be taken over
// into the next one.
void S_ResetView(void* object) {
    TED_Clear(S_Child(object, kStatus));
    TED_Clear(S_Child(object, kFullText));
    VOBJ_SetEditable(S_Child(object, kOK), 0);
    LBOX_Clear(S_Child(object, kRows));
}

void S_FetchPage(void* radio, const char* page) {
    SbtxtWinRec* rec = S_Rec(radio);
    SbtxtPageCache* cache = S_Cache(radio);
    void* window = S_Win(radio);
    if (!rec || !cache) return;
    // The host is asked for 'W' when the variables button is meant. For templates the opening
    // button decides: position 7 gives 'T', position 5 gives 'S', and another position gives 0,
    // which fetches nothing.
    char source = radio == S_Radio(radio, kVariables) ? 'W' : rec->position == 7 ? 'T' : rec->position == 5 ? 'S' : 0;
    if (!source) return;
    WMGR_SetWaitState(window, 1);
    rulepad::LookupPage got = rulepad::FetchMessagePage(rec->instance, source, page);
    // An empty answer leaves the cache alone. If its rows were cleared by a paging button, the
    // next press of the radio button therefore asks the host again.
    if (got.rows.empty()) {
        TED_SetText(S_Child(radio, kStatus), "No data was returned by the host.");
    } else {
        cache->more = got.more ? 1 : 0;
        S_SetPaging(radio, cache);
        cache->rows = got.rows;
        S_ShowRows(S_Child(radio, kRows), cache->rows);
    }
    WMGR_SetWaitState(window, 0);
}

int S_RadioNfy(void* radio, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = BUT_DefNfy(radio, event);
            // The radio button owns its cache through its client pointer; the test keeps a second
            // create event from replacing one that exists.
            if (!S_Cache(radio)) RES_SetClient(radio, new SbtxtPageCache);
            return rc;
        }
        case KEV_DESTROY:
            // Freed and cleared together, so that the clean-up in SBTXT_Run finds null instead of
            // a deleted cache.
            delete S_Cache(radio);
            RES_SetClient(radio, nullptr);
            return BUT_DefNfy(radio, event);
        case KEV_PRESS: {
            int rc = BUT_DefNfy(radio, event);
            // The other button is switched off and this one on explicitly, so that exactly one
            // source is on whatever state the default handler left.
            for (int i : {kTemplates, kVariables})
                if (S_Radio(radio, i) != radio) BUT_SetOff(S_Radio(radio, i));
            BUT_SetOn(radio);
            S_ResetView(radio);
            SbtxtPageCache* cache = S_Cache(radio);
            S_SetPaging(radio, cache);
            // Going back to a source shows the page last fetched for it without asking the host;
            // only an empty cache leads to a fetch.
            if (cache && !cache->rows.empty()) S_ShowRows(S_Child(radio, kRows), cache->rows);
            else S_FetchPage(radio, "1");
            return rc;
        }
        default: return BUT_DefNfy(radio, event);
    }
}

int S_PageNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    S_ResetView(button);
    void* radio = S_OnRadio(button);
    // Dropped before the fetch, so that a page without data does not leave the old rows to be
    // shown later.
    if (SbtxtPageCache* cache = S_Cache(radio)) cache->rows.clear();
    // Next passes "2" on each press and First "1"; no page count is kept here.
    if (radio) S_FetchPage(radio, button == S_Child(button, kNext) ? "2" : "1");
    return rc;
}

// Wide enough for a template's wording: column 2 is cut to the cell less this margin.
constexpr int kWordingMargin = 15;

// Column 2 (a template's wording or a variable) is drawn cut to its cell; other cells in full.
void S_DrawRowCell(void* lbox) {
    LBOX_Cell cell{};
    LBOX_GetEventCell(lbox, &cell);
    // A cell outside the rows or without text yields null and is left to the default drawing.
    const char* text = cell.row >= 1 && LBOX_HasText(lbox, cell.row, cell.col) ? LBOX_GetText(lbox, cell.row, cell.col) : nullptr;
    if (!text || !*text) return (void)LBOX_DefNfy(lbox, KEV_CELL_DRAW);
    if (cell.col == 2) return RULE_DrawFittedText(lbox, cell.col, text, kWordingMargin);
    LBOX_DrawText(lbox, text);
}

int S_ListNfy(void* lbox, int event) {
    if (event == KEV_CREATE) SPNL_SetOptions(lbox, SPNL_GetOptions(lbox) | 0x4000u);
    if (event == KEV_CELL_DRAW) {
        S_DrawRowCell(lbox);
        // The cell has been drawn by now, so the default handler is not called for it.
        return 1;
    }
    if (event == 10001) return 1;
    int rc = LBOX_DefNfy(lbox, event);
    if (event == KEV_CELL_CLICK) {
        TED_Clear(S_Child(lbox, kStatus));
        int row = LBOX_GetCurRow(lbox);
        const char* text = row >= 1 && row <= LBOX_GetNRows(lbox) ? LBOX_GetText(lbox, row, 2) : nullptr;
        // The list may show the wording cut, so the whole of it is put into the full-text field.
        TED_SetText(S_Child(lbox, kFullText), text ? text : "");
        TED_SetCursor(S_Child(lbox, kFullText), 0);
        // Enabled even if the click hit no row, which is why S_OKNfy checks the row itself.
        VOBJ_SetEditable(S_Child(lbox, kOK), 1);
    } else if (event == KEV_DOUBLE_CLICK) {
        RES_Notify(S_Child(lbox, kOK), KEV_PRESS);
    }
    return rc;
}

int S_OKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    SbtxtWinRec* rec = S_Rec(button);
    void* lbox = S_Child(button, kRows);
    TED_Clear(S_Child(button, kStatus));
    int row = LBOX_GetCurRow(lbox), col = LBOX_GetCurCol(lbox);
    if (row < 1 || row > LBOX_GetNRows(lbox) || col < 1 || col > 2) {
        TED_SetText(S_Child(button, kStatus), "Nothing selected...");
        return rc;
    }
    // The current cell is valid but not selected: the window closes with 0, as with Cancel, and
    // the field is unchanged.
    if (!LBOX_IsSelected(lbox, row, col)) {
        WIN_EndModal(S_Win(button), 0);
        return rc;
    }
    // Column 2 is taken whichever column was clicked. An empty text leaves the window open.
    const char* chosen = LBOX_GetText(lbox, row, 2);
    std::string text = chosen ? chosen : "";
    if (text.empty() || !rec) return rc;
    TED_SetText(rec->field, text.c_str());
    TED_SetCursor(rec->field, 0);
    // A variable is its own id: its name goes in as text and id, with flag 0 and source "W". A
    // template has its id in column 1, stored without trailing blanks, with flag 1 and source "V".
    if (BUT_IsOn(S_Radio(button, kVariables))) {
        ACT_SetMessageTextFlag(rec->field, 0);
        ACT_SetMessageSource(rec->field, "W");
        ACT_SetMessageId(rec->field, text.c_str());
    } else {
        const char* id = LBOX_GetText(lbox, row, 1);
        std::string trimmed = id ? id : "";
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        ACT_SetMessageId(rec->field, trimmed.c_str());
        ACT_SetMessageTextFlag(rec->field, 1);
        ACT_SetMessageSource(rec->field, "V");
    }
    WIN_EndModal(S_Win(button), 1);
    return rc;
}

int S_CancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(S_Win(button), 0);
    return rc;
}

// The window is first shown: the templates of the first page, labelled for the target field.
void S_Opened(void* window, SbtxtWinRec* rec) {
    void* templates = S_Radio(window, kTemplates);
    // Sent as a press so that the usual path selects the button and fetches page "1". The record's
    // position and instance must therefore be set by now.
    RES_Notify(templates, KEV_PRESS);
    const char* name = RES_GetName(rec->field);
    std::string target = name ? name : "";
    if (target == "INITIAL_MESSAGE_STRING") BUT_SetText(templates, "Subject");
    else if (target == "MESSAGE_TEXT_ID") BUT_SetText(templates, "Text");
}

}  // namespace

// Returns 1 when OK stored a choice in the field, 0 otherwise.
int SBTXT_Run(void* field, void* button) {
    void* window = WIN_Load("SBTXT", "SubjectTextWin");
    if (!window || !field || !button) return 0;
    void* owner = nullptr;
    for (void* o = field; o; o = RES_GetParent(o)) owner = o;
    SbtxtWinRec rec{owner, field, button, 0, nullptr};
    void* page = RES_GetParent(button);
    // The button's index among its siblings tells which field is being filled. It stays 0 when the
    // button is not found.
    for (int i = 0; page && RES_GetChild(page, i); ++i)
        if (RES_GetChild(page, i) == button) rec.position = i;
    WFTINODE rule = page ? ACT_GetRule(page) : nullptr;
    WFTINODE stage = rule ? WftiGetRuleParent(rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    rec.instance = process ? WftiGetProcessParent(process) : nullptr;
    // Attached before the handlers run, since they look the record up through the window.
    RES_SetClient(window, &rec);
    for (int i : {kTemplates, kVariables}) RES_SetNfy(S_Radio(window, i), S_RadioNfy);
    RES_SetNfy(RES_GetChild(window, kRows), S_ListNfy);
    RES_SetNfy(RES_GetChild(window, kFirst), S_PageNfy);
    RES_SetNfy(RES_GetChild(window, kNext), S_PageNfy);
    RES_SetNfy(RES_GetChild(window, kOK), S_OKNfy);
    RES_SetNfy(RES_GetChild(window, kCancel), S_CancelNfy);
    WIN_Init(window);
    // Covers a radio button whose create event did not pass through S_RadioNfy.
    for (int i : {kTemplates, kVariables})
        if (!S_Cache(S_Radio(window, i))) RES_SetClient(S_Radio(window, i), new SbtxtPageCache);
    VOBJ_SetEditable(RES_GetChild(window, kOK), 0);
    S_Opened(window, &rec);
    int result = static_cast<int>(WIN_RunModal(window));
    for (int i : {kTemplates, kVariables}) {
        // Freed here and cleared, so that a destroy event during WIN_Close does not delete the
        // cache twice.
        delete S_Cache(S_Radio(window, i));
        RES_SetClient(S_Radio(window, i), nullptr);
    }
    // The record ends with this function; events sent while closing must find null, not its old
    // address.
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    return result != 0 ? 1 : 0;
}
