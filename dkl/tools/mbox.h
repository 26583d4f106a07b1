// The menu box: a host menu as a tree and code lists over a table view taken from a jump.
#pragma once

#include "platform/rlx/rlx.h"

// The navigator's menu-box record: two words of its caller, then what the jump leaves.
struct MBoxNavRec {
    void* caller[2];
    char* app;          // a copy of the jumped window's logical application name (STR_Dispose)
    void* tableWin;     // the table window to jump from
    GTIVIEW view;       // the view taken over from the jumped window
};

// The menu box over the jump from the table window, titled "<branch> : <title>"; null when the
// jump gives no window.
void* MBOX_WinLoadInit(const char* prefix, const char* title, void* unused, void* tableWin);
// The Tools menu's Menu box: the menu box of the table window given, else of the active one,
// over the branch of its logical application ("Menu Box" in the title); without a table window
// the status bar says so and nothing opens.
void* MBOX_OpenForWindow(void* window);
void MBOX_NavJump(MBoxNavRec* rec, void* mainWin);
// Opens the selected entry through the menu box's view: the new table window, or null.
void* MBOX_OpenSelected(void* mbox);
int MBOX_TreeNfy(void* tree, int event);
void MBOX_DragSplitter(void* splitter);
