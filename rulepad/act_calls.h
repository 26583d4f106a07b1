// What the rule page's lists and the subject and text fields ask of the action page beside the
// action list: its record (the action shown, its rule and list element, its changed mark), its
// fields and buttons.
#pragma once

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

// Record accessors; the argument is the action page panel. A missing panel or record reads 0/null
// and setters do nothing.
WFTINODE ACT_GetAction(void* panel);
void ACT_SetAction(void* panel, WFTINODE action);
WFTINODE ACT_GetRule(void* panel);
HlLstElt* ACT_GetActionElt(void* panel);
void ACT_SetActionElt(void* panel, HlLstElt* element);
int ACT_GetChanged(void* panel);
void ACT_SetChanged(void* panel, int changed);
void* ACT_GetVariablesMenu(void* panel);
// Sends an event to the page's kind box, priority box, destination field and (with its data) the
// subject and text fields.
void ACT_NotifyActionFields(void* window, int event, void* data);
void ACT_UpdateActionButtons(void* window);
// 1 when the page holds no change or the change was stored; 0 when validation failed.
int ACT_AcceptActionPage(void* window);
// 1 when the action has not been numbered by the host yet.
int ACT_IsNewAction(WFTINODE action);
// The destination field's stage entry and process entry: 256-character texts "<id>;9" and "<id>;8".
char* ACT_GetDestStage(void* field);
char* ACT_GetDestProcess(void* field);
