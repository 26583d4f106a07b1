// The grid's data binding: reading a table-view line's fields into the cells, writing edited
// cells back (dates and complex columns split into their parts), line select and change
// statuses, refresh and store for the whole grid, single-field requests, the selection offered
// before an action, and clear-and-execute.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/internal.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "platform/os/utf8.h"

using clbox::Cur;
using clbox::GoTo;
using clbox::Rec;
using clbox::View;

namespace {

// Moves data between the grid's cells and the lines of its table view. DataNfy is the entry for
// the window's notifications: it stores or refreshes the whole grid, serves a request for one
// field, or prepares the selection before an action. Cell text is the middle form: a typed text is
// normalised, checked, put in the cell, and only then split into the column's fields for the line.
// Calls to the view that can fail run inside S_Host, so a failure becomes a message. Rows and
// columns count from 1, and the line statuses kept in the view drive selection, storing and the
// changed marks.
constexpr int kWork = 256;   // work buffers: 256 characters and the terminator

// A complex cell's text with the mask run of `length` characters from `start` replaced by the
// value's first `length` characters (the cell padded with blanks to reach it): a mask counts
// characters.
std::string S_ReplaceMaskRun(const std::string& cell, size_t start, size_t length, const std::string& value) {
    // With start 3, length 2 and value "11", the cell "01 02 24" becomes "01 11 24". Working on a
    // list of characters keeps a multi-byte character from being cut in half.
    std::vector<std::string> chars = os::Utf8Chars(cell);
    if (chars.size() < start + length) chars.resize(start + length, " ");
    std::vector<std::string> put = os::Utf8Chars(os::Utf8Cut(value, length));
    chars.erase(chars.begin() + static_cast<long>(start), chars.begin() + static_cast<long>(start + length));
    chars.insert(chars.begin() + static_cast<long>(start), put.begin(), put.end());
    std::string out;
    for (const std::string& c : chars) out += c;
    return out;
}

// Runs one host step under an error record of the grid. On failure the record's text is shown;
// a recovering step then returns false, any other raises silently to the caller's frame.
template <class Body>
bool S_Host(const char* function, const char* doing, bool recover, Body&& body) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "clapi", function, "wkres", doing);
    // The wrapper returns 0 once the body has finished, so any other result means that the body
    // was left through an error.
    int rc = ElogCatch(&rec, [&] {
        body(&rec);
        return 0;
    }, [] {});
    if (rc == 0) return true;
    // An error that left no text in the record is shown as the description of the step instead.
    wkres::Alert(ALRTW_INFO, rec.text[0] ? rec.text : doing);
    if (!recover) ERR_FailSilent();
    return false;
}

// The kind is the first letter of the column's type in upper case, or a zero character when the
// type is missing. The code below tells apart 'N' (one field), 'D' and '8' (dates); any other
// value, zero included, is handled as a complex column.
char S_Kind(void* grid, int col) {
    const char* type = CLBOX_GetColTypeStr(grid, col);
    return type && type[0] ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))) : '\0';
}

bool S_IsSimple(void* grid, int col) { return S_Kind(grid, col) == 'N'; }

// Only blanks are removed, not tabs; a text of blanks alone comes back empty.
std::string S_Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t lead = text.find_first_not_of(' ');
    return lead == std::string::npos ? std::string() : text.substr(lead);
}

// The cell's text buffer filled with at most EditWidth characters.
void S_StoreCell(void* grid, int row, int col, const std::string& text) {
    // The text goes into the buffer the cell already has; a cell without a buffer is passed over
    // silently.
    char** slot = CLBOX_GetCellInfo(grid, row, col);
    if (slot && *slot) CLBOX_FillCell(*slot, CLBOX_GetColEditWidth(grid, col), text);
}

// A cell without contents reads as an empty text, so callers can compare and edit it without a
// null check.
std::string S_CellText(void* grid, int row, int col) {
    const char* text = CLBOX_GetCellContents(grid, row, col);
    return text ? text : "";
}

// The value a line holds for the column: one field, or the parts joined by blanks; trimmed.
std::string S_ReadLine(void* grid, int row, int col, ElogRecord* rec) {
    GTIVIEW view = View(grid);
    char value[RLX_FIELD_BUFFER_SIZE] = "";
    std::string joined;
    if (S_IsSimple(grid, col)) {
        if (const char* field = COLSP_GetField(CLBOX_GetColColSp(grid, col), 0)) GtiGetLineField(view, field, row, value, rec);
        joined = value;
    } else {
        void* colSp = CLBOX_GetColColSp(grid, col);
        for (int i = 0; i < CLBOX_GetColNumComplexFields(grid, col); ++i) {
            // Emptied for each part, so that a part without a field name adds nothing but its
            // blank instead of repeating the value before it.
            value[0] = '\0';
            if (const char* field = COLSP_GetField(colSp, i)) GtiGetLineField(view, field, row, value, rec);
            joined += value;
            joined += ' ';
            // Cut on each round, so the joined text stays within the work length however many
            // parts the column has; the cut falls between characters.
            joined.resize(os::Utf8Prefix(joined, kWork));
        }
    }
    joined.resize(os::Utf8Prefix(joined, kWork));
    return S_Trim(joined);
}

// Row 0 and column 0 hold the labels and have no line data, so they are refused here along with
// positions past the end.
bool S_InModel(void* grid, int row, int col) {
    CLBoxRec* g = Rec(grid);
    return row >= 1 && row <= g->numRow && col >= 1 && col <= g->numCol;
}

// The parts a cell text gives for the column's fields, at the fields' lengths.
std::vector<std::string> S_SplitCell(void* grid, int col, const std::string& cell) {
    // Returns one entry per field, in field order, so that the caller can pair them by index;
    // fields the text does not reach get an empty entry. Dates are read loosely, since a part may
    // be typed short: with lengths 2, 2, 2 the cell "1 2 24" gives "01", "02", "24". Other columns
    // are read by fixed positions.
    GTIVIEW view = View(grid);
    void* colSp = CLBOX_GetColColSp(grid, col);
    bool date = S_Kind(grid, col) == 'D';
    std::string text = os::Utf8Cut(cell, kWork);
    size_t p = 0;
    std::vector<std::string> parts;
    for (int i = 0; i < CLBOX_GetColNumComplexFields(grid, col); ++i) {
        std::string part;
        const char* field = COLSP_GetField(colSp, i);
        int len = field ? GtiGetFieldLen(view, field) : 0;
        if (field && len > 0) {
            // The position may already be past the end after a short text; clamping it keeps
            // substr from throwing and makes the part empty.
            size_t begin = std::min(p, text.size());
            size_t bytes = os::Utf8Prefix(std::string_view(text).substr(begin), static_cast<size_t>(len));   // len characters
            part = text.substr(begin, bytes);
            if (date) {
                while (!part.empty() && part.back() == ' ') part.pop_back();
                // The furthest the next part may start: the full length of this part and one
                // separator. In "01    24" the middle part is blank; without the limit the blanks
                // after "01" would all be skipped and "24" would be taken as the middle part. With
                // it the parts are "01", "" and "24".
                size_t limit = begin + bytes + 1;
                p = begin + part.size() + 1;
                while (p < text.size() && text[p] == ' ') ++p;
                if (p > limit) p = limit;
            } else {
                // Steps over the full part and the one separator after it, whatever blanks the
                // part itself contains, because these columns depend on position.
                p = begin + bytes + 1;
            }
        }
        // A day or month typed with one digit is stored with two, so "5" goes to the line as "05".
        if (date && part.size() == 1) part = "0" + part;
        parts.push_back(part);
    }
    return parts;
}

// A typed date of six (or eight) digits in pairs, else its "/" and "-" as blanks.
std::string S_NormaliseDate(const std::string& text, size_t digits, const char* format) {
    // Length alone is not enough: "1/2/24" also has six characters and would be cut into "1/",
    // "2/" and "24". Without separators "010224" becomes "01 02 24". Whether the characters are
    // digits is left to S_IsDateCell.
    if (text.size() == digits && text.find_first_of("/- ") == std::string::npos) {
        char out[32];
        std::snprintf(out, sizeof out, format, text.c_str(), ' ', text.c_str() + 2, ' ', text.c_str() + 4);
        return out;
    }
    std::string out = text;
    for (char& c : out)
        if (c == '/' || c == '-') c = ' ';
    return out;
}

// A typed text of a complex column laid out as its parts separated by single blanks.
std::string S_SetEditedStrToComplexFld(void* grid, int col, const std::string& text) {
    // The typed text is consumed by field length. With lengths 3 and 2, both "ABC12" and "ABC 12"
    // give "ABC 12". Fields after the end of the text add nothing.
    GTIVIEW view = View(grid);
    void* colSp = CLBOX_GetColColSp(grid, col);
    std::string built;
    size_t p = 0;
    for (int i = 0; i < CLBOX_GetColNumComplexFields(grid, col) && p < text.size(); ++i) {
        const char* field = COLSP_GetField(colSp, i);
        int len = field ? GtiGetFieldLen(view, field) : 0;
        if (len < 0) len = 0;
        if (i > 0) built += ' ';
        built += text.substr(p, static_cast<size_t>(len));
        p = std::min(text.size(), p + static_cast<size_t>(len));
        // A blank typed at the boundary is the separator that the next round adds itself; skipping
        // it avoids a double blank.
        if (p < text.size() && text[p] == ' ') ++p;
        if (static_cast<size_t>(len) >= text.size()) break;
    }
    return built;
}

}  // namespace

// Gives the text as the cell will hold it, before any check. A date is rearranged only when the
// column has three parts and the matching width: 8 for 'D' (six digits typed) and 10 for '8'
// (eight digits typed, a four-digit year last). A date column of another layout keeps the text as
// typed.
std::string clbox::EditedCellText(void* grid, int col, const std::string& text) {
    int parts = CLBOX_GetColNumComplexFields(grid, col);
    int width = CLBOX_GetColEditWidth(grid, col);
    switch (S_Kind(grid, col)) {
        case 'N': return text;
        case 'D': return parts == 3 && width == 8 ? S_NormaliseDate(text, 6, "%-2.2s%c%-2.2s%c%-2.2s") : text;
        case '8': return parts == 3 && width == 10 ? S_NormaliseDate(text, 8, "%-2.2s%c%-2.2s%c%-2.4s") : text;
        default: return S_SetEditedStrToComplexFld(grid, col, text);
    }
}

namespace {

// Returns 0 when no row is selected, which cannot be mistaken for a row because rows start at 1.
int S_FirstSelectedRow(void* grid) {
    for (int r = 1; r <= Rec(grid)->numRow; ++r)
        if (clbox::SelectStatus(grid, r) == 'S') return r;
    return 0;
}

// A simple column is compared by its one field name; a complex one matches if any of its parts is
// the field.
bool S_ColumnHasField(void* grid, int col, const char* field) {
    if (S_IsSimple(grid, col)) return STR_Equal(CLBOX_GetColFieldName(grid, col), field);
    void* colSp = CLBOX_GetColColSp(grid, col);
    for (int i = 0; colSp && i < ARR_Count(COLSP_GetTERMPRESSFields(colSp)); ++i)
        if (STR_Equal(COLSP_GetField(colSp, i), field)) return true;
    return false;
}

// The message's count works as the pending flag: the first column holding the field answers and
// sets it to 0, which also ends the loop. Without a selected row the answer is an empty value.
// When no column holds the field, count is left as it was, so the request stays open.
void S_GetSingleFieldVal(void* grid, FieldValueMsg* msg) {
    const char* field = FLDSP_GetFieldName(msg->records->fieldSpec);
    int row = S_FirstSelectedRow(grid);
    for (int c = 1; c <= Rec(grid)->numCol && msg->count; ++c) {
        if (!field || !S_ColumnHasField(grid, c, field)) continue;
        if (row) {
            S_Host("S_GetSingleFieldVal", "getting a single field's value", true, [&](ElogRecord* rec) {
                char value[RLX_FIELD_BUFFER_SIZE] = "";
                GtiGetLineField(View(grid), field, row, value, rec);
                std::snprintf(msg->records->value, FIELD_VALUE_SIZE, "%s", value);
            });
        } else {
            msg->records->value[0] = '\0';
        }
        msg->count = 0;
    }
}

// The cell must be filled before this call, since the line is written from the cell's text. The
// cursor is moved first because the redraw applies to the current cell, and it stays there
// afterwards.
void S_ShowCell(void* grid, int row, int col) {
    CLBOX_SetTableFieldData(grid, row, col);
    GoTo(grid, col, row);
    LBOX_InvalCur(grid);
}

// Writes to the first selected row and does nothing without one. The loop goes on after a match,
// so a field shown in several columns is brought up to date in each of them.
void S_SetSingleFieldVal(void* grid, FieldValueMsg* msg) {
    const char* field = FLDSP_GetFieldName(msg->records->fieldSpec);
    int row = S_FirstSelectedRow(grid);
    if (!field || !row) return;
    const std::string value = msg->records->value;
    for (int c = 1; c <= Rec(grid)->numCol && msg->count; ++c) {
        if (S_IsSimple(grid, c)) {
            if (!STR_Equal(CLBOX_GetColFieldName(grid, c), field)) continue;
            S_StoreCell(grid, row, c, value);
            S_ShowCell(grid, row, c);
            continue;
        }
        void* colSp = CLBOX_GetColColSp(grid, c);
        bool changed = false;
        std::string cell = S_CellText(grid, row, c);
        for (int i = 0; colSp && i < CLBOX_GetColNumComplexFields(grid, c); ++i) {
            int start = 0, length = 0;
            if (!STR_Equal(COLSP_GetField(colSp, i), field) || !S_GetMaskRun(colSp, i, &start, &length)) continue;
            // Replacements build up in the local copy, so a field that occurs in several parts of
            // the column is stored and drawn once, after the last part.
            cell = S_ReplaceMaskRun(cell, static_cast<size_t>(start), static_cast<size_t>(length), value);
            changed = true;
        }
        if (!changed) continue;
        S_StoreCell(grid, row, c, cell);
        S_ShowCell(grid, row, c);
    }
}

void S_RefreshFromTableView(void* grid) {
    bool wasOpen = LBOX_IsEditorOpen(grid);
    // Typed text is dropped, not taken: the cells are about to be overwritten with the lines'
    // values.
    if (wasOpen) LBOX_CancelEdit(grid);
    CLBoxRec* g = Rec(grid);
    for (int r = 1; r <= g->numRow; ++r) {
        // The change and select statuses go back to 'U' together with the changed mark, since the
        // cells will now equal their lines.
        CLBOX_ResetRowData(grid, r);
        for (int c = 1; c <= g->numCol; ++c) CLBOX_GetTableFieldData(grid, r, c);
        clbox::InvalidateRow(grid, r);
    }
    if (!CLBOX_EditableHome(grid)) GoTo(grid, 1, 1);
    // Only a focused grid selects its cursor row after a refresh; that row also becomes the anchor
    // for a later Shift selection.
    if (VOBJ_HasFocus(grid)) {
        clbox::SetSelectStatus(grid, Cur(grid).row, 'S');
        g->shiftSelRow = Cur(grid).row;
    }
    CLBOX_ResetCursor(grid);
    if (wasOpen && !LBOX_IsEditorOpen(grid)) LBOX_BeginEdit(grid);
}

void S_StoreToTableView(void* grid) {
    // A grid without the focus may have no selected row, and only selected rows are stored below;
    // this picks one and may ask the user about changed rows.
    if (!VOBJ_HasFocus(grid)) CLBOX_EnsureSelectedRow(grid, nullptr);
    bool wasOpen = LBOX_IsEditorOpen(grid);
    // Closing the editor takes its text into the cell, so it must come before the rows are
    // written. The editor is reopened at the end if it was open.
    if (wasOpen) LBOX_EndEditing(grid);
    GTIVIEW view = View(grid);
    int action = view ? GtiGetActionRequest(view) : 0;
    // For these three requests, once the view has a selected line, the fields of unselected rows
    // are blanked in the view. The cells on the screen are not touched.
    bool blanking = (action == 1011 || action == 1012 || action == 1014) && view && GtiGetNumSelectedLines(view) > 0;
    CLBoxRec* g = Rec(grid);
    for (int r = 1; r <= g->numRow; ++r) {
        bool selected = clbox::SelectStatus(grid, r) == 'S';
        for (int c = 1; c <= g->numCol; ++c) {
            if (selected) CLBOX_SetTableFieldData(grid, r, c);
            else if (blanking) S_BlankTableFieldData(grid, r, c);
        }
    }
    if (wasOpen && !LBOX_IsEditorOpen(grid)) LBOX_BeginEdit(grid);
}

// The question's list of rows: "%d, " for each but the last, "%d" for the last; at most 19
// numbers within 119 characters, ended by "..." when more rows were changed.
std::string S_RowList(const std::vector<int>& rows) {
    std::string list;
    size_t shown = 0;
    for (; shown < rows.size() && shown < 19; ++shown) {
        std::string item = std::to_string(rows[shown]) + (shown + 1 < rows.size() ? ", " : "");
        // Stopping at 115 leaves room for the three dots: 118 characters at most. With the rows 1
        // to 20, the numbers up to 19 are listed and "..." stands for the last.
        if (list.size() + item.size() > 115) break;
        list += item;
    }
    if (shown < rows.size()) list += "...";
    return list;
}

}  // namespace

// ---- Cells and lines ------------------------------------------------------------------------------
void CLBOX_GetTableFieldData(void* grid, int row, int col) {
    if (!View(grid) || !S_InModel(grid, row, col)) return;
    // The line is read in full before the cell is filled, so after a failed read the cell keeps
    // its former text.
    S_Host("CLBOX_GetTableFieldData", "getting a line field's data", true,
           [&](ElogRecord* rec) { S_StoreCell(grid, row, col, S_ReadLine(grid, row, col, rec)); });
}

void CLBOX_GetTableFieldDataStr(void* grid, int row, int col, char* buffer) {
    // The caller's buffer must hold at least 257 bytes. It is emptied first, so it is a valid text
    // also when there is no view, the position is outside the grid or the read fails.
    buffer[0] = '\0';
    if (!View(grid) || !S_InModel(grid, row, col)) return;
    S_Host("CLBOX_GetTableFieldDataStr", "getting a line field's data", true, [&](ElogRecord* rec) {
        std::snprintf(buffer, kWork + 1, "%s", S_ReadLine(grid, row, col, rec).c_str());
    });
}

void CLBOX_SetTableFieldData(void* grid, int row, int col) {
    GTIVIEW view = View(grid);
    if (!view || !S_InModel(grid, row, col)) return;
    const char* cell = CLBOX_GetCellContents(grid, row, col);
    void* colSp = CLBOX_GetColColSp(grid, col);
    S_Host("CLBOX_SetTableFieldData", "setting a line field's data", true, [&](ElogRecord* rec) {
        if (S_IsSimple(grid, col)) {
            // A simple cell without contents clears its field, while a complex column without
            // contents is left alone below.
            if (const char* field = COLSP_GetField(colSp, 0)) GtiSetLineField(view, field, row, cell ? cell : "", rec);
            return;
        }
        if (!cell) return;
        std::vector<std::string> parts = S_SplitCell(grid, col, cell);
        for (size_t i = 0; i < parts.size(); ++i)
            if (const char* field = COLSP_GetField(colSp, static_cast<int>(i))) GtiSetLineField(view, field, row, parts[i].c_str(), rec);
    });
}

// Puts a blank in each field of the column in the view's line and leaves the cell's own text as it
// is. A failure is reported under the name and text of CLBOX_SetTableFieldData.
void S_BlankTableFieldData(void* grid, int row, int col) {
    GTIVIEW view = View(grid);
    if (!view || !S_InModel(grid, row, col)) return;
    void* colSp = CLBOX_GetColColSp(grid, col);
    int count = S_IsSimple(grid, col) ? 1 : CLBOX_GetColNumComplexFields(grid, col);
    S_Host("CLBOX_SetTableFieldData", "setting a line field's data", true, [&](ElogRecord* rec) {
        for (int i = 0; i < count; ++i)
            if (const char* field = COLSP_GetField(colSp, i)) GtiSetLineField(view, field, row, " ", rec);
    });
}

namespace {

// The month must be 1 to 12, as it indexes the table; S_IsDateCell tests it first. February has 29
// days in 2024 and 2000, but 28 in 1900.
int S_DaysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Whether a date column's edited text is a date: its parts, separated by blanks, are digits, and
// its day, month and year (in the order of the column's mask) one of the calendar's. A text of
// blanks clears the date.
bool S_IsDateCell(void* grid, int col, const std::string& cell) {
    if (cell.find_first_not_of(' ') == std::string::npos) return true;
    auto words = [](const std::string& text) {
        std::vector<std::string> out;
        for (size_t at = text.find_first_not_of(' '); at != std::string::npos; at = text.find_first_not_of(' ', at)) {
            size_t end = text.find(' ', at);
            out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end;
        }
        return out;
    };
    const char* maskText = CLBOX_GetColMaskString(grid, col);
    std::string mask = maskText && *maskText ? maskText : "DD MM YY";
    for (char& c : mask)
        if (!std::isalpha(static_cast<unsigned char>(c))) c = ' ';   // "DD/MM/YY" orders as "DD MM YY"
    std::vector<std::string> order = words(mask);
    std::vector<std::string> parts = words(cell);
    if (order.size() != 3 || parts.size() != 3) return false;
    int day = 0, month = 0, year = 0;
    for (size_t i = 0; i < 3; ++i) {
        const std::string& part = parts[i];
        // At most four digits are let through, so the conversion below cannot overflow.
        if (part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        int value = std::atoi(part.c_str());
        char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(order[i][0])));
        if (kind == 'D') day = value;
        else if (kind == 'M') month = value;
        else year = part.size() <= 2 ? 2000 + value : value;
    }
    // The month is tested before S_DaysInMonth is called. With the order DD MM YY, "29 02 24" is
    // read as 2024 and accepted, while "29 02 23" is refused because that February has 28 days.
    return month >= 1 && month <= 12 && day >= 1 && day <= S_DaysInMonth(month, year);
}

}  // namespace

void CLBOX_AcceptTableEditStr(void* grid) {
    if (!LBOX_IsEditorOpen(grid) && !LBOX_GetEditText(grid)) return;
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    const char* typed = LBOX_GetEditText(grid);
    if (!typed || !S_InModel(grid, row, col)) return;
    std::string text = typed;
    // Leaving a cell with its text unchanged must not mark the row as changed, so nothing is
    // written.
    if (text == S_CellText(grid, row, col)) return;
    std::string edited = clbox::EditedCellText(grid, col, text);
    if ((S_Kind(grid, col) == 'D' || S_Kind(grid, col) == '8') && !S_IsDateCell(grid, col, edited)) {
        // Refused before anything is stored: the cell keeps its date.
        const char* mask = CLBOX_GetColMaskString(grid, col);
        std::string message = "\"" + S_Trim(text) + "\" is not a date" + (mask && *mask ? " (" + std::string(mask) + ")" : "") + ".";
        wkres::Alert(ALRTW_INFO, message.c_str());
        LBOX_InvalCur(grid);
        return;
    }
    // The order matters: CLBOX_SetTableFieldData reads the text back from the cell, so the cell
    // has to be filled first.
    S_StoreCell(grid, row, col, edited);
    CLBOX_SetTableFieldData(grid, row, col);
    CLBOX_SetRowChanged(grid, row, 'C');
}

void CLBOX_ResetRowData(void* grid, int row) {
    if (GTIVIEW view = View(grid); view && row >= 1) {
        GtiSetLineChangeStatus(view, row - 1, 'U');
        GtiSetLineSelectStatus(view, row - 1, 'U');
    }
    // The slot holds the row's cell attribute; it is zeroed after removal so that the same
    // attribute is not removed twice.
    if (intptr_t* slot = CLBOX_GetRowInfo(grid, row); slot && *slot) {
        LBOX_RemoveCellAttr(grid, *slot);
        *slot = 0;
    }
}

// Does nothing when the line already has the status. A row set to 'C' that already carries its
// attribute needs no redraw; for another status the attribute is removed first.
void CLBOX_SetRowChanged(void* grid, int row, char status) {
    GTIVIEW view = View(grid);
    if (!view || row < 1 || GtiGetLineChangeStatus(view, row - 1) == status) return;
    GtiSetLineChangeStatus(view, row - 1, status);
    intptr_t* slot = CLBOX_GetRowInfo(grid, row);
    if (status == 'C') {
        if (slot && *slot) return;
    } else {
        if (!slot || !*slot) return;
        LBOX_RemoveCellAttr(grid, *slot);
        *slot = 0;
        // A selected row gets its selection background again once the attribute is gone.
        if (clbox::SelectStatus(grid, row) == 'S') CLBOX_SetColors(grid, row, 1, 1, nullptr, clbox::Res().selectedRowBg);
    }
    // The redraw applies to the current row, so the cursor moves to column 1 of the changed row
    // and is left there.
    GoTo(grid, 1, row);
    CLBOX_CurRowInval(grid);
}

// Works in two steps. With nothing selected, it selects the given cell's row, or else the first
// changed row, or else row 1. Then it offers to select the changed rows still unselected. If rows
// 2 and 5 are changed and no cell is given, row 2 is selected without asking and the question
// names only row 5.
void CLBOX_EnsureSelectedRow(void* grid, const LBOX_Cell* cell) {
    CLBoxRec* g = Rec(grid);
    if (!clbox::AnyRowSelected(grid) && g->numRow > 0) {
        if (cell) {
            LBOX_GoToCell(grid, *cell);
        } else {
            int row = 1;
            for (int r = 1; r <= g->numRow; ++r)
                if (clbox::ChangeStatus(grid, r) == 'C') {
                    row = r;
                    break;
                }
            GoTo(grid, 1, row);
        }
        int row = Cur(grid).row;
        // The given cell may be a label or lie outside the rows; then nothing is selected.
        if (row >= 1 && row <= g->numRow) {
            clbox::SetSelectStatus(grid, row, 'S');
            clbox::InvalidateRow(grid, row);
        }
        EVT_Flush();
    }
    GTIVIEW view = View(grid);
    if (!view || GtiGetActionRequest(view) == 1008) return;
    std::vector<int> rows;
    for (int r = 1; r <= g->numRow; ++r)
        if (clbox::ChangeStatus(grid, r) == 'C' && clbox::SelectStatus(grid, r) == 'U') rows.push_back(r);
    if (rows.empty()) return;
    std::string question = "Data in line(s) " + S_RowList(rows) +
                           " have been changed, but the line(s) is/are unselected.  Do you want to select them before "
                           "executing the action?";
    // Any answer but yes leaves those rows unselected; the caller is not told and goes on.
    if (wkres::Alert(ALRTW_QUESTION, question.c_str()) != ALRTW_YES) return;
    for (int r : rows) {
        clbox::SetSelectStatus(grid, r, 'S');
        clbox::InvalidateRow(grid, r);
    }
    EVT_Flush();
}

namespace clbox {

int DataNfy(void* grid, int event) {
    auto* msg = static_cast<FieldValueMsg*>(RES_GetNfyData(grid));
    // A message naming a field asks for that one field; without it, the same code applies to the
    // whole grid.
    bool request = msg && msg->records && msg->records->fieldSpec;
    switch (event) {
        case 10000:
            if (request) S_SetSingleFieldVal(grid, msg);
            else S_StoreToTableView(grid);
            return 1;
        case 10001:
            if (request) S_GetSingleFieldVal(grid, msg);
            else S_RefreshFromTableView(grid);
            return 1;
        case 10003: {
            if (LBOX_IsEditorOpen(grid)) {
                int row = 0, col = 0;
                LBOX_GetEditCell(grid, &row, &col);
                // The typed text is accepted before the selection is checked, so the row being
                // edited already counts as changed in that check.
                if (row > 0 && col > 0) CLBOX_AcceptTableEditStr(grid);
                LBOX_Cell cell{static_cast<int16_t>(col), static_cast<int16_t>(row)};
                CLBOX_EnsureSelectedRow(grid, &cell);
            } else {
                CLBOX_EnsureSelectedRow(grid, nullptr);
            }
            return 1;
        }
        default: return 0;
    }
}

// Resets all rows and blanks their fields in the view, then runs request 1004 and shows the window
// this opens. The rows are reset even without a view, but then no action follows.
void ExecuteClearAction(void* grid) {
    CLBoxRec* g = Rec(grid);
    for (int r = 1; r <= g->numRow; ++r) {
        CLBOX_ResetRowData(grid, r);
        for (int c = 1; c <= g->numCol; ++c) S_BlankTableFieldData(grid, r, c);
    }
    GTIVIEW view = View(grid);
    if (!view) return;
    void* window = VOBJ_GetWindow(grid);
    void* opened = nullptr;
    TryFrame frame("CLBox");
    try {
        // This step does not recover: after its message the failure goes to the frame below, so
        // the action is not executed with a half-made request.
        S_Host("TWIN_ExecuteAction", "executing an XKM action from the menu bar", false, [&](ElogRecord* rec) {
            GtiSetActionRequest(view, 1004);
            GtiSetNthField(view, 1, GtiGetTableName(view), rec);
        });
        opened = TWIN_Execute(window);
        if (opened) {
            WMGR_SetWaitState(opened, 1);
            WIN_Init(opened);
            WMGR_SetWaitState(opened, 1);
            // Sent without message data, so a grid that receives it refreshes all its rows instead
            // of answering for one field.
            RES_NotifyData(opened, 10001, nullptr);
            WIN_Show(opened);
        }
    } catch (const os::NonLocalJump& jump) {
        // Only a jump meant for this frame ends here; others pass on to their own frame. A window
        // already opened is closed, so it is not left half set up.
        if (!ERR_Catched(&frame, jump)) throw;
        if (opened) WIN_Close(opened);
    }
}

}  // namespace clbox
