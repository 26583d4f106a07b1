// The desktop toolbar HlTbr (derived from the kit's "TBar"): one TBarButton per menu command the
// user put there, run through the window's toolbar action procedure and enabled with the menu
// items they stand for; toolbar files (".tba"); the customisation and button-attributes windows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

// ---- Buttons ------------------------------------------------------------------------------------
struct TBarButton {
    TBAR_ButInfo* info;       // the kit's record; textA and label are owned copies
    int16_t index;
    uint32_t actionType;
    uint16_t actionId;        // canonical command id
    char* nfyData;            // owned copy
    void* callback;
    uint32_t eventsMask;
    int32_t enabled;
    int16_t activeWin;
};

TBarButton* BBUT_Create();
void BBUT_Terminate(TBarButton* button);
void BBUT_SetActionType(TBarButton* button, uint32_t value);
uint32_t BBUT_GetActionType(const TBarButton* button);
void BBUT_SetActionId(TBarButton* button, uint16_t id);
uint16_t BBUT_GetActionId(const TBarButton* button);
void BBUT_SetButtonInfo(TBarButton* button, TBAR_ButInfo* info);
void BBUT_SetNfyData(TBarButton* button, const char* text);
const char* BBUT_GetNfyData(const TBarButton* button);
void BBUT_SetActiveWinFlag(TBarButton* button, int16_t flag);
int16_t BBUT_GetActiveWinFlag(const TBarButton* button);
void BBUT_SetCallbackProc(TBarButton* button, void* proc);
void* BBUT_GetCallbackProc(const TBarButton* button);
int BBUT_IsEnabled(void* toolbar, const TBarButton* button);
// Inside the toolbar code.
void BBUT_SetIndex(TBarButton* button, int16_t index);
int16_t BBUT_GetIndex(const TBarButton* button);
void BBUT_SetEnabledFlag(TBarButton* button, int32_t flag);
void BBUT_SetEventsMask(TBarButton* button, uint32_t mask);
uint32_t BBUT_GetEventsMask(const TBarButton* button);
// Kind copied, texts duplicated, pictures shared.
void BBUT_CopyButtonInfo(TBAR_ButInfo* to, const TBAR_ButInfo* from);
void BBUT_SetLabel(TBarButton* button, const char* label);
void BBUT_SetTextA(TBarButton* button, const char* text);
void BBUT_SetPictures(TBarButton* button, void* picture);
TBarButton* BBUT_Clone(const TBarButton* button);

// ---- Toolbar class --------------------------------------------------------------------------------
struct MenuIdMapEntry {
    uint16_t canonical;
    std::vector<uint16_t> alternatives;
};

struct HlTbrRec {
    RES_Part kit;
    int16_t placement;               // 0 left, 1 top, 3 bottom
    DynArray* buttons;               // of TBarButton*
    std::vector<MenuIdMapEntry>* menuMap;
    char* name;                      // "untitled.tba" until set
    char* filePath;                  // up to 256 characters; empty when new
    int16_t newButtonFlag;
    int16_t changed;
    int16_t* butRect;                // x, y, width, height
    int16_t nonScrollArea;
    int16_t bfMaxBut;
    int16_t dragOverIndex;
    int16_t rArrowIndex;
    int16_t height;
    DynArray* pictures;              // icons read from files for this toolbar's buttons (owned)
};

// The toolbar object's record.
inline HlTbrRec* AsHlTbr(void* toolbar) { return static_cast<HlTbrRec*>(toolbar); }

int HLTBR_RegisterClass();
CLASS_Rec* HLTBR_Class();
void* HLTBR_Create();
void* HLTBR_CreateAndInit(void* window, int placement, int height, int nonScrollArea, const int16_t* butRect);
int HLTBR_DefNfy(void* toolbar, int event);
void HLTBR_Show(void* toolbar, int flag);
void HLTBR_TBarCalcRect(void* toolbar, const VOBJ_Rect* container, int height, VOBJ_Rect* out);
TBarButton* HLTBR_CreateAndAddButton(void* toolbar);
TBarButton* HLTBR_CreateAndAddNthButton(void* toolbar, int index);
void HLTBR_AddButton(void* toolbar, TBarButton* button);
TBarButton* HLTBR_GetFocusButton(DynArray* buttons, int index);
void HLTBR_DeleteFocusButton(void* toolbar, TBarButton* button);
int HLTBR_DeleteNthButton(void* toolbar, int index);
int HLTBR_DeleteAllButtons(void* toolbar);
void HLTBR_Terminate(void* window, void* toolbar);
void HLTBR_ItemInTBar(void* toolbar);
void HLTBR_ItemOutTBar(void* toolbar);
void HLTBR_SetButtonInfo(void* toolbar, TBarButton* button);
TBAR_Info* HLTBR_GetTBarInfo(void* toolbar);
void HLTBR_SetPlacement(void* toolbar, int value);
int HLTBR_GetPlacement(void* toolbar);
void HLTBR_SetName(void* toolbar, const char* name);
const char* HLTBR_GetName(void* toolbar);
void HLTBR_SetButArray(void* toolbar, DynArray* buttons);
DynArray* HLTBR_GetButArray(void* toolbar);
void HLTBR_SetMenuArray(void* toolbar, std::vector<MenuIdMapEntry>* map);
void HLTBR_SetChanged(void* toolbar, int flag);
int HLTBR_IsChanged(void* toolbar);
void HLTBR_SetBButRect(void* toolbar, const int16_t* rect);
const int16_t* HLTBR_GetBButRect(void* toolbar);
void HLTBR_SetNonScrollArea(void* toolbar, int value);
int HLTBR_GetBFToolbarMaxBut(void* toolbar);
void HLTBR_SetBFToolbarMaxBut(void* toolbar, int value);
void HLTBR_SetRArrowButIndex(void* toolbar, int value);
int HLTBR_GetRArrowButIndex(void* toolbar);
const char* HLTBR_GetFilePath(void* toolbar);
void HLTBR_SetFilePath(void* toolbar, const char* path);
void HLTBR_Setup(void* window);
void HLTBR_StartCapture(void* mainWin);
void HLTBR_EndCapture(void* mainWin);
// A person's close of a window (its control menu's Close) while capturing goes as every close
// goes: a child window's own procedure asks and closes it; the main window asks the exit question,
// then the customisation window closes as its own close does (the toolbar's question, whose Cancel
// keeps both open), then the main window closes as it always does (its settings saved).
int HLTBR_CaptureClose(void* window, int event);
// During capture a press on one of the current toolbar's command buttons takes it off the toolbar
// (a separator stays); true when capture mode handled the press.
bool HLTBR_CaptureTakesButton(void* toolbar, int index);
// Drags of the type "Drag to Toolbar": one button goes with the drag (a toolbar that takes it on
// a drop owns it; an undelivered one is freed by the next drag or HLTBR_DropPendingButton). A
// drop's column names the button under the pointer, counted from 1 (0: none, the button goes last).
void HLTBR_BeginButtonDrag(void* source, TBarButton* button);
void HLTBR_DropPendingButton();
int HLTBR_DragNfy(void* toolbar, int event);
// A copy of button n, which leaves the toolbar (null when there is none).
TBarButton* HLTBR_DetachButton(void* toolbar, int index);
void HLTBR_LoadAndShow(void* window, const char* fileName);
// Each button's enabled state from the main window's menu bar (and its enabling table).
void HLTBR_RefreshEnabling(void* toolbar);
// Command ids through the toolbar's menu-id map, against the enabled items of the menu bar.
uint16_t HLTBR_ToCanonical(void* toolbar, uint16_t id);
uint16_t HLTBR_ToMenu(void* toolbar, uint16_t id);
// A click on button n as the toolbar's procedure handles it (left button).
void HLTBR_ClickButton(void* toolbar, int index);
// The menu-id map text "id=alt;alt" read into an entry; false when it is not one.
bool HLTBR_ParseMapEntry(const char* text, MenuIdMapEntry& entry);

// ---- Toolbar files ---------------------------------------------------------------------------------
// The file's text: four head lines and one line per button.
std::string TBAPI_Format(void* toolbar, const char* fileName, const char* windowTitle);
int TBAPI_SaveToFlatFile(FILE* file, void* toolbar);
int TBAPI_LoadFromFlatFile(FILE* file, void* window, void** toolbar);
// 1 no toolbar, unchanged or No; 2 Yes and saved; 3 Cancel or not saved.
int TBAPI_PromptAndSave(void* toolbar, const char* question);
void TBAPI_NewTBar(void* window);
void TBAPI_LoadTBar(void* window);
// Saving through the file dialog; 1 when saved.
int TBAPI_SaveWithDialog(void* toolbar);

// ---- Customisation windows -------------------------------------------------------------------------
struct TBarMenuEntry {
    int depth;
    std::string text;
    std::string path;
    uint16_t id;
    int hasId;
};
int TBARNB_GetMenuEntries(void* menuBar, std::vector<TBarMenuEntry>& entries);
void* TBARNB_WinLoadShow(void* mainWin);
int BATTRIB_WinLoadShow(void* window);
// The session of a customisation window: adding a command or a separator, Cancel (asks when the
// toolbar changed and puts back the buttons copied at opening) and closing (asks to save).
TBarButton* TBARNB_AddCommand(void* window, const TBarMenuEntry& entry);
TBarButton* TBARNB_AddSeparator(void* window);
// A press on a list entry: a new command button for the entry (a separator without one) starts a
// drag towards the toolbar; null for an entry that cannot become a button.
TBarButton* TBARNB_DragNew(void* window, const TBarMenuEntry* entry);
int TBARNB_Cancel(void* window);
// The caption typed for the selected row of the button list becomes that button's label.
void TBARNB_Apply(void* window);
int TBARNB_Close(void* window);
