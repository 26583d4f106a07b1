// Name-and-code combo boxes. The combo box's client record keeps the pairs sorted by name and the
// codes sorted by code (both without case); item i shows pair i's name, or code i when codes are
// shown. The codes array refers to the pairs' own code texts, which are freed with the pairs.
#include "dkl/datawin/oinfy.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/kit.h"

namespace {

struct NameCodePair {
    std::string name, code;
};

struct NameCodeData {
    std::vector<NameCodePair*> pairs;   // by name
    std::vector<NameCodePair*> codes;   // by code
    int codesShown = 0;
};

NameCodeData* S_NameCodeData(void* cbox) { return cbox ? static_cast<NameCodeData*>(RES_GetClient(cbox)) : nullptr; }

bool S_Less(const std::string& a, const std::string& b) { return STR_CompareNoCase(a.c_str(), b.c_str()) < 0; }

// Inserts after equal items, as a stable sorted insert does.
template <typename Key>
void S_InsertSorted(std::vector<NameCodePair*>& list, NameCodePair* pair, Key key) {
    auto at = std::upper_bound(list.begin(), list.end(), pair,
                               [&](const NameCodePair* a, const NameCodePair* b) { return S_Less(key(a), key(b)); });
    list.insert(at, pair);
}

const char* S_CodeAt(NameCodeData* d, int index) {
    if (!d || index < 0) return nullptr;
    auto& list = d->codesShown ? d->codes : d->pairs;
    return index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]->code.c_str() : nullptr;
}

}  // namespace

void OINFY_FreeNameCodeData(void* cbox) {
    NameCodeData* d = S_NameCodeData(cbox);
    if (!d) return;
    for (NameCodePair* pair : d->pairs) delete pair;
    delete d;
    RES_SetClient(cbox, nullptr);
}

void OINFY_InitNameCodeCBox(void* cbox) {
    if (!cbox) return;
    OINFY_FreeNameCodeData(cbox);
    auto* d = new NameCodeData;
    for (CBOX_First(cbox); CBOX_IsValid(cbox); CBOX_Next(cbox)) {
        std::string text = CBOX_GetCurText(cbox) ? CBOX_GetCurText(cbox) : "";
        size_t open = text.find('{');
        size_t close = open == std::string::npos ? std::string::npos : text.find('}', open + 1);
        if (close == std::string::npos) continue;
        auto* pair = new NameCodePair {text.substr(0, open), text.substr(open + 1, close - open - 1)};
        S_InsertSorted(d->pairs, pair, [](const NameCodePair* p) { return p->name; });
        S_InsertSorted(d->codes, pair, [](const NameCodePair* p) { return p->code; });
        CBOX_SetCurText(cbox, pair->name.c_str());
    }
    RES_SetClient(cbox, d);
}

void OINFY_SwitchNameCodeDisplay(void* cbox, int mode, const char* value, const char* value2) {
    NameCodeData* d = S_NameCodeData(cbox);
    if (!d || (mode != 0 && mode != 1)) return;
    std::string wanted;
    if (value) {
        wanted = value;
    } else if (const char* selected = OINFY_GetSelectedValue(cbox)) {
        wanted = selected;
    } else {
        return;
    }
    std::string second = value2 ? value2 : "";
    if (mode == 1)
        for (NameCodePair* p : d->pairs)
            if (p->name == wanted) {
                wanted = p->code;
                break;
            }
    auto& list = mode == 1 ? d->codes : d->pairs;
    int noted = 0, i = 0;
    for (CBOX_First(cbox); CBOX_IsValid(cbox) && i < static_cast<int>(list.size()); CBOX_Next(cbox), ++i) {
        const NameCodePair* p = list[static_cast<size_t>(i)];
        CBOX_SetCurText(cbox, mode == 1 ? p->code.c_str() : p->name.c_str());
        if (p->code == wanted || (value2 && p->code == second)) noted = i;
    }
    d->codesShown = mode;
    CBOX_GoToIndex(cbox, noted);
    CBOX_SelectCur(cbox);
}

const char* OINFY_GetSelectedValue(void* cbox) {
    if (!cbox || !CBOX_HasSel(cbox)) return nullptr;
    return S_CodeAt(S_NameCodeData(cbox), CBOX_GetSelIndex(cbox));
}

const char* OINFY_GetCurValue(void* cbox) {
    if (!cbox || !CBOX_IsValid(cbox)) return nullptr;
    return S_CodeAt(S_NameCodeData(cbox), CBOX_GetCurIndex(cbox));
}

namespace {

// Chooses the item as a person's pick does: selected, then told to the box (172).
void S_Choose(void* cbox, int index) {
    if (index < 0 || index >= CBOX_GetCount(cbox) || index == CBOX_GetSelIndex(cbox)) return;
    CBOX_GoToIndex(cbox, index);
    CBOX_SelectCur(cbox);
    RES_Notify(cbox, KEV_CHOICE_MADE);
}

// The next item after the selected one (round to the first) whose text starts with the letter.
int S_NextStartingWith(void* cbox, int letter) {
    int count = CBOX_GetCount(cbox), from = CBOX_GetSelIndex(cbox);
    for (int step = 1; step <= count; ++step) {
        int index = (from + step) % count;
        CBOX_GoToIndex(cbox, index);
        const char* text = CBOX_GetCurText(cbox);
        if (text && std::tolower(static_cast<unsigned char>(text[0])) == std::tolower(letter)) return index;
    }
    return -1;
}

// The box offers only its items: a letter chooses the next item starting with it, Up and Down the
// neighbouring item, and typing, deleting and pasting leave the chosen text as it is. True when
// the key was one of these.
bool S_ChoiceKey(void* cbox) {
    int key = EVT_GetKey(), letter = EVT_GetChar();
    switch (key) {
    case kKitChar:
        if (letter > ' ' && CBOX_GetCount(cbox) > 0) S_Choose(cbox, S_NextStartingWith(cbox, letter));
        return true;
    case kKitUp: S_Choose(cbox, CBOX_GetSelIndex(cbox) - 1); return true;
    case kKitDown: S_Choose(cbox, CBOX_GetSelIndex(cbox) + 1); return true;
    case kKitBackspace:
    case kKitDelete: return true;
    case kKitCtrlChar: return std::tolower(letter) == 'v' || std::tolower(letter) == 'x';
    default: return false;
    }
}

}  // namespace

int OINFY_NameCodeCBoxNfy(void* cbox, int event) {
    if (event == 1) OINFY_FreeNameCodeData(cbox);
    if ((event == KEV_KEY || event == KEV_CHAR) && S_ChoiceKey(cbox)) return 1;
    return CCBOX_DefNfy(cbox, event);
}

int OINFY_NameCodeButNfy(void* button, int event) {
    if (event == 150) {
        void* container = RES_GetParent(button);
        void* cbox = container ? RES_GetClient(container) : nullptr;
        const char* name = RES_GetName(button);
        if (cbox && name && STR_CompareNoCase(name, "NAME") == 0) OINFY_SwitchNameCodeDisplay(cbox, 0, nullptr, nullptr);
        if (cbox && name && STR_CompareNoCase(name, "CODE") == 0) OINFY_SwitchNameCodeDisplay(cbox, 1, nullptr, nullptr);
    }
    return BUT_DefNfy(button, event);
}

void OINFY_SetClientData(void* record, void* widget) {
    if (widget) RES_SetClient(widget, record);
}
