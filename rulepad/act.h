// The rule page's action page and the destination window it opens: the page's record and fields,
// the destination field's entries, and the destination window with its host lookups.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

// ---- Action page -------------------------------------------------------------------------------
// The destination field's record: entries "value;code" of kinds 1 to 3, and the process ("id;8")
// and stage ("id;9") entries of up to 256 characters.
struct DestinationFieldRec {
    std::vector<std::string> entries;
    char process[257] = "";
    char stage[257] = "";
};

void ACT_InstallActionPage(void* panel);
void ACT_LoadVariablesMenu(void* window);
void ACT_NotifyActionFields(void* window, int event, void* data);
void ACT_UpdateActionButtons(void* window);
// 1 when the page holds no change or the change was stored; 0 when validation failed.
int ACT_AcceptActionPage(void* window);
void ACT_ResetDestinations(void* window);
// 1 when the action has not been numbered by the host yet.
int ACT_IsNewAction(WFTINODE action);
void ACT_SetActionFieldsEditable(void* window, int flag);
void ACT_SetTemplateButtonsEditable(void* window, int flag);

// Record accessors; the argument is the action page panel. A missing panel or record reads 0/null
// and setters do nothing.
WFTINODE ACT_GetAction(void* panel);
void ACT_SetAction(void* panel, WFTINODE action);
WFTINODE ACT_GetRule(void* panel);
void ACT_SetRule(void* panel, WFTINODE rule);
HlLstElt* ACT_GetActionElt(void* panel);
void ACT_SetActionElt(void* panel, HlLstElt* element);
int ACT_GetChanged(void* panel);
void ACT_SetChanged(void* panel, int changed);
int ACT_GetDestPlaced(void* panel);
void ACT_SetDestPlaced(void* panel, int placed);
void* ACT_GetVariablesMenu(void* panel);
void ACT_SetVariablesMenu(void* panel, void* menu);
// The destination field's record parts (argument: the destination field); null without a record.
std::vector<std::string>* ACT_GetDestEntries(void* field);
char* ACT_GetDestProcess(void* field);
char* ACT_GetDestStage(void* field);
// The action page panel of a Rules Definition window, and the window of any of its objects.
void* ACT_ActionPage(void* window);
void* ACT_ActionListBox(void* window);

// ---- Destination window ------------------------------------------------------------------------
// Runs the destination window on the action page's destination field: 1 when OK replaced the
// field's entries and text, 0 when cancelled.
int DEST_RunDestinationWin(void* field);

