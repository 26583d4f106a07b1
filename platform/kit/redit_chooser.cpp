// The resource chooser: a modal window listing the full names of the loaded resources of some
// classes (the classes from the last to the first, each in the kit's order); the row chosen with
// OK is the answer, Cancel or closing answers none.
#include "platform/kit/internal.h"

#include <string>
#include <vector>

namespace {

int S_ButtonNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        WIN_EndModal(RES_GetParent(button), kitcore::EqualNoCase(RES_GetName(button), "OK") ? 1 : 0);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

void* S_Add(void* window, CLASS_Rec* cls, const char* name, const char* text) {
    void* child = CLASS_NewObject(cls);
    kitcore::K(child)->name = name;
    kitcore::K(child)->text = text;
    RES_AddChild(window, child);
    return child;
}

std::vector<std::string> S_Names(CLASS_Rec** classes, int count) {
    std::vector<std::string> names;
    char full[257];
    auto take = [&](CLASS_Rec* cls) {
        for (void* o = cls ? RES_FirstOfClass(cls) : RES_First(); o; o = cls ? RES_NextOfClass(o, cls) : RES_Next(o))
            if (RES_GetFullName(o, full, sizeof full)) names.push_back(full);
    };
    if (!classes || count <= 0) take(nullptr);
    for (int i = count - 1; classes && i >= 0; --i) take(classes[i]);
    return names;
}

}  // namespace

char* RSELW_ChooseRes(CLASS_Rec** classes, int count, const char* title) {
    std::vector<std::string> names = S_Names(classes, count);
    void* window = WIN_Create(title ? title : "Choose a resource");
    kitcore::K(window)->name = "ResChooser";
    void* list = S_Add(window, LBOX_Class(), "List", "");
    for (size_t i = 0; i < names.size(); ++i) LBOX_SetText(list, static_cast<int>(i) + 1, 1, names[i].c_str());
    RES_SetNfy(S_Add(window, BUT_ClassB(), "OK", "OK"), &S_ButtonNfy);
    RES_SetNfy(S_Add(window, BUT_ClassB(), "Cancel", "Cancel"), &S_ButtonNfy);
    intptr_t ok = WIN_RunModal(window);
    int row = LBOX_GetCurRow(list);
    char* chosen = nullptr;
    if (ok == 1 && row >= 1 && row <= static_cast<int>(names.size())) chosen = STR_Dup(names[static_cast<size_t>(row) - 1].c_str(), -1);
    if (kitcore::IsLive(window)) {
        WIN_Close(window);
        if (kitcore::IsLive(window)) RES_Destroy(window);
    }
    return chosen;
}
