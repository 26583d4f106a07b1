// Name/code combo boxes and their "ViewPanel" buttons: the pairs of each combo are kept beside
// it (by the combo object) until it is destroyed.
#include "dkl/oinfy.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/kit.h"

namespace {

// Keeps a list of name and code pairs for each combo box, so that its items can be rebuilt to show
// either half. OINFY_InitNameCodeCBox must run first to split the item texts; for other boxes the
// switch does nothing and the selected value is null. The buttons reach their combo through the
// client data of their panel, and the pairs go away with the combo's event 1.
struct NameCode {
    std::vector<std::pair<std::string, std::string>> pairs;   // name, code in the combo's order
    int shown = 0;                                             // 0 names, 1 codes
};

std::map<void*, NameCode>& S_Combos() {
    static std::map<void*, NameCode> combos;
    return combos;
}

NameCode* S_Find(void* cbox) {
    auto it = S_Combos().find(cbox);
    return it == S_Combos().end() ? nullptr : &it->second;
}

void S_DeleteItems(void* cbox) {
    CBOX_ClearSel(cbox);
    while (CBOX_GetCount(cbox) > 0) {
        CBOX_First(cbox);
        CBOX_DeleteItem(cbox);
    }
}

int S_SelectedIndex(void* cbox) { return CBOX_HasSel(cbox) ? CBOX_GetSelIndex(cbox) : -1; }

}  // namespace

void OINFY_InitNameCodeCBox(void* cbox) {
    if (!cbox) return;
    NameCode nc;
    for (CBOX_First(cbox); CBOX_IsValid(cbox); CBOX_Next(cbox)) {
        std::string item = CBOX_GetCurText(cbox) ? CBOX_GetCurText(cbox) : "";
        // "Cash{C}" gives name "Cash" and code "C". The last braces count, and a text without a
        // proper pair serves as both name and code.
        size_t open = item.rfind('{'), close = item.rfind('}');
        if (open == std::string::npos || close == std::string::npos || close < open) {
            nc.pairs.push_back({item, item});
        } else {
            nc.pairs.push_back({item.substr(0, open), item.substr(open + 1, close - open - 1)});
        }
    }
    S_Combos()[cbox] = nc;
    OINFY_SwitchNameCodeDisplay(cbox, 0, nullptr, nullptr);
}

void OINFY_SwitchNameCodeDisplay(void* cbox, int codes, const char* first, const char* second) {
    NameCode* nc = S_Find(cbox);
    if (!nc) return;
    std::string keep;
    int selected = S_SelectedIndex(cbox);
    // The selected code is noted before the items are deleted, so a plain switch keeps the
    // selection. A code given by the caller replaces it.
    if (!first && !second && selected >= 0 && selected < static_cast<int>(nc->pairs.size()))
        keep = nc->pairs[selected].second;
    S_DeleteItems(cbox);
    nc->shown = codes ? 1 : 0;
    int chosen = -1;
    for (size_t i = 0; i < nc->pairs.size(); ++i) {
        const auto& p = nc->pairs[i];
        CBOX_AppendItem(cbox, codes ? p.second.c_str() : p.first.c_str(), static_cast<int>(i) + 1, 0);
        bool match = (first && p.second == first) || (second && p.second == second) || (!keep.empty() && p.second == keep);
        // The first matching pair wins when codes repeat.
        if (chosen < 0 && match) chosen = static_cast<int>(i);
    }
    if (chosen >= 0) {
        CBOX_GoToIndex(cbox, chosen);
        CBOX_SelectCur(cbox);
    }
}

const char* OINFY_GetSelectedValue(void* cbox) {
    NameCode* nc = S_Find(cbox);
    int selected = nc ? S_SelectedIndex(cbox) : -1;
    if (selected < 0 || selected >= static_cast<int>(nc->pairs.size())) return nullptr;
    // Gives the code even while names are shown. The pointer is into the stored pair, so it lasts
    // only until the combo is set up again or destroyed.
    return nc->pairs[selected].second.c_str();
}

void OINFY_SetClientData(void* record, void* widget) {
    if (widget) RES_SetClient(widget, record);
}

int OINFY_NameCodeCBoxNfy(void* cbox, int event) {
    if (event == 1) S_Combos().erase(cbox);
    return CBOX_DefNfy(cbox, event);
}

int OINFY_ViewButtonNfy(void* button, int event) {
    if (event == 150) {
        void* panel = RES_GetParent(button);
        void* cbox = panel ? RES_GetClient(panel) : nullptr;
        if (cbox) OINFY_SwitchNameCodeDisplay(cbox, std::strcmp(RES_GetName(button), "CODE") == 0 ? 1 : 0, nullptr, nullptr);
    }
    return BUT_DefNfy(button, event);
}
