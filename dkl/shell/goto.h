// GoTo requests and the GoTo panel: opening the window a GoTo item names (by its type letter),
// and the navigator's detail panel that lists the GoTo database and finds items by code or
// description.
#pragma once

#include "dkl/shell/goto_db.h"
#include "platform/rlx/rlx.h"

// An application's custom GoTo function: (P2, the item, the application name, P1); nonzero
// is success.
typedef int (*GOTO_CustomFunc)(const char* p2, const GotoItem* item, const char* appName, const char* p1);

// ---- Requests ---------------------------------------------------------------------------------
// Opens a table window for the item's code on its application: loaded, filled and shown.
// Nonzero when a window was shown.
int ACTN_OpenTableViewWin(void* mainWin, const GotoItem* item, const char* appName);
// The same for a free-form window: loaded, refreshed, its opening action run, and shown.
int ACTN_OpenFFViewWin(void* mainWin, const GotoItem* item, const char* appName);
// 1 when the request succeeded (a window opened, or a leaf refused with a message), else 0.
int GOTO_ExecuteGotoReq(const GotoItem* item, int leaf);
int S_LeafToTable(const GotoItem* item);
int S_LeafToFForm(const GotoItem* item);
// Opens the item selected in the GoTo list and reports a failure by type letter.
void GOTO_OpenSelectedItem(void* lbox, int leaf);
void GOTO_CopyItemToPaste(void* lbox, int drag);
// Runs the view's requested action for an item: a new view (72) of a table the item's application
// has a window for opens in a new window (loaded, not shown), which is returned; a view already
// shown (110) refreshes the window that shows it; any other answer fails with "Unable to open this
// Window". Null but for the first case.
void* S_TViewExecute(GTIVIEW view, void* mainWin, const GotoItem* item);

// ---- Panel ----------------------------------------------------------------------------------
// Options word bits (desktop record).
enum { GOTO_OPT_LEAF = 1, GOTO_OPT_MINIMIZE = 2, GOTO_OPT_CODE_ORDER = 8 };
// Menu ids of the GoTo activity object.
enum { GOTO_MENU_OPEN = 1558, GOTO_MENU_OPEN_LEAF = 1559, GOTO_MENU_SETUP = 1560, GOTO_MENU_COPY = 1561 };

struct GotoNodeData {
    int32_t type;            // 0 the activity node, 1 a list node, 2 an entry node; -1 destroyed
    int32_t entry;
    int32_t list;
    void* lbox;
};

// Registers activity object 0 and prepares the panel in the detail container.
void GOTO_NAV_Init(void* navWin, void* container, void* activityNode);
// Reads the file (null: the desktop's) into the list's state and builds the tree nodes.
void GOTO_FillTreeFromFile(const char* fileName, void* lbox, void* descTed, void* codeTed, void* activityNode,
                           void* codeButton, void* descButton);
int GOTO_LBoxNfy(void* lbox, int event);
int GOTO_SearchTEdNfy(void* ted, int event);
void GOTO_SyncLBoxes(void* lbox, int order, void* ted);
// 1 with the item of the first selected row (a row beyond the items gives an all-zero item);
// 0 when nothing is selected or the read failed.
int GOTO_GetSelectedTable(void* lbox, GotoItem* item);
void* GOTO_GetGotoLBox(void* navWin);
void GOTO_UpdateAllGotoActObj();
intptr_t GOTO_GotoSetup(uint16_t options, void* navWin);
void GOTO_DestroyNodeData(void* data);
// The navigator's menu-box record (MBoxNavRec of dkl/tools/mbox.h, a PTR_New block whose two
// caller words are the menu box's file name and the employee's name, STR_Dup texts) is freed
// with its texts and table view.
void GOTO_FreeMenuBoxRec(void* navWin);
// The GoTo panel over the menu box's file of the record: its items open through the table view
// the menu box takes over from the record's table window.
void GOTO_NAV_InitMenuBox(void* navWin, void* container, void* activityNode, void* menuBoxRec);
// Opens the selected item of the menu-box variant's list through the record's table view.
void GOTO_MenuBoxOpenSelected(void* lbox);
void GOTO_ActObjHandler(void* tview, int event, void* node);
void GOTO_ActObjMenuHandler(void* navWin, int id, void* data);
void GOTO_ActObjMenuUpdate(void* navWin, void* menu);
