// The later families' resource kinds ("font", "cursor", "pattern", "script", "toolbar"), a TBar's
// button entries inside windows, script resources attached to objects by name, and the
// registration of the later families' classes.
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/resformat.h"

#include <cstdlib>

using kitcore::K;

namespace {

// Builds objects from the later resource kinds, keeps the script resources of loaded modules and
// runs them, and registers and resets the later classes. InstantiateLater picks a class by kind
// and fills the new object; a toolbar's children are first gathered into a list of entries and
// then handed over in one call. NoteModuleLoaded copies script nodes into one shared list,
// RunResourceScript searches it, and NoteModuleUnloaded removes the module's entries, so a script
// can run only between those two calls.
struct S_Script {
    std::string module;
    std::string name;
    std::string object;
    int event = 0;
    std::string text;
    bool handled = true;
};

// Kept in load order, which decides the script that runs when several fit the same object and
// event.
std::vector<S_Script> g_laterScripts;

CLASS_Rec* S_ScriptClassRec() {
    // Both statics are set up once, on the first call, and in this order, because registration
    // takes the address of rec. Being static, the record keeps that address.
    static CLASS_Rec rec = kitcore::MakeKitClass("Script", RES_Class(), RES_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

// The fallback is for a missing attribute only. Other kinds go through their text: "12" gives 12,
// and a word without leading digits gives 0.
int64_t S_NumberAttr(const kitres::Value* v, int64_t fallback) {
    if (!v) return fallback;
    return v->kind == kitres::Value::Number ? v->number : std::atoll(v->AsText().c_str());
}

// A missing attribute and an empty one both give an empty string.
std::string S_TextAttr(const kitres::Node& node, const char* name) {
    const kitres::Value* v = node.Attr(name);
    return v ? v->AsText() : std::string();
}

// Every attribute kept as text on the object.
void S_KeepAttrs(void* object, const kitres::Node& node) {
    for (const auto& [name, value] : node.attrs) RES_SetAttr(object, name.c_str(), value.AsText().c_str());
}

// Each child gives one entry, in order. The words "separator" and "break" fix kind and role; any
// other word is ignored and the "kind" attribute decides, with a button as default.
std::vector<kitcore::ToolbarEntry> S_ToolbarEntries(const kitres::Node& node) {
    std::vector<kitcore::ToolbarEntry> entries;
    for (const kitres::Node& child : node.children) {
        kitcore::ToolbarEntry e;
        if (kitcore::EqualNoCase(child.kind, "separator")) {
            e.kind = TBAR_KIND_SEPARATOR;
            e.role = kitcore::ToolbarRole::Separator;
        } else if (kitcore::EqualNoCase(child.kind, "break")) {
            e.kind = TBAR_KIND_ROWBREAK;
            e.role = kitcore::ToolbarRole::RowBreak;
        } else
            e.kind = static_cast<int>(S_NumberAttr(child.Attr("kind"), TBAR_KIND_BUTTON));
        e.label = S_TextAttr(child, "label");
        e.textA = S_TextAttr(child, "text");
        e.textB = S_TextAttr(child, "text2");
        e.textC = S_TextAttr(child, "text3");
        // The name serves as label only when the "label" attribute is missing or empty.
        if (e.label.empty()) e.label = child.name;
        if (const kitres::Value* picture = child.Attr("picture")) e.picture = RES_FindByFullName(picture->AsText().c_str());
        e.data = static_cast<intptr_t>(S_NumberAttr(child.Attr("data"), 0));
        e.width = static_cast<int>(S_NumberAttr(child.Attr("width"), 0));
        e.height = static_cast<int>(S_NumberAttr(child.Attr("height"), 0));
        e.flag = static_cast<int>(S_NumberAttr(child.Attr("flag"), 0));
        // Takes a number: disabled = 1 disables, while a word such as yes converts to 0 and does
        // not.
        e.disabled = S_NumberAttr(child.Attr("disabled"), 0) != 0;
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace

CLASS_Rec* SCRIPT_Class() { return S_ScriptClassRec(); }

namespace kitcore {

namespace {
// Holds the accessor function and not the record, so the table needs no class to exist when it is
// set up.
struct S_LaterClass {
    CLASS_Rec* (*cls)();
    NfyProc proc;
};
// Registration and restoring both walk this table, so a class added here takes part in both.
const S_LaterClass kLaterClasses[] = {
    {TBAR_Class, TBAR_DefNfy}, {FONT_Class, RES_DefNfy},    {CUR_Class, RES_DefNfy},
    {PAT_Class, RES_DefNfy},   {SCRIPT_Class, RES_DefNfy},  {CHART_Class, CHART_DefNfy},
    {HELPW_Class, HELPW_DefNfy}, {SPIN_Class, SPIN_DefNfy}, {PAL_Class, PAL_DefNfy},
    {SBAR_Class, VOBJ_DefNfy},
};
}  // namespace

void ResetLater() {
    ResetPosts();
    ResetTracking();
    ResetDrag();
    ResetFileChoosers();
    ResetStockFonts();
    RestoreLaterClasses();
}

// Gives an empty string for objects of other classes. A spin with the values 5 and 3 gives "5
// committed=3".
std::string LaterValue(const void* object) {
    if (IsA(object, TBAR_Class())) return ToolbarValue(object);
    if (IsA(object, SPIN_Class())) return std::to_string(SPIN_GetValue(object)) + " committed=" + std::to_string(SPIN_GetValue2(object));
    return std::string();
}

void RegisterLaterClasses() {
    // The returned record is dropped; the call is made for its effect, as S_ScriptClassRec
    // registers its class the first time.
    for (const S_LaterClass& c : kLaterClasses) c.cls();
}

// Puts the default procedure of each class back to the one in the table, undoing any replacement
// made meanwhile.
void RestoreLaterClasses() {
    for (const S_LaterClass& c : kLaterClasses) c.cls()->defNfy = c.proc;
}

// The kind must match in exact case; null tells the caller that the kind is not handled here.
CLASS_Rec* LaterKindClass(const std::string& kind) {
    if (kind == "font") return FONT_Class();
    if (kind == "cursor") return CUR_Class();
    if (kind == "pattern") return PAT_Class();
    if (kind == "script") return SCRIPT_Class();
    if (kind == "toolbar") return TBAR_Class();
    return nullptr;
}

// Null means either a kind not handled here or a toolbar with an unsuitable class; only the second
// prints a message.
void* InstantiateLater(const kitres::Node& node, const std::string& module) {
    CLASS_Rec* cls = LaterKindClass(node.kind);
    if (!cls) return nullptr;
    // A class named in the resource counts for toolbars only, and it must descend from the toolbar
    // class because the button building below is used on the object.
    if (node.kind == "toolbar" && !node.cls.empty()) {
        CLASS_Rec* own = CLASS_Find(node.cls.c_str());
        if (!own || !CLASS_IsSubclass(own, TBAR_Class())) {
            STR_Printf("Resource %s.%s is not a toolbar class\n", module.c_str(), node.name.c_str());
            return nullptr;
        }
        cls = own;
    }
    void* object = CLASS_NewObject(cls);
    KitObject* k = K(object);
    k->name = node.name;
    k->module = module;
    if (node.kind == "toolbar") {
        // Toolbar attributes are applied one by one before the buttons are built; the early return
        // keeps them out of S_KeepAttrs.
        for (const auto& [name, value] : node.attrs) ApplyAttr(object, name, value.AsText());
        BuildToolbarButtons(object, S_ToolbarEntries(node));
        return object;
    }
    // The other kinds keep all attributes as text; size, text and file are then also put where the
    // object uses them.
    S_KeepAttrs(object, node);
    if (node.kind == "font") FONT_SetSize(object, static_cast<int>(S_NumberAttr(node.Attr("size"), FONT_DEFAULT_SIZE)));
    if (node.kind == "script") k->text = S_TextAttr(node, "text");
    if (node.kind == "cursor") k->text = S_TextAttr(node, "file");
    return object;
}

// False means that the object is not a toolbar and nothing was built from the children.
bool BuildLaterChildren(void* object, const kitres::Node& node) {
    if (!CLASS_IsSubclass(RES_GetClass(object), TBAR_Class())) return false;
    BuildToolbarButtons(object, S_ToolbarEntries(node));
    return true;
}

void NoteModuleLoaded(const std::string& module, const kitres::Library& library) {
    for (const kitres::Node& node : library.resources) {
        if (node.kind != "script") continue;
        S_Script s;
        s.module = module;
        s.name = node.name;
        s.object = S_TextAttr(node, "object");
        // A script without "event" is listed under event 0, and one without "handled" counts as
        // handled.
        s.event = static_cast<int>(S_NumberAttr(node.Attr("event"), 0));
        s.text = S_TextAttr(node, "text");
        s.handled = S_NumberAttr(node.Attr("handled"), 1) != 0;
        g_laterScripts.push_back(std::move(s));
    }
}

void NoteModuleUnloaded(const std::string& module) {
    // erase returns the position after the removed entry, so the iterator moves on only when
    // nothing was erased.
    for (auto it = g_laterScripts.begin(); it != g_laterScripts.end();)
        it = EqualNoCase(it->module, module) ? g_laterScripts.erase(it) : it + 1;
}

// Runs the first script resource for (the object's name, event): its lines are interaction-script
// commands. 1 when it ran and counts as handled.
int RunResourceScript(void* object, int event) {
    KitObject* k = K(object);
    if (!k || k->name.empty()) return 0;
    for (const S_Script& s : g_laterScripts) {
        // The object is matched by name alone, ignoring case; the module of the script plays no
        // part.
        if (s.event != event || !EqualNoCase(s.object, k->name)) continue;
        S_Script copy = s;   // a command may unload the module
        kit::JournalLine("script " + copy.module + "." + copy.name + " " + std::to_string(event));
        size_t start = 0;
        // The "<=" lets an empty text run one empty line. For "a\nb" the starts are 0 and 2, then
        // 4 ends the loop; "a\n" gives "a" and an empty line.
        while (start <= copy.text.size()) {
            size_t end = copy.text.find('\n', start);
            if (end == std::string::npos) end = copy.text.size();
            std::string line = copy.text.substr(start, end - start);
            Guarded("script resource", [&] { RunScriptCommand(line, nullptr); });
            start = end + 1;
        }
        // The first match ends the search even when it does not count as handled, so later scripts
        // for the same object and event do not run.
        return copy.handled ? 1 : 0;
    }
    return 0;
}

}  // namespace kitcore
