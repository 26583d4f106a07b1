// What the later families (toolbars, fonts, cursors, patterns, scripts, file choosers, charts,
// help windows, spin fields, posting from threads) share with the rest of the kit. Inside the kit.
#pragma once

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kitres {
struct Node;
struct Library;
}  // namespace kitres

namespace kitcore {

// A class record of the kit (instance size of RES_Part).
CLASS_Rec MakeKitClass(const char* name, CLASS_Rec* base, NfyProc proc);
// Registers the later families' classes (so that resource scripts find them by name) and puts
// their default procedures back (kit::Reset).
void RegisterLaterClasses();
void RestoreLaterClasses();

// Fonts.
void* CopyFont(const void* font);

// Toolbar resources: one entry per "button", "separator" or "break". The entry's word gives its
// place in the layout (role); a "button" stays a button whatever kind its owner gives it.
enum class ToolbarRole { Button, Separator, RowBreak };
// What a toolbar's entry is laid out as (an index outside the toolbar: a separator).
ToolbarRole ToolButtonRole(const void* toolbar, int index);
// Whether a person can press the toolbar's entry: an enabled button (the cursor stays where it was).
bool ToolButtonEnabled(void* toolbar, int index);
struct ToolbarEntry {
    int kind = 0;
    ToolbarRole role = ToolbarRole::Button;
    std::string textA, label, textB, textC;
    void* picture = nullptr;
    intptr_t data = 0;
    int width = 0, height = 0, flag = 0;
    bool disabled = false;
};
void BuildToolbarButtons(void* toolbar, const std::vector<ToolbarEntry>& entries);
std::string ToolbarValue(const void* toolbar);

// Resource kinds of the later families ("font", "cursor", "pattern", "script", "toolbar"): a new
// instance, null when the node is of another kind; the class a kind loads as.
void* InstantiateLater(const kitres::Node& node, const std::string& module);
CLASS_Rec* LaterKindClass(const std::string& kind);
// The children of an object whose class reads them itself (a TBar's buttons): true when taken.
bool BuildLaterChildren(void* object, const kitres::Node& node);
// Script resources of loaded modules.
void NoteModuleLoaded(const std::string& module, const kitres::Library& library);
void NoteModuleUnloaded(const std::string& module);
int RunResourceScript(void* object, int event);

// Posts from other threads: delivers one (false when none is queued); waits up to ms (-1: no
// limit) for one to be queued; whether posting is open.
bool DeliverForeignPost();
void WaitForeignPost(int64_t ms);
// A procedure called (on the posting thread) after each post, so that a loop waiting elsewhere
// (the display's) wakes for it; null for none.
void SetPostWaker(void (*waker)());
bool PostingOpen();
bool PostingPending();
void ResetPosts();

// The scroll bars a widget owns, destroyed with it (RES_Destroy).
void DestroyScrollBars(void* widget);

// Mouse tracking and drags (kit::Reset).
void ResetTracking();

// Script-answered dialogs (kit::Reset).
void ResetFileChoosers();
// The file chooser as a modal kit window a person answers (filesel_window.cpp): the folder
// listed first (ending with "/"), the type patterns ("*.ini;*.txt" each; none: every file). True
// with the chosen path; false when cancelled.
bool ChooseFileInWindow(const std::string& title, const std::string& proposed, const std::string& dir,
                        const std::vector<std::string>& patterns, std::string* path);
void ResetDrag();
void ResetStockFonts();
// Everything the later families keep (kit::Reset).
void ResetLater();
// The value a window dump shows for an object of a later family; "" for other objects.
std::string LaterValue(const void* object);

}  // namespace kitcore
