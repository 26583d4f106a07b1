// The pages of the data-bound widgets: check button (host values, labels and flags), combo box
// (items with their map strings), grid list box (its column specifications) and panel list
// (component, details and alternative views).
#include "panelforge/panelforge.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"
#include "platform/os/utf8.h"

namespace {

REDIT_PageReg g_ccbutReg, g_ccboxReg, g_clboxReg, g_pnlstReg;

// ---- Check button ------------------------------------------------------------------------------

struct S_ButText {
    const char* widget;
    const char* attr;
    const char* (*get)(void*);
    void (*set)(void*, const char*);
};
const S_ButText kButTexts[] = {
    {"OnValue", "OnValue", CCBUT_GetOnValue, CCBUT_SetOnValue},
    {"OnLabel", "OnLabel", CCBUT_GetOnLabel, CCBUT_SetOnLabel},
    {"OffValue", "OffValue", CCBUT_GetOffValue, CCBUT_SetOffValue},
    {"OffLabel", "OffLabel", CCBUT_GetOffLabel, CCBUT_SetOffLabel},
};

int S_CCButPage(void* page, int event) {
    void* button = REDIT_GetResource(page);
    if (button && event >= REDIT_EV_LOAD && event <= REDIT_EV_COMPARE) {
        for (const S_ButText& t : kButTexts) {
            const char* stored = t.get(button);
            std::string shown = pf::Text(page, t.widget);
            if (event == REDIT_EV_LOAD) pf::SetText(page, t.widget, stored ? stored : "");
            if (event == REDIT_EV_STORE) {
                t.set(button, shown.c_str());
                REDIT_SetEditedAttr(button, t.attr, shown.c_str());   // the resource keeps the text
            }
            if (event == REDIT_EV_COMPARE && shown != (stored ? stored : "")) pf::Modified(page);
        }
        bool prot = pf::Checked(page, "Protected"), initial = pf::Checked(page, "InitiallyChecked");
        if (event == REDIT_EV_LOAD) {
            pf::SetChecked(page, "Protected", CCBUT_IsProtected(button) != 0);
            pf::SetChecked(page, "InitiallyChecked", CCBUT_IsInitiallyChecked(button) != 0);
        }
        if (event == REDIT_EV_STORE) {
            CCBUT_SetProtected(button, prot ? 1 : 0);
            CCBUT_SetInitiallyChecked(button, initial ? 1 : 0);
        }
        if (event == REDIT_EV_COMPARE &&
            (prot != (CCBUT_IsProtected(button) != 0) || initial != (CCBUT_IsInitiallyChecked(button) != 0)))
            pf::Modified(page);
    }
    return pf::Base(CCBUT_Class(), page, event);
}

// ---- Combo box ---------------------------------------------------------------------------------

// The item table kept while the page is open: labels and map strings by item position.
struct CCBoxTable {
    std::vector<std::string> labels, maps;
};
struct CCBoxPrivate {
    CCBoxTable* table;
};

CCBoxTable* S_Table(void* page) {
    auto* p = static_cast<CCBoxPrivate*>(REDIT_GetPrivate(page));
    return p ? p->table : nullptr;
}

void S_ShowItems(void* page) {
    CCBoxTable* t = S_Table(page);
    void* list = pf::Widget(page, "Items");
    if (!t || !list) return;
    LBOX_Clear(list);
    for (size_t i = 0; i < t->labels.size(); ++i) {
        LBOX_SetText(list, static_cast<int>(i) + 1, 1, t->labels[i].c_str());
        LBOX_SetText(list, static_cast<int>(i) + 1, 2, t->maps[i].c_str());
    }
}

void S_LoadItems(void* page, void* box) {
    CCBoxTable* t = S_Table(page);
    t->labels.clear();
    t->maps.clear();
    int cursor = CBOX_IsValid(box) ? CBOX_GetCurIndex(box) : -1;
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        CBOX_GoToIndex(box, i);
        VStr* value = CCBOX_GetItemOnValue(box);
        const char* map = value ? VSTR_GetStr(value) : nullptr;
        t->labels.push_back(CBOX_GetCurText(box));
        t->maps.push_back(map ? map : "");
    }
    CBOX_GoToIndex(box, cursor);
    S_ShowItems(page);
}

// The box's items become the table's labels, its values the map strings, item by item.
void S_StoreItems(void* page, void* box) {
    CCBoxTable* t = S_Table(page);
    while (CBOX_GetCount(box) > 0) {
        CBOX_GoToIndex(box, 0);
        CBOX_DeleteItem(box);
    }
    for (size_t i = 0; i < t->labels.size(); ++i) CBOX_AppendItem(box, t->labels[i].c_str(), static_cast<int>(i) + 1, 0);
    auto* rec = static_cast<CCBoxRec*>(box);
    while (rec->values && ARR_Count(rec->values) > static_cast<int>(t->labels.size())) {
        int last = ARR_Count(rec->values) - 1;
        VSTR_Dispose(static_cast<VStr*>(ARR_Get(rec->values, last)));
        ARR_Delete(rec->values, last);
    }
    for (size_t i = 0; i < t->maps.size(); ++i) {
        CBOX_GoToIndex(box, static_cast<int>(i));
        VStr* value = VSTR_NewFromStr(t->maps[i].c_str());
        CCBOX_SetItemOnValue(box, value);
        VSTR_Dispose(value);
    }
    CBOX_GoToIndex(box, t->labels.empty() ? -1 : 0);
}

// Insert before, insert after and delete on the item list; the map strings move with their items.
// The label of a new item comes from the text "Label"; "SetMap" sets the current row's map string.
int S_CCBoxButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    CCBoxTable* t = S_Table(page);
    void* list = pf::Widget(page, "Items");
    if (!t || !list) return 1;
    int row = LBOX_GetCurRow(list);
    int count = static_cast<int>(t->labels.size());
    const char* name = RES_GetName(button);
    auto is = [&](const char* n) { return STR_CompareNoCase(name, n) == 0; };
    if (is("InsertBefore") || is("InsertAfter")) {
        int at = row < 1 || row > count ? (is("InsertBefore") ? 0 : count) : is("InsertBefore") ? row - 1 : row;
        t->labels.insert(t->labels.begin() + at, pf::Text(page, "Label"));
        t->maps.insert(t->maps.begin() + at, "");
        S_ShowItems(page);
        LBOX_SetCurCell(list, at + 1, 1);
    } else if (is("DeleteItem") && row >= 1 && row <= count) {
        t->labels.erase(t->labels.begin() + row - 1);
        t->maps.erase(t->maps.begin() + row - 1);
        S_ShowItems(page);
        if (count > 1) LBOX_SetCurCell(list, row < count ? row : count - 1, 1);
    } else if (is("SetMap")) {
        if (count == 0) {
            ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("There are no labels!  Cannot edit QUOR map strings...");
            ALRTW_Process(alert, nullptr);
            ALRTW_Release(alert);
        } else if (row >= 1 && row <= count) {
            std::string map = pf::Text(page, "MapString");
            // A map string holds fewer than 256 characters; a longer one is refused and told.
            size_t chars = os::Utf8Count(map);
            if (chars < 256) {
                t->maps[static_cast<size_t>(row) - 1] = map;
            } else {
                std::string text = "A map string holds at most 255 characters; this one has " + std::to_string(chars) +
                                   ". The item keeps its map string.";
                ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
                ALRTW_Process(alert, nullptr);
                ALRTW_Release(alert);
            }
            S_ShowItems(page);
            LBOX_SetCurCell(list, row, 2);
        }
    }
    pf::Modified(page);
    return 1;
}

int S_CCBoxPage(void* page, int event) {
    void* box = REDIT_GetResource(page);
    auto* p = static_cast<CCBoxPrivate*>(REDIT_GetPrivate(page));
    if (event == 0) {
        int result = pf::Base(CCBOX_Class(), page, event);
        if (p) p->table = new CCBoxTable;
        for (const char* name : {"InsertBefore", "InsertAfter", "DeleteItem", "SetMap"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_CCBoxButton);
        return result;
    }
    if (box && p && p->table) {
        if (event == REDIT_EV_LOAD) S_LoadItems(page, box);
        if (event == REDIT_EV_STORE) {
            int result = pf::Base(CCBOX_Class(), page, event);
            S_StoreItems(page, box);
            return result;
        }
        if (event == REDIT_EV_COMPARE) pf::Modified(page);
    }
    if (event == 1 && p) {
        delete p->table;
        p->table = nullptr;
    }
    return pf::Base(CCBOX_Class(), page, event);
}

// ---- Grid list box -----------------------------------------------------------------------------

struct CLBoxPrivate {
    DynArray* specs;   // the grid's column specifications while the page is open
};

// The header as one line: each line end shown as \n, cut after 251 characters with "...".
std::string S_HeaderCell(const char* header) {
    std::string shown;
    for (const char* c = header; c && *c; ++c) shown += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return os::Utf8Count(shown) > 251 ? os::Utf8Cut(shown, 251) + "..." : shown;
}

// The fields of a column: the one field of a simple column, else each followed by "!", ending
// in "..." where the next would not fit.
std::string S_FieldsCell(void* spec, bool simple) {
    if (simple) return COLSP_GetField(spec, 0) ? COLSP_GetField(spec, 0) : "";
    std::string shown;
    for (int i = 0; i < ARR_Count(COLSP_GetTERMPRESSFields(spec)); ++i) {
        const char* field = COLSP_GetField(spec, i);
        std::string next = std::string(field ? field : "") + "!";
        if (shown.size() + next.size() > 252) return shown + "...";
        shown += next;
    }
    return shown;
}

// The nine cells of a column specification's row in the grid page's list.
std::vector<std::string> S_ColumnCells(void* spec) {
    char name[257];
    const char* type = COLSP_GetTypeStr(spec);
    char code = type ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))) : 0;
    const char* label = code == 'N' ? "Simple" : code == 'D' ? "Date" : code == '8' ? "8-Date" : code == 'Y' ? "Complex" : "";
    bool simple = code == 'N';
    const char* field = COLSP_GetFieldName(spec);
    const char* mask = COLSP_GetMaskString(spec);
    std::string width = std::to_string(simple ? COLSP_GetEditWidth(spec) : static_cast<int>(mask ? os::Utf8Count(mask) : 0));
    return {RES_GetFullName(spec, name, sizeof name) ? name : "", field ? field : "", S_HeaderCell(COLSP_GetHeader(spec)),
            COLSP_GetKey(spec) ? "Yes" : "No", COLSP_GetProtected(spec) ? "Yes" : "No", label, S_FieldsCell(spec, simple),
            simple ? "<n.a.>" : (mask ? mask : ""), width};
}

void S_ShowColumns(void* page) {
    auto* p = static_cast<CLBoxPrivate*>(REDIT_GetPrivate(page));
    void* list = pf::Widget(page, "Columns");
    if (!p || !list) return;
    LBOX_Clear(list);   // the headings and the column widths are the page resource's
    for (int i = 0; i < ARR_Count(p->specs); ++i) {
        LBOX_SetText(list, i + 1, 0, std::to_string(i + 1).c_str());
        void* spec = ARR_Get(p->specs, i);
        if (!spec) continue;
        std::vector<std::string> cells = S_ColumnCells(spec);
        for (size_t c = 0; c < cells.size(); ++c) LBOX_SetText(list, i + 1, static_cast<int>(c) + 1, cells[c].c_str());
    }
    pf::SetText(page, "Count", std::to_string(ARR_Count(p->specs)).c_str());
}

// Insert before / after the current row the specification chosen in "ColSpec"; delete the current row.
int S_CLBoxButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    auto* p = static_cast<CLBoxPrivate*>(REDIT_GetPrivate(page));
    void* list = pf::Widget(page, "Columns");
    if (!p || !list) return 1;
    int row = LBOX_GetCurRow(list);
    int count = ARR_Count(p->specs);
    if (STR_CompareNoCase(RES_GetName(button), "EditColumn") == 0) {
        // The row's column specification opens on its own page over this one.
        char full[257];
        void* spec = row >= 1 && row <= count ? ARR_Get(p->specs, row - 1) : nullptr;
        if (spec && RES_GetFullName(spec, full, sizeof full)) REDIT_OpenPage(full);
        return 1;
    }
    if (STR_CompareNoCase(RES_GetName(button), "DeleteColumn") == 0) {
        if (row >= 1 && row <= count) ARR_Delete(p->specs, row - 1);
    } else {
        void* choice = pf::Widget(page, "ColSpec");
        void* spec = choice && CBOX_IsValid(choice) ? RES_FindByFullName(CBOX_GetCurText(choice)) : nullptr;
        if (!spec) return 1;
        bool after = STR_CompareNoCase(RES_GetName(button), "InsertAfter") == 0;
        int at = count == 0 || row < 1 ? 0 : after ? row : row - 1;
        if (at > count) at = count;
        int index = ARR_Append(p->specs, sizeof(void*));
        for (int i = index; i > at; --i) ARR_Set(p->specs, i, ARR_Get(p->specs, i - 1));
        ARR_Set(p->specs, at, spec);
        row = at + 1;   // the inserted row becomes the current one
    }
    S_ShowColumns(page);
    if (row > ARR_Count(p->specs)) row = ARR_Count(p->specs);
    if (row >= 1) {
        LBOX_SetCurCell(list, row, 1);
        LBOX_SelectCell(list, row, 1, 1);
    }
    pf::Modified(page);
    return 1;
}

int S_CLBoxPage(void* page, int event) {
    void* grid = REDIT_GetResource(page);
    auto* p = static_cast<CLBoxPrivate*>(REDIT_GetPrivate(page));
    if (event == 0) {
        int result = pf::Base(CLBOX_Class(), page, event);
        if (void* choice = pf::Widget(page, "ColSpec")) {
            char name[257];
            for (void* o = RES_FirstOfClass(COLSP_Class()); o; o = RES_NextOfClass(o, COLSP_Class()))
                if (RES_GetFullName(o, name, sizeof name)) CBOX_AppendItem(choice, name, CBOX_GetCount(choice) + 1, 0);
            // The first specification is the one Insert takes until another is chosen: it shows.
            CBOX_GoToIndex(choice, CBOX_GetCount(choice) > 0 ? 0 : -1);
            if (CBOX_IsValid(choice)) CBOX_SelectCur(choice);
        }
        for (const char* name : {"InsertBefore", "InsertAfter", "DeleteColumn", "EditColumn"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_CLBoxButton);
        return result;
    }
    if (grid && p) {
        if (event == REDIT_EV_LOAD) {
            CLBOX_RetrieveColSpecs(grid, &p->specs);
            S_ShowColumns(page);
        }
        if (event == REDIT_EV_STORE) {
            int result = pf::Base(CLBOX_Class(), page, event);
            CLBOX_FillColSpecs(grid, p->specs);
            // The grid keeps as many columns as the count field shows (one per ColSp entry), so a
            // deleted column leaves no column without its ColSp entry behind.
            std::string count = pf::Text(page, "Count");
            long columns = 0;
            if (STR_ScanLong(count.c_str(), &columns) && columns > 0 && columns != CLBOX_GetNumCol(grid)) {
                CLBOX_SetNumCol(grid, static_cast<int>(columns));
                REDIT_SetEditedNumber(grid, "cols", columns);
            }
            return result;
        }
        if (event == REDIT_EV_COMPARE) pf::Modified(page);
        if (event == REDIT_EV_OTHER_STORED) {
            // A column specification edited on its own page: its row shows the new values.
            void* list = pf::Widget(page, "Columns");
            int row = list ? LBOX_GetCurRow(list) : 0;
            S_ShowColumns(page);
            if (list && row >= 1 && row <= LBOX_GetNRows(list)) {
                LBOX_SetCurCell(list, row, 1);
                LBOX_SelectCell(list, row, 1, 1);
            }
            return 1;
        }
    }
    if (event == 1 && p && p->specs) {
        ARR_Dispose(p->specs);
        p->specs = nullptr;
    }
    return pf::Base(CLBOX_Class(), page, event);
}

// ---- Panel list --------------------------------------------------------------------------------

// Rows of the two name lists: "Details" and "AltViews".
void S_ShowNames(void* page, const char* listName, int count, const char* (*nth)(void*, int), void* panelList) {
    void* list = pf::Widget(page, listName);
    if (!list) return;
    LBOX_Clear(list);
    for (int i = 0; i < count; ++i) {
        const char* name = nth(panelList, i);
        LBOX_SetText(list, i + 1, 1, name ? name : "");
    }
}

DynArray* S_ListNames(void* page, const char* listName) {
    DynArray* names = ARR_New();
    void* list = pf::Widget(page, listName);
    for (int row = 1; list && row <= LBOX_GetRowCount(list); ++row) {
        const char* t = LBOX_GetText(list, row, 1);
        ARR_Set(names, ARR_Append(names, sizeof(void*)), VSTR_NewFromStr(t ? t : ""));
    }
    return names;
}

// Add (before the current row, else after the last) or replace a row with a resource chosen in
// the kit's chooser; delete the current row. "AddDetail", "AddAltView", ... name the list.
int S_PnLstButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    std::string name = RES_GetName(button);
    bool alt = name.find("AltView") != std::string::npos;
    void* list = pf::Widget(page, alt ? "AltViews" : "Details");
    if (!list) return 1;
    int row = LBOX_GetCurRow(list), rows = LBOX_GetRowCount(list);
    if (name.rfind("Delete", 0) == 0) {
        if (row >= 1 && row <= rows) LBOX_DeleteRow(list, row);
        pf::Modified(page);
        return 1;
    }
    CLASS_Rec* pnlst[] = {PNLST_Class()};
    CLASS_Rec* panels[] = {PANEL_Class(), PLIST_Class()};
    char* chosen = alt ? RSELW_ChooseRes(pnlst, 1, "List of PnLsts") : RSELW_ChooseRes(panels, 2, "List of Panels and SPanels");
    if (!chosen) return 1;
    if (name.rfind("Replace", 0) == 0) {
        if (row >= 1 && row <= rows) LBOX_SetText(list, row, 1, chosen);
    } else {
        int at = row >= 1 && row <= rows ? row : rows + 1;
        LBOX_InsertRow(list, at);
        LBOX_SetText(list, at, 1, chosen);
        LBOX_SetCurCell(list, at, 1);
    }
    STR_Dispose(chosen);
    pf::Modified(page);
    return 1;
}

int S_PnLstPage(void* page, int event) {
    void* panelList = REDIT_GetResource(page);
    if (event == 0)
        for (const char* name : {"AddDetail", "ReplaceDetail", "DeleteDetail", "AddAltView", "ReplaceAltView", "DeleteAltView"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_PnLstButton);
    if (panelList) {
        const char* component = PNLST_GetComponent(panelList);
        std::string text = pf::Text(page, "Component");
        if (event == REDIT_EV_LOAD) {
            pf::SetText(page, "Component", component ? component : "DOCD");
            S_ShowNames(page, "Details", PNLST_GetNumDetails(panelList), PNLST_GetNthDetail, panelList);
            S_ShowNames(page, "AltViews", PNLST_GetNumAltViews(panelList), PNLST_GetNthAltView, panelList);
        }
        if (event == REDIT_EV_STORE) {
            PNLST_SetComponent(panelList, text.c_str());
            DynArray* details = S_ListNames(page, "Details");
            DynArray* alts = S_ListNames(page, "AltViews");
            PNLST_FillDetails(panelList, details);
            PNLST_FillAltViews(panelList, alts);
            VSTR_ArrayDispose(details);
            VSTR_ArrayDispose(alts);
        }
        if (event == REDIT_EV_COMPARE && text != (component ? component : "")) pf::Modified(page);
    }
    return pf::Base(PNLST_Class(), page, event);
}

}  // namespace

int CCBUTED_PageNfy(void* page, int event) { return S_CCButPage(page, event); }
int CCBOXED_PageNfy(void* page, int event) { return S_CCBoxPage(page, event); }
int CLBED_PageNfy(void* page, int event) { return S_CLBoxPage(page, event); }
int PNLSTED_PageNfy(void* page, int event) { return S_PnLstPage(page, event); }

// The check button's procedure while it is edited: the kit's check button, and the button's own
// destruction so that the texts it made are freed.
int CCBUTED_EditNfy(void* button, int event) { return event == 1 ? CCBUT_DefNfy(button, event) : BUT_DefNfy(button, event); }

// The combo box's procedure while it is edited: the kit's plain choice box.
int CCBOXED_EditNfy(void* box, int event) { return CBOX_DefNfy(box, event); }

void CCBUTED_Register() {
    pf::Register(g_ccbutReg, CCBUT_Class(), 40, &CCBUTED_PageNfy, 60, "CCBut", {0, 2, 6, 7, 8, -1});
    CLASS_SetDefNfy(CCBUT_Class(), CCBUTED_EditNfy);
}
void CCBOXED_Register() {
    pf::Register(g_ccboxReg, CCBOX_Class(), 40, &CCBOXED_PageNfy, 20048, "CCBox", {0, 2, 4, 3, 5, -1});
    CLASS_SetDefNfy(CCBOX_Class(), CCBOXED_EditNfy);
}
void CLBED_Register() {
    pf::Register(g_clboxReg, CLBOX_Class(), 40, &CLBED_PageNfy, 52, "CLBox", {0, 2, 2, 3, 4, 10});
    CLASS_SetDefNfy(CLBOX_Class(), CLBOX_EdDefNfy);
}
void PNLSTED_Register() {
    pf::Register(g_pnlstReg, PNLST_Class(), 40, &PNLSTED_PageNfy, 20, "PnLst", {0, 2, 4, 5, 6, -1});
    CLASS_SetDefNfy(PNLST_Class(), PLIST_DefNfy);
}
