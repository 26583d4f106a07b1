// The screen build model: one ASD block as a record with its header controls and list columns,
// the operations the build step and the generator use on it, and the option-word conversions.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Describes a screen block as one BuildModel that owns its texts and two vectors of ModelItem,
// with functions that reach items by number. One item type serves controls and columns, so some
// members matter only for one of them. A model is made with MDL_New, filled and read through the
// MDL calls, and given back to MDL_Free. The calls accept a null model and report it as 0, null or
// an empty result.
struct ModelItem {
    // No value means that no text was set; an empty string is a text of its own.
    std::optional<std::string> name;  // a column's heading, or a radio group's own label
    // The three lists grow separately, so an index valid in one need not exist in another.
    std::vector<std::string> fields;
    std::vector<std::string> labels;
    // For a column these are the texts added by MDL_AddColumnName.
    std::vector<std::string> values;
    int width = 0;
    // For the first column this is a running total that MDL_SetPosX adds to, starting at 20.
    int posX = 0;  // layout width computed by the generator
    int posY = 0;  // layout height computed by the generator
    // Coordinates are stored as given, without the limits that apply to posX and posY.
    int coordX = 0;
    int coordY = 0;
    int key = 0;
    int protect = 0;
    int mask = 0;
    int just = 0;
    int edit = 0;
    // 0 until the kind is set, as for a column created only to hold coordinates.
    int columnKind = 0;   // 1 COLX, 2 COLUMN
    int controlType = 0;  // 2 TEXTEDIT, 3 CHECK, 4 RADIO, 5 CBOX, 0 COMPLEX
};

// Holds items by value, so copying a model copies its texts and items as well.
struct BuildModel {
    std::optional<std::string> name, templ, library, tableLabel, lineLabel, headerLabel, text, menu;
    std::vector<ModelItem> controls;
    std::vector<ModelItem> columns;
    int rows = 0;
    // The current numbers are plain storage for the callers; adding or removing items leaves them
    // unchanged.
    int curColumn = 1;
    int curControl = 0;
};

// Upper limits for posX and posY; larger values are stored as the limit, not refused.
constexpr int kModelMaxPosX = 580;
constexpr int kModelMaxPosY = 370;

// The caller owns the model and must release it with MDL_Free, which also ends every text pointer
// obtained from it.
BuildModel* MDL_New();
void MDL_Free(BuildModel* m);

// Text fields: getters give null for none; setters store a copy and return it.
const char* MDL_GetName(const BuildModel* m);
// Passing null clears the field. The returned pointer is the model's copy and lasts until the
// field is set again.
const char* MDL_SetName(BuildModel* m, const char* text);
const char* MDL_GetTemplate(const BuildModel* m);
const char* MDL_SetTemplate(BuildModel* m, const char* text);
const char* MDL_GetLibrary(const BuildModel* m);
const char* MDL_SetLibrary(BuildModel* m, const char* text);
const char* MDL_GetTableLabel(const BuildModel* m);
const char* MDL_SetTableLabel(BuildModel* m, const char* text);
const char* MDL_GetLineLabel(const BuildModel* m);
const char* MDL_SetLineLabel(BuildModel* m, const char* text);
const char* MDL_GetHeaderLabel(const BuildModel* m);
const char* MDL_SetHeaderLabel(BuildModel* m, const char* text);
const char* MDL_GetText(const BuildModel* m);
const char* MDL_SetText(BuildModel* m, const char* text);
const char* MDL_GetMenu(const BuildModel* m);
const char* MDL_SetMenu(BuildModel* m, const char* text);

int MDL_GetRows(const BuildModel* m);
void MDL_SetRows(BuildModel* m, int rows);
int MDL_GetCurColumn(const BuildModel* m);
void MDL_SetCurColumn(BuildModel* m, int n);
int MDL_GetCurControl(const BuildModel* m);
void MDL_SetCurControl(BuildModel* m, int n);

// The count is also the highest valid item number, since items are numbered from 1.
int MDL_ColumnCount(const BuildModel* m);
int MDL_ControlCount(const BuildModel* m);
// Position 0 appends, and 1 to count + 1 inserts at that number. The result is 1 when added and 0
// when the position is out of range.
int MDL_AddColumn(BuildModel* m, int n);
int MDL_AddControl(BuildModel* m, int n);
// Removing an item gives every later one a number lower by 1.
int MDL_RemoveColumn(BuildModel* m, int n);
int MDL_RemoveControl(BuildModel* m, int n);

// Columns (n from 1).
const char* MDL_GetColumnHeading(const BuildModel* m, int n);
// Returns 1 when the column exists, even if null text clears its heading.
int MDL_SetColumnHeading(BuildModel* m, int n, const char* text);
int MDL_AddColumnField(BuildModel* m, int n, const char* text);
// Gives the first field; further ones need MDL_GetColumnFieldAt with i from 0.
const char* MDL_GetColumnField(const BuildModel* m, int n);
const char* MDL_GetColumnFieldAt(const BuildModel* m, int n, int i);
int MDL_GetColumnFieldCount(const BuildModel* m, int n);
int MDL_AddColumnLabel(BuildModel* m, int n, const char* text);
const char* MDL_GetColumnLabel(const BuildModel* m, int n);
// Only replaces a label that was added before; i starts at 0.
int MDL_SetColumnLabelAt(BuildModel* m, int n, int i, const char* text);
int MDL_AddColumnName(BuildModel* m, int n, const char* text);
const char* MDL_GetColumnName(const BuildModel* m, int n);
// For this and the other number getters, 0 can mean a stored 0 or no such item.
int MDL_GetColumnWidth(const BuildModel* m, int n);
int MDL_SetColumnWidth(BuildModel* m, int n, int v);
int MDL_GetColumnKey(const BuildModel* m, int n);
int MDL_SetColumnKey(BuildModel* m, int n, int v);
int MDL_GetColumnProtect(const BuildModel* m, int n);
int MDL_SetColumnProtect(BuildModel* m, int n, int v);
int MDL_GetColumnMask(const BuildModel* m, int n);
int MDL_SetColumnMask(BuildModel* m, int n, int v);
int MDL_GetColumnJust(const BuildModel* m, int n);
int MDL_SetColumnJust(BuildModel* m, int n, int v);
int MDL_GetColumnEdit(const BuildModel* m, int n);
int MDL_SetColumnEdit(BuildModel* m, int n, int v);
int MDL_GetColumnKind(const BuildModel* m, int n);
int MDL_SetColumnKind(BuildModel* m, int n, int v);
// Gives 1 for kind 1 (COLX) and 0 for COLUMN, an unset kind or a missing column.
int MDL_IsColumnX(const BuildModel* m, int n);

// Controls (n from 1).
int MDL_SetControlName(BuildModel* m, int n, const char* text);
// Null unless the control's type is 4 (RADIO), so the type must be set for the stored name to
// show.
const char* MDL_GetRadioName(const BuildModel* m, int n);
int MDL_AddControlField(BuildModel* m, int n, const char* text);
const char* MDL_GetControlField(const BuildModel* m, int n);
const char* MDL_GetControlFieldAt(const BuildModel* m, int n, int i);
int MDL_GetControlFieldCount(const BuildModel* m, int n);
int MDL_AddControlLabel(BuildModel* m, int n, const char* text);
const char* MDL_GetControlLabel(const BuildModel* m, int n);
const char* MDL_GetControlLabelAt(const BuildModel* m, int n, int i);
int MDL_GetControlLabelCount(const BuildModel* m, int n);
int MDL_SetControlLabelAt(BuildModel* m, int n, int i, const char* text);
int MDL_AddControlValue(BuildModel* m, int n, const char* text);
const char* MDL_GetControlValue(const BuildModel* m, int n);
const char* MDL_GetControlValueAt(const BuildModel* m, int n, int i);
int MDL_GetControlValueCount(const BuildModel* m, int n);
int MDL_SetControlValueAt(BuildModel* m, int n, int i, const char* text);
int MDL_GetControlWidth(const BuildModel* m, int n);
int MDL_SetControlWidth(BuildModel* m, int n, int v);
int MDL_GetControlKey(const BuildModel* m, int n);
int MDL_SetControlKey(BuildModel* m, int n, int v);
int MDL_GetControlProtect(const BuildModel* m, int n);
int MDL_SetControlProtect(BuildModel* m, int n, int v);
int MDL_GetControlMask(const BuildModel* m, int n);
int MDL_SetControlMask(BuildModel* m, int n, int v);
int MDL_GetControlJust(const BuildModel* m, int n);
int MDL_SetControlJust(BuildModel* m, int n, int v);
int MDL_GetControlEdit(const BuildModel* m, int n);
int MDL_SetControlEdit(BuildModel* m, int n, int v);
// Gives 1 for a number beyond the last control, which marks the end of the list.
int MDL_GetControlType(const BuildModel* m, int n);
int MDL_SetControlType(BuildModel* m, int n, int v);

// Heading lines of column n, separated by "_".
int MDL_HeadingLineCount(const BuildModel* m, int n);
// Line i counts from 1; a line that does not exist gives an empty string.
std::string MDL_HeadingLine(const BuildModel* m, int n, int i);
// The length in bytes of the longest line, so the unit differs from pixel widths.
int MDL_HeadingWidth(const BuildModel* m, int n);

// Layout positions and coordinates: n >= 1 is control n, n = 0 the first column (the list area).
int MDL_SetPosX(BuildModel* m, int n, int v);
int MDL_SetPosY(BuildModel* m, int n, int v);
int MDL_GetPosX(const BuildModel* m, int n);
int MDL_GetPosY(const BuildModel* m, int n);
// With n = 0 and no columns yet, the first column is created; the position setters return 0
// instead.
int MDL_SetCoordX(BuildModel* m, int n, int v);
int MDL_SetCoordY(BuildModel* m, int n, int v);
int MDL_GetCoordX(const BuildModel* m, int n);
int MDL_GetCoordY(const BuildModel* m, int n);

const char* MDL_HeadingSeparator();
const char* MDL_ColumnDelimiter();

// Option words and codes: Word gives a constant text, Code compares with exact case, CodeI
// ignores case (the parser's form).
const char* OPT_YesNoWord(int code);
int OPT_YesNoCode(const char* word);
int OPT_YesNoCodeI(const char* word);
const char* OPT_MaskWord(int code);
int OPT_MaskCode(const char* word);
int OPT_MaskCodeI(const char* word);
const char* OPT_JustWord(int code);
int OPT_JustCode(const char* word);
int OPT_JustCodeI(const char* word);
const char* OPT_ControlTypeWord(int code);
int OPT_ControlTypeCode(const char* word);
const char* OPT_NoneWord(int code);
int OPT_NoneCode(const char* word);
int OPT_NoneCodeI(const char* word);
