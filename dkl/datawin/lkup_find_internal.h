// What the plain and the complex Find Code share inside the library: the desktop's Find Code
// state, the per-request context, and the window and toolbar plumbing of lkup_find.cpp that the
// complex Find Code (lkup_complex.cpp) reuses for its views.
#pragma once

#include <string>
#include <vector>

#include "wkres/wkres.h"

namespace lkup_find {

enum {
    KIND_CHOOSE = 0,
    KIND_PAGE_A = 1,
    KIND_PAGE_B = 2,
    KIND_CLOSE = 3,
    KIND_INERT = 5,
    KIND_MODULE = 6,
    KIND_SCROLL_LEFT = 7,
    KIND_SCROLL_RIGHT = 8,
};

struct FindCodeInfo {
    void* current = nullptr;
    std::vector<void*> windows;
    void* toolbar = nullptr;
    void* source = nullptr;   // the library's toolbar the copies are made from
    int buttons = 0;          // of the template; module buttons come after them
    int kind = 0;             // of the window opened last: 0 table, 1 free-form
};

// One window of a complex Find Code. The module name is kept whole, so a name of any length finds
// its view again.
struct ComplexViewEntry {
    std::string module;
    void* window = nullptr;
    NFIER_Client* client = nullptr;
    void* toolbar = nullptr;
};

struct ComplexFindInfo {
    std::vector<ComplexViewEntry*> views;
    std::vector<std::string> names;
    std::vector<std::string> labels;
    int first = 0;   // the module on the first module button
    int count = 0;
};

struct FindCodeCtx {
    void* widget = nullptr;
    void* caller = nullptr;
    void* lookup = nullptr;
    NFIER_Client* client = nullptr;   // simple Find Code only
    int complex = 0;
    ComplexFindInfo* complexInfo = nullptr;
    void* toolbar = nullptr;          // simple Find Code only
    int row = -1;
};

FindCodeInfo* Info();
FindCodeCtx* Ctx(void* window);
void Status(const char* text, bool highlight);
void Forget(void* window);
// The view entry of a complex Find Code's window; null for a simple one.
ComplexViewEntry* FindViewEntry(void* window);
// Makes the table window a Find Code window of the context (toolbar removed, taller, filled).
void* PrepareWindow(void* window, FindCodeCtx* ctx);
void* OpenFindCodeTableWin(FindCodeCtx* ctx, const char* table);
void LinkToCaller(void* window);
void* CopyToolbar(void* from);
void AttachFindCodeTBar(void* window, void* toolbar);
int FindCodeWinNfy(void* window, int event);
void CloseFindCodeWins(void* window);

// Complex Find Code (lkup_complex.cpp).
// Phase 0 removes the module buttons of a view's toolbar, phase 1 builds them again.
void FillModuleButtons(void* toolbar, ComplexFindInfo* info, int phase);
void RebuildModuleButtons(void* window);
// Scrolls the module buttons of the current view by one (kind 7 left, 8 right).
void ScrollModules(void* window, int kind);
// Gives a module button its look again after the pointer left it.
void RestoreModuleLook(void* toolbar, ComplexFindInfo* info);
// Removes a closing view's entry; true when it was the last one (the context is then freed).
bool RemoveViewEntry(FindCodeCtx* ctx, void* window);
void FreeComplex(FindCodeCtx* ctx);

}  // namespace lkup_find

void LKUP_ComplexChooseCode(void* widget, const char* complexName, void* lookup, int row);
void LKUP_ChangeView(const char* module);
