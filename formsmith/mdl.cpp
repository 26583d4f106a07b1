// The screen build model's operations: the record's text and number fields, the two item lists
// with their per-item fields, heading lines, and the layout positions and coordinates.
#include "formsmith/mdl.h"
#include "platform/os/utf8.h"

#include <algorithm>

namespace {

// Implements a model whose controls and columns are two vectors of the same item type, so one set
// of helpers serves both and macros generate the repeated accessors. Public calls check the model
// for null, look the item up by its number from 1, and then read or change one member; a missing
// item gives 0, null or an empty string instead of an error. Item numbers are positions, so
// inserting or removing an item renumbers those after it. Text getters return pointers into the
// model, which last only until that text or its list changes.
const char* S_Text(const std::optional<std::string>& field) { return field ? field->c_str() : nullptr; }

// Null clears the field, which differs from storing an empty string. The new string is built
// before the old one is replaced, so text may point into the field itself.
const char* S_Set(std::optional<std::string>& field, const char* text) {
    if (text) field = std::string(text);
    else field.reset();
    return S_Text(field);
}

// Maps item number n to index n - 1; 0, negative numbers and numbers past the end give null. The
// pointer goes stale once an item is added to or removed from the list.
ModelItem* S_Item(std::vector<ModelItem>& list, int n) {
    if (n < 1 || n > static_cast<int>(list.size())) return nullptr;
    return &list[n - 1];
}

const ModelItem* S_Item(const std::vector<ModelItem>& list, int n) {
    if (n < 1 || n > static_cast<int>(list.size())) return nullptr;
    return &list[n - 1];
}

// Unlike item numbers, entry indexes within an item start at 0.
const char* S_At(const std::vector<std::string>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[i].c_str();
}

// Position 0 appends; 1 to count + 1 inserts so that the new item gets number n. With 3 items, n =
// 2 moves the old items 2 and 3 to 3 and 4, n = 4 appends, and n = 5 is refused with 0.
int S_Add(std::vector<ModelItem>& list, int n, int initialPosX) {
    int count = static_cast<int>(list.size());
    if (n < 0 || n > count + 1) return 0;
    ModelItem item;
    item.posX = initialPosX;
    if (n == 0) list.push_back(std::move(item));
    else list.insert(list.begin() + (n - 1), std::move(item));
    return 1;
}

// Later items move down by one, so a loop that removes several should run from the highest number.
int S_Remove(std::vector<ModelItem>& list, int n) {
    if (n < 1 || n > static_cast<int>(list.size())) return 0;
    list.erase(list.begin() + (n - 1));
    return 1;
}

// The item that positions and coordinates address: control n, or the first column for 0.
ModelItem* S_Placed(BuildModel* m, int n) {
    if (n == 0) return m->columns.empty() ? nullptr : &m->columns[0];
    return S_Item(m->controls, n);
}

const ModelItem* S_Placed(const BuildModel* m, int n) {
    if (n == 0) return m->columns.empty() ? nullptr : &m->columns[0];
    return S_Item(m->controls, n);
}

// Gives an empty string for a missing column or heading. The line functions below all read the
// heading through here, so they agree on the same 256 limit.
std::string S_Heading(const BuildModel* m, int n) {
    const ModelItem* c = S_Item(m->columns, n);
    if (!c || !c->name) return {};
    return os::Utf8Cut(*c->name, 256);
}

}  // namespace

BuildModel* MDL_New() { return new BuildModel(); }

// Deleting null does nothing, so a model that was never made may be passed.
void MDL_Free(BuildModel* m) { delete m; }

// Generates the getter and setter of one optional text. The setter returns null both for a null
// model and after clearing the field, so null does not tell the two apart.
#define MDL_TEXT_FIELD(Name, member)                                                   \
    const char* MDL_Get##Name(const BuildModel* m) { return m ? S_Text(m->member) : nullptr; } \
    const char* MDL_Set##Name(BuildModel* m, const char* text) { return m ? S_Set(m->member, text) : nullptr; }

MDL_TEXT_FIELD(Name, name)
MDL_TEXT_FIELD(Template, templ)
MDL_TEXT_FIELD(Library, library)
MDL_TEXT_FIELD(TableLabel, tableLabel)
MDL_TEXT_FIELD(LineLabel, lineLabel)
MDL_TEXT_FIELD(HeaderLabel, headerLabel)
MDL_TEXT_FIELD(Text, text)
MDL_TEXT_FIELD(Menu, menu)

int MDL_GetRows(const BuildModel* m) { return m ? m->rows : 0; }
void MDL_SetRows(BuildModel* m, int rows) { if (m) m->rows = rows; }
// A null model reports 0, although a new model starts with current column 1. The stored number is
// not checked against the list and does not follow inserts or removals.
int MDL_GetCurColumn(const BuildModel* m) { return m ? m->curColumn : 0; }
void MDL_SetCurColumn(BuildModel* m, int n) { if (m) m->curColumn = n; }
int MDL_GetCurControl(const BuildModel* m) { return m ? m->curControl : 0; }
void MDL_SetCurControl(BuildModel* m, int n) { if (m) m->curControl = n; }

int MDL_ColumnCount(const BuildModel* m) { return m ? static_cast<int>(m->columns.size()) : 0; }
int MDL_ControlCount(const BuildModel* m) { return m ? static_cast<int>(m->controls.size()) : 0; }
// A new column starts at posX 20 while a control starts at 0. This matters because MDL_SetPosX
// adds to a column's value but replaces a control's.
int MDL_AddColumn(BuildModel* m, int n) { return m ? S_Add(m->columns, n, 20) : 0; }
int MDL_AddControl(BuildModel* m, int n) { return m ? S_Add(m->controls, n, 0) : 0; }
int MDL_RemoveColumn(BuildModel* m, int n) { return m ? S_Remove(m->columns, n) : 0; }
int MDL_RemoveControl(BuildModel* m, int n) { return m ? S_Remove(m->controls, n) : 0; }

// Generates the getter and setter of one number. The getter's 0 may be a stored value or a missing
// item; the setter's result tells whether the item exists.
#define MDL_ITEM_NUMBER(List, Name, member, list)                                   \
    int MDL_Get##List##Name(const BuildModel* m, int n) {                           \
        const ModelItem* it = m ? S_Item(m->list, n) : nullptr;                     \
        return it ? it->member : 0;                                                 \
    }                                                                               \
    int MDL_Set##List##Name(BuildModel* m, int n, int v) {                          \
        ModelItem* it = m ? S_Item(m->list, n) : nullptr;                           \
        if (!it) return 0;                                                          \
        it->member = v;                                                             \
        return 1;                                                                   \
    }

// Generates the call that appends a text to an item's list, and the getter of its first entry.
// Null text is refused, so entries are real strings.
#define MDL_ITEM_LIST_ADD(List, Name, member, list)                                 \
    int MDL_Add##List##Name(BuildModel* m, int n, const char* text) {               \
        ModelItem* it = m ? S_Item(m->list, n) : nullptr;                           \
        if (!it || !text) return 0;                                                 \
        it->member.emplace_back(text);                                              \
        return 1;                                                                   \
    }                                                                               \
    const char* MDL_Get##List##Name(const BuildModel* m, int n) {                   \
        const ModelItem* it = m ? S_Item(m->list, n) : nullptr;                     \
        return it ? S_At(it->member, 0) : nullptr;                                  \
    }

// Generates access by index from 0 and the entry count; a missing item counts 0 entries.
#define MDL_ITEM_LIST_AT(List, Name, member, list)                                  \
    const char* MDL_Get##List##Name##At(const BuildModel* m, int n, int i) {        \
        const ModelItem* it = m ? S_Item(m->list, n) : nullptr;                     \
        return it ? S_At(it->member, i) : nullptr;                                  \
    }                                                                               \
    int MDL_Get##List##Name##Count(const BuildModel* m, int n) {                    \
        const ModelItem* it = m ? S_Item(m->list, n) : nullptr;                     \
        return it ? static_cast<int>(it->member.size()) : 0;                        \
    }

// Replaces an existing entry only. An index equal to the size is refused, so a list grows through
// the Add call alone.
#define MDL_ITEM_LIST_SET_AT(List, Name, member, list)                              \
    int MDL_Set##List##Name##At(BuildModel* m, int n, int i, const char* text) {    \
        ModelItem* it = m ? S_Item(m->list, n) : nullptr;                           \
        if (!it || !text || i < 0 || i >= static_cast<int>(it->member.size())) return 0; \
        it->member[i] = text;                                                       \
        return 1;                                                                   \
    }

// The second argument forms the function name and the third picks the member, and they can differ:
// MDL_AddColumnName below fills values, while a column's name member holds its heading.
MDL_ITEM_NUMBER(Column, Width, width, columns)
MDL_ITEM_NUMBER(Column, Key, key, columns)
MDL_ITEM_NUMBER(Column, Protect, protect, columns)
MDL_ITEM_NUMBER(Column, Mask, mask, columns)
MDL_ITEM_NUMBER(Column, Just, just, columns)
MDL_ITEM_NUMBER(Column, Edit, edit, columns)
MDL_ITEM_NUMBER(Column, Kind, columnKind, columns)
MDL_ITEM_NUMBER(Control, Width, width, controls)
MDL_ITEM_NUMBER(Control, Key, key, controls)
MDL_ITEM_NUMBER(Control, Protect, protect, controls)
MDL_ITEM_NUMBER(Control, Mask, mask, controls)
MDL_ITEM_NUMBER(Control, Just, just, controls)
MDL_ITEM_NUMBER(Control, Edit, edit, controls)

MDL_ITEM_LIST_ADD(Column, Field, fields, columns)
MDL_ITEM_LIST_AT(Column, Field, fields, columns)
MDL_ITEM_LIST_ADD(Column, Label, labels, columns)
MDL_ITEM_LIST_SET_AT(Column, Label, labels, columns)
MDL_ITEM_LIST_ADD(Column, Name, values, columns)
MDL_ITEM_LIST_ADD(Control, Field, fields, controls)
MDL_ITEM_LIST_AT(Control, Field, fields, controls)
MDL_ITEM_LIST_ADD(Control, Label, labels, controls)
MDL_ITEM_LIST_AT(Control, Label, labels, controls)
MDL_ITEM_LIST_SET_AT(Control, Label, labels, controls)
MDL_ITEM_LIST_ADD(Control, Value, values, controls)
MDL_ITEM_LIST_AT(Control, Value, values, controls)
MDL_ITEM_LIST_SET_AT(Control, Value, values, controls)

int MDL_IsColumnX(const BuildModel* m, int n) { return MDL_GetColumnKind(m, n) == 1 ? 1 : 0; }

// A number past the last control gives 1, which is not among the listed type codes, so a caller
// can tell the end from a COMPLEX control, which gives 0. With 2 controls, n = 3 gives 1 and n = 0
// gives 0.
int MDL_GetControlType(const BuildModel* m, int n) {
    if (n > MDL_ControlCount(m)) return 1;
    const ModelItem* it = m ? S_Item(m->controls, n) : nullptr;
    return it ? it->controlType : 0;
}

int MDL_SetControlType(BuildModel* m, int n, int v) {
    ModelItem* it = m ? S_Item(m->controls, n) : nullptr;
    if (!it) return 0;
    it->controlType = v;
    return 1;
}

const char* MDL_GetColumnHeading(const BuildModel* m, int n) {
    const ModelItem* it = m ? S_Item(m->columns, n) : nullptr;
    return it ? S_Text(it->name) : nullptr;
}

int MDL_SetColumnHeading(BuildModel* m, int n, const char* text) {
    ModelItem* it = m ? S_Item(m->columns, n) : nullptr;
    if (!it) return 0;
    S_Set(it->name, text);
    return 1;
}

int MDL_SetControlName(BuildModel* m, int n, const char* text) {
    ModelItem* it = m ? S_Item(m->controls, n) : nullptr;
    if (!it) return 0;
    S_Set(it->name, text);
    return 1;
}

// The name counts only for type 4, so any other control gives null even when MDL_SetControlName
// stored a text.
const char* MDL_GetRadioName(const BuildModel* m, int n) {
    const ModelItem* it = m ? S_Item(m->controls, n) : nullptr;
    if (!it || it->controlType != 4) return nullptr;
    return S_Text(it->name);
}

// Lines are separators plus one: "Order_No" has 2, and an empty or missing heading still has 1.
int MDL_HeadingLineCount(const BuildModel* m, int n) {
    std::string heading = S_Heading(m, n);
    return static_cast<int>(std::count(heading.begin(), heading.end(), '_')) + 1;
}

std::string MDL_HeadingLine(const BuildModel* m, int n, int i) {
    std::string heading = S_Heading(m, n);
    size_t start = 0;
    for (int line = 1;; ++line) {
        size_t end = heading.find('_', start);
        if (line == i) return heading.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

// Measures the longest line in bytes, not pixels: "Order_No" gives 5.
int MDL_HeadingWidth(const BuildModel* m, int n) {
    int widest = 0;
    for (int i = 1; i <= MDL_HeadingLineCount(m, n); ++i)
        widest = std::max(widest, static_cast<int>(MDL_HeadingLine(m, n, i).size()));
    return widest;
}

int MDL_SetPosX(BuildModel* m, int n, int v) {
    ModelItem* it = m ? S_Placed(m, n) : nullptr;
    if (!it) return 0;
    // For the list area v is added to the present value; for a control it replaces it. The sum is
    // made in 64 bits so that it cannot overflow before the limit applies: a new column at 20 plus
    // 600 gives 620, stored as 580.
    long long x = n == 0 ? static_cast<long long>(it->posX) + v : v;
    it->posX = static_cast<int>(std::min<long long>(x, kModelMaxPosX));
    return 1;
}

int MDL_SetPosY(BuildModel* m, int n, int v) {
    ModelItem* it = m ? S_Placed(m, n) : nullptr;
    if (!it) return 0;
    // Adds for n = 0 and replaces otherwise, as in MDL_SetPosX, but a new column starts from 0
    // here.
    long long y = n == 0 ? static_cast<long long>(it->posY) + v : v;
    it->posY = static_cast<int>(std::min<long long>(y, kModelMaxPosY));
    return 1;
}

int MDL_GetPosX(const BuildModel* m, int n) {
    const ModelItem* it = m ? S_Placed(m, n) : nullptr;
    return it ? it->posX : 0;
}

int MDL_GetPosY(const BuildModel* m, int n) {
    const ModelItem* it = m ? S_Placed(m, n) : nullptr;
    return it ? it->posY : 0;
}

int MDL_SetCoordX(BuildModel* m, int n, int v) {
    if (!m) return 0;
    // The list area's coordinates may arrive before its first column, so that column is created to
    // hold them. The build driver's S_NewColumn later takes it over instead of adding another.
    if (n == 0 && m->columns.empty()) MDL_AddColumn(m, 1);
    ModelItem* it = S_Placed(m, n);
    if (!it) return 0;
    it->coordX = v;
    return 1;
}

int MDL_SetCoordY(BuildModel* m, int n, int v) {
    if (!m) return 0;
    if (n == 0 && m->columns.empty()) MDL_AddColumn(m, 1);
    ModelItem* it = S_Placed(m, n);
    if (!it) return 0;
    it->coordY = v;
    return 1;
}

int MDL_GetCoordX(const BuildModel* m, int n) {
    const ModelItem* it = m ? S_Placed(m, n) : nullptr;
    return it ? it->coordX : 0;
}

int MDL_GetCoordY(const BuildModel* m, int n) {
    const ModelItem* it = m ? S_Placed(m, n) : nullptr;
    return it ? it->coordY : 0;
}

// The heading functions above search for this character directly, so both must change together.
const char* MDL_HeadingSeparator() { return "_"; }
const char* MDL_ColumnDelimiter() { return "!"; }
