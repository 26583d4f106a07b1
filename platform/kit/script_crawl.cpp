// The crawl: the script verb `crawl W [skip id...]` chooses every item of W's menu bar in turn, as
// a person exploring the program would, and closes every window each command brought up before
// the next. While it runs, nothing is taken from the rest of the script: a dialog that waits for
// input is left through its Cancel button, an alert is answered Cancel (else No, else its
// default), and a window closed by the crawl answers No to keeping changes. Every window met is
// first worked as a person's keyboard works it (CheckKeys, CheckText, CheckGraphemes, CheckTyping) and, before the
// crawl closes it, gets Escape (CheckEscape). Every step is journaled ("crawl ..."), errors and
// findings as the kit journals them, so a test reads what was walked.
// `crawl W menus` chooses nothing: it journals every item of the menu bar shown with W as it
// stands (W's own, else that of the window it lies in), "crawl menu <id> <path>", then
// "crawl menus <W>: <n> items".
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/scriptcmd.h"

namespace kitcore {
namespace {

CrawlPhase g_phase = CrawlPhase::None;

struct CrawlItem {
    int id;
    std::string path;
};

std::string S_LabelText(const std::string& text) {
    std::string label;
    for (char c : text)
        if (c != '&') label += c;
    return label;
}

void S_Collect(void* menu, const std::string& prefix, std::vector<CrawlItem>& items, int depth) {
    KitObject* k = K(menu);
    if (!k || depth > 8) return;
    RES_Notify(menu, KEV_MENU_DROP);
    std::vector<KitMenuItem> copy = k->menuItems;
    for (const KitMenuItem& item : copy) {
        if (item.kind == MENU_ITEM_SEPARATOR) continue;
        std::string path = prefix.empty() ? S_LabelText(item.text) : prefix + ">" + S_LabelText(item.text);
        if (item.subMenu) S_Collect(item.subMenu, path, items, depth + 1);
        else items.push_back({item.id, path});
    }
}

std::set<KitObject*> S_OpenWindows() {
    std::set<KitObject*> open;
    for (KitObject* w : TopWindows())
        if (IsLive(w->self)) open.insert(w);
    return open;
}

// The child windows inside a window (a window panel's documents), at any depth.
void S_CrawlWindows(KitObject* k, std::set<KitObject*>& out) {
    for (KitObject* child : k->children) {
        if (child->destroyed) continue;
        if (IsA(child->self, WIN_Class())) out.insert(child);
        S_CrawlWindows(child, out);
    }
}

void S_Drain() {
    for (int turns = 0; turns < 10000 && DeliverOneQueued(); ++turns) {
    }
}

// A window's properties as a person meets them: its keys, its fields' non-ASCII text and typing,
// for it and the child windows inside it.
void S_CheckWindow(KitObject* window) {
    std::set<KitObject*> children;
    S_CrawlWindows(window, children);
    std::vector<Kept> all{window};
    for (KitObject* child : children) all.push_back(child);
    for (KitObject* w : all) {
        if (!w || !IsLive(w->self)) continue;
        CheckKeys(w);
        if (IsLive(w->self)) CheckMnemonics(w);
        if (IsLive(w->self)) CheckText(w);
        if (IsLive(w->self)) CheckGraphemes(w);
    }
    if (IsLive(window->self)) CheckTyping(window);
}

// Closes the windows that were not open before, the newest first.
void S_CloseNew(const std::set<KitObject*>& before) {
    g_phase = CrawlPhase::Closing;
    for (int round = 0; round < 4; ++round) {
        std::vector<KitObject*> fresh;
        for (KitObject* w : TopWindows())
            if (IsLive(w->self) && !before.count(w)) fresh.push_back(w);
        if (fresh.empty()) break;
        std::reverse(fresh.begin(), fresh.end());
        for (KitObject* w : fresh) {
            if (!IsLive(w->self)) continue;
            if (round == 0) {   // a person's keys and its buttons, before it goes; then Escape, which may close it
                S_CheckWindow(w);
                if (IsLive(w->self)) CrawlButtons(w);
                if (IsLive(w->self)) CheckEscape(w);
            }
            if (!IsLive(w->self)) continue;
            kit::JournalLine("crawl close " + w->name);
            // Escape on each question the close asks first: the window must stay; then closed
            // as before (its questions answered No).
            if (round == 0) {
                CloseByEscapingQuestions(w);
                S_Drain();
                if (!IsLive(w->self)) continue;
            }
            Guarded("crawl", [&] { UserClose(w->self); });
            S_Drain();
        }
    }
    for (KitObject* w : TopWindows())
        if (IsLive(w->self) && !before.count(w)) kit::JournalLine("crawl stays open " + w->name);
    g_phase = CrawlPhase::Command;
}

bool C_Crawl(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    void* window = k->self;
    void* bar = WIN_GetMenuBar(window);
    if (c.words.size() == 3 && STR_CompareNoCase(c.words[2].c_str(), "menus") == 0) {
        // A child window without a menu bar of its own is shown with its top-level window's.
        for (KitObject* up = k->parent; !bar && up; up = up->parent)
            if (IsA(up->self, WIN_Class())) bar = WIN_GetMenuBar(up->self);
        if (!bar) return c.Fail(c.words[1] + " has no menu bar");
        std::vector<CrawlItem> listed;
        S_Collect(bar, "", listed, 0);
        for (const CrawlItem& item : listed) kit::JournalLine("crawl menu " + std::to_string(item.id) + " " + Quote(item.path));
        kit::JournalLine("crawl menus " + c.words[1] + ": " + std::to_string(listed.size()) + " items");
        return true;
    }
    if (!bar) return c.Fail(c.words[1] + " has no menu bar");
    std::set<int> skip;
    for (size_t i = 2; i < c.words.size(); ++i) {
        if (STR_CompareNoCase(c.words[i].c_str(), "skip") == 0) continue;
        if (!ScriptIsNumber(c.words[i])) return c.Fail("crawl skips menu ids: " + c.line);
        skip.insert(std::atoi(c.words[i].c_str()));
    }
    std::vector<CrawlItem> items;
    S_Collect(bar, "", items, 0);
    g_phase = CrawlPhase::Command;
    S_CheckWindow(k);
    if (IsLive(window)) CrawlButtons(k);
    if (!IsLive(window)) return c.Fail(c.words[1] + " went while its keys were checked");
    int chosen = 0;
    for (const CrawlItem& item : items) {
        if (!IsLive(window)) {
            kit::JournalLine("crawl " + c.words[1] + " closed");
            break;
        }
        std::string what = std::to_string(item.id) + " " + Quote(item.path);
        if (skip.count(item.id)) {
            kit::JournalLine("crawl skip " + what);
            continue;
        }
        std::set<KitObject*> before = S_OpenWindows(), childrenBefore;
        S_CrawlWindows(k, childrenBefore);
        kit::JournalLine("crawl choose " + what);
        FocusWatch watch = WatchFocus(k);
        bool ran = false;
        Guarded("crawl", [&] { ran = MENU_Choose(WIN_GetMenuBar(window), item.id) != 0; });
        if (!ran) kit::JournalLine("crawl disabled " + what);
        else ++chosen;
        S_Drain();
        // A child window the command opened gets a person's keys in its fields (it stays open).
        std::set<KitObject*> children;
        if (IsLive(window)) S_CrawlWindows(k, children);
        for (KitObject* child : children)
            if (!childrenBefore.count(child) && IsLive(child->self)) {
                S_CheckWindow(child);
                if (IsLive(child->self)) CheckEscape(child);
            }
        S_CloseNew(before);
        // The dialogs closed and no new child window stays: the keys go on from the opener.
        std::set<KitObject*> after;
        if (IsLive(window)) S_CrawlWindows(k, after);
        if (IsLive(window) && after == childrenBefore) CheckFocusAfterDialogs(watch);
    }
    g_phase = CrawlPhase::None;
    kit::JournalLine("crawl done " + c.words[1] + ": " + std::to_string(chosen) + " of " +
                     std::to_string(items.size()) + " chosen");
    return true;
}

const ScriptCommandRegistrar kCrawl("crawl", &C_Crawl, "crawl W [skip id...] | crawl W menus");

// "checks W": the checks the crawl makes of every window it meets, for a window a script opened,
// its nested windows included.
bool C_Checks(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    S_CheckWindow(k);
    // The windows its buttons open are checked as the crawl checks them, answered as the crawl
    // answers, and left before the script goes on.
    CrawlPhase was = g_phase;
    g_phase = CrawlPhase::Command;
    if (IsLive(k->self)) CrawlButtons(k);
    g_phase = was;
    return true;
}

const ScriptCommandRegistrar kChecks("checks", &C_Checks, "checks W");

bool S_IsCancelButton(KitObject* o) {
    if (!o || !IsLive(o->self) || !(CLASS_IsSubclass(o->cls, BUT_ClassB()) || CLASS_IsSubclass(o->cls, BUT_ClassD()))) return false;
    std::string name = o->name, label = S_LabelText(o->text);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return name.find("CANCEL") != std::string::npos || EqualNoCase(label, "Cancel");
}

KitObject* S_FindCancel(KitObject* o, int depth) {
    if (!o || depth > 12) return nullptr;
    for (KitObject* child : o->children) {
        if (S_IsCancelButton(child) && VOBJ_IsEnabled(child->self) && !VOBJ_IsHidden(child->self)) return child;
        if (KitObject* found = S_FindCancel(child, depth + 1)) return found;
    }
    return nullptr;
}

}  // namespace

CrawlPhase Crawling() { return g_phase; }

void CheckWindowAsCrawled(KitObject* window) { S_CheckWindow(window); }

void* CrawlCancelButton(void* window) {
    KitObject* found = S_FindCancel(K(window), 0);
    return found ? found->self : nullptr;
}

int CrawlAnswer(bool (*offers)(const void* alert, int answer), const void* alert) {
    if (g_phase == CrawlPhase::Command && offers(alert, ALRTW_CANCEL)) return ALRTW_CANCEL;
    if (offers(alert, ALRTW_NO)) return ALRTW_NO;
    return 0;
}

}  // namespace kitcore
