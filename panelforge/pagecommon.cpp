// What the page procedures share: widgets of a page by name, texts and checks, the modified flag,
// the call of the base class's page and the filling of a registration record.
#include "panelforge/panelforge.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace pf {

void* Widget(void* page, const char* name) {
    for (int i = 0; page && i < RES_GetChildCount(page); ++i) {
        void* child = RES_GetChild(page, i);
        if (STR_CompareNoCase(RES_GetName(child), name) == 0) return child;
        if (void* found = Widget(child, name)) return found;
    }
    return nullptr;
}

std::string Text(void* page, const char* name) {
    void* w = Widget(page, name);
    const char* text = w ? TED_GetText(w) : nullptr;
    return text ? text : "";
}

void SetText(void* page, const char* name, const char* text) {
    if (void* w = Widget(page, name)) TED_SetText(w, text ? text : "");
}

bool Checked(void* page, const char* name) {
    void* w = Widget(page, name);
    return w && BUT_IsOn(w);
}

void SetChecked(void* page, const char* name, bool on) {
    if (void* w = Widget(page, name)) BUT_SetChecked(w, on ? 1 : 0);
}

void Modified(void* page) {
    if (REDIT_Context* context = REDIT_GetContext(page)) context->modified = 1;
}

int Base(CLASS_Rec* cls, void* page, int event) {
    NfyProc base = REDIT_BasePageProc(cls);
    return base ? base(page, event) : REDIT_DefNfy(page, event);
}

void Register(REDIT_PageReg& reg, CLASS_Rec* cls, int recordSize, NfyProc proc, int privateSize, const char* module,
              std::initializer_list<int16_t> values) {
    reg.cls = cls;
    reg.reserved1 = 0;
    reg.recordSize = recordSize;
    reg.pageProc = proc;
    reg.reserved2 = 0;
    reg.privateSize = privateSize;
    reg.module = module;
    int i = 0;
    for (int16_t v : values)
        if (i < 6) reg.values[i++] = v;
    if (cls) cls->editor = &reg;
}

namespace {

// The number an item stands for: the number in parentheses that ends a named item
// ("Read (1001)"), else the item's text read as a number ("3").
int S_ItemNumber(const char* text) {
    std::string item = text ? text : "";
    size_t open = item.rfind('(');
    if (open != std::string::npos && !item.empty() && item.back() == ')') return std::atoi(item.c_str() + open + 1);
    return std::atoi(item.c_str());
}

}  // namespace

// A choice whose items carry the numbers of an attribute, alone or after their names.
int ChoiceNumber(void* page, const char* name) {
    void* choice = pf::Widget(page, name);
    return choice && CBOX_IsValid(choice) ? S_ItemNumber(CBOX_GetCurText(choice)) : -1;
}

void ChooseNumber(void* page, const char* name, int value) {
    void* choice = pf::Widget(page, name);
    if (!choice) return;
    CBOX_Unselect(choice);
    for (int i = 0; i < CBOX_GetCount(choice); ++i) {
        CBOX_GoToIndex(choice, i);
        if (S_ItemNumber(CBOX_GetCurText(choice)) == value) {
            CBOX_SelectCur(choice);
            return;
        }
    }
    CBOX_GoToIndex(choice, -1);
}

}  // namespace pf
