// The error box's message store: the rows of a window's EBoxContent, the "EBoxMsgs" replacement
// texts, and the fillers that read the messages of a table view, a document, a free-form view, a
// workflow instance and a listing page into a content.
#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/datawin/ebox.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Turns the messages of several kinds of host view into the rows of a window's EBoxContent, an
// array of records that each own three strings. EBOX_CreateContent puts the headings in row 0, and
// the fillers write from row 1 through EBOX_AddRowContent, which overwrites a row that exists and
// appends otherwise. Rows left from a longer earlier list stay until the content is trimmed.
// Table, document and free-form messages first pass through EBOX_GetModifiedMessageText, which may
// replace or drop them; listing and workflow messages are stored as the host gives them.
constexpr int kErrorLineBuffer = 40;
constexpr long kNextPagePauseMs = 1000;
constexpr int kNextPageAction = 1003;
// Pages read in one retrieval at most: a host whose error count promises messages that no page
// delivers would otherwise be asked for pages forever.
constexpr int kMaxEmptyPages = 2;

EBoxRowContent* S_Row(EBoxContent* content, int row) { return static_cast<EBoxRowContent*>(ARR_Get(content, row)); }

// Copies at most n characters from position start; nothing when the text is shorter than start.
void S_CopySubstring(const char* text, int start, int n, char* out) {
    out[0] = '\0';
    int length = static_cast<int>(std::strlen(text));
    // A short text gives an empty string; without this test the copy would start beyond its end.
    if (start >= length) return;
    STR_NCopy(out, text + start, n);
}

// The count includes the heading row, so 1 leaves just the headings.
void S_TrimContent(EBoxContent* content, int count) {
    while (ARR_Count(content) > count) EBOX_DeleteRowContent(content, ARR_Count(content) - 1);
}

// The information alert with the step's text, then a silent failure outward.
[[noreturn]] void S_AlertAndFail(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    // Released before the failure is raised, because ERR_FailSilent does not come back here.
    ALRTW_Release(alert);
    ERR_FailSilent();
}

// Runs a host step under its error record; a host failure shows the record's text and fails
// silently into the enclosing frame (alert) or gives `onFailure` (no alert).
template <typename Body>
int S_HostStep(const char* function, const char* doing, bool alert, int onFailure, Body&& body) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "ebox", function, "dkl", doing);
    // A flag of its own is needed because the body may rightly return the same value as onFailure,
    // such as 0.
    bool failed = false;
    int result = ElogCatch(&rec, [&] { return body(&rec); }, [&] { failed = true; });
    if (!failed) return result;
    // With alert set a failure never returns to the caller, so onFailure matters only without it.
    if (alert) S_AlertAndFail(doing);
    return onFailure;
}

// These texts serve twice: as the description in the error record and as the text of the alert the
// user sees.
const char* kTableStep = "retrieving the messages from a table window";
const char* kDocStep = "trying to get an document message";

// Stores the message in `line` of the table view's current page at `row`.
int S_GetTableMessage(void* window, GTIVIEW view, int line, int row) {
    char text[kErrorLineBuffer] = "";
    // A failed read is how the end of the page is noticed; the caller then asks for the next one.
    if (GtiGetLineField(view, "ERROR_LINE", line, text, nullptr) != 0) return EBOX_MSG_NO_LINE;
    char code[8], reference[12], shown[RLX_MESSAGE_TEXT_SIZE];
    // The line has fixed columns: "01-V0003 Invalid vendor" gives the code "V0003" from position
    // 3, the reference "01-V0003" from 0 and the text from 9. Nine positions, 30 characters of
    // text and the terminator fill the buffer of 40.
    S_CopySubstring(text, 3, 5, code);
    int found = EBOX_GetModifiedMessageText(window, code, shown);
    if (found == EBOX_MSG_DROPPED) return found;
    if (found == EBOX_MSG_HOST_TEXT) S_CopySubstring(text, 9, 30, shown);
    S_CopySubstring(text, 0, 8, reference);
    EBOX_AddRowContent(static_cast<EBoxContent*>(CWIN_GetEBoxContent(window)), row, reference, shown, code);
    return found;
}

int S_GetDocMessage(void* window, EBoxContent* content, DTIITEM item, int n, const char* prefix, int row) {
    return S_HostStep("S_GetDocMessage", kDocStep, true, 0, [&](ElogRecord*) {
        char code[RLX_MESSAGE_CODE_SIZE] = "", text[RLX_MESSAGE_TEXT_SIZE] = "";
        if (DtiGetNthMessageCode(item, n, code) != 0) ERR_FailSilent();
        int found = EBOX_GetModifiedMessageText(window, code, text);
        if (found == EBOX_MSG_DROPPED) return found;
        // The host's text is fetched only when there is no replacement; a failure here alerts the
        // user and ends the retrieval.
        if (found == EBOX_MSG_HOST_TEXT && DtiGetNthMessageText(item, n, text) != 0) S_AlertAndFail(kDocStep);
        // The prefix "D03-" and the code "D0015" give "D03-D0015"; the document's own messages
        // have an empty prefix and show the code alone.
        std::string reference = std::string(prefix) + code;
        EBOX_AddRowContent(content, row, reference.c_str(), text, code);
        return found;
    });
}

// The messages of one item (the document or a line) and of the lines of its components, with
// `*counter` the next row; returns the number of rows written.
int S_GetCompParentMessages(void* window, EBoxContent* content, DTIITEM item, const char* prefix, int* counter) {
    // The counter is shared by all levels of the recursion, so rows follow one another without
    // gaps; the start is kept to work out this item's share.
    int start = *counter;
    int written = S_HostStep("S_GetCompParentMessages", "getting a document component parent messages", false, -1,
                             [&](ElogRecord* rec) {
        short messages = DtiGetNumMessages(item);
        // A dropped message does not advance the counter, so the next message takes its row.
        for (int m = 0; m < messages; ++m)
            if (S_GetDocMessage(window, content, item, m, prefix, *counter) != EBOX_MSG_DROPPED) ++*counter;
        short components = DtiGetNumComponents(item);
        for (int c = 0; c < components; ++c) {
            DTICOMP comp = nullptr;
            DtiGetNthComponent(item, &comp, c, rec);
            const char* id = DtiGetComponentId(comp);
            // The fourth character of the component's id marks its lines; a missing or shorter id
            // gives a space.
            char letter = id && std::strlen(id) >= 4 ? id[3] : ' ';
            int lines = DtiGetNumLines(comp);
            for (int l = 0; l < lines; ++l) {
                char linePrefix[32];
                // Lines are counted from 1 with at least two digits: index 2 under letter D gives
                // "D03-", index 99 gives "D100-". The prefix names the nearest component only, not
                // the levels above it.
                std::snprintf(linePrefix, sizeof linePrefix, "%c%.2ld-", letter, static_cast<long>(l + 1));
                DTILINE line = nullptr;
                DtiGetNthLine(comp, &line, l, rec);
                // The result can be ignored because the call has already advanced the shared
                // counter.
                S_GetCompParentMessages(window, content, line, linePrefix, counter);
            }
        }
        return *counter - start;
    });
    // A failure caught here shows no alert and counts as 0, but rows stored before it remain and
    // the counter still includes them.
    return written < 0 ? 0 : written;
}

int S_GetFFMessage(void* window, FFTIVIEW view, int n, int row) {
    return S_HostStep("S_GetFFMessage", kDocStep, true, 0, [&](ElogRecord*) {
        char code[RLX_MESSAGE_CODE_SIZE] = "", text[RLX_MESSAGE_TEXT_SIZE] = "";
        if (FftiGetNthMessageCode(view, n, code) != 0) ERR_FailSilent();
        int found = EBOX_GetModifiedMessageText(window, code, text);
        if (found == EBOX_MSG_DROPPED) return found;
        if (found == EBOX_MSG_HOST_TEXT && FftiGetNthMessageText(view, n, text) != 0) S_AlertAndFail(kDocStep);
        // Free-form views have no lines to tell apart, so every reference starts with the same
        // "01-".
        std::string reference = std::string("01-") + code;
        EBOX_AddRowContent(static_cast<EBoxContent*>(CWIN_GetEBoxContent(window)), row, reference.c_str(), text, code);
        return found;
    });
}

}  // namespace

// ---- Rows -------------------------------------------------------------------------------------

EBoxContent* EBOX_CreateContent() {
    EBoxContent* content = ARR_New();
    TryFrame frame("EBox");
    try {
        const char* reference = RES_GetListString("EBox", "ColumnHeadings", 0);
        const char* text = RES_GetListString("EBox", "ColumnHeadings", 1);
        // The row is added even when the heading strings are missing, because messages are
        // expected to start at row 1.
        EBOX_AddRowContent(content, 0, reference ? reference : "", text ? text : "", "");
        return content;
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on untouched; one meant for this frame frees
        // the content, and the caller gets null.
        if (!ERR_Catched(&frame, jump)) throw;
        EBOX_DestroyContent(content);
        ERR_Recover(&frame);
        return nullptr;
    }
}

void EBOX_DestroyContent(void* rows) {
    auto* content = static_cast<EBoxContent*>(rows);
    if (!content) return;
    // Runs from the last row to the first, so that the index stays valid as rows go.
    for (int row = ARR_Count(content) - 1; row >= 0; --row) EBOX_DeleteRowContent(content, row);
    ARR_Dispose(content);
}

EBoxRowContent* EBOX_AddRowContent(EBoxContent* content, int row, const char* reference, const char* text,
                                   const char* code) {
    // An existing row keeps its record and strings and gets new values, so a pointer to the record
    // stays good across a refill.
    if (row >= 0 && row < ARR_Count(content)) {
        EBoxRowContent* r = S_Row(content, row);
        VSTR_SetStr(r->reference, reference);
        VSTR_SetStr(r->text, text);
        VSTR_SetStr(r->code, code);
        return r;
    }
    auto* r = static_cast<EBoxRowContent*>(PTR_New(sizeof(EBoxRowContent)));
    r->reference = VSTR_NewFromStr(reference);
    r->text = VSTR_NewFromStr(text);
    r->code = VSTR_NewFromStr(code);
    // The row number is not used here: row 7 of a content with 3 rows lands at index 3. Callers
    // must therefore count up without gaps.
    int index = ARR_Append(content, sizeof(void*));
    ARR_Items(content)[index] = r;
    return r;
}

void EBOX_DeleteRowContent(EBoxContent* content, int row) {
    if (row < 0 || row >= ARR_Count(content)) return;
    EBoxRowContent* r = S_Row(content, row);
    // The record owns its three strings, so they go first, then the record, then its place in the
    // array.
    VSTR_Dispose(r->reference);
    VSTR_Dispose(r->text);
    VSTR_Dispose(r->code);
    PTR_Dispose(r);
    ARR_Delete(content, row);
}

const char* EBOX_GetNthMessage(EBoxContent* content, int row) {
    // A missing content or row gives an empty string, never null; row 0 gives the text heading.
    if (!content || row < 0 || row >= ARR_Count(content)) return "";
    return VSTR_GetStr(S_Row(content, row)->text);
}

// ---- Replacement texts ------------------------------------------------------------------------

int EBOX_GetModifiedMessageText(void* window, const char* code, char* text) {
    // A message without a code cannot be looked up. Whenever the host's text is to be used, the
    // buffer is left untouched and the caller fills it.
    if (!code || !*code) return EBOX_MSG_HOST_TEXT;
    char* app = CWIN_GetLogicalAppName(window);
    const char* replacement = CWIN_StrLoad(window, app, "EBoxMsgs", code);
    if (!replacement) return EBOX_MSG_HOST_TEXT;
    // The buffer must hold RLX_MESSAGE_TEXT_SIZE characters. It is written even for "CANCEL", so a
    // caller has to test for a dropped message before using the text.
    STR_NCopy(text, replacement, RLX_MESSAGE_TEXT_SIZE - 1);
    return STR_CompareNoCase(text, "CANCEL") == 0 ? EBOX_MSG_DROPPED : EBOX_MSG_REPLACED;
}

// ---- Fillers ----------------------------------------------------------------------------------

int EBOX_FillFromTableView(void* window, GTIVIEW view) {
    return S_HostStep("EBOX_RetrieveTableMessages", kTableStep, true, 0, [&](ElogRecord* rec) {
        int remaining = 0;
        if (GtiGetNumErrors(view, &remaining) != 0) ERR_FailSilent();
        int row = 1, emptyPages = 0;
        while (remaining > 0) {
            int line = 1, before = remaining;
            while (remaining > 0) {
                int result = S_GetTableMessage(window, view, line, row);
                if (result == EBOX_MSG_NO_LINE) break;
                // A dropped message takes no row but still counts as one of the announced errors;
                // otherwise the loop would wait for a message already seen.
                if (result != EBOX_MSG_DROPPED) ++row;
                --remaining;
                ++line;
            }
            if (remaining <= 0) break;
            // Counts pages in a row that delivered nothing; one message sets it back to 0. With a
            // limit of 2, the third such page ends the retrieval.
            emptyPages = remaining == before ? emptyPages + 1 : 0;
            if (emptyPages > kMaxEmptyPages) break;
            EVT_Wait(kNextPagePauseMs);
            GtiSetActionRequest(view, kNextPageAction);
            GtiExecute(view, view, nullptr, rec);
        }
        // The row variable is the next free row, so the number written is one less.
        return row - 1;
    });
}

int EBOX_FillFromDocument(void* window, DTIDOC doc) {
    auto* content = static_cast<EBoxContent*>(CWIN_GetEBoxContent(window));
    int counter = 1;
    S_GetCompParentMessages(window, content, doc, "", &counter);
    // Taken from the counter and not from the call's result, so rows stored before a failure are
    // counted: a counter of 3 means 2 rows.
    return counter - 1;
}

int EBOX_FillFromFFView(void* window, FFTIVIEW view) {
    return S_HostStep("S_RetrieveFFMessages", kTableStep, true, 0, [&](ElogRecord*) {
        int row = 1;
        short messages = FftiGetNumMessages(view);
        // The row advances only for a message that was stored, as in the document filler.
        for (int m = 0; m < messages; ++m)
            if (S_GetFFMessage(window, view, m, row) != EBOX_MSG_DROPPED) ++row;
        return row - 1;
    });
}

int EBOX_RetrieveWftiMessages(void* window, WFTIINSTANCE handle) {
    auto* content = static_cast<EBoxContent*>(CWIN_GetEBoxContent(window));
    int n = WftiGetNumMessages(handle, nullptr);
    if (n < 0) n = 0;
    // Trimmed before the rows are written, with one row more than the messages for the headings; a
    // negative count has become 0 and leaves the headings alone.
    S_TrimContent(content, n + 1);
    for (int i = 0; i < n; ++i) {
        char code[RLX_MESSAGE_CODE_SIZE] = "", text[RLX_MESSAGE_TEXT_SIZE] = "";
        WftiGetNthMessageCode(handle, i, code, nullptr);
        WftiGetNthMessageText(handle, i, text, nullptr);
        // The code doubles as the reference, since a workflow message belongs to no line.
        EBOX_AddRowContent(content, i + 1, code, text, code);
    }
    return n;
}

namespace {

// The message calls of one kind of listing.
struct S_ListingCalls {
    SUSTIHANDLE (*handle)(SUSTIVIEW);
    int (*total)(SUSTIHANDLE);
    int (*globalCount)(SUSTIHANDLE);
    int (*globalData)(SUSTIHANDLE, const char*, char*, int, ElogRecord*);
    // The selection record starts the chain that the next call follows until it gives null.
    SUSTIREC (*selection)(SUSTIHANDLE);
    SUSTIREC (*next)(SUSTIREC);
    int (*recCount)(SUSTIREC);
    int (*recData)(SUSTIREC, const char*, char*, int, ElogRecord*);
    int (*setFlags)(SUSTIREC, int);
};

// The entries must stand in the order of the fields. The total and the global count have the same
// signature, so swapping them would compile and go unnoticed.
constexpr S_ListingCalls kSustiCalls{SustiGetSustiHandle, SustiGetTotalErrorCount, SustiGetGlobalErrorCount,
                                     SustiGetGlobalMessageData, SustiGetSelectionRec, SustiGetNextRec,
                                     SustiGetRecErrorCount, SustiGetRecMessageData, SustiSetRecordFlags};
constexpr S_ListingCalls kStiCalls{StiGetStiHandle, StiGetTotalErrorCount, StiGetGlobalErrorCount,
                                   StiGetGlobalMessageData, StiGetSelectionRec, StiGetNextRec,
                                   StiGetRecErrorCount, StiGetRecMessageData, StiSetRecordFlags};

// A listing's page: global messages and those of the selection record under their code, those
// of the k-th following record under "<letter><k>-<code>".
int S_FillFromListing(void* window, SUSTIVIEW view, char recordLetter, const S_ListingCalls& calls) {
    auto* content = static_cast<EBoxContent*>(CWIN_GetEBoxContent(window));
    SUSTIHANDLE handle = view ? calls.handle(view) : nullptr;
    int total = handle ? calls.total(handle) : 0;
    // A missing view or handle counts as 0 messages, and the content is then left as it was.
    if (total <= 0) return total;
    int row = 0;
    auto store = [&](const char* reference, const char* text, const char* code) {
        // The row is advanced before it is used, so the first message goes to row 1, below the
        // headings.
        EBOX_AddRowContent(content, ++row, reference, text, code);
    };
    for (int g = 0; g < calls.globalCount(handle); ++g) {
        char text[RLX_FIELD_BUFFER_SIZE] = "", code[RLX_FIELD_BUFFER_SIZE] = "";
        calls.globalData(handle, "MESSTEXT", text, g, nullptr);
        calls.globalData(handle, "MESSCODE", code, g, nullptr);
        store(code, text, code);
    }
    int k = 0;
    // The selection record is number 0 and the records after it count from 1, whether or not they
    // have messages.
    for (SUSTIREC r = calls.selection(handle); r; r = calls.next(r), ++k) {
        int count = calls.recCount(r);
        for (int m = 0; m < count; ++m) {
            char text[RLX_FIELD_BUFFER_SIZE] = "", code[RLX_FIELD_BUFFER_SIZE] = "";
            calls.recData(r, "MESSTEXT", text, m, nullptr);
            calls.recData(r, "MESSCODE", code, m, nullptr);
            // With letter T, the second record after the selection and the code "V0003" give
            // "T2-V0003"; the selection record shows "V0003" alone.
            std::string reference = k == 0 ? std::string(code) : recordLetter + std::to_string(k) + "-" + code;
            store(reference.c_str(), text, code);
        }
        // Done for each record visited, even one without messages, once its messages have been
        // stored.
        calls.setFlags(r, 0);
    }
    return total;
}

}  // namespace

int EBOX_FillFromListing(void* window, SUSTIVIEW view, char recordLetter) {
    return S_FillFromListing(window, view, recordLetter, kSustiCalls);
}

int EBOX_FillFromTranListing(void* window, STIVIEW view) { return S_FillFromListing(window, view, 'T', kStiCalls); }

// Makes the trimming available outside this source; for n messages the count to pass is n + 1.
void EBOX_TrimContent(EBoxContent* content, int count) { S_TrimContent(content, count); }
