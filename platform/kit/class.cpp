// Classes: the registry of class records by name, default procedures, derivation, and the kit's
// own classes (registered on first use).
#include "platform/kit/internal.h"
#include "platform/kit/later.h"

#include <map>

namespace {

// Keeps class records in one name-keyed map that ignores letter case, and resolves what a class
// leaves unset by walking its base chain. Each kit class sits in a static record behind an
// accessor, whose first call registers it after its base. A lookup by name first runs these
// accessors, so kit names resolve even when nothing has used the class yet. The map holds pointers
// to the callers' records, so a registered record has to outlive its use there.
struct S_NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return STR_CompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

// The map is a function-local static, built on the first call, so a class can register during
// static initialization whatever order the source files are initialized in.
std::map<std::string, CLASS_Rec*, S_NoCaseLess>& S_Registry() {
    static std::map<std::string, CLASS_Rec*, S_NoCaseLess> registry;
    return registry;
}

// Takes the nearest nonzero size going up from the class itself. A null class, or a chain with no
// size set, gives the size of RES_Part.
size_t S_EffectiveSize(const CLASS_Rec* cls) {
    for (; cls; cls = cls->base)
        if (cls->instanceSize) return cls->instanceSize;
    return sizeof(RES_Part);
}

// Defines an accessor for a kit class that registers it on first use.
#define S_KIT_CLASS(function, name, base, proc)                   \
    CLASS_Rec* function() {                                       \
        static CLASS_Rec rec = kitcore::MakeKitClass(name, base, proc); \
        static int registered = CLASS_Register(&rec);             \
        (void)registered;                                         \
        return &rec;                                              \
    }

void S_RegisterKitClasses();

}  // namespace

// Returns 1 when the name now maps to this record, including when the same record is registered
// again. Returns 0 for a null record, a missing or empty name, or a name another record already
// holds: the first registration stays.
int CLASS_Register(CLASS_Rec* cls) {
    if (!cls || !cls->name || !*cls->name) return 0;
    auto& registry = S_Registry();
    auto found = registry.find(cls->name);
    if (found != registry.end()) return found->second == cls ? 1 : 0;
    // A class without a base is put under Res. The name test exempts Res itself, which registers
    // from inside RES_Class: calling that accessor again there would re-enter the initialization
    // of its static.
    if (!cls->base && STR_CompareNoCase(cls->name, "Res") != 0) cls->base = RES_Class();
    // A size too small to hold RES_Part counts as unset. For example, a record with size 0 whose
    // base has size 200 gets 200.
    if (cls->instanceSize < sizeof(RES_Part)) cls->instanceSize = S_EffectiveSize(cls->base);
    registry[cls->name] = cls;
    return 1;
}

CLASS_Rec* CLASS_Find(const char* name) {
    S_RegisterKitClasses();
    if (!name) return nullptr;
    auto& registry = S_Registry();
    auto found = registry.find(name);
    return found == registry.end() ? nullptr : found->second;
}

// A null procedure is meaningful: the class then falls back to its base's in CLASS_GetDefNfy.
void CLASS_SetDefNfy(CLASS_Rec* cls, NfyProc proc) {
    if (cls) cls->defNfy = proc;
}

// The nearest procedure up the chain wins, looked up at each call, so a change on a base reaches
// the classes below that set none. RadioButton has none and gets CheckButton's.
NfyProc CLASS_GetDefNfy(CLASS_Rec* cls) {
    for (; cls; cls = cls->base)
        if (cls->defNfy) return cls->defNfy;
    return RES_DefNfy;
}

void* CLASS_NewObject(CLASS_Rec* cls) { return kitcore::NewObject(cls, 0); }

// A class counts as a subclass of itself. Records are compared by address, not by name.
int CLASS_IsSubclass(const CLASS_Rec* cls, const CLASS_Rec* base) {
    if (!base) return 0;
    for (; cls; cls = cls->base)
        if (cls == base) return 1;
    return 0;
}

const char* CLASS_GetName(const CLASS_Rec* cls) { return cls && cls->name ? cls->name : ""; }

CLASS_Rec* RES_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("Res", nullptr, RES_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

// The base accessor is an argument here, so it runs while the record is being built: the first
// call of TED_MTEdClass registers Res, VObj and TextEdit before MultiTextEdit.
S_KIT_CLASS(VOBJ_Class, "VObj", RES_Class(), VOBJ_DefNfy)
S_KIT_CLASS(WIN_Class, "Window", VOBJ_Class(), WIN_DefNfy)
S_KIT_CLASS(PANEL_Class, "Panel", VOBJ_Class(), PANEL_DefNfy)
S_KIT_CLASS(WPNL_Class, "WindowPanel", PANEL_Class(), WPNL_DefNfy)
S_KIT_CLASS(SPNL_Class, "ScrollPanel", PANEL_Class(), SPNL_DefNfy)
S_KIT_CLASS(PLIST_Class, "PanelList", PANEL_Class(), PLIST_DefNfy)
S_KIT_CLASS(NBOOK_Class, "Notebook", PANEL_Class(), NBOOK_DefNfy)
S_KIT_CLASS(LABEL_Class, "Label", VOBJ_Class(), LABEL_DefNfy)
S_KIT_CLASS(TED_Class, "TextEdit", VOBJ_Class(), TED_DefNfy)
S_KIT_CLASS(TED_MTEdClass, "MultiTextEdit", TED_Class(), MTED_DefNfy)
S_KIT_CLASS(TED_TableClass, "TableTextEdit", TED_Class(), TED_DefNfy)
S_KIT_CLASS(BUT_ClassB, "Button", VOBJ_Class(), BUT_DefNfy)
S_KIT_CLASS(PBUT_Class, "PictureButton", BUT_ClassB(), BUT_DefNfy)
S_KIT_CLASS(BUT_ClassD, "DefaultButton", BUT_ClassB(), BUT_DefNfy)
S_KIT_CLASS(CBUT_Class, "CheckButton", BUT_ClassB(), BUT_DefNfy)
S_KIT_CLASS(IBUT_Class, "IconButton", BUT_ClassB(), IBUT_DefNfy)
S_KIT_CLASS(NBOOK_PageClass, "NotebookPage", PANEL_Class(), PANEL_DefNfy)
// Radio buttons take the check-button class's procedure: one installed on the button classes
// reaches them too.
S_KIT_CLASS(RBUT_Class, "RadioButton", CBUT_Class(), nullptr)
S_KIT_CLASS(CBOX_Class, "ChoiceBox", VOBJ_Class(), CBOX_DefNfy)
S_KIT_CLASS(LBOX_Class, "ListBox", VOBJ_Class(), LBOX_DefNfy)
S_KIT_CLASS(TVIEW_Class, "TreeView", VOBJ_Class(), TVIEW_DefNfy)
S_KIT_CLASS(IMG_Class, "Image", VOBJ_Class(), PICT_DefNfy)
S_KIT_CLASS(PICT_Class, "Picture", VOBJ_Class(), PICT_DefNfy)
S_KIT_CLASS(MENU_Class, "Menu", RES_Class(), MENU_DefNfy)
S_KIT_CLASS(MBAR_Class, "MenuBar", MENU_Class(), nullptr)
S_KIT_CLASS(KEY_Class, "KeyList", RES_Class(), RES_DefNfy)
S_KIT_CLASS(CLR_Class, "Colour", RES_Class(), RES_DefNfy)
S_KIT_CLASS(STRL_Class, "StringList", RES_Class(), RES_DefNfy)
#undef S_KIT_CLASS

namespace {

void S_RegisterKitClasses() {
    static bool done = false;
    if (done) return;
    // Set before the accessors run, so a CLASS_Find reached during registration returns from here
    // at once instead of starting over.
    done = true;
    CLASS_Rec* (*all[])() = {RES_Class,   VOBJ_Class,    WIN_Class,      PANEL_Class, WPNL_Class,
                             SPNL_Class,  PLIST_Class,   NBOOK_Class,    LABEL_Class, TED_Class,
                             TED_MTEdClass, TED_TableClass, BUT_ClassB,  PBUT_Class,  BUT_ClassD,
                             CBUT_Class,  RBUT_Class,    CBOX_Class,     LBOX_Class,  TVIEW_Class,
                             IMG_Class,   PICT_Class,    MENU_Class,     MBAR_Class,  KEY_Class,
                             CLR_Class,   STRL_Class,  KEYD_Class,    IBUT_Class,     NBOOK_PageClass};
    for (auto accessor : all) accessor();
    kitcore::RegisterLaterClasses();
}

}  // namespace

namespace kitcore {

// Only the name pointer is stored, so the string must last as long as the record.
CLASS_Rec MakeKitClass(const char* name, CLASS_Rec* base, NfyProc proc) {
    CLASS_Rec rec{};
    rec.name = name;
    rec.base = base;
    rec.instanceSize = sizeof(RES_Part);
    rec.defNfy = proc;
    return rec;
}

// Puts the kit's own default procedures back on the kit's classes (kit::Reset).
void RestoreKitClasses() {
    // These pairs repeat the procedures given to S_KIT_CLASS, so a change there belongs here too.
    // The null entries make RadioButton and MenuBar inherit again.
    struct Entry { CLASS_Rec* (*cls)(); NfyProc proc; };
    const Entry entries[] = {
        {RES_Class, RES_DefNfy},      {VOBJ_Class, VOBJ_DefNfy},     {WIN_Class, WIN_DefNfy},
        {PANEL_Class, PANEL_DefNfy},  {WPNL_Class, WPNL_DefNfy},     {SPNL_Class, SPNL_DefNfy},
        {PLIST_Class, PLIST_DefNfy},  {NBOOK_Class, NBOOK_DefNfy},   {LABEL_Class, LABEL_DefNfy},
        {TED_Class, TED_DefNfy},      {TED_MTEdClass, MTED_DefNfy},   {TED_TableClass, TED_DefNfy},
        {BUT_ClassB, BUT_DefNfy},     {PBUT_Class, BUT_DefNfy},      {BUT_ClassD, BUT_DefNfy},
        {CBUT_Class, BUT_DefNfy},     {RBUT_Class, nullptr},         {CBOX_Class, CBOX_DefNfy},
        {LBOX_Class, LBOX_DefNfy},    {TVIEW_Class, TVIEW_DefNfy},   {IMG_Class, PICT_DefNfy},
        {PICT_Class, PICT_DefNfy},    {MENU_Class, MENU_DefNfy},     {MBAR_Class, nullptr},
        {KEY_Class, RES_DefNfy},      {CLR_Class, RES_DefNfy},       {STRL_Class, RES_DefNfy},
        {IBUT_Class, IBUT_DefNfy},    {NBOOK_PageClass, PANEL_DefNfy},
    };
    for (const Entry& e : entries) e.cls()->defNfy = e.proc;
    RestoreLaterClasses();
}

}  // namespace kitcore
