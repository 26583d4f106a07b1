// The range and value windows of the condition window: modal windows that give back a range
// block or a typed value only when the user ends them with OK.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "rulepad/rldef.h"
#include "rulepad/valid.h"
#include "platform/os/utf8.h"

namespace {

// Runs four modal windows that edit a range, a single value, a list of values and a date. Each
// _Run function loads its window, attaches the button procedures, fills the fields and blocks in
// WIN_RunModal until a procedure ends it with 1 for OK or 0 for Cancel. The range, list and date
// windows work on a local copy reached through the window's client pointer, and the caller's data
// is overwritten only on 1. Procedures find their window by climbing from the control that got the
// event, and address its fields by child index, so the order of children in the resources matters.
void* S_Top(void* object) {
    while (object && RES_GetParent(object)) object = RES_GetParent(object);
    return object;
}

void* S_StatusField(void* window) {
    // The scan ends at the first index without a child; unnamed children are skipped before
    // strcmp.
    for (int i = 0; void* child = RES_GetChild(window, i); ++i)
        if (RES_GetName(child) && std::strcmp(RES_GetName(child), "StatusAreaTEd") == 0) return child;
    return nullptr;
}

// A message in the window's status field, or in an information alert when it has none.
void S_Message(void* window, const char* text) {
    if (void* status = S_StatusField(window)) {
        TED_SetText(status, text);
        EVT_Flush();
    } else {
        RP_Info(text);
    }
}

std::string S_Upper(const char* text) {
    std::string s = text ? text : "";
    // Works byte by byte; the cast to unsigned char matters because toupper is undefined for
    // negative values other than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool S_Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A refused range leaves the window open, since only WIN_EndModal ends the run, and the user can
// correct the fields. An accepted one is written to RANGE_Run's copy before the window ends.
int S_RangeOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    // Both values are put in upper case before the check, so "b" to "C" is compared, and stored,
    // as "B" to "C".
    std::string from = S_Upper(TED_GetText(RES_GetChild(window, 0)));
    std::string to = S_Upper(TED_GetText(RES_GetChild(window, 1)));
    std::string problem = rulepad::RangeProblem(from, to);
    if (!problem.empty()) {
        S_Message(window, problem.c_str());
        return rc;
    }
    // size() counts bytes, so 16 characters of two bytes each make 32 and are refused.
    if (from.size() > 30 || to.size() > 30)  // the stored range keeps 30 bytes of each value
        return S_Message(window, "A range value holds at most 30 characters, and fewer when a character takes more than one byte (such as \u00DC)"), rc;
    auto* block = static_cast<char*>(RES_GetClient(window));
    // The block is two slots of 31 bytes, each 30 bytes of text and a terminator, with the second
    // starting at 31. Zeroing first removes the tail of a longer earlier value.
    std::memset(block, 0, 62);
    os::Utf8CopyTo(block, 31, from);
    os::Utf8CopyTo(block + 31, 31, to);
    WIN_EndModal(window, 1);
    return rc;
}

// Only checks that something was entered; the text stays in the field, where WVAL_Run picks it up
// after the modal run.
int S_ValueOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    const char* text = TED_GetText(RES_GetChild(window, 0));
    if (!text || S_Blank(text)) {
        S_Message(window, "Invalid value specified");
        return rc;
    }
    WIN_EndModal(window, 1);
    return rc;
}

int S_CancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(S_Top(button), 0);
    return rc;
}

// ---- List window ---------------------------------------------------------------------------------

constexpr size_t kMaxListValues = 100;

// Points at CLIST_Run's local copy, so it may be used only while that window is running.
std::vector<std::string>* S_Values(void* object) { return static_cast<std::vector<std::string>*>(RES_GetClient(S_Top(object))); }

// Rebuilds the whole list box from the values, so every change to them must be followed by this
// call. Rows count from 1: the first value goes to row 1.
void S_FillValues(void* window) {
    void* lbox = RES_GetChild(window, 1);
    std::vector<std::string>* values = S_Values(window);
    LBOX_Clear(lbox);
    int n = 0;
    for (const std::string& v : *values) {
        ++n;
        LBOX_SetSize(lbox, n, 1);
        LBOX_SetText(lbox, n, 1, v.c_str());
    }
    // These are the Remove and Remove All buttons, usable only while there is something to remove.
    for (int i : {2, 3}) {
        if (n > 0) VOBJ_Enable(RES_GetChild(window, i));
        else VOBJ_Disable(RES_GetChild(window, i));
    }
}

void S_AddEntry(void* window) {
    void* entry = RES_GetChild(window, 0);
    // Copied before the field is cleared, because the text is still needed below.
    std::string text = TED_GetText(entry) ? TED_GetText(entry) : "";
    TED_Clear(entry);
    if (S_Blank(text)) return;
    TED_Clear(RES_GetChild(window, 6));
    std::vector<std::string>* values = S_Values(window);
    // The hundredth value is still taken; with 100 in the list the next is refused. Duplicates are
    // not checked.
    if (values->size() >= kMaxListValues) {
        TED_SetText(RES_GetChild(window, 6), "Can't have more than 100 elements in the list");
    } else {
        values->push_back(text);
        S_FillValues(window);
    }
    EVT_Flush();
}

int S_EntryNfy(void* ted, int event) {
    int rc = TED_DefNfy(ted, event);
    // CLIST_Run starts with the Add button disabled; the first typed character makes it available.
    if (event == KEV_CHAR) VOBJ_Enable(RES_GetChild(S_Top(ted), 9));
    if (event == 210) {
        S_AddEntry(S_Top(ted));
        VOBJ_ConsumeKey(ted);   // Enter adds the value: it does not also press the window's OK
    }
    return rc;
}

int S_AddNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) S_AddEntry(S_Top(button));
    return rc;
}

int S_RemoveNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    void* lbox = RES_GetChild(window, 1);
    TED_Clear(RES_GetChild(window, 6));
    std::vector<std::string>* values = S_Values(window);
    int row = LBOX_GetCurRow(lbox);
    // Guards the erase: rows count from 1 and the vector from 0, so row 1 erases index 0, and a
    // row of 0 would reach before the beginning.
    if (row < 1 || row > static_cast<int>(values->size())) {
        TED_SetText(RES_GetChild(window, 6), "No row selected to operate on");
    } else {
        values->erase(values->begin() + (row - 1));
        S_FillValues(window);
        int n = static_cast<int>(values->size());
        // Keeps the selection at the same place: removing row 1 of 3 selects the new row 1,
        // removing row 3 of 3 selects row 2.
        if (n > 0) LBOX_SetCurCell(lbox, row <= n ? row : n, 1);
    }
    EVT_Flush();
    return rc;
}

int S_RemoveAllNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    TED_Clear(RES_GetChild(window, 6));
    S_Values(window)->clear();
    S_FillValues(window);
    return rc;
}

int S_ListOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    // Because of this test CLIST_Run can't hand back an empty list with result 1; emptying a list
    // and pressing OK keeps the window open.
    if (S_Values(window)->empty()) {
        TED_SetText(RES_GetChild(window, 6), "Can't specify an empty list of values");
        EVT_Flush();
        return rc;
    }
    WIN_EndModal(window, 1);
    return rc;
}

// ---- Date window ---------------------------------------------------------------------------------

enum { kDateText = 0, kMonth = 1, kDay = 2, kYear = 3, kDateOK = 4, kDateCancel = 5, kDateStatus = 6 };

// The values follow the order of Date's members, year first, not the order of the fields in the
// window.
rulepad::Date S_SpinDate(void* window) {
    return {static_cast<int>(SPIN_GetValue2(RES_GetChild(window, kYear))), static_cast<int>(SPIN_GetValue2(RES_GetChild(window, kMonth))),
            static_cast<int>(SPIN_GetValue2(RES_GetChild(window, kDay)))};
}

void S_ShowDate(void* window, const rulepad::Date& date) {
    std::string text = rulepad::DateDisplayText(date);
    // A month without a name gives an empty text, and then the last date shown stays.
    if (!text.empty()) TED_SetText(RES_GetChild(window, kDateText), text.c_str());
}

// The date as the three fields show it while a person types: a field holding a number counts with
// it, one holding none with its committed number.
rulepad::Date S_TypedDate(void* window) {
    auto number = [window](int i) {
        void* spin = RES_GetChild(window, i);
        const char* text = TED_GetText(spin);
        char* end = nullptr;
        long n = text && *text ? std::strtol(text, &end, 10) : 0;
        // The whole field must be a number: "12" counts as 12, while "12x" or an empty field falls
        // back to the spin's own value.
        return static_cast<int>(text && *text && end && !*end ? n : SPIN_GetValue2(spin));
    };
    return {number(kYear), number(kMonth), number(kDay)};
}

int S_SpinNfy(void* spin, int event) {
    if (event == 151) {
        int rc = SPIN_DefNfy(spin, event);
        // The entered number has to become the spin's value before the redraw, since S_SpinDate
        // reads values and not the typed text.
        SPIN_SetValue(spin, SPIN_GetEntered(spin));
        SPIN_SetLimit(spin, SPIN_GetValue(spin));
        S_ShowDate(S_Top(spin), S_SpinDate(S_Top(spin)));
        return rc;
    }
    int rc = SPIN_DefNfy(spin, event);
    if (event == KEV_PRESS) S_ShowDate(S_Top(spin), S_SpinDate(S_Top(spin)));
    // Only the display follows the typing; the spins' values are not changed here.
    if (event == 106 || event == 108) S_ShowDate(S_Top(spin), S_TypedDate(S_Top(spin)));   // each key a person types
    return rc;
}

int S_DateOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    rulepad::Date date = S_SpinDate(window);
    // The lower bound is tested here because VALID_IsValidDay checks only the end of the month.
    // February 30 is refused and the window stays open.
    if (date.day < 1 || !VALID_IsValidDay(date.day, date.month, date.year)) {
        TED_SetText(RES_GetChild(window, kDateStatus), "Invalid Date - Try Again");
        return rc;
    }
    *static_cast<std::string*>(RES_GetClient(window)) = rulepad::DateText(date);
    WIN_EndModal(window, 1);
    return rc;
}

}  // namespace

int WDATE_Run(std::string* date) {
    void* window = WIN_Load("WDATE", "WDATEWIN");
    if (!window || !date) return 0;
    std::string text = os::Utf8Cut(*date, 83);
    // The OK procedure writes its result into this local through the client pointer.
    RES_SetClient(window, &text);
    for (int i : {kMonth, kDay, kYear}) RES_SetNfy(RES_GetChild(window, i), S_SpinNfy);
    RES_SetNfy(RES_GetChild(window, kDateOK), S_DateOKNfy);
    RES_SetNfy(RES_GetChild(window, kDateCancel), S_CancelNfy);
    WIN_Init(window);
    // A blank or impossible starting text opens the window on January 1, 1996.
    rulepad::Date start = rulepad::DateFromText(text);
    for (auto [i, value] : {std::pair<int, int>{kMonth, start.month}, {kDay, start.day}, {kYear, start.year}}) {
        SPIN_SetValue(RES_GetChild(window, i), value);
        SPIN_SetLimit(RES_GetChild(window, i), value);
    }
    S_ShowDate(window, start);
    VOBJ_SetFocus(RES_GetChild(window, kDateOK));
    int result = static_cast<int>(WIN_RunModal(window));
    // The client points at a local variable, so it is detached before the window is closed.
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    if (result == 1) *date = text;
    return result;
}

int CLIST_Run(std::vector<std::string>* values) {
    void* window = WIN_Load("CLIST", "CLISTWIN");
    if (!window || !values) return 0;
    std::vector<std::string> copy = *values;   // the working copy; the caller's list changes only on OK
    RES_SetClient(window, &copy);
    RES_SetNfy(RES_GetChild(window, 0), S_EntryNfy);
    RES_SetNfy(RES_GetChild(window, 2), S_RemoveNfy);
    RES_SetNfy(RES_GetChild(window, 3), S_RemoveAllNfy);
    RES_SetNfy(RES_GetChild(window, 4), S_ListOKNfy);
    RES_SetNfy(RES_GetChild(window, 5), S_CancelNfy);
    RES_SetNfy(RES_GetChild(window, 9), S_AddNfy);
    WIN_Init(window);
    S_FillValues(window);
    VOBJ_SetFocus(RES_GetChild(window, 0));
    VOBJ_Disable(RES_GetChild(window, 9));
    int result = static_cast<int>(WIN_RunModal(window));
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    if (result == 1) *values = copy;
    return result;
}

// The block must have 62 bytes that can be read and written, since all of them are copied in and,
// after OK, back out.
int RANGE_Run(char* block) {
    void* window = WIN_Load("RANGE", "RANGEWIN");
    if (!window || !block) return 0;
    char copy[62];
    std::memcpy(copy, block, sizeof copy);
    // Ends both slots at their last byte, so each can be read as a C string even if the caller's
    // block has no terminator there.
    copy[30] = copy[61] = '\0';
    RES_SetClient(window, copy);
    RES_SetNfy(RES_GetChild(window, 2), S_RangeOKNfy);
    RES_SetNfy(RES_GetChild(window, 3), S_CancelNfy);
    WIN_Init(window);
    // A blank slot is not put in its field, so the user doesn't have to delete padding first.
    if (!S_Blank(copy)) TED_SetText(RES_GetChild(window, 0), copy);
    if (!S_Blank(copy + 31)) TED_SetText(RES_GetChild(window, 1), copy + 31);
    int result = static_cast<int>(WIN_RunModal(window));
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    if (result == 1) std::memcpy(block, copy, sizeof copy);
    return result;
}

int WVAL_Run(std::string* value) {
    void* window = WIN_Load("WVAL", "WVALWIN");
    if (!window || !value) return 0;
    RES_SetNfy(RES_GetChild(window, 1), S_ValueOKNfy);
    RES_SetNfy(RES_GetChild(window, 2), S_CancelNfy);
    WIN_Init(window);
    if (!S_Blank(*value)) TED_SetText(RES_GetChild(window, 0), value->c_str());
    int result = static_cast<int>(WIN_RunModal(window));
    // Read before WIN_Close, because the text belongs to a field of the window. It is stored as
    // typed, with neither case nor spaces changed.
    if (result == 1) *value = TED_GetText(RES_GetChild(window, 0)) ? TED_GetText(RES_GetChild(window, 0)) : "";
    WIN_Close(window);
    return result;
}
