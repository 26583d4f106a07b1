// The resource editor: pages opened on resources through the registration in their class record's
// editor slot, the page protocol (0 created, 220 load, 221 store, 222 compare, 1 destroyed), the
// kit's base pages, the editor loop and the "redit" script verb that drives it.
#include "platform/kit/internal.h"
#include "platform/kit/redit_window.h"
#include "platform/kit/render.h"
#include "platform/kit/scriptcmd.h"

#include <cstring>

namespace {

struct S_Page {
    void* window = nullptr;
    bool closing = false;   // REDIT_ClosePage is closing the window
    void* privateBlock = nullptr;
    REDIT_Context context{};
};

std::vector<std::unique_ptr<S_Page>> g_pages;   // open pages, the current one last
void* g_editorWindow = nullptr;

S_Page* S_FindPage(const void* page) {
    for (auto& p : g_pages)
        if (p->window == page) return p.get();
    return nullptr;
}

// The first object named name below root (depth first), or null.
void* S_Child(void* root, const char* name) {
    for (int i = 0; i < RES_GetChildCount(root); ++i) {
        void* child = RES_GetChild(root, i);
        if (kitcore::EqualNoCase(RES_GetName(child), name)) return child;
        if (void* found = S_Child(child, name)) return found;
    }
    return nullptr;
}

// ---- The kit's base pages: the text (title or label) of any object --------------------------

int S_BasePageNfy(void* page, int event) {
    void* resource = REDIT_GetResource(page);
    void* field = S_Child(page, "Text");
    if (resource && field) {
        KitObject* k = kitcore::K(resource);
        if (event == REDIT_EV_LOAD) TED_SetText(field, k->text.c_str());
        if (event == REDIT_EV_STORE && k->text != TED_GetText(field)) {
            k->text = TED_GetText(field);
            REDIT_MarkEdited(resource);
        }
        if (event == REDIT_EV_COMPARE && k->text != TED_GetText(field)) REDIT_GetContext(page)->modified = 1;
    }
    return REDIT_DefNfy(page, event);
}

REDIT_PageReg g_basePages[] = {
    {nullptr, 0, 32, &S_BasePageNfy, 0, 0, "REDIT", {0, 1, 0, 0, 0, 0}},   // plain resources
    {nullptr, 0, 40, &S_BasePageNfy, 0, 0, "REDIT", {0, 2, 0, 0, 0, 0}},   // widgets
    {nullptr, 0, 40, &S_BasePageNfy, 0, 0, "REDIT", {7, 4, 5, 2, -1, -1}}, // windows
};

void S_InstallBasePages() {
    CLASS_Rec* classes[] = {RES_Class(), VOBJ_Class(), WIN_Class()};
    for (int i = 0; i < 3; ++i) {
        g_basePages[i].cls = classes[i];
        classes[i]->editor = &g_basePages[i];
    }
}

// The page window: resource "Page" of the registration's module, else a window with one text
// field "Text" for the kit's base pages.
void* S_MakePageWindow(const REDIT_PageReg* reg) {
    if (reg->module && RES_Exists(reg->module, "Page", WIN_Class())) return WIN_Load(reg->module, "Page");
    void* window = WIN_Create("Attributes");
    kitcore::K(window)->name = "Page";
    void* text = CLASS_NewObject(TED_Class());
    kitcore::K(text)->name = "Text";
    RES_AddChild(window, text);
    return window;
}

// A resource by its full name, or an object inside one: "module.resource.child...", each further
// name found below the one before it.
void* S_FindEdited(const char* fullName) {
    std::string name = fullName;
    size_t first = name.find('.');
    size_t second = first == std::string::npos ? first : name.find('.', first + 1);
    if (second == std::string::npos) return RES_FindByFullName(fullName);
    void* object = RES_FindByFullName(name.substr(0, second).c_str());
    for (size_t start = second + 1; object && start <= name.size();) {
        size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        object = S_Child(object, name.substr(start, end - start).c_str());
        start = end + 1;
    }
    return object;
}

// ---- The script verb --------------------------------------------------------------------------

bool S_Result(const kitcore::ScriptCall& c, bool ok) { return ok ? true : c.Fail("redit failed: " + c.line); }

bool C_Redit(const kitcore::ScriptCall& c) {
    if (!c.Need(2)) return c.Fail("redit needs a command: " + c.line);
    const std::string& what = c.words[1];
    auto is = [&](const char* word, size_t args) { return kitcore::EqualNoCase(what, word) && c.Need(args); };
    if (is("open", 3)) return S_Result(c, REDIT_OpenPage(c.words[2].c_str()) != nullptr);
    if (is("ok", 2) || is("cancel", 2)) {
        void* page = REDIT_GetCurPage();
        if (!page) return c.Fail("no page is open: " + c.line);
        REDIT_ClosePage(page, kitcore::EqualNoCase(what, "ok"));
        return true;
    }
    if (is("load", 3)) return S_Result(c, kitredit::Load(c.words[2].c_str()));
    if (is("save", 3)) return S_Result(c, kitredit::Save(c.words[2]));
    if (is("delete", 3)) return S_Result(c, kitredit::Delete(c.words[2]));
    if (is("rename", 4)) return S_Result(c, kitredit::Rename(c.words[2], c.words[3]));
    // copy Module.Res Name: a new resource of the module made from an existing one.
    if (is("copy", 4)) return S_Result(c, kitredit::Copy(c.words[2], c.words[3]));
    if (is("replace", 4)) return S_Result(c, kitredit::Replace(c.words[2], c.words[3]));
    // add Module Name Class: a new resource of a registered class with its defaults.
    if (is("add", 5)) return S_Result(c, kitredit::Add(c.words[2], c.words[3], c.words[4]));
    if (is("quit", 2)) {
        kitredit::Quit();
        return true;
    }
    return c.Fail("redit open|ok|cancel|load|save|add|copy|replace|rename|delete|quit: " + c.line);
}

const kitcore::ScriptCommandRegistrar kRedit("redit", &C_Redit,
                                             "redit open M.R | ok | cancel | load file | save M | add M name class | "
                                             "copy M.R name | replace M.R M.S | rename M.R name | delete M.R | quit");

}  // namespace

int g_scriptStatus = 0;
std::vector<std::string> g_args;

namespace kitcore {
void ResetPages() {
    g_pages.clear();
    g_editorWindow = nullptr;
    kitredit::Forget();
}
}  // namespace kitcore

int WKSCR_Init() { return 1; }
int WKSCR_RegisterScripts() { return 1; }
void WKSCR_SetStatus(int status) { g_scriptStatus = status; }
int WKSCR_GetStatus() { return g_scriptStatus; }

void APP_SetArgs(int argc, char** argv) {
    g_args.clear();
    for (int i = 0; argv && i < argc; ++i) g_args.emplace_back(argv[i] ? argv[i] : "");
}
int APP_GetArgCount() { return static_cast<int>(g_args.size()); }
const char* APP_GetArg(int n) { return n >= 0 && n < APP_GetArgCount() ? g_args[static_cast<size_t>(n)].c_str() : nullptr; }

int REDIT_SetUp() { return 1; }
int REDIT_Init() { return 1; }
int REDIT_Install() {
    S_InstallBasePages();
    return 1;
}
int SCRPT_Init() { return 1; }
int SCRPT_Install() { return 1; }
void SCRPT_Exit() {}
int SCVRB_Init() { return 1; }
int SCVRB_Install() { return 1; }
void SCVRB_Exit() {}
int SCPED_Init() { return 1; }
int SCPED_Install() { return 1; }
int RES_Install() { return 1; }
// Ends the resource kit: every loaded module is unloaded with its kept instances.
void RES_Exit() { kitcore::ResetResources(); }

void REDIT_Exit() {
    while (!g_pages.empty()) REDIT_ClosePage(g_pages.back()->window, 0);
}

REDIT_PageReg* REDIT_FindPageReg(CLASS_Rec* cls) {
    for (; cls; cls = cls->base)
        if (cls->editor) return static_cast<REDIT_PageReg*>(cls->editor);
    return nullptr;
}

NfyProc REDIT_BasePageProc(CLASS_Rec* cls) {
    REDIT_PageReg* reg = cls ? REDIT_FindPageReg(cls->base) : nullptr;
    return reg ? reg->pageProc : nullptr;
}

namespace {

// A page closed by its window's close box (a person's window manager, the script's "close") keeps
// or drops its edits as its menu would: with edits, the person is asked; Cancel keeps it open.
int S_ClosedByItsBox(void* page, S_Page* p) {
    RES_Notify(page, REDIT_EV_COMPARE);
    int store = 0;
    if (p->context.modified) {
        std::string text = std::string("Keep the changes to ") + p->context.fullName + "?";
        ALRTW_Alert* alert = ALRTW_CreateAlrtW(ALRTW_ASK, text.c_str());
        int answer = ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        if (answer == ALRTW_CANCEL) return 1;
        store = answer == ALRTW_YES ? 1 : 0;
    }
    REDIT_ClosePage(page, store);
    return 1;
}

}  // namespace

int REDIT_DefNfy(void* page, int event) {
    bool ok = false;
    if (event == KEV_CLOSING)
        if (S_Page* p = S_FindPage(page); p && !p->closing) return S_ClosedByItsBox(page, p);
    if (event == KEV_MENU_CHOICE && S_FindPage(page))
        if (auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(page)); choice && kitredit::IsPageChoice(choice->id, &ok)) {
            REDIT_ClosePage(page, ok ? 1 : 0);
            return 1;
        }
    if (event == REDIT_EV_LOAD || event == REDIT_EV_STORE || event == REDIT_EV_COMPARE || event == REDIT_EV_OTHER_STORED)
        return 1;
    return CLASS_IsSubclass(RES_GetClass(page), WIN_Class()) ? WIN_DefNfy(page, event) : 0;
}

void* REDIT_OpenPage(const char* fullName) {
    void* resource = fullName ? S_FindEdited(fullName) : nullptr;
    if (!resource) ERR_Fatal("Resource %s not found", fullName ? fullName : "");
    // The edited resource is created (with the procedures its classes have while editing), so that
    // it is destroyed the same way when its module goes.
    void* top = resource;
    while (RES_GetParent(top)) top = RES_GetParent(top);
    RES_Init(top);
    REDIT_PageReg* reg = REDIT_FindPageReg(RES_GetClass(resource));
    if (!reg || !reg->pageProc) ERR_Fatal("No page for resource %s", fullName);
    void* window = S_MakePageWindow(reg);
    if (!window) ERR_Fatal("No page window in module %s", reg->module);
    auto page = std::make_unique<S_Page>();
    page->window = window;
    page->privateBlock = PTR_New(reg->privateSize > 0 ? static_cast<size_t>(reg->privateSize) : 1);
    page->context.resource = resource;
    page->context.page = window;
    std::snprintf(page->context.fullName, sizeof page->context.fullName, "%s", fullName);
    g_pages.push_back(std::move(page));
    WIN_SetTitle(window, fullName);
    if (!WIN_GetMenuBar(window)) {
        // The page's menu (OK, Cancel) takes a strip above its widgets: the window grows by it.
        kitredit::GiveMenuBar(window, kitredit::PageMenuBar());
        VOBJ_Rect rect{};
        VOBJ_GetRect(window, &rect);
        if (rect.bottom > rect.top) rect.bottom += kitdraw::kMenuBarHeight;
        VOBJ_SetRect(window, &rect);
    }
    RES_SetNfy(window, reg->pageProc);
    WIN_Init(window);
    RES_Notify(window, REDIT_EV_LOAD);
    WIN_Show(window);
    return window;
}

int REDIT_ClosePage(void* page, int store) {
    S_Page* p = S_FindPage(page);
    if (!p) return 0;
    int stored = 0;
    if (store) {
        // Edits that changed the resource at once have set the flag already.
        RES_Notify(page, REDIT_EV_COMPARE);
        if (p->context.modified) {
            RES_Notify(page, REDIT_EV_STORE);
            REDIT_MarkEdited(p->context.resource);
            kitredit::NoteStored(p->context.resource);
            stored = 1;
        }
    }
    // The page keeps its context and private block while it handles its close and destroy events.
    p->closing = true;
    if (kitcore::IsLive(page)) {
        WIN_Close(page);
        if (kitcore::IsLive(page)) RES_Destroy(page);
    }
    for (auto it = g_pages.begin(); it != g_pages.end(); ++it)
        if (it->get() == p) {
            PTR_Dispose(p->privateBlock);
            g_pages.erase(it);
            break;
        }
    if (stored)
        for (size_t i = 0; i < g_pages.size(); ++i)
            if (kitcore::IsLive(g_pages[i]->window)) RES_Notify(g_pages[i]->window, REDIT_EV_OTHER_STORED);
    return stored;
}

void* REDIT_GetCurPage() { return g_pages.empty() ? nullptr : g_pages.back()->window; }

REDIT_Context* REDIT_GetContext(void* page) {
    for (void* o = page; o; o = RES_GetParent(o))
        if (S_Page* p = S_FindPage(o)) return &p->context;
    return nullptr;
}

void* REDIT_GetPrivate(void* page) {
    for (void* o = page; o; o = RES_GetParent(o))
        if (S_Page* p = S_FindPage(o)) return p->privateBlock;
    return nullptr;
}

void* REDIT_GetResource(void* page) {
    REDIT_Context* context = REDIT_GetContext(page);
    return context ? context->resource : nullptr;
}

int REDIT_Run() {
    g_editorWindow = kitredit::MakeWindow();
    RES_ObjHandle editor = RES_GetObjHandle(g_editorWindow);   // the run may close it
    WIN_RunModal(g_editorWindow);
    REDIT_Exit();
    kitredit::Forget();   // left already: closing the window below asks nothing
    if (void* window = RES_FromObjHandle(editor)) {
        WIN_Close(window);
        if ((window = RES_FromObjHandle(editor))) RES_Destroy(window);
    }
    g_editorWindow = nullptr;
    return 1;
}
