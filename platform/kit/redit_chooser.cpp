// The resource chooser: a modal window listing the full names of the loaded resources of some
// classes and of the widgets of those classes inside them (the classes from the last to the first,
// each in the kit's order), of every module or of one; the row chosen with OK is the answer, Cancel
// or closing answers none.
#include "platform/kit/internal.h"
#include "platform/kit/redit_window.h"

#include <algorithm>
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

void* S_ChooserChild(void* window, CLASS_Rec* cls, const char* name, const char* text) {
    void* child = CLASS_NewObject(cls);
    kitcore::K(child)->name = name;
    kitcore::K(child)->text = text;
    RES_AddChild(window, child);
    return child;
}

// The named objects of class cls inside object, by their dotted names under path.
void S_Nested(const void* object, const std::string& path, CLASS_Rec* cls, std::vector<std::string>& names) {
    for (int i = 0; i < RES_GetChildCount(object); ++i) {
        void* child = RES_GetChild(object, i);
        const char* name = RES_GetName(child);
        if (!name || !*name) continue;
        std::string dotted = path + "." + name;
        if (CLASS_IsSubclass(RES_GetClass(child), cls)) names.push_back(dotted);
        S_Nested(child, dotted, cls, names);
    }
}

// The resources of the classes: whole resources first, then the widgets of those classes that
// sit inside the edited modules' resources (a panel list inside a window), by their dotted names.
// Without classes, every whole resource.
std::vector<std::string> S_ChoosableNames(CLASS_Rec** classes, int count) {
    std::vector<std::string> names;
    char full[257];
    auto take = [&](CLASS_Rec* cls) {
        for (void* o = cls ? RES_FirstOfClass(cls) : RES_First(); o; o = cls ? RES_NextOfClass(o, cls) : RES_Next(o))
            if (RES_GetFullName(o, full, sizeof full)) names.push_back(full);
        if (!cls) return;
        for (void* o = RES_First(); o; o = RES_Next(o))
            if (kitredit::IsEditedModule(RES_GetModule(o)) && RES_GetFullName(o, full, sizeof full))
                S_Nested(o, full, cls, names);
    };
    if (!classes || count <= 0) take(nullptr);
    for (int i = count - 1; classes && i >= 0; --i) take(classes[i]);
    // A widget of two of the classes is listed once, where it came first.
    std::vector<std::string> once;
    for (const std::string& name : names)
        if (std::find(once.begin(), once.end(), name) == once.end()) once.push_back(name);
    return once;
}

}  // namespace

char* RSELW_ChooseRes(CLASS_Rec** classes, int count, const char* title) {
    return RSELW_ChooseResIn(classes, count, title, nullptr);
}

char* RSELW_ChooseResIn(CLASS_Rec** classes, int count, const char* title, const char* module) {
    std::vector<std::string> names = S_ChoosableNames(classes, count);
    if (module)
        std::erase_if(names, [&](const std::string& name) {
            return !kitcore::EqualNoCase(name.substr(0, name.find('.')), module);
        });
    void* window = WIN_Create(title ? title : "Choose a resource");
    kitcore::K(window)->name = "ResChooser";
    void* list = S_ChooserChild(window, LBOX_Class(), "List", "");
    for (size_t i = 0; i < names.size(); ++i) LBOX_SetText(list, static_cast<int>(i) + 1, 1, names[i].c_str());
    RES_SetNfy(S_ChooserChild(window, BUT_ClassB(), "OK", "OK"), &S_ButtonNfy);
    RES_SetNfy(S_ChooserChild(window, BUT_ClassB(), "Cancel", "Cancel"), &S_ButtonNfy);
    // By handle across the run: the person may close the chooser.
    RES_ObjHandle shown = RES_GetObjHandle(window), rows = RES_GetObjHandle(list);
    intptr_t ok = WIN_RunModal(window);
    list = RES_FromObjHandle(rows);
    int row = list ? LBOX_GetCurRow(list) : 0;
    char* chosen = nullptr;
    if (ok == 1 && row >= 1 && row <= static_cast<int>(names.size())) chosen = STR_Dup(names[static_cast<size_t>(row) - 1].c_str(), -1);
    if ((window = RES_FromObjHandle(shown))) {
        WIN_Close(window);
        if ((window = RES_FromObjHandle(shown))) RES_Destroy(window);
    }
    return chosen;
}
