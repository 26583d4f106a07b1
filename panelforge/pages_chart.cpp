// The chart specification page: the chart's window, label, type and style; its data source, either
// a grid list box (its name, row/column mapping, predefined part and the grid rows and columns) or
// a table of text fields typed in column by column; and the row and column labels.
#include "panelforge/panelforge.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "wkres/widgets/widgets.h"
#include "wkres/widgets/chtsp.h"
#include "wkres/widgets/clbox.h"
#include "wkres/wkres.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/twin.h"
#include "platform/os/utf8.h"

namespace {

// Copies a chart specification into the page's widgets when the page is loaded and back when it is
// stored. Between the two, the widgets themselves hold most of the state; only the element table
// lives in a ChartPage, of which one column is shown at a time. The procedures put on the buttons,
// choices and fields find the page through REDIT_GetCurPage and adjust what is visible or allowed.
// Storing keeps one of the two data sources and clears the other.
REDIT_PageReg g_chtSpReg;

// The element table while the page is open: the columns of text field names, and the column shown.
struct ChartPage {
    // The columns may differ in length and are padded only when stored. column counts from 1 and
    // may lie past the last existing column, which then shows as empty.
    std::vector<std::vector<std::string>> columns;
    int column = 1;
};

// The page's private memory holds just this pointer, because ChartPage has vectors that need
// construction and destruction. S_ChtSpPage creates the object at event 0 and deletes it at event
// 1.
struct ChartPrivate {
    ChartPage* page;
};

// Gives null before event 0 and after event 1, so callers test the result.
ChartPage* S_Chart(void* page) {
    auto* p = static_cast<ChartPrivate*>(REDIT_GetPrivate(page));
    return p ? p->page : nullptr;
}

void S_Enable(void* page, const char* name, bool on) {
    if (void* w = pf::Widget(page, name)) on ? VOBJ_Enable(w) : VOBJ_Disable(w);
}

// Shows or hides a widget, and the label "<name>Label" that says what it is with it.
void S_Show(void* page, const char* name, bool on) {
    for (const std::string& widget : {std::string(name), std::string(name) + "Label"})
        if (void* w = pf::Widget(page, widget.c_str())) on ? VOBJ_Show(w) : VOBJ_Hide(w);
}

// Gives the index of the selected item, from 0, or -1 when nothing is selected or the page has no
// such choice.
int S_ChosenIndex(void* page, const char* name) {
    void* choice = pf::Widget(page, name);
    return choice && CBOX_HasSel(choice) ? CBOX_GetSelIndex(choice) : -1;
}

// The old selection is dropped first, so an index without an item, such as -1, leaves the choice
// with nothing selected.
void S_Choose(void* page, const char* name, int index) {
    void* choice = pf::Widget(page, name);
    if (!choice) return;
    CBOX_Unselect(choice);
    CBOX_GoToIndex(choice, index);
    if (CBOX_IsValid(choice)) CBOX_SelectCur(choice);
}

// The widget names of one label side. With them the label functions serve rows and columns alike;
// rows tells which of the specification's functions to call.
struct LabelSide {
    const char *choice, *prefix, *number, *numberLabel, *list;
    bool rows;
};
const LabelSide kSides[] = {{"RowChoice", "RowPrefix", "RowNumber", "RowNumberLabel", "RowLabels", true},
                            {"ColChoice", "ColPrefix", "ColNumber", "ColNumberLabel", "ColLabels", false}};

// Item 1 uses the prefix field, item 2 the list of labels and item 3 a number in the grid. Item 0,
// or no selection, hides them all.
void S_LabelVisibility(void* page, const LabelSide& s) {
    int item = S_ChosenIndex(page, s.choice);
    S_Show(page, s.prefix, item == 1);
    S_Show(page, s.list, item == 2);
    S_Show(page, s.number, item == 3);
    S_Show(page, s.numberLabel, item == 3);
}

// ---- Window, type and style --------------------------------------------------------------------

void S_DefaultWinChanged(void* page) {
    bool on = pf::Checked(page, "DefaultWin");
    S_Enable(page, "WinName", !on);
    S_Enable(page, "ChooseWin", !on);
}

// The styles a chart type allows: the first type has no flat style (a flat choice becomes the
// three-dimensional one), the sixth and eighth only the flat one. Applied after either choice.
void S_TypeChosen(void* page) {
    int type = S_ChosenIndex(page, "ChartType");
    int chosen = S_ChosenIndex(page, "ChartStyle");
    if (type == 0 && chosen == 0) chosen = 2;
    if (type == 5 || type == 7) chosen = 0;
    // With no style selected, and a type that does not force one, the style stays unselected.
    if (chosen >= 0) S_Choose(page, "ChartStyle", chosen);
}

// ---- List box source ---------------------------------------------------------------------------

int S_Mapping(void* page) {
    // The button's look is the only place where the mapping is kept while the page is open: 2 is
    // column to column, and any other look, or no button, counts as 1.
    void* b = pf::Widget(page, "Mapping");
    return b && BUT_GetLook(b) == 2 ? 2 : 1;
}

// Sets the look that S_Mapping reads back, then the texts. In state 2 the captions of the two
// number fields change places, since a chart row then corresponds to a grid column's counterpart.
void S_ShowMapping(void* page, int state) {
    if (void* b = pf::Widget(page, "Mapping")) BUT_SetLook(b, state);
    const char* text = RES_LoadString("ChtSp", state == 2 ? "ColToColMap" : "RowToColMap");
    const char* rowLabel = RES_LoadString("ChtSp", state == 2 ? "LBoxCol" : "LBoxRow");
    const char* colLabel = RES_LoadString("ChtSp", state == 2 ? "LBoxRow" : "LBoxCol");
    if (void* l = pf::Widget(page, "MappingText")) LABEL_SetText(l, text ? text : "");
    if (void* l = pf::Widget(page, "RowNumberLabel")) LABEL_SetText(l, rowLabel ? rowLabel : "");
    if (void* l = pf::Widget(page, "ColNumberLabel")) LABEL_SetText(l, colLabel ? colLabel : "");
}

// Counts the commas plus one, so "1,4,7" gives 3 and "1,,7" gives 3 as well. A blank text gives 0.
int S_CountItems(const std::string& text) {
    if (OECOM_IsStrSpaces(text.c_str())) return 0;
    int n = 1;
    for (char c : text) n += c == ',';
    return n;
}

// The field for the grid rows is shown only for item 1, which is stored as part 3.
void S_PredefinedChosen(void* page) { S_Show(page, "LBoxRows", S_ChosenIndex(page, "PredefinedPart") == 1); }

// The fourth label choice (a grid row or column) needs a list box source.
void S_SourceKindChosen(void* page) {
    // Anything but item 0 counts as the element table, also when nothing is selected.
    bool lbox = S_ChosenIndex(page, "SourceKind") == 0;
    S_Show(page, "LBoxSource", lbox);
    S_Show(page, "EltTable", !lbox);
    for (const LabelSide& s : kSides)
        if (!lbox && S_ChosenIndex(page, s.choice) == 3) {
            // The choice goes back to its first item, and the visibility is refreshed so that the
            // number field disappears with it.
            S_Choose(page, s.choice, 0);
            S_LabelVisibility(page, s);
        }
}

// Values other than 2 for the mapping and 3 for the part, such as the zeros S_ClearLBoxSource
// writes, show as row mapping and the first part.
void S_LoadLBoxSource(void* page, void* spec) {
    pf::SetText(page, "Source", CHTSP_GetSource(spec));
    S_ShowMapping(page, CHTSP_GetRowColMapping(spec) == 2 ? 2 : 1);
    S_Choose(page, "PredefinedPart", CHTSP_GetPredefinedLBoxPart(spec) == 3 ? 1 : 0);
    S_PredefinedChosen(page);
    pf::SetText(page, "LBoxCols", CHTSP_GetLBoxCols(spec));
    pf::SetText(page, "LBoxRows", CHTSP_GetLBoxRows(spec));
}

void S_StoreLBoxSource(void* page, void* spec) {
    int mapping = S_Mapping(page);
    CHTSP_SetSource(spec, pf::Text(page, "Source").c_str());
    CHTSP_SetRowColMapping(spec, mapping);
    bool rows = S_ChosenIndex(page, "PredefinedPart") == 1;
    // The row field is emptied before it is read below, so rows typed earlier for the other part
    // are not stored from a hidden field.
    if (!rows) pf::SetText(page, "LBoxRows", "");
    CHTSP_SetPredefinedLBoxPart(spec, rows ? 3 : 2);
    std::string cols = pf::Text(page, "LBoxCols"), rowsText = pf::Text(page, "LBoxRows");
    CHTSP_SetLBoxCols(spec, cols.c_str());
    CHTSP_SetLBoxRows(spec, rowsText.c_str());
    // The grid's columns give the chart's columns when mapped column to column, else its rows.
    if (mapping == 2) {
        CHTSP_SetChartCols(spec, S_CountItems(cols));
        CHTSP_SetChartRows(spec, S_CountItems(rowsText));
    } else {
        // With columns "2,3,5" and no rows, this side gives 3 chart rows and 0 chart columns;
        // mapping 2 gives 3 chart columns and 0 chart rows.
        CHTSP_SetChartRows(spec, S_CountItems(cols));
        CHTSP_SetChartCols(spec, S_CountItems(rowsText));
    }
}

// Leaves the source name and the chart's row and column counts alone. S_Store clears the name
// itself, and S_StoreEltTable sets the counts.
void S_ClearLBoxSource(void* spec) {
    CHTSP_SetRowColMapping(spec, 0);
    CHTSP_SetPredefinedLBoxPart(spec, 0);
    CHTSP_SetLBoxCols(spec, "");
    CHTSP_SetLBoxRows(spec, "");
}

// ---- Element table -----------------------------------------------------------------------------

size_t S_Longest(const ChartPage& c) {
    size_t longest = 0;
    for (const auto& column : c.columns) longest = std::max(longest, column.size());
    return longest;
}

// Redraws the number and the list from c. Selecting is optional: with selected at 0 no cell is
// made current.
void S_ShowColumn(void* page, ChartPage& c, int selected = 0) {
    pf::SetText(page, "ColumnNumber", std::to_string(c.column).c_str());
    void* list = pf::Widget(page, "Elements");
    if (!list) return;
    LBOX_Clear(list);
    if (c.column >= 1 && c.column <= static_cast<int>(c.columns.size())) {
        const auto& column = c.columns[c.column - 1];
        for (size_t i = 0; i < column.size(); ++i) LBOX_SetText(list, static_cast<int>(i) + 1, 1, column[i].c_str());
    }
    if (selected >= 1) LBOX_SetCurCell(list, selected, 1);
}

void S_LoadEltTable(void* page, void* spec, ChartPage& c) {
    c.columns.clear();
    int cols = CHTSP_GetChartCols(spec), rows = CHTSP_GetChartRows(spec);
    // Only the elements the source holds are read: the counts alone (up to 32767 x 32767) say
    // nothing about how much there is, and positions past the source's end are empty anyway.
    long long count = ARR_Count(CHTSP_GetEltSource(spec));
    if (count > 0 && rows > 0) {
        // Rounds up so that a partly filled last column is kept: 7 elements in rows of 3 give (7 +
        // 2) / 3 = 3 columns, the third with one element.
        cols = static_cast<int>(std::min<long long>(cols, (count + rows - 1) / rows));
        for (int i = 0; i < cols; ++i) {
            c.columns.emplace_back();
            // The second condition stops inside the last column when the elements run out. It also
            // keeps the index below the source's count.
            for (int j = 0; j < rows && static_cast<long long>(i) * rows + j < count; ++j) {
                // The source holds column after column, so with 3 rows the second element of the
                // third column is at 2 * 3 + 1 = 7.
                const char* name = CHTSP_GetEltSourceIndex(spec, i * rows + j);
                c.columns.back().push_back(name ? name : "");
            }
            // Blanks at a column's end are the padding of a short column, not elements.
            auto& column = c.columns.back();
            while (!column.empty() && OECOM_IsStrSpaces(column.back().c_str())) column.pop_back();
        }
        while (!c.columns.empty() && c.columns.back().empty()) c.columns.pop_back();
    }
    c.column = 1;
    S_ShowColumn(page, c);
}

// Each column padded with blanks to the longest one; the texts column after column.
void S_StoreEltTable(void* spec, const ChartPage& c) {
    // Columns A, B, C and D alone give a longest of 3 and the texts A, B, C, D, blank, blank.
    // Loading strips the two blanks again.
    size_t longest = S_Longest(c);
    DynArray* texts = ARR_New();
    for (const auto& column : c.columns)
        for (size_t j = 0; j < longest; ++j)
            ARR_Set(texts, ARR_Append(texts, sizeof(void*)), VSTR_NewFromStr(j < column.size() ? column[j].c_str() : " "));
    CHTSP_SetChartCols(spec, static_cast<int>(c.columns.size()));
    CHTSP_SetChartRows(spec, static_cast<int>(longest));
    // A table without elements is stored as null rather than as an empty array.
    CHTSP_FillEltSource(spec, ARR_Count(texts) > 0 ? texts : nullptr);
    VSTR_ArrayDispose(texts);
}

// Empties the page's own table as well as the specification's, so elements typed before a switch
// to the list box source are gone after storing.
void S_ClearEltTable(void* spec, ChartPage& c) {
    c.columns.clear();
    CHTSP_FillEltSource(spec, nullptr);
}

// Offers the CTED_Class resources of the specification's own module, by full name. Module names
// are compared without regard to case.
void S_LoadCandidates(void* page, void* spec) {
    void* list = pf::Widget(page, "Candidates");
    char* module = nullptr;
    char full[257];
    if (!list || !RES_GetFullName(spec, full, sizeof full) || !OECOM_GetModuleName(full, &module)) return;
    LBOX_Clear(list);
    int row = 0;
    for (void* o = RES_FirstOfClass(CTED_Class()); o; o = RES_NextOfClass(o, CTED_Class())) {
        char name[257];
        char* oModule = nullptr;
        // The row number advances only for a match, so the list has no gaps.
        if (RES_GetFullName(o, name, sizeof name) && OECOM_GetModuleName(name, &oModule) &&
            STR_CompareNoCase(oModule, module) == 0)
            LBOX_SetText(list, ++row, 1, name);
        PTR_Dispose(oModule);
    }
    PTR_Dispose(module);
}

// Needs a picked candidate and otherwise changes nothing. Inserting into a column past the end
// first creates the empty columns before it.
void S_InsertElement(void* page, ChartPage& c, bool after) {
    void* candidates = pf::Widget(page, "Candidates");
    int pick = candidates ? LBOX_GetCurRow(candidates) : 0;
    const char* name = pick >= 1 ? LBOX_GetText(candidates, pick, 1) : nullptr;
    if (!name || c.column < 1) return;
    while (static_cast<int>(c.columns.size()) < c.column) c.columns.emplace_back();
    auto& column = c.columns[c.column - 1];
    void* list = pf::Widget(page, "Elements");
    int row = list ? LBOX_GetCurRow(list) : 0;
    size_t at = 0;
    // With row 2 current, inserting after puts the name at index 2 and before at index 1. With no
    // current row, after appends at the end and before inserts at the front.
    if (!column.empty() && row >= 1 && row <= static_cast<int>(column.size())) at = after ? row : row - 1;
    else if (!column.empty() && after) at = column.size();
    column.insert(column.begin() + static_cast<long>(at), name);
    S_ShowColumn(page, c, static_cast<int>(at) + 1);
}

void S_DeleteElement(void* page, ChartPage& c) {
    void* list = pf::Widget(page, "Elements");
    int row = list ? LBOX_GetCurRow(list) : 0;
    if (c.column < 1 || c.column > static_cast<int>(c.columns.size())) return;
    auto& column = c.columns[c.column - 1];
    if (row < 1 || row > static_cast<int>(column.size())) return;
    column.erase(column.begin() + row - 1);
    // Counted before the column itself may be erased, because column refers into the vector and is
    // not valid after that.
    int left = static_cast<int>(column.size());
    // A column that lost its last element is removed, and the columns to its right move one place
    // left. The shown number stays, so the next column takes its place on the page.
    if (column.empty()) c.columns.erase(c.columns.begin() + c.column - 1);
    while (!c.columns.empty() && c.columns.back().empty()) c.columns.pop_back();
    // The element that moved up into the row becomes current, or the last one when the end was
    // deleted. With none left, nothing is selected.
    S_ShowColumn(page, c, row <= left ? row : left);
}

// Wraps around at both ends: a step on from 32767 leads to 1, and a step back from 1 leads to
// 32767.
void S_StepColumn(void* page, ChartPage& c, int step) {
    c.column += step;
    if (c.column > 32767) c.column = 1;
    if (c.column <= 0) c.column = 32767;
    S_ShowColumn(page, c);
}

// ---- Labels ------------------------------------------------------------------------------------

// A label list always ends in an empty row to type a new label into, up to its limit of rows.
constexpr int kMaxLabels = 32765;
// Counted in characters, not in UTF-8 bytes.
constexpr int kMaxLabelChars = 255;
constexpr int kKeypadEnter = 8;   // the keypad's Enter key

// Adds a row only when the list has none or its last one is filled, so repeated calls do not pile
// up empty rows.
void S_KeepEmptyLabelRow(void* list) {
    int rows = LBOX_GetRowCount(list);
    const char* last = rows > 0 ? LBOX_GetText(list, rows, 1) : nullptr;
    if (rows < kMaxLabels && (rows == 0 || (last && *last))) LBOX_SetText(list, rows + 1, 1, "");
}

void S_TellChart(const std::string& text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// The label lists: Enter or F2 edits the current label (the first when none is current), as a
// double click on it does; an edit longer than a label holds is refused with the limit; a label
// typed into the empty last row gets a new empty row below it.
int S_LabelListNfy(void* list, int event) {
    const unsigned mods = EVT_GetModifiers() & EVT_MOD_MASK;
    const int key = EVT_GetKey();
    // F2 is written as the code after F1. A key pressed with a modifier does not start an edit.
    bool editKey = event == KEV_KEY && !mods && (key == KEY_CODE_F1 + 1 || key == KEY_CODE_ENTER || key == kKeypadEnter);
    // While the editor is open these events go on to the default procedure, so Enter inside an
    // edit does not start another one.
    if ((editKey || event == KEV_DOUBLE_CLICK) && !LBOX_IsEditorOpen(list) && LBOX_GetRowCount(list) > 0) {
        int row = 0, col = 0;
        LBOX_GetCurCell(list, &row, &col);
        if (row < 1) LBOX_SetCurCell(list, 1, 1);
        if (editKey) VOBJ_ConsumeKey(list);
        LBOX_BeginEdit(list);
        return 1;
    }
    if (event == KEV_EDIT_END) {
        int row = 0, col = 0;
        // The cell and the text are read before the default procedure handles the end of the edit,
        // since both are needed afterwards.
        LBOX_GetEditCell(list, &row, &col);
        std::string text = LBOX_GetEditText(list);
        if (os::Utf8Count(text) > static_cast<size_t>(kMaxLabelChars)) {
            LBOX_CancelEdit(list);
            S_TellChart("A label holds at most " + std::to_string(kMaxLabelChars) + " characters; this one has " +
                        std::to_string(os::Utf8Count(text)) + ". The label was not changed.");
            return 1;
        }
        int result = LBOX_DefNfy(list, event);
        // Only text typed into the last row adds a row; editing a label higher up leaves the
        // number of rows alone.
        if (row == LBOX_GetRowCount(list) && !text.empty() && row < kMaxLabels) LBOX_SetText(list, row + 1, 1, "");
        return result;
    }
    return LBOX_DefNfy(list, event);
}

void S_LoadLabels(void* page, void* spec, const LabelSide& s) {
    int value = s.rows ? CHTSP_GetChartRowLabelChoice(spec) : CHTSP_GetChartColLabelChoice(spec);
    // The stored codes and the items differ in order: -1 is item 0, -3 item 1 and -2 item 2. A
    // value from 0 up is itself the grid row or column of item 3.
    if (value == -1) S_Choose(page, s.choice, 0);
    else if (value == -3) S_Choose(page, s.choice, 1);
    else if (value == -2) S_Choose(page, s.choice, 2);
    else if (value >= 0) {
        S_Choose(page, s.choice, 3);
        pf::SetText(page, s.number, std::to_string(value).c_str());
    }
    S_LabelVisibility(page, s);
    pf::SetText(page, s.prefix, s.rows ? CHTSP_GetChartRowLabelPrefix(spec) : CHTSP_GetChartColLabelPrefix(spec));
    void* list = pf::Widget(page, s.list);
    if (!list) return;
    LBOX_Clear(list);
    int count = s.rows ? CHTSP_GetNumChartRowLabels(spec) : CHTSP_GetNumChartColLabels(spec);
    // Labels are numbered from 0 in the specification and from 1 in the list.
    for (int n = 0; n < count && n < kMaxLabels; ++n) {
        const char* label = s.rows ? CHTSP_GetChartRowLabel(spec, n) : CHTSP_GetChartColLabel(spec, n);
        LBOX_SetText(list, n + 1, 1, label ? label : "");
    }
    // Runs after the labels are in, so that the empty row for typing comes below them.
    S_KeepEmptyLabelRow(list);
}

void S_FillLabels(void* spec, const LabelSide& s, DynArray* labels) {
    s.rows ? CHTSP_FillChartRowLabels(spec, labels) : CHTSP_FillChartColLabels(spec, labels);
}

// The reverse of S_LoadLabels. Only what belongs to the chosen item is stored: the prefix is
// cleared unless item 1 is chosen, and the labels unless item 2 is.
void S_StoreLabels(void* page, void* spec, const LabelSide& s) {
    static const int kValues[] = {-1, -3, -2};
    int item = S_ChosenIndex(page, s.choice);
    // The table turns items 0, 1 and 2 back into -1, -3 and -2. Item 3 stores the typed number,
    // where text that is not a number reads as 0, and no selection counts as -1.
    int value = item >= 0 && item <= 2 ? kValues[item] : item == 3 ? std::atoi(pf::Text(page, s.number).c_str()) : -1;
    if (value < -3) value = -1;
    s.rows ? CHTSP_SetChartRowLabelChoice(spec, value) : CHTSP_SetChartColLabelChoice(spec, value);
    std::string prefix = item == 1 ? pf::Text(page, s.prefix) : "";
    s.rows ? CHTSP_SetChartRowLabelPrefix(spec, prefix.c_str()) : CHTSP_SetChartColLabelPrefix(spec, prefix.c_str());
    DynArray* labels = ARR_New();
    void* list = pf::Widget(page, s.list);
    if (item == 2 && list) {
        // Finds the last filled row, so the empty rows at the end are not stored. Rows "Q1", "",
        // "Q3", "" give last = 3 and the labels "Q1", " ", "Q3": an inner gap becomes a blank so
        // that later labels keep their places.
        int last = 0;
        for (int row = 1; row <= LBOX_GetRowCount(list); ++row)
            if (const char* t = LBOX_GetText(list, row, 1); t && *t) last = row;
        for (int row = 1; row <= last; ++row) {
            const char* t = LBOX_GetText(list, row, 1);
            ARR_Set(labels, ARR_Append(labels, sizeof(void*)), VSTR_NewFromStr(t && *t ? t : " "));
        }
    }
    S_FillLabels(spec, s, ARR_Count(labels) > 0 ? labels : nullptr);
    VSTR_ArrayDispose(labels);
}

// ---- Widgets' own procedures -------------------------------------------------------------------

int S_ChartButton(void* button, int event) {
    // The default procedure runs first for every event; the page's own work follows on a press and
    // leaves its result unchanged.
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* page = REDIT_GetCurPage();
    ChartPage* c = S_Chart(page);
    std::string name = RES_GetName(button);
    if (name == "DefaultWin") S_DefaultWinChanged(page);
    // Each tab shows its own part and hides the other, so one part is visible at a time.
    if (name == "SourceTab" || name == "LabelsTab") {
        S_Show(page, "SourcePage", name == "SourceTab");
        S_Show(page, "LabelsPage", name == "LabelsTab");
    }
    // A press switches between the two mappings.
    if (name == "Mapping") S_ShowMapping(page, S_Mapping(page) == 2 ? 1 : 2);
    if (name == "ChooseWin" || name == "ChooseLBox") {
        CLASS_Rec* windows[] = {CWIN_Class(), TWIN_Class(), DWIN_Class(), FWIN_Class()};
        CLASS_Rec* grids[] = {CLBOX_Class()};
        bool win = name == "ChooseWin";
        // Only the chart's own module: its window is named without the module.
        char* module = nullptr;
        char full[257];
        void* spec = REDIT_GetResource(page);
        // Without a resource or a module name the chooser is not opened.
        if (!spec || !RES_GetFullName(spec, full, sizeof full) || !OECOM_GetModuleName(full, &module)) return result;
        char* chosen = win ? RSELW_ChooseResIn(windows, 4, "List of windows", module)
                           : RSELW_ChooseResIn(grids, 1, "List of grids", module);
        PTR_Dispose(module);
        if (chosen) {
            char* resName = nullptr;
            // A window is entered by the part after the last dot, a grid by its full name as
            // chosen.
            if (win && OECOM_GetResName(chosen, &resName)) pf::SetText(page, "WinName", resName);
            if (!win) pf::SetText(page, "Source", chosen);
            PTR_Dispose(resName);
            STR_Dispose(chosen);
        }
    }
    if (c && (name == "InsertBefore" || name == "InsertAfter")) S_InsertElement(page, *c, name == "InsertAfter");
    if (c && name == "DeleteElement") S_DeleteElement(page, *c);
    if (c && (name == "NextColumn" || name == "PrevColumn")) S_StepColumn(page, *c, name == "NextColumn" ? 1 : -1);
    return result;
}

int S_ChartChoice(void* choice, int event) {
    int result = CBOX_DefNfy(choice, event);
    if (event != 172) return result;
    void* page = REDIT_GetCurPage();
    std::string name = RES_GetName(choice);
    if (name == "ChartType" || name == "ChartStyle") S_TypeChosen(page);
    if (name == "SourceKind") S_SourceKindChosen(page);
    if (name == "PredefinedPart") S_PredefinedChosen(page);
    for (const LabelSide& s : kSides)
        if (name == s.choice) {
            // Item 3 refers to the grid, so while the element table is the source it is turned
            // back into item 0 before the fields are shown.
            if (S_ChosenIndex(page, "SourceKind") != 0 && S_ChosenIndex(page, s.choice) == 3) S_Choose(page, s.choice, 0);
            S_LabelVisibility(page, s);
        }
    return result;
}

// The typed column number is taken over when the field is left.
int S_ColumnNumberNfy(void* field, int event) {
    int result = TED_DefNfy(field, event);
    void* page = REDIT_GetCurPage();
    if (ChartPage* c = S_Chart(page); c && event == KEV_FOCUS_OUT) {
        // Text that is not a number reads as 0 and is ignored like any number outside 1 to 32767.
        // The redraw then puts the current column's number back in the field.
        int typed = std::atoi(pf::Text(page, "ColumnNumber").c_str());
        if (typed >= 1 && typed <= 32767) c->column = typed;
        S_ShowColumn(page, *c);
    }
    return result;
}

// Replaces the widgets' own procedures; each replacement calls the kit's default itself. The names
// must match those the procedures compare with, and a name the page lacks is skipped.
void S_InstallProcs(void* page) {
    for (const char* name : {"DefaultWin", "ChooseWin", "SourceTab", "LabelsTab", "Mapping", "ChooseLBox", "InsertBefore",
                             "InsertAfter", "DeleteElement", "NextColumn", "PrevColumn"})
        if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_ChartButton);
    for (const char* name : {"ChartType", "ChartStyle", "SourceKind", "PredefinedPart", "RowChoice", "ColChoice"})
        if (void* c = pf::Widget(page, name)) RES_SetNfy(c, &S_ChartChoice);
    if (void* f = pf::Widget(page, "ColumnNumber")) RES_SetNfy(f, &S_ColumnNumberNfy);
    for (const LabelSide& s : kSides)
        if (void* list = pf::Widget(page, s.list)) RES_SetNfy(list, &S_LabelListNfy);
}

// ---- The page ----------------------------------------------------------------------------------

void S_Load(void* page, void* spec, ChartPage& c) {
    pf::SetChecked(page, "DefaultWin", CHTSP_IsDefaultWin(spec) != 0);
    pf::SetText(page, "WinName", CHTSP_GetWinName(spec));
    // Follows the check box just set, so the window's name can be edited only when the default
    // window is off.
    S_DefaultWinChanged(page);
    pf::SetText(page, "ChartLabel", CHTSP_GetChartLabel(spec));
    int type = CHTSP_GetChartType(spec);
    // Types 0 to 7 are shown as they are; any other value shows as type 1.
    S_Choose(page, "ChartType", type >= 0 && type <= 7 && type != 1 ? type : 1);
    int style = CHTSP_GetChartStyle(spec);
    S_Choose(page, "ChartStyle", style == 1 ? 1 : style == 2 ? 2 : 0);
    const char* source = CHTSP_GetSource(spec);
    // No separate kind is stored: a blank source name means the element table. S_Store keeps to
    // this by clearing the name for a table.
    S_Choose(page, "SourceKind", !source || OECOM_IsStrSpaces(source) ? 1 : 0);
    S_LoadLBoxSource(page, spec);
    S_LoadEltTable(page, spec, c);
    S_LoadCandidates(page, spec);
    for (const LabelSide& s : kSides) S_LoadLabels(page, spec, s);
    // Comes after the labels are loaded, because it may have to turn a stored item 3 back when the
    // source is a table.
    S_SourceKindChosen(page);
}

void S_Store(void* page, void* spec, ChartPage& c) {
    bool defaultWin = pf::Checked(page, "DefaultWin");
    CHTSP_SetDefaultWinFlag(spec, defaultWin ? 1 : 0);
    // Emptied before the field is read on the next line, so a default window is stored without a
    // name.
    if (defaultWin) pf::SetText(page, "WinName", "");
    CHTSP_SetWinName(spec, pf::Text(page, "WinName").c_str());
    CHTSP_SetChartLabel(spec, pf::Text(page, "ChartLabel").c_str());
    int type = S_ChosenIndex(page, "ChartType");
    CHTSP_SetChartType(spec, type >= 0 ? type : 1);
    int style = S_ChosenIndex(page, "ChartStyle");
    CHTSP_SetChartStyle(spec, style >= 0 ? style : 0);
    if (S_ChosenIndex(page, "SourceKind") == 0) {
        // Clears the unused source before the chosen one is stored, since both kinds write the
        // chart's row and column counts.
        S_ClearEltTable(spec, c);
        S_StoreLBoxSource(page, spec);
    } else {
        S_ClearLBoxSource(spec);
        S_StoreEltTable(spec, c);
        CHTSP_SetSource(spec, "");
    }
    for (const LabelSide& s : kSides) S_StoreLabels(page, spec, s);
}

// Handles the life of the ChartPage around the default procedure, then loads or stores. Both need
// a resource and a ChartPage, and are skipped without them.
int S_ChtSpPage(void* page, int event) {
    auto* p = static_cast<ChartPrivate*>(REDIT_GetPrivate(page));
    if (event == 0) {
        S_InstallProcs(page);
        if (p) p->page = new ChartPage;
    }
    if (event == 1 && p) {
        delete p->page;
        p->page = nullptr;
    }
    void* spec = REDIT_GetResource(page);
    // Read after events 0 and 1 have been handled, so it is the new object after the first and
    // null after the second.
    ChartPage* c = S_Chart(page);
    int result = REDIT_DefNfy(page, event);
    if (spec && c && event == REDIT_EV_LOAD) {
        S_Load(page, spec, *c);
        // The page opens on the source part, with the labels part hidden.
        S_Show(page, "SourcePage", true);
        S_Show(page, "LabelsPage", false);
    }
    if (spec && c && event == REDIT_EV_STORE) S_Store(page, spec, *c);
    // The page is marked as modified without comparing any values.
    if (event == REDIT_EV_COMPARE) pf::Modified(page);
    return result;
}

}  // namespace

int CHTSPED_PageNfy(void* page, int event) { return S_ChtSpPage(page, event); }

// The registration record is static because pf::Register stores its address in the class, where it
// must stay valid.
void CHTSPED_Register() {
    pf::Register(g_chtSpReg, CHTSP_Class(), 32, &CHTSPED_PageNfy, 28, "ChtSp", {0, 2});
    // The chart's window is named without its module: the editor's rename and delete follow it.
    REDIT_NoteBareNameAttr(CHTSP_Class()->name, "WinName");
}
