// The resource editor's own window "ResEditor": the resources of the modules being edited in a
// list, a name and a class field, and menus whose commands are the ones the script verb "redit"
// gives. Both roads run the same commands, so the guards sit in one place: deleting a resource
// that others name asks first, and leaving with confirmed but unsaved edits asks to save them.
#include "platform/kit/internal.h"
#include "platform/kit/kitfile.h"
#include "platform/kit/redit_window.h"
#include "platform/kit/render.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

enum {
    kFileMenu = 100, kLoad = 101, kSave = 102, kQuit = 103,
    kResourceMenu = 200, kOpen = 201, kAdd = 202, kCopy = 203, kRename = 204, kReplace = 205, kDelete = 206,
    kPageMenu = 300, kPageOk = 301, kPageCancel = 302,
};

void* g_window = nullptr;                 // the editor's window while the editor runs
std::vector<std::string> g_editedModules;       // the modules being edited, in the order they came
std::set<std::string> g_unsaved;          // modules (upper case) with edits not yet saved
int g_saveError = 0;                       // errno of the last save that failed

// The message of a module that could not be saved, with the reason the system gave.
std::string S_NotSaved(const std::string& module) {
    std::string reason = g_saveError ? os::WriteRefusalText(g_saveError) : std::string();
    if (reason.empty() && g_saveError) reason = std::strerror(g_saveError);
    return "Module " + module + " could not be saved" + (reason.empty() ? "." : ": " + reason + ".");
}

std::string S_Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string S_ModuleOf(const std::string& fullName) { return fullName.substr(0, fullName.find('.')); }

void* S_Named(void* root, const char* name) {
    for (int i = 0; root && i < RES_GetChildCount(root); ++i) {
        void* child = RES_GetChild(root, i);
        if (kitcore::EqualNoCase(RES_GetName(child), name)) return child;
    }
    return nullptr;
}

void* S_EditorChild(void* parent, CLASS_Rec* cls, const char* name, const char* text, VOBJ_Rect rect) {
    void* child = CLASS_NewObject(cls);
    kitcore::K(child)->name = name;
    kitcore::K(child)->text = text;
    VOBJ_SetRect(child, &rect);
    RES_AddChild(parent, child);
    return child;
}

std::string S_FieldText(const char* name) {
    void* field = S_Named(g_window, name);
    return field ? TED_GetText(field) : "";
}

// The full name of the list's current row; empty when none.
std::string S_Selected() {
    void* list = S_Named(g_window, "Resources");
    int row = list ? LBOX_GetCurRow(list) : 0;
    const char* text = row > 0 && row <= LBOX_GetNRows(list) ? LBOX_GetText(list, row, 1) : nullptr;
    return text ? text : "";
}

int S_Ask(int kind, const std::string& text) {
    ALRTW_Alert* alert = ALRTW_CreateAlrtW(kind, text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer;
}

void S_Tell(const std::string& text) { S_Ask(ALRTW_INFO, text); }

// Attributes that name a resource of their own module by its name alone, by class.
std::vector<std::pair<std::string, std::string>> g_bareNameAttrs;

// Whether fullName or something inside it is name (a full name; no case).
bool S_IsOrInside(const std::string& name, const std::string& fullName) {
    if (name.size() < fullName.size() || !kitcore::EqualNoCase(name.substr(0, fullName.size()), fullName)) return false;
    return name.size() == fullName.size() || name[fullName.size()] == '.';
}

// Whether a value names the resource or something inside it (a text, or an item of a list).
bool S_ValueNames(const kitres::Value& value, const std::string& fullName) {
    if (value.kind == kitres::Value::List) {
        for (const kitres::Value& item : value.items)
            if (S_ValueNames(item, fullName)) return true;
        return false;
    }
    return value.kind != kitres::Value::Number && S_IsOrInside(value.text, fullName);
}

// Whether the attribute of a node of the class holds a resource's name alone.
bool S_HoldsBareName(const kitres::Node& node, const std::string& attr) {
    CLASS_Rec* cls = CLASS_Find(node.cls.c_str());
    for (const auto& [className, bareAttr] : g_bareNameAttrs)
        if (kitcore::EqualNoCase(attr, bareAttr) && cls && CLASS_IsSubclass(cls, CLASS_Find(className.c_str()))) return true;
    return false;
}

// The name alone of a whole resource of module ("M.Win" gives "Win"); "" for a widget inside one
// or a resource of another module.
std::string S_BareNameIn(const std::string& module, const std::string& fullName) {
    std::string rest = fullName.substr(std::min(fullName.size(), module.size() + 1));
    if (!kitcore::EqualNoCase(S_ModuleOf(fullName), module) || rest.empty() || rest.find('.') != std::string::npos) return "";
    return rest;
}

bool S_AttrNames(const kitres::Node& node, const std::string& module, const std::string& attr,
                 const kitres::Value& value, const std::string& fullName) {
    if (S_ValueNames(value, fullName)) return true;
    std::string bare = S_BareNameIn(module, fullName);
    return !bare.empty() && value.kind != kitres::Value::Number && S_HoldsBareName(node, attr) &&
           kitcore::EqualNoCase(value.text, bare);
}

void S_FindUsers(const kitres::Node& node, const std::string& module, const std::string& where,
                 const std::string& fullName, std::vector<std::string>& users) {
    for (const auto& [attr, value] : node.attrs)
        if (S_AttrNames(node, module, attr, value, fullName)) {
            users.push_back(where);
            break;
        }
    for (const kitres::Node& child : node.children) S_FindUsers(child, module, where + "." + child.name, fullName, users);
}

// The resources of the edited modules whose attributes name fullName or something inside it,
// other than itself and what it holds.
std::vector<std::string> S_UsersOf(const std::string& fullName) {
    std::vector<std::string> users, others;
    for (const std::string& module : g_editedModules)
        if (kitres::Library* library = kitcore::ModuleLibrary(module.c_str(), nullptr))
            for (const kitres::Node& node : library->resources)
                S_FindUsers(node, module, module + "." + node.name, fullName, users);
    for (const std::string& user : users)
        if (!S_IsOrInside(user, fullName)) others.push_back(user);
    return others;
}

// Points a value that names oldName, or something inside it, at newName instead; true when it did.
bool S_RenameIn(kitres::Value& value, const std::string& oldName, const std::string& newName) {
    if (value.kind == kitres::Value::List) {
        bool changed = false;
        for (kitres::Value& item : value.items) changed = S_RenameIn(item, oldName, newName) || changed;
        return changed;
    }
    if (value.kind == kitres::Value::Number || value.text.size() < oldName.size()) return false;
    std::string head = value.text.substr(0, oldName.size());
    bool inside = value.text.size() > oldName.size() && value.text[oldName.size()] == '.';
    if (!kitcore::EqualNoCase(head, oldName) || (value.text.size() != oldName.size() && !inside)) return false;
    value.text = newName + value.text.substr(oldName.size());
    return true;
}

// A name alone of the renamed resource in an attribute that holds one, in the resource's module.
bool S_RenameBare(const kitres::Node& node, const std::string& module, const std::string& attr, kitres::Value& value,
                  const std::string& oldName, const std::string& newName) {
    std::string bare = S_BareNameIn(module, oldName);
    if (bare.empty() || value.kind == kitres::Value::Number || !kitcore::EqualNoCase(value.text, bare) ||
        !S_HoldsBareName(node, attr))
        return false;
    value.text = S_BareNameIn(module, newName);
    return true;
}

bool S_RenameUses(kitres::Node& node, const std::string& module, const std::string& oldName, const std::string& newName) {
    bool changed = false;
    for (auto& [attr, value] : node.attrs)
        changed = S_RenameIn(value, oldName, newName) || S_RenameBare(node, module, attr, value, oldName, newName) || changed;
    for (kitres::Node& child : node.children) changed = S_RenameUses(child, module, oldName, newName) || changed;
    return changed;
}

// Every name of oldName in the edited modules becomes newName; the resources that named it are
// made again from their new text when next asked for, and their modules count as changed.
std::vector<std::string> S_RenameUsesEverywhere(const std::string& oldName, const std::string& newName) {
    std::vector<std::string> changed;
    for (const std::string& module : g_editedModules)
        if (kitres::Library* library = kitcore::ModuleLibrary(module.c_str(), nullptr))
            for (kitres::Node& node : library->resources)
                if (S_RenameUses(node, module, oldName, newName)) {
                    kitcore::DropKept(module.c_str(), node.name.c_str());
                    changed.push_back(module);
                }
    return changed;
}

bool S_Changed(const std::string& module, bool ok) {
    if (ok) g_unsaved.insert(S_Upper(module));
    kitredit::Refresh();
    return ok;
}

// The menu bar: the editor's commands, or a page's OK and Cancel.
void* S_MenuBar(bool page) {
    void* bar = MENU_Create();
    void* menu = MENU_Create();
    if (page) {
        MENU_AppendItem(menu, kPageOk, "&OK", 0);
        MENU_AppendItem(menu, kPageCancel, "&Cancel", 0);
        MENU_AppendItem(bar, kPageMenu, "&Page", 0);
        MENU_AttachSubMenu(bar, kPageMenu, menu);
        return bar;
    }
    MENU_AppendItem(menu, kLoad, "&Load...", 0);
    MENU_AppendItem(menu, kSave, "&Save", 0);
    MENU_AppendItem(menu, kQuit, "&Quit", 0);
    MENU_AppendItem(bar, kFileMenu, "&File", 0);
    MENU_AttachSubMenu(bar, kFileMenu, menu);
    void* resource = MENU_Create();
    MENU_AppendItem(resource, kOpen, "&Open", 0);
    MENU_AppendItem(resource, kAdd, "&Add", 0);
    MENU_AppendItem(resource, kCopy, "&Copy", 0);
    MENU_AppendItem(resource, kRename, "Re&name", 0);
    MENU_AppendItem(resource, kReplace, "&Replace...", 0);
    MENU_AppendItem(resource, kDelete, "&Delete", 0);
    MENU_AppendItem(bar, kResourceMenu, "&Resource", 0);
    MENU_AttachSubMenu(bar, kResourceMenu, resource);
    return bar;
}

// The module named first in the list when nothing is selected.
std::string S_TargetModule() {
    std::string selected = S_Selected();
    if (!selected.empty()) return S_ModuleOf(selected);
    return g_editedModules.empty() ? "" : g_editedModules.front();
}

// Why a new name was refused in module: a taken name, a name the editor does not take, or an
// unknown class (className given).
std::string S_Refusal(const std::string& module, const std::string& name, const std::string& className) {
    if (!className.empty() && !CLASS_Find(className.c_str())) return "There is no class " + className + ".";
    if (RES_Exists(module.c_str(), name.c_str(), nullptr))
        return module + " already has a resource named " + name + ": choose another name.";
    return name + " is not a name a resource can have: use letters, digits and \"_\".";
}

void S_RunCommand(int id) {
    std::string selected = S_Selected(), name = S_FieldText("Name");
    auto need = [&](bool given, const char* what) {
        if (!given) S_Tell(what);
        return given;
    };
    // A widget inside a window is edited on its page; the module edits act on whole resources.
    bool nested = std::count(selected.begin(), selected.end(), '.') > 1;
    if (nested && (id == kCopy || id == kRename || id == kReplace || id == kDelete)) {
        S_Tell(selected + " sits inside " + selected.substr(0, selected.rfind('.')) +
               ": open it to edit it; copy, rename, replace and delete act on whole resources.");
        return;
    }
    switch (id) {
        case kLoad: {
            FSELW_TypeList* types = FSELW_InitTypeList();
            FSELW_AddType(types, "Resource libraries", "*.dat");
            char path[1024];
            bool told = false;
            if (FSELW_SelectFile("Load a resource library", "", types, path, sizeof path) && !kitredit::Load(path, &told) && !told)
                S_Tell(std::string(path) + " is not a resource library that can be loaded: nothing was loaded.");
            FSELW_DisposeTypeList(types);
            break;
        }
        case kSave:
            for (const std::string& module : g_editedModules)
                if (g_unsaved.count(S_Upper(module)) && !kitredit::Save(module))
                    S_Tell(S_NotSaved(module));
            break;
        case kQuit: kitredit::Quit(); break;
        case kOpen:
            if (need(!selected.empty(), "Choose a resource in the list first.")) REDIT_OpenPage(selected.c_str());
            break;
        case kAdd:
            if (need(!name.empty() && !S_FieldText("Class").empty(), "Type the new resource's name and class first.") &&
                !kitredit::Add(S_TargetModule(), name, S_FieldText("Class")))
                S_Tell(S_Refusal(S_TargetModule(), name, S_FieldText("Class")));
            break;
        case kCopy:
        case kRename:
            if (need(!selected.empty() && !name.empty(), "Choose a resource and type the new name first.") &&
                !(id == kCopy ? kitredit::Copy(selected, name) : kitredit::Rename(selected, name)) &&
                !REDIT_GetCurPage())
                S_Tell(S_Refusal(S_ModuleOf(selected), name, ""));
            break;
        case kReplace:
            if (need(!selected.empty(), "Choose the resource to replace first.")) {
                if (char* source = RSELW_ChooseRes(nullptr, 0, "Replace with")) {
                    kitredit::Replace(selected, source);
                    STR_Dispose(source);
                }
            }
            break;
        case kDelete:
            if (need(!selected.empty(), "Choose a resource in the list first.")) kitredit::Delete(selected);
            break;
        default: break;
    }
}

int S_EditorNfy(void* window, int event) {
    if (event == KEV_MENU_CHOICE) {
        if (auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window))) S_RunCommand(choice->id);
        return 1;
    }
    if (event == KEV_CLOSING && !kitredit::MayLeave()) return 1;   // refused: the editor stays
    return WIN_DefNfy(window, event);
}

int S_ListNfy(void* list, int event) {
    if (event == KEV_DOUBLE_CLICK) S_RunCommand(kOpen);
    // Enter on a row opens it, as Open does.
    if (event == KEV_KEY && !(EVT_GetModifiers() & EVT_MOD_MASK) && (EVT_GetKey() == KEY_CODE_ENTER || EVT_GetKey() == KEY_CODE_ENTER_PAD)) {
        VOBJ_ConsumeKey(list);
        S_RunCommand(kOpen);
        return 1;
    }
    return LBOX_DefNfy(list, event);
}

}  // namespace

namespace kitredit {

void* MakeWindow() {
    g_window = WIN_Create("Resource Editor");
    kitcore::K(g_window)->name = "ResEditor";
    VOBJ_Rect size{0, 0, 520, 306 + kitdraw::kMenuBarHeight};
    VOBJ_SetRect(g_window, &size);
    GiveMenuBar(g_window, S_MenuBar(false));
    void* list = S_EditorChild(g_window, LBOX_Class(), "Resources", "", {10, 10, 510, 260});
    RES_SetNfy(list, &S_ListNfy);
    S_EditorChild(g_window, LABEL_Class(), "NameLabel", "Name:", {10, 272, 60, 292});
    S_EditorChild(g_window, TED_Class(), "Name", "", {64, 270, 254, 292});
    S_EditorChild(g_window, LABEL_Class(), "ClassLabel", "Class:", {270, 272, 320, 292});
    S_EditorChild(g_window, TED_Class(), "Class", "", {324, 270, 510, 292});
    RES_SetNfy(g_window, &S_EditorNfy);
    for (int i = 1; i < APP_GetArgCount(); ++i) NoteLoaded(APP_GetArg(i));
    Refresh();
    return g_window;
}

void Forget() {
    g_window = nullptr;
    g_editedModules.clear();
    g_unsaved.clear();
}

void NoteLoaded(const char* path) {
    std::string bytes, error;
    kitres::Library library;
    std::string resolved = path ? os::FindFile(path) : "";
    if (resolved.empty() || !os::ReadWholeFile(resolved, bytes) || !kitres::ReadLibrary(bytes, library, error)) return;
    for (const std::string& module : g_editedModules)
        if (kitcore::EqualNoCase(module, library.module)) return;
    g_editedModules.push_back(library.module);
}

namespace {

// Rows for the widgets inside a resource that have a page of their own (check buttons, combo
// boxes, grids, panel lists, document panels), so a person can open them as any resource.
void S_AddNested(void* list, int& row, const kitres::Node& node, const std::string& where, const std::string& keep) {
    for (const kitres::Node& child : node.children) {
        if (child.name.empty()) continue;
        std::string full = where + "." + child.name;
        CLASS_Rec* cls = CLASS_Find(child.kind.c_str());
        if (cls && REDIT_FindPageReg(cls)) {
            LBOX_SetText(list, ++row, 1, full.c_str());
            LBOX_SetText(list, row, 2, (child.kind + " in " + where).c_str());
            if (kitcore::EqualNoCase(full, keep)) {
                LBOX_SetCurCell(list, row, 1);
                LBOX_SelectCell(list, row, 1, 1);
            }
        }
        S_AddNested(list, row, child, full, keep);
    }
}

}  // namespace

void Refresh() {
    void* list = g_window ? S_Named(g_window, "Resources") : nullptr;
    if (!list) return;
    std::string keep = S_Selected();
    LBOX_Reset(list);
    LBOX_SetSize(list, 0, 2);
    LBOX_SetColWidth(list, 1, 300);
    LBOX_SetColWidth(list, 2, 180);
    LBOX_SetText(list, 0, 1, "Resource");
    LBOX_SetText(list, 0, 2, "Kind");
    int row = 0;
    for (const std::string& module : g_editedModules) {
        kitres::Library* library = kitcore::ModuleLibrary(module.c_str(), nullptr);
        for (size_t i = 0; library && i < library->resources.size(); ++i) {
            const kitres::Node& node = library->resources[i];
            std::string full = module + "." + node.name;
            LBOX_SetText(list, ++row, 1, full.c_str());
            LBOX_SetText(list, row, 2, (node.cls.empty() ? node.kind : node.kind + " : " + node.cls).c_str());
            if (kitcore::EqualNoCase(full, keep)) {
                LBOX_SetCurCell(list, row, 1);
                LBOX_SelectCell(list, row, 1, 1);
            }
            S_AddNested(list, row, node, full, keep);
        }
    }
}

void* PageMenuBar() { return S_MenuBar(true); }

void NoteBareNameAttr(const char* className, const char* attr) {
    for (const auto& [cls, known] : g_bareNameAttrs)
        if (kitcore::EqualNoCase(cls, className) && kitcore::EqualNoCase(known, attr)) return;
    g_bareNameAttrs.emplace_back(className, attr);
}

void GiveMenuBar(void* window, void* bar) {
    WIN_SetMenuBar(window, bar);
    kitcore::K(window)->ownedMenuBar = bar;
}

bool IsPageChoice(int id, bool* ok) {
    *ok = id == kPageOk;
    return id == kPageOk || id == kPageCancel;
}

bool IsEditedModule(const char* module) {
    if (!g_window) return true;
    for (const std::string& edited : g_editedModules)
        if (kitcore::EqualNoCase(edited, module ? module : "")) return true;
    return false;
}

void NoteStored(void* resource) {
    if (const char* module = RES_GetModule(resource)) S_Changed(module, true);
}

bool Load(const char* path, bool* told) {
    // A second library of a module that is loaded already would be dropped without a word.
    std::string bytes, error, loadedFrom;
    kitres::Library library;
    std::string resolved = path ? os::FindFile(path) : "";
    if (!resolved.empty() && os::ReadWholeFile(resolved, bytes) && kitres::ReadLibrary(bytes, library, error) &&
        kitcore::ModuleLibrary(library.module.c_str(), &loadedFrom)) {
        S_Tell("The module " + library.module + " is loaded already, from " + loadedFrom + ": " + path +
               " was not loaded.");
        if (told) *told = true;
        return false;
    }
    if (RES_LoadFile(path) != 1) return false;
    NoteLoaded(path);
    Refresh();
    return true;
}

bool Save(const std::string& module) {
    errno = 0;
    if (REDIT_SaveModule(module.c_str()) != 1) {
        g_saveError = errno;
        return false;
    }
    g_unsaved.erase(S_Upper(module));
    return true;
}

bool Add(const std::string& module, const std::string& name, const std::string& className) {
    CLASS_Rec* cls = CLASS_Find(className.c_str());
    if (!cls) {
        STR_Printf("No class %s\n", className.c_str());
        return false;
    }
    void* object = CLASS_NewObject(cls);
    kitcore::K(object)->name = name;
    bool ok = REDIT_AddResource(module.c_str(), name.c_str(), object) == 1;
    RES_Destroy(object);
    return S_Changed(module, ok);
}

bool Copy(const std::string& fullName, const std::string& name) {
    void* object = RES_FindByFullName(fullName.c_str());
    std::string module = S_ModuleOf(fullName);
    return S_Changed(module, object && REDIT_AddResource(module.c_str(), name.c_str(), object) == 1);
}

// Renames a whole resource and every name of it in the edited modules, so no reference is left
// pointing at a resource that is gone.
bool Rename(const std::string& fullName, const std::string& name) {
    std::string module = S_ModuleOf(fullName);
    // The resources as made hold the latest edits: the names are looked for in what they hold.
    for (const std::string& edited : g_editedModules) kitcore::WriteBackKept(edited.c_str());
    if (!S_UsersOf(fullName).empty() && REDIT_GetCurPage()) {
        // An open page holds its resource as made: it must not be made anew under it.
        S_Tell("Close the open pages before renaming " + fullName + ", which others name.");
        return false;
    }
    if (REDIT_RenameResource(fullName.c_str(), name.c_str()) != 1) return S_Changed(module, false);
    for (const std::string& user : S_RenameUsesEverywhere(fullName, module + "." + name)) g_unsaved.insert(S_Upper(user));
    return S_Changed(module, true);
}

bool Replace(const std::string& fullName, const std::string& source) {
    void* object = RES_FindByFullName(source.c_str());
    return S_Changed(S_ModuleOf(fullName), object && REDIT_ReplaceResource(fullName.c_str(), object) == 1);
}

bool Delete(const std::string& fullName) {
    std::vector<std::string> users = S_UsersOf(fullName);
    if (!users.empty()) {
        std::string text = fullName + " is used by";
        for (const std::string& user : users) text += " " + user;
        text += ". Delete it all the same?";
        if (S_Ask(ALRTW_QUESTION, text) != ALRTW_YES) return false;
    }
    return S_Changed(S_ModuleOf(fullName), REDIT_DeleteResource(fullName.c_str()) == 1);
}

bool MayLeave() {
    std::string names;
    for (const std::string& module : g_editedModules)
        if (g_unsaved.count(S_Upper(module))) names += (names.empty() ? "" : ", ") + module;
    if (names.empty()) return true;
    int answer = S_Ask(ALRTW_ASK, "Save the changes to " + names + " before leaving?");
    if (answer == ALRTW_CANCEL) return false;
    if (answer == ALRTW_YES) {
        for (const std::string& module : g_editedModules)
            if (g_unsaved.count(S_Upper(module)) && !Save(module)) {
                S_Tell(S_NotSaved(module));
                return false;
            }
    }
    g_unsaved.clear();
    return true;
}

void Quit() {
    if (g_window && MayLeave()) WIN_EndModal(g_window, 1);
}

}  // namespace kitredit

void REDIT_NoteBareNameAttr(const char* className, const char* attr) {
    if (className && attr) kitredit::NoteBareNameAttr(className, attr);
}
