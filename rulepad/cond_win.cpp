// The condition window of the rule page: one condition's left side (a work field of the work
// category's ".FLD" file, or a constant), operator and right side, kept consistent while the user
// chooses, and written into the rule's condition list on OK.
#include <strings.h>

#include <cctype>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dkl/shell/dkl.h"
#include "rulepad/cond_model.h"
#include "rulepad/cond_text.h"
#include "rulepad/fld.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"
#include "rulepad/valid.h"
#include "platform/os/utf8.h"

namespace {

// One entry of a combo box. Its index in its list is the item id in the box, which is how S_Chosen
// finds it again.
struct Choice {
    std::string name, dataType, code;   // code: a constant's item code ("V", "D", "IR", "IL", "LI" or empty)
    std::string side = "";              // a transaction field's side type: its location ("H", "L")
    std::vector<std::string> values = {};   // a work field's allowed values
};

// The state of one open window, reached from its controls through S_Rec. The condition's fields
// are written straight into the node as the user chooses; the range and list values wait here and
// become list item nodes on OK.
struct CondWinRec {
    WFTINODE node = nullptr;
    HlLstElt* element = nullptr;
    void* leftBox = nullptr;
    void* rightBox = nullptr;
    void* status = nullptr;
    std::vector<Choice> workFields;
    std::vector<Choice> constants;
    std::vector<Choice> transactionFields;
    std::vector<Choice> workVariables;
    std::vector<Choice> allowedValues;   // the right side's choices under a work field that has them
    // The operator as the window understands it, which can differ from the stored code: while the
    // node holds "IR" or "IL", this is "IS".
    std::string op;
    // Two slots of 31 bytes: the from-value starts at 0, the to-value at 31.
    char range[62] = {};
    std::vector<std::string> listValues;
    int aging = 0;
    // The kind each box is filled with. -1 means not filled yet and equals no kind, so the first
    // S_Fill is not skipped.
    int leftKind = -1, rightKind = -1;
};

// The first four values are also the positions of the radio buttons in a selection panel, so they
// must follow the panel's order. kKindAllowed has no button of its own.
enum { kKindTransaction = 0, kKindWork = 1, kKindConstant = 2, kKindVariable = 3, kKindAllowed = 4 };

// Climbs to the topmost parent, whose client is the record. The answer is null once the client has
// been taken away at closing, so the handlers test it.
CondWinRec* S_Rec(void* object) {
    void* window = object;
    while (window && RES_GetParent(window)) window = RES_GetParent(window);
    return window ? static_cast<CondWinRec*>(RES_GetClient(window)) : nullptr;
}
void* S_WindowOf(void* object) {
    void* window = object;
    while (window && RES_GetParent(window)) window = RES_GetParent(window);
    return window;
}

std::string S_Get(WFTINODE node, const char* field) { return S_Field(node, field, 1); }
void S_Set(WFTINODE node, const char* field, const std::string& value) {
    // An empty value is stored as one blank, so whoever reads a field back must treat blanks as
    // empty.
    WftiSetMiscField(node, field, value.empty() ? " " : value.c_str(), 0, 0, 1, nullptr);
}

// A code compared over its two characters, case ignored.
bool S_Is(const std::string& text, const char* code) { return strncasecmp(text.c_str(), code, 2) == 0; }

void S_StatusText(CondWinRec* rec, const char* text) {
    if (!rec || !rec->status) return;
    if (text) TED_SetText(rec->status, text);
    else TED_Clear(rec->status);
}

// The constants a field box offers, with their item codes; the aging window adds the four ages.
std::vector<Choice> S_Constants(int aging) {
    std::vector<Choice> list;
    std::vector<std::pair<const char*, const char*>> items = {{"POSITIVE", ""}, {"NEGATIVE", ""}, {"ZERO", ""}, {"BLANK", ""},
                                                              {"NUMERIC", ""}, {"SYSTEM DATE", ""}};
    if (aging)
        for (const char* age : {"TOTALAGE", "PROCESSAGE", "ROUTEAGE", "STAGEAGE"}) items.emplace_back(age, "");
    // These four open a dialog when chosen on the right side, and their code tells S_RightNfy
    // which one. The entries with an empty code are stored as the words themselves.
    for (auto item : {std::pair<const char*, const char*>{"Typed value", "V"}, {"Range", "IR"}, {"List", "IL"}, {"Date", "D"}})
        items.push_back(item);
    for (auto [label, code] : items) {
        bool numeric = false;
        // The sign constants, "ZERO" and the ages count as numbers. "NUMERIC" and "BLANK" are
        // "AN", which makes S_VerifyLeftSide's handling of them under a numeric field necessary.
        for (const char* n : {"POSITIVE", "NEGATIVE", "ZERO", "TOTALAGE", "PROCESSAGE", "ROUTEAGE", "STAGEAGE"})
            numeric |= strncasecmp(label, n, std::strlen(n)) == 0;
        list.push_back({label, numeric ? "NM" : "AN", code});
    }
    return list;
}

// The work fields of the rule's category: aging fields in the aging window, the others elsewhere.
std::vector<Choice> S_ReadWorkFields(WFTINODE rule, int aging) {
    std::vector<Choice> list;
    std::string category = S_Field(rule, "WORK_CATEGORY", 0);
    while (!category.empty() && category.back() == ' ') category.pop_back();
    FILE* file = rulepad::FLD_OpenFile(category);
    if (!file) return list;
    rulepad::FldRecord record;
    while (!std::feof(file)) {
        // A record that cannot be read is skipped and the end of the file is tested again, so one
        // bad record does not end the list.
        if (rulepad::FLD_ReadRecord(file, &record) != 0) continue;
        std::string type = record.type;
        bool isAging = strcasecmp(type.c_str(), "AG") == 0;
        if (aging ? !isAging : isAging) continue;
        // By now the aging window has only "AG" records left, and these are offered as text;
        // elsewhere "WK" and "WG" are turned into text and other types keep their own.
        if (aging || strcasecmp(type.c_str(), "WK") == 0 || strcasecmp(type.c_str(), "WG") == 0) type = "AN";
        if (record.name[0]) {
            Choice c{os::Utf8Cut(record.name, 32), type, ""};
            c.values = rulepad::FLD_SplitValues(record.values);
            list.push_back(c);
        }
    }
    std::fclose(file);
    return list;
}

// "NM" and "PD" stay; any other host data type is "AN".
std::string S_HostDataType(std::string type) {
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return strcasecmp(type.c_str(), "NM") == 0 || strcasecmp(type.c_str(), "PD") == 0 ? type : "AN";
}

std::string S_RowField(WFTIROWS rows, const char* field, int row) {
    char buffer[RLX_FIELD_BUFFER_SIZE] = "";
    if (WftiGetMiscField(rows, field, buffer, 0, row, 5, nullptr) != 0) return std::string();
    std::string value = buffer;
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

// The host's work variables (data code 6) or transaction fields (data code 24) of the rule's work
// category and type, read on an instance of their own.
std::vector<Choice> S_ReadHostChoices(WFTINODE rule, int code) {
    std::vector<Choice> list;
    // The session is found by climbing from the rule through stage and process to the instance. A
    // missing link anywhere gives an empty list, not an error.
    WFTINODE stage = rule ? WftiGetRuleParent(rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    WFTIINSTANCE parent = process ? WftiGetProcessParent(process) : nullptr;
    QUORSESSION session = parent ? WftiGetQUORSession(parent) : nullptr;
    WFTIINSTANCE instance = session ? WftiCreateInstance(session, nullptr) : nullptr;
    if (!instance) return list;
    std::string category = S_Field(rule, "WORK_CATEGORY", 0), type = S_Field(rule, "WORK_TYPE", 0);
    // The extra header fields belong to the transaction field request and must be set before the
    // data is fetched.
    if (code == 24) {
        WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", "01", nullptr);
        WftiSetHeaderField(instance, "WFTI_FUNC_DATA_SIZE", "000", nullptr);
    }
    if (WftiGetWFData(instance, code, 0, "1", category.c_str(), type.c_str(), nullptr) == 0) {
        WFTIROWS rows = WftiGetWFInfoStruct(instance);
        int n = WftiGetNumRecs(instance, nullptr);
        for (int i = 0; i < n; ++i) {
            if (code == 6) {
                list.push_back({os::Utf8Cut(S_RowField(rows, "WORK_VARIABLE", i), 32), S_HostDataType(S_RowField(rows, "WORK_VAR_TYPE", i)), ""});
            } else {
                std::string location = S_RowField(rows, "FIELD_LOC", i);
                // The label carries the location in front, as in "H: TOTAL". S_StoredName takes
                // three characters off again, so the separator and that cut must change together.
                Choice c{os::Utf8Cut(location + ": " + S_RowField(rows, "FIELD_NAME", i), 32),
                         S_HostDataType(S_RowField(rows, "FIELD_TYPE", i)), ""};
                c.side = location.substr(0, 1);
                list.push_back(c);
            }
        }
    }
    // Reached whether or not the fetch succeeded, so the instance created above is ended on both
    // paths.
    WftiTerminateInstance(&instance);
    return list;
}

// The side type stored for a choice of the kind.
std::string S_SideType(int kind, const Choice& c) {
    if (kind == kKindWork) return "F";
    if (kind == kKindVariable) return "W";
    // A transaction field without a location is stored as "H".
    if (kind == kKindTransaction) return c.side.empty() ? "H" : c.side;
    if (kind == kKindAllowed) return "O";
    return "V";
}

// The name a choice stores: a transaction field's label without its location ("H: TOTAL" is
// stored as "TOTAL"); an allowed value is the value itself.
std::string S_StoredName(int kind, const Choice& c) {
    return kind == kKindTransaction && c.name.size() > 3 ? c.name.substr(3) : c.name;
}

// The answer points into the record, so it and the choices found through it hold only until that
// list is changed.
const std::vector<Choice>* S_ListOf(CondWinRec* rec, int kind) {
    if (kind == kKindTransaction) return &rec->transactionFields;
    if (kind == kKindVariable) return &rec->workVariables;
    if (kind == kKindWork) return &rec->workFields;
    if (kind == kKindConstant) return &rec->constants;
    if (kind == kKindAllowed) return &rec->allowedValues;
    return nullptr;
}

void* S_SelPanel(void* box) { return SELC_FindRelatedObject(box, "_SELPANEL", 1); }

// The position of the first button that is on, which is also its kind; -1 when none is on, as
// while allowed values are offered.
int S_PanelKind(void* panel) {
    for (int i = 0; panel && i < 4; ++i)
        if (void* b = RES_GetChild(panel, i))
            if (BUT_IsOn(b)) return i;
    return -1;
}

// Loads a box with the choices of one kind. An empty list leaves the box empty and says so in the
// status line, naming the kind by its button's text.
void S_Fill(void* box, int kind) {
    CondWinRec* rec = S_Rec(box);
    if (!rec) return;
    // A reference, so the assignment at the end records the new kind for the side this box belongs
    // to.
    int& current = box == rec->leftBox ? rec->leftKind : rec->rightKind;
    // A box that already shows the kind is left alone, since those lists do not change while the
    // window is open. Allowed values do change with the chosen work field and are loaded again. A
    // kind of -1 leaves the box as it is.
    if ((kind == current && kind != kKindAllowed) || kind < 0 || kind > kKindAllowed) return;
    while (CBOX_GetCount(box) > 0) {
        CBOX_First(box);
        CBOX_DeleteItem(box);
    }
    const std::vector<Choice>* list = S_ListOf(rec, kind);
    if (!list || list->empty()) {
        void* button = RES_GetChild(S_SelPanel(box), kind);
        std::string label = button && BUT_GetText(button) ? BUT_GetText(button) : "";
        std::string text = "There are no choices for \"" + label + "\".";
        S_StatusText(rec, text.c_str());
    } else {
        // The index goes in as the item id; S_Chosen depends on the two being equal.
        for (size_t i = 0; i < list->size(); ++i) CBOX_AppendItem(box, (*list)[i].name.c_str(), static_cast<int>(i), 0);
    }
    current = kind;
}

void S_SelectCurrent(void* box) {
    CondWinRec* rec = S_Rec(box);
    if (!rec) return;
    bool left = box == rec->leftBox;
    std::string value = S_Get(rec->node, left ? "LEFT_FIELD" : "RIGHT_FIELD");
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (value.empty()) return;
    // The node stores type and name apart while the box shows them joined, so the label is built
    // again: "H" and "TOTAL" are looked up as "H: TOTAL".
    if ((left ? rec->leftKind : rec->rightKind) == kKindTransaction)
        value = S_Get(rec->node, left ? "LEFT_FIELD_TYPE" : "RIGHT_FIELD_TYPE").substr(0, 1) + ": " + value;
    // The comparison ignores case. When no entry matches, as with a typed value, the function ends
    // without changing the selection.
    for (CBOX_First(box); CBOX_IsValid(box); CBOX_Next(box))
        if (CBOX_GetCurText(box) && strcasecmp(CBOX_GetCurText(box), value.c_str()) == 0) {
            CBOX_ClearSel(box);
            CBOX_SelectCur(box);
            return;
        }
}

// Makes the four buttons act as one choice; a kind of -1 turns all of them off.
void S_TurnOn(void* panel, int kind) {
    for (int i = 0; panel && i < 4; ++i)
        if (void* b = RES_GetChild(panel, i)) {
            if (i == kind) BUT_SetOn(b);
            else BUT_SetOff(b);
        }
}

const Choice* S_Chosen(void* box) {
    CondWinRec* rec = S_Rec(box);
    if (!rec || !CBOX_IsValid(box)) return nullptr;
    int kind = box == rec->leftBox ? rec->leftKind : rec->rightKind;
    const std::vector<Choice>* list = S_ListOf(rec, kind);
    int id = CBOX_GetCurId(box);
    // The id is checked against the list's size, so an item without a matching choice gives null
    // and the handlers change nothing.
    return list && id >= 0 && id < static_cast<int>(list->size()) ? &(*list)[static_cast<size_t>(id)] : nullptr;
}

int S_Kind(CondWinRec* rec, void* box) { return box == rec->leftBox ? rec->leftKind : rec->rightKind; }

rulepad::CondFields S_Fields(WFTINODE node);

bool S_IsNumber(const std::string& text) {
    // An empty text is not a number, so a range with a missing bound fails the numeric test.
    return !text.empty() && VALID_IsNumeric(text.c_str(), static_cast<int>(text.size()));
}

// Empties the value and the box's selection; the right side's type and data type stay in the node
// until the next right-side choice.
void S_ClearRight(CondWinRec* rec) {
    S_Set(rec->node, "RIGHT_FIELD", "");
    if (rec->rightBox) CBOX_ClearSel(rec->rightBox);
}

// After a left-side choice the right side must still fit it: a numeric field keeps only numeric
// ranges, list values and values; a text field takes no sign constants and reads a typed value as text.
void S_VerifyLeftSide(CondWinRec* rec) {
    rulepad::CondFields f = S_Fields(rec->node);
    if (S_Is(f.leftData, "NM") || S_Is(f.leftData, "PD")) {
        // Ranges and lists come first because their right field holds a code, not a value; what
        // has to fit the left side is in the record.
        if (S_Is(f.code, "IR") || S_Is(f.code, "NR")) {
            std::string from(rec->range, strnlen(rec->range, 31)), to(rec->range + 31, strnlen(rec->range + 31, 31));
            while (!from.empty() && from.back() == ' ') from.pop_back();
            while (!to.empty() && to.back() == ' ') to.pop_back();
            // One bound that is not a number clears both: "10" with "ABC" leaves an empty range,
            // and OK then asks for both values.
            if (!S_IsNumber(from) || !S_IsNumber(to)) std::fill(std::begin(rec->range), std::end(rec->range), '\0');
        } else if (S_Is(f.code, "IL") || S_Is(f.code, "NL")) {
            std::vector<std::string> kept;
            // The list loses just the values that do not fit: "1", "X", "3" becomes "1", "3".
            for (const std::string& v : rec->listValues)
                if (S_IsNumber(v)) kept.push_back(v);
            rec->listValues = kept;
        } else if (strncasecmp(f.right.c_str(), "NUMERIC", 7) == 0 || strncasecmp(f.right.c_str(), "BLANK", 5) == 0) {
            S_ClearRight(rec);
        } else if (S_Is(f.rightData, "NM") || S_Is(f.rightData, "PD")) {
        } else if (S_Is(f.rightType, "V") && S_IsNumber(f.right)) {
            S_Set(rec->node, "RIGHT_DATA_TYPE", "NM");
        } else {
            S_ClearRight(rec);
        }
    } else if (S_Is(f.leftData, "AN")) {
        if (!S_Is(f.rightData, "AN")) {
            if (S_Is(f.rightType, "V")) S_Set(rec->node, "RIGHT_DATA_TYPE", "AN");
            else if (!(S_Is(f.code, "IR") || S_Is(f.code, "NR") || S_Is(f.code, "IL") || S_Is(f.code, "NL"))) S_ClearRight(rec);
        }
        // Read again because the step above may have emptied the field. It is needed for
        // "POSITIVE", which is stored with type "V": it was just turned into "AN" like a typed
        // value and is taken out here.
        std::string right = S_Get(rec->node, "RIGHT_FIELD");
        if (strncasecmp(right.c_str(), "POSITIVE", 8) == 0 || strncasecmp(right.c_str(), "NEGATIVE", 8) == 0) S_ClearRight(rec);
    }
}

// A work field with allowed values offers them on the right side.
void S_OfferAllowedValues(CondWinRec* rec, const std::vector<std::string>& values) {
    rec->allowedValues.clear();
    for (const std::string& v : values) rec->allowedValues.push_back({v, "AN", ""});
    if (!rec->rightBox) return;
    // No radio button stands for allowed values, so all are turned off; pressing one of them
    // brings the usual choices back.
    S_TurnOn(S_SelPanel(rec->rightBox), -1);
    S_Fill(rec->rightBox, kKindAllowed);
    S_SelectCurrent(rec->rightBox);
}

void S_RedrawCondition(CondWinRec* rec);

int S_LeftNfy(void* box, int event) {
    int rc = CBOX_DefNfy(box, event);
    CondWinRec* rec = S_Rec(box);
    if (event != KEV_CHOICE_MADE || !rec) return rc;
    const Choice* c = S_Chosen(box);
    if (!c) return rc;
    int kind = S_Kind(rec, box);
    // The three fields must be in the node before S_VerifyLeftSide, which reads the condition back
    // from there.
    S_Set(rec->node, "LEFT_FIELD", S_StoredName(kind, *c));
    S_Set(rec->node, "LEFT_FIELD_TYPE", S_SideType(kind, *c));
    S_Set(rec->node, "LEFT_DATA_TYPE", c->dataType);
    // The status 'C' is what S_AcceptCondition looks for; a choice that does not set it would be
    // dropped on OK.
    WftiSetWFNodeStatus(rec->node, 'C');
    S_VerifyLeftSide(rec);
    // The choice still points into the work fields here, so rebuilding the allowed values does not
    // touch the values passed along.
    if (kind == kKindWork && !c->values.empty()) S_OfferAllowedValues(rec, c->values);
    S_RedrawCondition(rec);
    return rc;
}

rulepad::CondFields S_Fields(WFTINODE node);

// The window's own list shows the condition as it stands: its left side (a transaction field with
// its location), its operator and its right side (a range or list with the values being edited).
void S_RedrawCondition(CondWinRec* rec) {
    void* window = rec && rec->leftBox ? VOBJ_GetWindow(rec->leftBox) : nullptr;
    void* panel = window ? RES_GetChild(window, 0) : nullptr;
    void* lbox = panel ? RES_GetChild(panel, 0) : nullptr;
    if (!lbox) return;
    rulepad::CondView view{S_Get(rec->node, "CONDITION_CODE"), S_Get(rec->node, "RIGHT_FIELD"), {}};
    std::string code = view.code.substr(0, 2);
    if (code == "IR" || code == "NR") {
        // The length limit of 31 keeps a full from-slot from running on into the to-value.
        view.items = {std::string(rec->range, strnlen(rec->range, 31)), std::string(rec->range + 31, strnlen(rec->range + 31, 31))};
    } else if (code == "IL" || code == "NL") {
        view.items = rec->listValues;
    }
    LBOX_Clear(lbox);
    // The sides take the room a field's name or a value needs; the operator is short.
    for (auto [column, width] : {std::pair{1, 220}, std::pair{2, 90}, std::pair{3, 230}}) LBOX_SetColWidth(lbox, column, width);
    int col = 1;
    for (const char* field : {"LEFT_FIELD", "CONDITION_CODE", "RIGHT_FIELD"}) {
        std::string value = S_Get(rec->node, field);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        std::string text = rulepad::CondValueText(view, value, field);
        if (std::strcmp(field, "CONDITION_CODE") != 0) {
            std::string type = S_Get(rec->node, std::strcmp(field, "LEFT_FIELD") == 0 ? "LEFT_FIELD_TYPE" : "RIGHT_FIELD_TYPE");
            // The location is put in front after CondValueText, which has to see the bare value to
            // recognize codes and constants.
            if ((S_Is(type, "H") || S_Is(type, "L")) && !value.empty()) text = type.substr(0, 1) + ": " + text;
        }
        LBOX_SetText(lbox, 1, col++, text.c_str());
    }
}


void S_SetRightSide(CondWinRec* rec, std::string value, const std::string& dataType, std::string side) {
    // "LI" is a marker inside the window and is not stored: such a constant is written in capitals
    // with type "V", the same type a typed value has.
    if (side == "LI") {
        for (char& ch : value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        side = "V";
    }
    S_Set(rec->node, "RIGHT_FIELD", value);
    S_Set(rec->node, "RIGHT_FIELD_TYPE", side);
    S_Set(rec->node, "RIGHT_DATA_TYPE", dataType);
}

// After a right-side choice: a constant takes "IS"/"NT"; a typed text takes "="/"<>" for
// "IS"/"NT"; any other right side leaves no "IS"/"NT" operator.
void S_VerifyRightSide(CondWinRec* rec) {
    rulepad::CondFields f = S_Fields(rec->node);
    bool rangeOrList = S_Is(f.code, "IR") || S_Is(f.code, "NR") || S_Is(f.code, "IL") || S_Is(f.code, "NL");
    bool constant = rulepad::IsConstant(f.right);
    // A constant can only be asked with "is" or "is not", so a comparison is translated: "NE",
    // "NR" and "NL" become "NT", anything else, such as "GT", becomes "IS".
    if (constant && !S_Is(f.code, "IS") && !S_Is(f.code, "NT")) {
        bool negative = S_Is(f.code, "NE") || S_Is(f.code, "NR") || S_Is(f.code, "NL");
        rec->op = negative ? "NT" : "IS";
        S_Set(rec->node, "CONDITION_CODE", rulepad::ConditionCodeFor(S_Fields(rec->node), rec->op));
    }
    // Uses the code as it was before the change above, so it also ends the work for a new range or
    // list, whose code S_RightNfy has just written.
    if (rangeOrList || constant) return;
    bool typedText = S_Is(f.rightType, "V") && S_Is(S_Get(rec->node, "RIGHT_DATA_TYPE"), "AN");
    if (typedText && (rec->op == "IS" || rec->op == "NT")) {
        rec->op = rec->op == "IS" ? "EQ" : "NE";
        S_Set(rec->node, "CONDITION_CODE", rec->op);
    } else if (!typedText && (rec->op == "IS" || rec->op == "NT")) {
        rec->op.clear();
        S_Set(rec->node, "CONDITION_CODE", "");
    }
}

int S_RightNfy(void* box, int event) {
    int rc = CBOX_DefNfy(box, event);
    CondWinRec* rec = S_Rec(box);
    if (event != KEV_CHOICE_MADE || !rec) return rc;
    const Choice* c = S_Chosen(box);
    if (!c) return rc;
    int kind = S_Kind(rec, box);
    // For a constant the side is its item code, or "LI" when it has none; the other kinds give the
    // side type to store. The branches below depend on this one value.
    std::string side = kind == kKindConstant ? (c->code.empty() ? "LI" : c->code) : S_SideType(kind, *c);
    if (side == "IR" || side == "NR") {
        // The negation of the current operator carries over: "NT" or "NE" gives "NR", while "IS",
        // "GT" or no operator gives "IR".
        std::string code = rec->op == "IS" ? "IR" : rec->op == "NT" || rec->op == "NE" ? "NR" : side;
        // The dialog works on the record's own buffer. The node is written only on the answer 1,
        // and the code goes into the right field too so that the field is not blank.
        if (RANGE_Run(rec->range) == 1) {
            S_Set(rec->node, "CONDITION_CODE", code);
            S_Set(rec->node, "RIGHT_FIELD", code);
            S_Set(rec->node, "RIGHT_FIELD_TYPE", "");
            S_Set(rec->node, "RIGHT_DATA_TYPE", "");
            WftiSetWFNodeStatus(rec->node, 'C');
        }
    } else if (side == "IL" || side == "NL") {
        std::string code = rec->op == "IS" ? "IL" : rec->op == "NT" || rec->op == "NE" ? "NL" : side;
        if (CLIST_Run(&rec->listValues) == 1) {
            S_Set(rec->node, "CONDITION_CODE", code);
            S_Set(rec->node, "RIGHT_FIELD", code);
            S_Set(rec->node, "RIGHT_FIELD_TYPE", "");
            S_Set(rec->node, "RIGHT_DATA_TYPE", "");
            WftiSetWFNodeStatus(rec->node, 'C');
        }
    } else if (side == "D") {
        std::string date = S_Get(rec->node, "RIGHT_FIELD");
        if (WDATE_Run(&date) == 1) S_SetRightSide(rec, date, c->dataType, "D");
    } else if (side == "V") {
        std::string stored = S_Get(rec->node, "RIGHT_FIELD");
        std::string text;
        // Only an earlier typed value is offered for editing. Constants share the type "V", so
        // they have to be ruled out by name, or the dialog would open with "BLANK" in it.
        if (!rulepad::IsConstant(stored) && S_Is(S_Get(rec->node, "RIGHT_FIELD_TYPE"), "V")) {
            text = stored;
            while (!text.empty() && text.back() == ' ') text.pop_back();
        }
        if (WVAL_Run(&text) == 1)
            S_SetRightSide(rec, text, VALID_IsNumeric(text.c_str(), static_cast<int>(text.size())) ? "NM" : "AN", "V");
    } else {
        S_SetRightSide(rec, S_StoredName(kind, *c), c->dataType, side);
    }
    WftiSetWFNodeStatus(rec->node, 'C');
    // Comes after the fields are written, since it reads them from the node and may change the
    // operator, which the redraw then shows.
    S_VerifyRightSide(rec);
    S_RedrawCondition(rec);
    return rc;
}

rulepad::CondFields S_Fields(WFTINODE node) {
    return {S_Get(node, "LEFT_FIELD"), S_Get(node, "LEFT_FIELD_TYPE"), S_Get(node, "LEFT_DATA_TYPE"), S_Get(node, "CONDITION_CODE"),
            S_Get(node, "RIGHT_FIELD"), S_Get(node, "RIGHT_FIELD_TYPE"), S_Get(node, "RIGHT_DATA_TYPE")};
}

int S_OperatorNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    CondWinRec* rec = S_Rec(button);
    if (event != KEV_PRESS || !rec) return rc;
    S_StatusText(rec, nullptr);
    // The button's resource name is the operator code itself, so the names in the window's
    // resource must be the codes.
    std::string code = RES_GetName(button) ? RES_GetName(button) : "";
    rulepad::CondFields f = S_Fields(rec->node);
    bool isOrNot = code == "IS" || code == "NT";
    bool oldRange = S_Is(f.code, "IR") || S_Is(f.code, "NR");
    bool oldList = S_Is(f.code, "IL") || S_Is(f.code, "NL");
    bool rightConstant = rulepad::IsConstant(f.right);
    // Only "is" and "is not" keep a range or a list; any other operator starts the right side again.
    if (!isOrNot && oldRange) {
        std::fill(std::begin(rec->range), std::end(rec->range), '\0');
        S_ClearRight(rec);
    }
    if (!isOrNot && oldList) {
        rec->listValues.clear();
        S_ClearRight(rec);
    }
    // Constants go with "is" and "is not", plain values with comparisons. Going from "IS" "BLANK"
    // to "GT" empties the right side, and so does going from "EQ" "100" to "IS"; a change between
    // "IS" and "NT" keeps it.
    if ((!isOrNot && rightConstant) || (isOrNot && !rightConstant && !oldRange && !oldList)) S_ClearRight(rec);
    rec->op = code;
    // The fields are read again because the right side may just have been emptied. With a range
    // stored as "IR", pressing "NT" writes "NR" and the bounds stay.
    S_Set(rec->node, "CONDITION_CODE", rulepad::ConditionCodeFor(S_Fields(rec->node), code));
    WftiSetWFNodeStatus(rec->node, 'C');
    S_RedrawCondition(rec);
    return rc;
}

// Answers 1 when the window may close and 0 when it must stay open. It checks first, inserts the
// new node, removes the old list items, adds the new ones and finally deletes the old condition.
int S_AcceptCondition(void* window) {
    CondWinRec* rec = static_cast<CondWinRec*>(RES_GetClient(window));
    // Nothing was chosen, so the list stays as it is and the window closes as with a successful
    // OK.
    if (WftiGetWFNodeStatus(rec->node) != 'C') return 1;
    rulepad::CondFields f = S_Fields(rec->node);
    std::string from = rec->range, to = rec->range + 31;
    // The check has to run before AcceptConstants: "BLANK" on the right counts as filled now, but
    // becomes an empty field afterwards and would be refused.
    std::string problem = rulepad::AcceptProblem(f, from, to, rec->listValues.size());
    if (!problem.empty()) {
        S_StatusText(rec, problem.c_str());
        return 0;
    }
    WFTINODE rule = WftiGetWFNodeParent(rec->node);
    HlLst* conditions = WftiGetRuleConditions(rule);
    // A failed insertion leaves the window open with the old condition still in the list and the
    // constants not yet translated.
    if (WftiInsertNode(conditions, rec->element, rec->node, rule, nullptr) != 0) return 0;
    rulepad::AcceptConstants(&f, rec->op);
    S_Set(rec->node, "CONDITION_CODE", f.code);
    S_Set(rec->node, "RIGHT_FIELD", f.right);
    S_Set(rec->node, "LEFT_FIELD", f.left);
    // The old condition's list items, nodes of type 3 directly behind it, go before the new ones
    // are added. The next pointer is read again after each deletion.
    if (rec->element)
        while (rec->element->next && WftiGetWFNodeType(static_cast<WFTINODE>(rec->element->next->data)) == 3)
            WftiDeleteNode(conditions, rec->element->next, nullptr);
    bool range = S_Is(f.code, "IR") || S_Is(f.code, "NR") || S_Is(f.right, "IR") || S_Is(f.right, "NR");
    bool list = !range && (S_Is(f.code, "IL") || S_Is(f.code, "NL"));
    if (range || list) {
        // A range's two list items (from-value first) or the list's values follow the condition.
        HlLstElt* anchor = nullptr;
        // Finds the new node itself in the list and remembers what follows it; the anchor is null
        // when the condition is the last element.
        for (HlLstElt* e = conditions->head; e; e = e->next)
            if (e->data == rec->node) anchor = e->next;
        std::vector<std::string> values = range ? std::vector<std::string>{from, to} : rec->listValues;
        for (const std::string& value : values) {
            WFTINODE item = WftiCreateNode(rule, "WLST", 3, nullptr);
            // A list item takes its category, type and security codes from the rule, with a blank
            // where the rule has none.
            for (const char* field : {"WORK_CATEGORY", "WORK_TYPE", "SEC1_CODE", "SEC2_CODE"}) {
                std::string v = S_Field(rule, field, 0);
                WftiSetMiscField(item, field, v.empty() ? " " : v.c_str(), 0, 0, 1, nullptr);
            }
            WftiSetMiscField(item, "LIST_ITEM", value.c_str(), 0, 0, 2, nullptr);
            // An item that did not get into the list belongs to nobody else, so it is destroyed
            // here.
            if (WftiInsertNode(conditions, anchor, item, rule, nullptr) != 0) WftiDestroyWFNode(item);
        }
    }
    // The old condition is deleted last because it marked the place of the new one and may also be
    // the anchor used for the list items.
    if (rec->element) WftiDeleteNode(conditions, rec->element, nullptr);
    WftiSetRuleStatus(rule, 'C');
    return 1;
}

int S_OKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_WindowOf(button);
    // An earlier message is removed before the check, so whatever is in the status line afterwards
    // comes from this attempt.
    S_StatusText(S_Rec(button), nullptr);
    if (S_AcceptCondition(window)) WIN_EndModal(window, 0);
    return rc;
}

int S_CancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) {
        S_StatusText(S_Rec(button), nullptr);
        // The choices made so far are already in the node and are not taken back; the answer 1 is
        // what tells this from OK.
        WIN_EndModal(S_WindowOf(button), 1);
    }
    return rc;
}

// Closing the window (its close box, or Escape) is Cancel: its answer for OK is 0, the answer a
// closed modal window otherwise gives, so the close is answered here.
int S_WindowNfy(void* window, int event) {
    if (event == KEV_CONTROL_MENU && MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
        S_StatusText(S_Rec(window), nullptr);
        WIN_EndModal(window, 1);
        return 1;
    }
    return WIN_DefNfy(window, event);
}

// Clears the status line only; the condition's fields stay as they are.
int S_ClearNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) S_StatusText(S_Rec(button), nullptr);
    return rc;
}

int S_SelButtonNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    CondWinRec* rec = S_Rec(button);
    if (event != KEV_PRESS || !rec) return rc;
    S_StatusText(rec, nullptr);
    void* panel = RES_GetParent(button);
    // The pressed button's position is its kind. The others are turned off first, because
    // S_PanelKind below takes the first button that is on.
    S_TurnOn(panel, [&] {
        for (int i = 0; i < 4; ++i)
            if (RES_GetChild(panel, i) == button) return i;
        return -1;
    }());
    void* box = SELC_FindRelatedObject(panel, "_SELPANEL", 0);
    if (box) {
        S_Fill(box, S_PanelKind(panel));
        S_SelectCurrent(box);
    }
    return rc;
}

}  // namespace

// Finds a sibling by name: direction 1 goes from "SIDE" to "SIDE_SELPANEL", any other direction
// from "SIDE_SELPANEL" back to "SIDE". A box and its panel must therefore share a parent and keep
// to this naming.
void* SELC_FindRelatedObject(void* object, const char* suffix, int direction) {
    void* parent = object ? RES_GetParent(object) : nullptr;
    if (!parent || !suffix || std::string(suffix).find_first_not_of(' ') == std::string::npos) return nullptr;
    std::string name = RES_GetName(object) ? RES_GetName(object) : "";
    std::string wanted;
    if (direction == 1) {
        wanted = name + suffix;
    } else {
        size_t at = name.find(suffix);
        if (at == std::string::npos) return nullptr;
        wanted = name.substr(0, at);
    }
    for (int i = 0; void* child = RES_GetChild(parent, i); ++i)
        if (RES_GetName(child) && wanted == RES_GetName(child)) return child;
    return nullptr;
}

namespace {

// The radio button a stored side type turns on: "F" work fields, "W" work variables, "H" or "L"
// transaction fields, anything else constants.
int S_KindOfType(const std::string& type) {
    char c = type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    return c == 'F' ? kKindWork : c == 'W' ? kKindVariable : c == 'H' || c == 'L' ? kKindTransaction : kKindConstant;
}

// Work fields stand in for a kind whose radio button cannot be chosen.
int S_KindOfSide(void* edit, int side, int kind) {
    void* b = RES_GetChild(RES_GetChild(edit, side), kind);
    return b && VOBJ_IsEnabled(b) && VOBJ_IsEditable(b) ? kind : kKindWork;
}

}  // namespace

// Runs the window for one condition and returns 0 for OK and 1 for cancel or a window that could
// not be loaded. The node is edited in place; the element is the condition's present place in the
// rule's list, or null when there is none.
int COND_LoadDisplayCondition(WFTINODE node, HlLstElt* element, int aging) {
    void* window = WIN_Load("WFCond", aging ? "AgeCondWin" : "CondWin");
    if (!window) return 1;
    // Owned by this function: the window only borrows it as its client until the modal run is
    // over.
    auto* rec = new CondWinRec;
    RES_SetClient(window, rec);
    rec->node = node;
    rec->element = element;
    rec->aging = aging;
    // The controls are found by position, so the order of the children in the window's resource
    // must match the indexes used here. In the edit panel, 0 and 1 are the selection panels, 2 and
    // 3 the boxes, and 4 to 11 the operator buttons.
    void* edit = RES_GetChild(window, 1);
    rec->leftBox = RES_GetChild(edit, 2);
    rec->rightBox = RES_GetChild(edit, 3);
    rec->status = RES_GetChild(window, 5);
    RES_SetNfy(rec->leftBox, S_LeftNfy);
    RES_SetNfy(rec->rightBox, S_RightNfy);
    for (int i = 0; i < 8; ++i) RES_SetNfy(RES_GetChild(edit, 4 + i), S_OperatorNfy);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 4; ++i) RES_SetNfy(RES_GetChild(RES_GetChild(edit, side), i), S_SelButtonNfy);
    RES_SetNfy(RES_GetChild(window, 2), S_OKNfy);
    RES_SetNfy(RES_GetChild(window, 3), S_CancelNfy);
    RES_SetNfy(RES_GetChild(window, 4), S_ClearNfy);
    RES_SetNfy(window, S_WindowNfy);
    // The stored condition as the window shows it: a blank "EQ"/"NE" is "IS"/"NT" "BLANK".
    std::string code = S_Get(node, "CONDITION_CODE").substr(0, 2);
    std::string right = S_Get(node, "RIGHT_FIELD");
    rec->op = code;
    if ((code == "IR" || code == "NR") && element) {
        HlLstElt* e = element->next;
        // The bounds are the two list items behind the condition, from-value first; a missing one
        // leaves its slot empty.
        for (char* slot : {rec->range, rec->range + 31}) {
            if (e && WftiGetWFNodeType(static_cast<WFTINODE>(e->data)) == 3) {
                std::string v = S_Get(static_cast<WFTINODE>(e->data), "LIST_ITEM");
                while (!v.empty() && v.back() == ' ') v.pop_back();
                os::Utf8CopyTo(slot, 31, v);
            }
            e = e ? e->next : nullptr;
        }
    }
    if ((code == "IL" || code == "NL") && element)
        for (HlLstElt* e = element->next; e && WftiGetWFNodeType(static_cast<WFTINODE>(e->data)) == 3; e = e->next) {
            std::string v = S_Get(static_cast<WFTINODE>(e->data), "LIST_ITEM");
            while (!v.empty() && v.back() == ' ') v.pop_back();
            rec->listValues.push_back(v);
        }
    if (code == "IR" || code == "IL") rec->op = "IS";
    if (code == "NR" || code == "NL") rec->op = "NT";
    // AcceptConstants turns this round again: "EQ" with a blank right side is shown as "IS"
    // "BLANK", and accepting that gives "EQ" with an empty field.
    if ((code == "EQ" || code == "NE") && right.find_first_not_of(' ') == std::string::npos) {
        S_Set(node, "RIGHT_FIELD", "BLANK");
        rec->op = code == "EQ" ? "IS" : "NT";
        S_Set(node, "CONDITION_CODE", rec->op);
    }
    // Set after the rewriting above, so that opening the window does not count as a change; from
    // here on the user's choices set 'C'.
    WftiSetWFNodeStatus(node, ' ');
    // Work variables and transaction fields come from the host; the aging window offers neither.
    WFTINODE rule = WftiGetWFNodeParent(node);
    if (!aging) {
        rec->workVariables = S_ReadHostChoices(rule, 6);
        rec->transactionFields = S_ReadHostChoices(rule, 24);
    }
    rec->workFields = S_ReadWorkFields(rule, aging);
    rec->constants = S_Constants(aging);
    WIN_Init(window);
    for (int side = 0; side < 2; ++side)
        for (int kind : {kKindTransaction, kKindVariable})
            if (void* b = RES_GetChild(RES_GetChild(edit, side), kind)) {
                // Must come before the buttons are turned on, because S_KindOfSide asks whether a
                // button can be chosen and otherwise falls back to work fields.
                if (aging) VOBJ_SetEditable(b, 0);
                else if (S_ListOf(rec, kind)->empty()) VOBJ_Disable(b);
            }
    std::string leftType = S_Get(node, "LEFT_FIELD_TYPE"), rightType = S_Get(node, "RIGHT_FIELD_TYPE");
    // A condition without a left side starts with transaction fields, or with work fields in the
    // aging window.
    bool leftBlank = leftType.find_first_not_of(' ') == std::string::npos;
    S_TurnOn(RES_GetChild(edit, 0), S_KindOfSide(edit, 0, leftBlank ? (aging ? kKindWork : kKindTransaction) : S_KindOfType(leftType)));
    S_TurnOn(RES_GetChild(edit, 1), S_KindOfSide(edit, 1, S_KindOfType(rightType)));
    // The left box comes last, so if neither side has choices, the message that remains is the
    // left side's.
    for (void* box : {rec->rightBox, rec->leftBox}) {
        S_Fill(box, S_PanelKind(S_SelPanel(box)));
        S_SelectCurrent(box);
    }
    S_RedrawCondition(rec);
    int result = static_cast<int>(WIN_RunModal(window));
    // The client is taken away before the record is deleted, so a notification that arrives while
    // the window closes finds null in S_Rec and not freed memory.
    RES_SetClient(window, nullptr);
    delete rec;
    WIN_Close(window);
    return result;
}

int S_RuleDateFlagButNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    STBAR_UnHighLightMsg();
    STBAR_SetMessage1("");
    // Climbs from the button to the rules window. Without one the message is still cleared, but no
    // rule is marked as changed.
    void* window = button;
    while (window && !S_IsRulesDefWin(window)) window = RES_GetParent(window);
    if (!window) return rc;
    RULE_MarkRuleChanged(window);
    RULE_SetApplyRevertState(window);
    return rc;
}
