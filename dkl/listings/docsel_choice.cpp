// Choice lists of the document selection window: an icon button "<FIELD>_IBUT" beside a coded
// field opens the "SelectChoices" window, whose "Available" list offers the codes (from the pick
// menu "DERIVED_STATUS_LIST", else from the desktop's document entries of the application) by
// name or by code, and whose "Selected" list starts with the field's values; OK puts the chosen
// codes into the field, separated by ";".
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/listings/listing.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

// Fills and runs the window that offers codes for one field and writes the chosen ones back as a
// ";"-separated text. Each loaded window has its own data, found by window handle, and that data
// is rebuilt on each icon press. Both lists hold indexes into one item table, so switching between
// names and codes only changes the text drawn. Button presses change the index lists and redraw
// them from that table. LoadChoicesWin must come before RunChoices, and CloseChoicesWin drops the
// data together with the window.
struct ChoiceItem {
    std::string name, code;
    bool hasCode = false;
    // False for a value that was in the field but not among the offered codes; such an item
    // appears only in "Selected".
    bool offered = true;
};

// available and selected refer to items by position, so within one run items may be appended but
// not removed or reordered. Row r of a list box is element r - 1 of its vector.
struct ChoiceData {
    std::vector<ChoiceItem> items;
    std::vector<int> byName, byCode;   // document entries: item indexes in name and in code order
    bool fromMenu = false;
    bool names = true;
    std::vector<int> available, selected;   // item index a row (from row 1)
    void* status = nullptr;
};

std::map<void*, ChoiceData> g_data;   // by choices window

void* S_ChoiceChild(void* window, const char* name) { return listing::NamedObject(window, name); }

void S_ChoiceStatus(ChoiceData& d, const char* text) {
    if (d.status) TED_SetText(d.status, text);
}

// "Name{CODE}" into its name and code; a text without braces is a name without a code.
ChoiceItem S_SplitChoice(const std::string& text) {
    ChoiceItem item;
    // The closing brace is searched for from the opening one, so a "}" inside the name does no
    // harm. "Open{OP}" gives the name "Open" and the code "OP"; text after the closing brace is
    // dropped.
    size_t open = text.find('{'), close = text.find('}', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) {
        item.name = text;
        return item;
    }
    item.name = text.substr(0, open);
    item.code = text.substr(open + 1, close - open - 1);
    item.hasCode = true;
    return item;
}

// Rebuilds both list boxes from the index vectors. Code that needs the user's row selection has to
// read it before calling this, because the rows are cleared and written anew.
void S_Redraw(void* window, ChoiceData& d) {
    void* lists[2] = {S_ChoiceChild(window, "Available"), S_ChoiceChild(window, "Selected")};
    const std::vector<int>* rows[2] = {&d.available, &d.selected};
    for (int l = 0; l < 2; ++l) {
        if (!lists[l]) continue;
        LBOX_Clear(lists[l]);
        for (size_t r = 0; r < rows[l]->size(); ++r) {
            const ChoiceItem& item = d.items[static_cast<size_t>((*rows[l])[r])];
            LBOX_SetText(lists[l], static_cast<int>(r) + 1, 1, (d.names ? item.name : item.code).c_str());
        }
    }
}

// Rebuilds the data for one field: first the offered items from the menu or the document entries,
// then the field's present values as the selected list.
void S_FillChoices(void* window, ChoiceData& d, const char* app, bool menu, const std::string& fieldText) {
    void* status = d.status;
    // The window serves many presses, so everything from the field before is dropped; only the
    // status area, looked up once at load time, is carried over. Names are shown again as well.
    d = ChoiceData{};
    d.status = status;
    d.fromMenu = menu;
    if (menu) {
        void* pick = CWIN_ResLoad(WMGR_GetMainWin(), app, "DocSel", "DERIVED_STATUS_LIST");
        for (int i = 0; pick && i < MENU_GetCount(pick); ++i) {
            // Separators and submenus are no codes. Index i counts menu entries, whereas available
            // takes the position in items, which falls behind i once something is skipped.
            if (MENU_IsSeparatorAt(pick, i) || MENU_GetSubMenuAt(pick, i)) continue;
            d.items.push_back(S_SplitChoice(MENU_GetItemTextAt(pick, i) ? MENU_GetItemTextAt(pick, i) : ""));
            d.available.push_back(static_cast<int>(d.items.size()) - 1);
        }
        if (pick) RES_Release(pick);
    } else {
        DynArray* entries = nullptr;
        CWIN_GetWinListByType('D', &entries);
        char* suffix = CWIN_AppGetModuleSuffix(WMGR_GetMainWin(), app);
        for (int i = 0; i < ARR_Count(entries); ++i) {
            const char* text = static_cast<const char*>(ARR_Get(entries, i));
            // An entry belongs to the application when its first character equals the first of the
            // module suffix. That character is then cut off: with suffix "A", "AOrder{OR}" becomes
            // the name "Order" and the code "OR".
            if (!text || !suffix || !*suffix || text[0] != suffix[0]) continue;
            d.items.push_back(S_SplitChoice(text + 1));
        }
        // Both orders start as 0, 1, 2 and so on and are then sorted as indexes, leaving items in
        // place. The stable sort keeps entries that compare equal in their listed order.
        for (size_t i = 0; i < d.items.size(); ++i) d.byName.push_back(static_cast<int>(i)), d.byCode.push_back(static_cast<int>(i));
        auto noCase = [](const std::string& a, const std::string& b) { return STR_CompareNoCase(a.c_str(), b.c_str()) < 0; };
        std::stable_sort(d.byName.begin(), d.byName.end(), [&](int a, int b) { return noCase(d.items[a].name, d.items[b].name); });
        std::stable_sort(d.byCode.begin(), d.byCode.end(), [&](int a, int b) {
            // An entry without a code sorts as a single blank, which puts it ahead of codes that
            // begin with a letter or digit.
            return noCase(d.items[a].hasCode ? d.items[a].code : " ", d.items[b].hasCode ? d.items[b].code : " ");
        });
        d.available = d.byName;
    }
    size_t start = 0;
    // Splits the field at ";" and skips empty pieces: "OP;;ZZ" gives "OP" and "ZZ". Codes are
    // compared without regard to case, and the first match wins.
    while (!fieldText.empty() && start <= fieldText.size()) {
        size_t end = fieldText.find(';', start);
        std::string value = fieldText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!value.empty()) {
            int found = -1;
            for (size_t i = 0; i < d.items.size() && found < 0; ++i)
                if (d.items[i].hasCode && STR_CompareNoCase(d.items[i].code.c_str(), value.c_str()) == 0) found = static_cast<int>(i);
            if (found < 0) {
                // An unknown value is kept, with itself as name and code, so pressing OK does not
                // lose what the user had typed. It is appended after the offered lists were built
                // and so does not show up in "Available".
                d.items.push_back({value, value, true, false});
                found = static_cast<int>(d.items.size()) - 1;
            }
            d.selected.push_back(found);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    S_Redraw(window, d);
    if (void* avail = S_ChoiceChild(window, "Available"); avail && !d.available.empty()) {
        LBOX_SetCurCell(avail, 1, 1);
        LBOX_SelectCell(avail, 1, 1, 1);
    }
}

// Adds the selected rows, or every offered one, to the end of "Selected" in the order they are
// shown. Items stay in "Available".
void S_Add(void* window, ChoiceData& d, bool all) {
    void* avail = S_ChoiceChild(window, "Available");
    S_ChoiceStatus(d, "");
    // The choice is collected first, since the redraw below rewrites the rows the selection is
    // read from.
    std::vector<int> chosen;
    for (size_t r = 0; r < d.available.size(); ++r)
        if (all ? d.items[static_cast<size_t>(d.available[r])].offered : avail && LBOX_IsSelected(avail, static_cast<int>(r) + 1, 1))
            chosen.push_back(d.available[r]);
    if (!all && chosen.empty()) {
        S_ChoiceStatus(d, "No row selected to operate on");
        return;
    }
    bool twice = false;
    for (int item : chosen) {
        // An item already chosen is skipped and the rest still go in. With item 2 selected, adding
        // 0, 1 and 2 gives 2, 0, 1 and the message about the same value.
        if (std::find(d.selected.begin(), d.selected.end(), item) != d.selected.end()) twice = true;
        else d.selected.push_back(item);
    }
    S_Redraw(window, d);
    if (twice) S_ChoiceStatus(d, "Can't select the same value twice");
}

void S_Remove(void* window, ChoiceData& d, bool all) {
    void* sel = S_ChoiceChild(window, "Selected");
    S_ChoiceStatus(d, "");
    if (all) {
        d.selected.clear();
        S_Redraw(window, d);
        return;
    }
    int last = 0;
    // Goes from the bottom up, so erasing a row does not shift those still to be checked and the
    // list box rows keep matching the vector. last ends as the topmost removed row.
    for (int r = static_cast<int>(d.selected.size()); r >= 1; --r)
        if (sel && LBOX_IsSelected(sel, r, 1)) d.selected.erase(d.selected.begin() + (r - 1)), last = r;
    if (!last) {
        S_ChoiceStatus(d, "No row selected to operate on");
        return;
    }
    S_Redraw(window, d);
    if (sel && !d.selected.empty()) {
        // The selection moves to the row that took the removed one's place, or to the new last
        // row. Removing rows 2 and 4 of 5 selects row 2; removing row 5 of 5 selects row 4.
        int row = std::min(last, static_cast<int>(d.selected.size()));
        LBOX_UnselectAll(sel);
        LBOX_SetCurCell(sel, row, 1);
        LBOX_SelectCell(sel, row, 1, 1);
    }
}

// Joins the codes in row order, whether names or codes are on show; an empty list gives an empty
// text.
std::string S_Join(const ChoiceData& d) {
    std::string text;
    for (size_t i = 0; i < d.selected.size(); ++i) {
        text += d.items[static_cast<size_t>(d.selected[i])].code;
        if (i + 1 < d.selected.size()) text += ";";
    }
    return text;
}

// Names or codes: the document entries' "Available" list follows the order of what it shows.
void S_SwitchNameCode(void* window, ChoiceData& d, bool names) {
    if (d.names == names) return;
    d.names = names;
    // Menu items keep the menu's order in both views. "Selected" is not reordered in either case.
    if (!d.fromMenu) d.available = names ? d.byName : d.byCode;
    S_Redraw(window, d);
}

// Carries out a press (150) by the button's name. The longer words are tested first: "AddAll" also
// contains "Add", and "RemoveAll" contains "Remove", so the other order would never reach the
// "all" actions.
int S_ChoiceButtonNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    auto it = g_data.find(window);
    if (it == g_data.end()) return BUT_DefNfy(button, event);
    ChoiceData& d = it->second;
    std::string name = RES_GetName(button);
    if (name.find("AddAll") != std::string::npos) S_Add(window, d, true);
    else if (name.find("Add") != std::string::npos) S_Add(window, d, false);
    else if (name.find("RemoveAll") != std::string::npos) S_Remove(window, d, true);
    else if (name.find("Remove") != std::string::npos) S_Remove(window, d, false);
    else if (name.find("Cancel") != std::string::npos) WIN_EndModal(window, 0);
    else if (name.find("OK") != std::string::npos) WIN_EndModal(window, 1);
    else if (STR_CompareNoCase(name.c_str(), "Name") == 0 || STR_CompareNoCase(name.c_str(), "Code") == 0) {
        // The default step comes first so that the button takes its new state before the lists are
        // redrawn.
        int result = BUT_DefNfy(button, event);
        S_SwitchNameCode(window, d, STR_CompareNoCase(name.c_str(), "Name") == 0);
        return result;
    } else return BUT_DefNfy(button, event);
    return 1;
}

void S_InstallChoiceButtons(void* parent) {
    for (int i = 0; i < RES_GetChildCount(parent); ++i) {
        void* obj = RES_GetChild(parent, i);
        if (CLASS_IsSubclass(RES_GetClass(obj), BUT_ClassB())) RES_SetNfy(obj, S_ChoiceButtonNfy);
        S_InstallChoiceButtons(obj);
    }
}

}  // namespace

namespace listing {

// Loads the window and its empty data without running it; null when it cannot be loaded. "Name"
// starts checked to agree with the default of ChoiceData::names.
void* LoadChoicesWin() {
    EnsureModule("DocSel");
    void* window = CWIN_WinLoad(WMGR_GetMainWin(), nullptr, "DocSel", "SelectChoices");
    if (!window) return nullptr;
    S_InstallChoiceButtons(window);
    ChoiceData& d = g_data[window];
    d.status = S_ChoiceChild(window, "StatusArea");
    WIN_SetModalStyle(window, 1);
    WIN_Init(window);
    if (void* name = S_ChoiceChild(window, "Name")) BUT_SetChecked(name, 1);
    return window;
}

// Accepts null, so a caller whose load failed needs no check. Once the data is gone, a late button
// event falls back to the default procedure.
void CloseChoicesWin(void* window) {
    if (!window) return;
    g_data.erase(window);
    WIN_Close(window);
}

// An icon button "<FIELD>_IBUT" pressed: the chosen codes go into the field beside it.
void RunChoices(void* choicesWin, void* button, const char* app) {
    std::string name = RES_GetName(button);
    size_t at = name.find("_IBUT");
    // The field is looked up under the button's parent by the name before "_IBUT": "STATUS_IBUT"
    // leads to "STATUS".
    void* field = at == std::string::npos ? nullptr : NamedObject(RES_GetParent(button), name.substr(0, at).c_str());
    auto it = choicesWin ? g_data.find(choicesWin) : g_data.end();
    if (!field || it == g_data.end()) return;
    // Only the button "DERIVED_STATUS_IBUT" takes its codes from the menu; other buttons use the
    // document entries.
    bool menu = name.substr(0, at) + "_LIST" == "DERIVED_STATUS_LIST";
    S_FillChoices(choicesWin, it->second, app, menu, TED_GetText(field));
    S_ChoiceStatus(it->second, "");
    // Filling has reset the data to names, so the button is set to match in case the last run
    // ended on codes.
    if (void* names = S_ChoiceChild(choicesWin, "Name")) BUT_SetChecked(names, 1);
    // The field is written only when the run ends with OK. An empty "Selected" list then clears
    // it, while Cancel leaves it as it was.
    if (WIN_RunModal(choicesWin) != 0) TED_SetText(field, S_Join(it->second).c_str());
}

}  // namespace listing
