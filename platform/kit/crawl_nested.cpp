// The crawl goes into the windows that windows open. In each window the crawl meets, every shown,
// enabled push button that may open a window is pressed as a person clicks it (not the buttons
// that end the window or the program, or that carry out its work: OK, Cancel, Close, Exit, Save,
// Delete and the like, nor the default button), and each window it brings up is checked as the
// crawl checks every window (its keys, mnemonics, text and typing), its own buttons pressed in turn
// down to a bounded depth, then left by Escape or closed. The buttons that announce a window ("...")
// go first and those that change what the window shows (Retrieve, Revert, More) last. A modal
// dialog is worked this way inside its own run, before the crawl leaves it through its Cancel
// button. Each press is journaled as "crawl press <window> <button>".
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using kitcore::IsA;
using kitcore::K;

namespace {

constexpr int kCrawlNestDepth = 2;   // windows opened from windows opened from what the crawl met
constexpr size_t kCrawlNestButtons = 16;
int g_crawlNest = 0;

std::string S_NestedLabel(const std::string& text) {
    std::string label;
    for (char c : text)
        if (c != '&') label += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!label.empty() && (label.back() == '.' || label.back() == ' ')) label.pop_back();
    return label;
}

// A button whose press ends the window or the program, answers it, or carries out its work.
bool S_EndsOrActs(const std::string& label) {
    static const char* const kWords[] = {"ok", "cancel", "close", "exit", "quit", "shutdown", "shut down", "yes", "no",
                                         "apply", "save", "delete", "remove", "remove all", "terminate", "execute",
                                         "start", "stop", "start/stop", "run", "build", "start build", "purge", "restore",
                                         "archive", "audit", "print", "reset", "clear", "logoff", "sign off", "send",
                                         "store", "insert", "update", "done", "finish", "abort", "end", "kill", "find", "search"};
    for (const char* word : kWords)
        if (label == word) return true;
    return label.empty();
}

// What a button says to a person: its text, or for a bare "..." (a button beside a field whose
// press opens a window to pick its value) its name.
std::string S_NestedButtonLabel(KitObject* button) {
    std::string label = S_NestedLabel(button->text);
    return label.empty() ? S_NestedLabel(button->name) : label;
}

// The order of the presses: first the buttons whose text ends in "..." (a window to come), then
// the others, and last those that change what the window shows (fetch again, drop the edits, the
// next rows), so that a window's page is still the one the crawl met when its dialogs are opened.
int S_NestedRank(KitObject* button) {
    std::string text = button->text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) return 0;
    static const char* const kChanges[] = {"retrieve", "revert", "refresh", "reload", "more", "next", "previous"};
    std::string label = S_NestedLabel(button->text);
    for (const char* word : kChanges)
        if (label == word) return 2;
    return 1;
}

void S_NestedButtons(KitObject* k, KitObject* window, std::vector<KitObject*>& out, int depth) {
    if (depth > 16) return;
    for (KitObject* child : k->children) {
        if (child->destroyed || child->hidden || IsA(child->self, WIN_Class()) || kitcore::OnHiddenPage(child)) continue;
        if (IsA(child->self, BUT_ClassB()) && BUT_GetKind(child->self) == BUT_KIND_PUSH && kitcore::ReachesInput(child) &&
            child->editable && BUT_GetDefault(window->self) != child->self &&
            !S_EndsOrActs(S_NestedButtonLabel(child)) &&
            std::atoi(RES_GetAttr(child->self, "cancel")) == 0)
            out.push_back(child);
        S_NestedButtons(child, window, out, depth + 1);
    }
}

std::set<KitObject*> S_NestedTops() {
    std::set<KitObject*> tops;
    for (KitObject* w : kitcore::TopWindows())
        if (kitcore::IsLive(w->self)) tops.insert(w);
    return tops;
}

void S_NestedDrain() {
    for (int turns = 0; turns < 10000 && kitcore::DeliverOneQueued(); ++turns) {
    }
}

}  // namespace

namespace kitcore {

void CrawlButtons(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed || g_crawlNest >= kCrawlNestDepth) return;
    std::vector<KitObject*> found;
    S_NestedButtons(window, window, found, 0);
    std::stable_sort(found.begin(), found.end(), [](KitObject* a, KitObject* b) { return S_NestedRank(a) < S_NestedRank(b); });
    if (found.size() > kCrawlNestButtons) found.resize(kCrawlNestButtons);
    std::vector<Kept> buttons(found.begin(), found.end());
    Kept self{window};
    for (const Kept& kept : buttons) {
        KitObject* button = kept;
        if (!self || !IsLive(window->self) || window->closing || (window->modalRunning && window->modalEnded)) break;
        if (!button || !ReachesInput(button) || !button->editable) continue;
        std::set<KitObject*> before = S_NestedTops();
        kit::JournalLine("crawl press " + window->name + " " + (button->name.empty() ? Quote(button->text) : button->name));
        ++g_crawlNest;
        Guarded("crawl", [&] { ClickAsPerson(button); });
        S_NestedDrain();
        // A window the press left open (a modal one was worked in its own run): worked, then left.
        std::vector<Kept> fresh;
        for (KitObject* w : TopWindows())
            if (IsLive(w->self) && !before.count(w)) fresh.push_back(w);
        std::reverse(fresh.begin(), fresh.end());
        for (const Kept& w : fresh) {
            if (KitObject* open = w; open && IsLive(open->self)) CheckWindowAsCrawled(open);
            if (KitObject* open = w; open && IsLive(open->self)) CrawlButtons(open);
            if (KitObject* open = w; open && IsLive(open->self)) CheckEscape(open);
            if (KitObject* open = w; open && IsLive(open->self)) {
                kit::JournalLine("crawl close " + open->name);
                Guarded("crawl", [&] { UserClose(open->self); });
                S_NestedDrain();
            }
        }
        --g_crawlNest;
    }
}

void CrawlModal(KitObject* window) {
    if (!window || window->destroyed) return;
    CheckWindowAsCrawled(window);
    if (IsLive(window->self) && !window->modalEnded) CrawlButtons(window);
}

}  // namespace kitcore
