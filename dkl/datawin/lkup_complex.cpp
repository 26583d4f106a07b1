// Complex Find Code: a field whose code may come from one of several host tables. The first
// table's Find Code window opens with one toolbar button per table (module), and scroll arrows when
// they do not all fit. A module button moves the current row's context to that table on the host
// and shows it in a window of its own; all these views share one context and close together.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/lkup.h"
#include "dkl/datawin/lkup_find_internal.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/kit/kittbar.h"
#include "utilbox/elog.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace lkup_find {
namespace {

using dkl_bits::InfoAlert;

constexpr int kModuleWidth = 50;
constexpr int kButtonHeight = 22;
constexpr int kArrowSize = 22;


// Whether the module has a view, and whether that view is the current Find Code window. 0 when
// an argument or an entry is missing.
int S_IsModuleViewOpen(const std::string& module, ComplexFindInfo* info, int* open, int* isCurrent) {
    FindCodeInfo* fc = Info();
    if (!info || !fc || !open || !isCurrent) return 0;
    *open = 0;
    *isCurrent = 0;
    for (ComplexViewEntry* e : info->views) {
        if (!e) return 0;
        if (e->module != module) continue;
        *open = 1;
        if (e->window == fc->current) *isCurrent = 1;
    }
    return 1;
}

int S_ModuleButtonsThatFit(void* toolbar) {
    VOBJ_Rect bar {};
    VOBJ_GetRect(toolbar, &bar);
    VOBJ_Rect last {};
    if (TBAR_GoLast(toolbar)) TBAR_GetButRect(toolbar, &last);
    return ((bar.right - bar.left) - last.right - 27) / kModuleWidth;
}

void S_SetPatterns(void* toolbar, void* pattern, int states) {
    TBAR_ButLook look {};
    TBAR_GetButLook(toolbar, &look);
    for (int i = 0; i < states; ++i) look.state[i].pattern = pattern;
    TBAR_SetButLook(toolbar, &look);
}

void S_AppendArrowButton(void* toolbar, void* pattern, const char* label, void* picture, void* disabledPicture,
                         void* pressedPicture, int width, int height, int kind) {
    TBAR_ButInfo info {kind, 0, "", picture, label, "", disabledPicture, "", pressedPicture};
    TBAR_GoLast(toolbar);
    TBAR_AddButton(toolbar, &info);
    TBAR_SetButSize(toolbar, width, height);
    S_SetPatterns(toolbar, pattern, 3);
}

// Makes the button at the cursor an arrow that scrolls (kind 7 or 8) or an inert one (kind 5).
void S_SetArrow(void* toolbar, bool active, int kind, const char* label) {
    TBAR_ButInfo info {};
    TBAR_GetButInfo(toolbar, &info);
    info.kind = active ? kind : KIND_INERT;
    info.label = active ? label : "";
    TBAR_SetButInfo(toolbar, &info);
    TBAR_EnableButton(toolbar, active ? 1 : 0);
}

// The look of a module button: highlighted pattern for the current view, bold for an open one.
void S_SetModuleLook(void* toolbar, const std::string& module, ComplexFindInfo* info) {
    int open = 0, isCurrent = 0;
    if (!S_IsModuleViewOpen(module, info, &open, &isCurrent)) return;
    TBAR_ButLook look {};
    TBAR_GetButLook(toolbar, &look);
    void* first = FONT_GetStock(open ? 1 : 0);
    look.state[0] = {look.state[0].colour, isCurrent ? PAT_GetStock1204() : PAT_GetStock1205(), first};
    look.state[1] = {CLR_GetStock60(), PAT_GetStock1205(), FONT_GetStock(0)};
    look.state[2] = {look.state[2].colour, look.state[2].pattern, first};
    TBAR_SetButLook(toolbar, &look);
    TBAR_GetButLook(toolbar, &look);   // the button's own fonts, sized for it
    for (TBAR_LookState& state : look.state) FONT_SetSize(state.font, 80);
    TBAR_SetButLook(toolbar, &look);
}

void S_AppendModuleButton(void* toolbar, const std::string& module, const std::string& label, ComplexFindInfo* info) {
    bool blank = ParseIsStrSpaces(module.c_str());
    const char* text = blank ? "" : module.c_str();
    TBAR_ButInfo but {KIND_MODULE, 0, text, nullptr, label.c_str(), text, nullptr, text, nullptr};
    TBAR_GoLast(toolbar);
    TBAR_AddButton(toolbar, &but);
    TBAR_SetButSize(toolbar, kModuleWidth, kButtonHeight);
    TBAR_SetButData(toolbar, strdup(module.c_str()));
    S_SetModuleLook(toolbar, module, info);
}

void S_DeleteButtonAtCursor(void* toolbar) {
    std::free(TBAR_GetButData(toolbar));
    TBAR_SetButData(toolbar, nullptr);
    TBAR_DeleteButton(toolbar);
}

// Failure of a transaction-interface call: its record's text in an alert, then a silent error.
void S_HostFailed(void* window, const ElogRecord& rec) {
    WMGR_SetWaitState(window, 0);
    InfoAlert(rec.text);
    ERR_FailSilent();
}

// Moves the current view's row context to the module's table on the host. Answers the window that
// shows the module (the existing view or a new window over the host's new view), or null.
void* S_LeafToTableView(void* current, void* existing, const std::string& module) {
    FindCodeCtx* ctx = Ctx(current);
    if (!current || module.empty() || !ctx || !ctx->caller) {
        Status("Could not open Find Code window", false);
        return nullptr;
    }
    const char* app = CWIN_GetLogicalAppName(ctx->caller);
    GTIVIEW view = TWIN_GetTableView(current);
    GTIVIEW target = nullptr, result = nullptr;
    bool made = false;
    void* opened = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "lkup", "S_LeafToTableView", "dkl", " opening a new view ");
    TryFrame frame("FindCode");
    try {
        if (existing) {
            target = TWIN_GetTableView(existing);
        } else {
            if (!CWIN_ResExists(WMGR_GetMainWin(), app, module.c_str(), "win1", TWIN_Class())) return nullptr;
            const char* lines = CWIN_StrLoad(current, app, module.c_str(), "XKMLINES");
            int count = lines ? std::atoi(lines) : 0;
            bool failed = false;
            ElogCatch(&rec, [&] {
                target = GtiCreateTableView(CWIN_AppGetQUORSession(ctx->caller, app), module.c_str(), count, nullptr, 1000, &rec);
                return 0;
            }, [&] { failed = true; });
            if (failed) S_HostFailed(current, rec);
            made = true;
        }
        if (GtiSetCursorPos(view, TWIN_GetCursorPos(current), nullptr) != 0) ERR_Fail(ERR_CODE_FAIL);
        GtiSetActionRequest(view, 1008);
        if (GtiSetNthField(view, 1, module.c_str(), nullptr) != 0) ERR_Fail(ERR_CODE_FAIL);
        int code = GtiExecute(view, target, &result, nullptr);
        GTIVIEW own = made ? target : nullptr;   // the view made here, closed unless a window takes it
        made = false;
        auto dropOwn = [&] {
            if (own && own == result) result = nullptr;
            if (own) GtiCloseTableView(&own, nullptr);
        };
        if ((code == 0 || code == 36) && !existing) {
            // The host filled the view made for the module: it is shown as a new view would be.
            if (!own) return nullptr;
            result = own;
            code = 72;
        }
        switch (code) {
            case 0:
            case 36:
                dropOwn();
                WIN_Show(existing);
                RES_Notify(existing, 10001);
                return existing;
            case 72:
                if (own != result) dropOwn();
                own = nullptr;   // the result view is closed below or taken by its window
                if (!CWIN_ResExists(WMGR_GetMainWin(), app, module.c_str(), "win1", TWIN_Class())) {
                    GtiCloseTableView(&result, nullptr);
                    ERR_Warn("msgs", 0);
                    return nullptr;
                }
                opened = TWIN_Open(result, WIN_GetRoot(current), app, 2);
                if (!opened) GtiCloseTableView(&result, nullptr);
                return opened;
            case 110: {
                ViewRefreshRec refresh {result, 1};
                WIN_ForEach(WMGRS_SendDataToWin, &refresh);
                dropOwn();
                return nullptr;
            }
            default:
                dropOwn();
                LKUP_Warn(9);
                return nullptr;
        }
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        if (opened) WIN_Close(opened);
        else if (result && (!existing || result != target)) GtiCloseTableView(&result, nullptr);
        if (made && target && target != result) GtiCloseTableView(&target, nullptr);
        ERR_Propagate();
    }
}

// Takes a view entry out of the list, the last one taking its place.
void S_DropEntry(ComplexFindInfo* info, ComplexViewEntry* entry) {
    auto& v = info->views;
    auto it = std::find(v.begin(), v.end(), entry);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

// Reads the module list "ModNames" of the complex name: "TABLE label" per entry.
bool S_ReadModules(const char* complexName, ComplexFindInfo* info) {
    if (!RES_IsModuleLoaded(complexName)) RES_LoadModule(complexName, (std::string(complexName) + ".DAT").c_str());
    if (!RES_GetListString(complexName, "ModNames", 0)) return false;
    for (int i = 0;; ++i) {
        const char* entry = RES_GetListString(complexName, "ModNames", i);
        if (!entry || !*entry) break;
        const char* blank = std::strchr(entry, ' ');
        info->names.emplace_back(entry, blank ? static_cast<size_t>(blank - entry) : std::strlen(entry));
        info->labels.emplace_back(blank ? blank + 1 : "");
    }
    return true;
}

// Makes a window a view of the complex Find Code: linked to the caller, with its toolbar copy
// and module buttons.
void S_AttachView(void* window, ComplexViewEntry* entry, FindCodeCtx* ctx) {
    FindCodeInfo* fc = Info();
    LinkToCaller(window);
    entry->toolbar = CopyToolbar(fc->source);
    if (!entry->toolbar) ERR_FailSilent();
    AttachFindCodeTBar(window, entry->toolbar);
    RES_SetNfy(window, FindCodeWinNfy);
    FillModuleButtons(entry->toolbar, ctx->complexInfo, 1);
}

// Undoes a view whose set-up failed: its entry goes, its window closes without its procedure.
void S_DiscardView(FindCodeCtx* ctx, ComplexViewEntry* entry) {
    S_DropEntry(ctx->complexInfo, entry);
    if (void* window = entry->window) {
        if (entry->client) {
            if (DynArray* notifier = CWIN_GetNotifier(ctx->caller)) NFIER_RemoveClient(notifier, entry->client);
        }
        if (entry->toolbar) FillModuleButtons(entry->toolbar, ctx->complexInfo, 0);
        Forget(window);
        RES_SetClient(window, nullptr);
        RES_SetNfy(window, TWIN_DefNfy);
        WIN_Close(window);
    }
    delete entry;
}

}  // namespace
}  // namespace lkup_find

namespace lkup_find {

void FillModuleButtons(void* toolbar, ComplexFindInfo* info, int phase) {
    FindCodeInfo* fc = Info();
    if (!toolbar || !info || !fc) ERR_FailSilent();
    if (phase == 0) {
        while (TBAR_GetNButtons(toolbar) > fc->buttons) {
            TBAR_GoLast(toolbar);
            S_DeleteButtonAtCursor(toolbar);
        }
        return;
    }
    if (TBAR_GetNButtons(toolbar) != fc->buttons) return;
    S_AppendArrowButton(toolbar, PAT_GetStock1205(), "", RES_GetHandle("FindCode", "LeftArrow"),
                        RES_GetHandle("FindCode", "LeftArrowD"), RES_GetHandle("FindCode", "LeftArrow"), kArrowSize,
                        kArrowSize, KIND_INERT);
    int left = TBAR_GetCurIndex(toolbar);
    int fit = std::max(0, S_ModuleButtonsThatFit(toolbar));
    if (info->count < info->first + fit && info->first > 0) info->first = std::max(0, info->count - fit);
    if (info->first + fit >= info->count) fit = info->count - info->first;
    // The left arrow follows the first visible module as it stands after the fitting above.
    TBAR_GoTo(toolbar, left);
    S_SetArrow(toolbar, info->first >= 1, KIND_SCROLL_LEFT, "Scroll Left");
    for (int i = 0; i < fit; ++i)
        S_AppendModuleButton(toolbar, info->names[static_cast<size_t>(info->first + i)],
                             info->labels[static_cast<size_t>(info->first + i)], info);
    bool hidden = fit < info->count - info->first;
    S_AppendArrowButton(toolbar, PAT_GetStock1205(), "", RES_GetHandle("FindCode", "RightArrow"),
                        RES_GetHandle("FindCode", "RightArrowD"), RES_GetHandle("FindCode", "RightArrow"), kArrowSize,
                        kArrowSize, KIND_INERT);
    S_SetArrow(toolbar, hidden, KIND_SCROLL_RIGHT, "Scroll Right");
    if (fit == 0) {   // no room for a module: only the right arrow stays, inert
        TBAR_GoTo(toolbar, left);
        S_DeleteButtonAtCursor(toolbar);
        TBAR_GoLast(toolbar);
        S_SetArrow(toolbar, false, KIND_SCROLL_RIGHT, "");
        TBAR_EnableButton(toolbar, 1);
    }
    RES_Notify(toolbar, 109);
}

void RebuildModuleButtons(void* window) {
    FindCodeCtx* ctx = Ctx(window);
    ComplexViewEntry* entry = FindViewEntry(window);
    if (!ctx || !entry || !entry->toolbar) return;
    FillModuleButtons(entry->toolbar, ctx->complexInfo, 0);
    FillModuleButtons(entry->toolbar, ctx->complexInfo, 1);
}

void ScrollModules(void* window, int kind) {
    FindCodeCtx* ctx = Ctx(window);
    ComplexFindInfo* info = ctx ? ctx->complexInfo : nullptr;
    if (!info || !FindViewEntry(window)) return;
    if (kind == KIND_SCROLL_LEFT)
        info->first = std::max(0, info->first - 1);
    else if (++info->first >= info->count)
        info->first = 0;
    RebuildModuleButtons(window);
}

void RestoreModuleLook(void* toolbar, ComplexFindInfo* info) {
    const char* module = static_cast<const char*>(TBAR_GetButData(toolbar));
    int open = 0, isCurrent = 0;
    if (!module || !S_IsModuleViewOpen(module, info, &open, &isCurrent)) return;
    S_SetPatterns(toolbar, isCurrent ? PAT_GetStock1204() : PAT_GetStock1205(), 2);
}

bool RemoveViewEntry(FindCodeCtx* ctx, void* window) {
    ComplexFindInfo* info = ctx->complexInfo;
    if (!info) return true;
    ComplexViewEntry* entry = nullptr;
    for (ComplexViewEntry* e : info->views)
        if (e && e->window == window) entry = e;
    if (!entry) {
        Status("Error closing find code windows", false);
        return info->views.empty();
    }
    if (entry->toolbar && Info()) FillModuleButtons(entry->toolbar, info, 0);   // frees the buttons' names
    S_DropEntry(info, entry);
    delete entry;
    return info->views.empty();
}

void FreeComplex(FindCodeCtx* ctx) {
    if (!ctx) return;
    if (ctx->complexInfo) {
        for (ComplexViewEntry* e : ctx->complexInfo->views) delete e;
        delete ctx->complexInfo;
    }
    delete ctx;
}

}  // namespace lkup_find

void LKUP_ComplexChooseCode(void* widget, const char* complexName, void* lookup, int row) {
    using namespace lkup_find;
    const char* failure = "Could not do a 'Find Code' action on this field";
    FindCodeCtx* ctx = nullptr;
    void* window = nullptr;
    TryFrame frame("FindCode");
    try {
        void* caller = widget ? VOBJ_GetWindow(widget) : nullptr;
        FindCodeInfo* fc = Info();
        if (!widget || !complexName || !*complexName || !lookup || !fc || !caller) ERR_FailSilent();
        ctx = new FindCodeCtx;
        ctx->widget = widget;
        ctx->caller = caller;
        ctx->lookup = lookup;
        ctx->row = row;
        ctx->complex = 1;
        ctx->complexInfo = new ComplexFindInfo;
        ComplexFindInfo* info = ctx->complexInfo;
        if (!S_ReadModules(complexName, info)) {
            ErrorLog(1, "FIND CODE", "Find Code resource '%s' not found", complexName);
            failure = "'Find Code' not available for this function";
            ERR_FailSilent();
        }
        info->count = static_cast<int>(info->names.size());
        if (info->count == 0) {
            failure = "'Find Code' not available for this function";
            ERR_FailSilent();
        }
        window = OpenFindCodeTableWin(ctx, info->names[0].c_str());
        if (!window) ERR_FailSilent();
        auto* entry = new ComplexViewEntry;
        entry->module = info->names[0];
        entry->window = window;
        info->views.push_back(entry);
        fc->current = window;
        try {
            S_AttachView(window, entry, ctx);
        } catch (const os::NonLocalJump&) {
            S_DiscardView(ctx, entry);
            window = nullptr;
            throw;
        }
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        if (window) {
            CloseFindCodeWins(window);   // the last view's closing frees the context
        } else {
            if (ctx && !ctx->complexInfo) delete ctx;
            else FreeComplex(ctx);
        }
        Status(failure, true);
    }
}

void LKUP_ChangeView(const char* module) {
    using namespace lkup_find;
    const char* failure = "Could not open find code window";
    ComplexViewEntry* created = nullptr;
    FindCodeCtx* ctx = nullptr;
    TryFrame frame("FindCode");
    try {
        FindCodeInfo* fc = Info();
        void* current = fc ? fc->current : nullptr;
        ctx = Ctx(current);
        if (!module || !*module || !fc || !current || !ctx || !ctx->complexInfo) ERR_FailSilent();
        ComplexFindInfo* info = ctx->complexInfo;
        for (ComplexViewEntry* e : info->views) {
            if (!e || e->module != module) continue;
            if (e->window == current) return;
            if (void* shown = S_LeafToTableView(current, e->window, module)) WIN_Show(shown);
            return;
        }
        void* window = S_LeafToTableView(current, nullptr, module);
        if (!window) {
            failure = "Subsystem(s) not available for select code";
            ERR_FailSilent();
        }
        created = new ComplexViewEntry;
        created->module = module;
        created->window = window;
        info->views.push_back(created);
        PrepareWindow(window, ctx);
        S_AttachView(window, created, ctx);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        if (created) S_DiscardView(ctx, created);
        Status(failure, true);
    }
}
