// The action page's subject and text fields, their buttons and the windows they open: what the
// action page installs on its positions 10 and 11 (fields), 5 and 7 (subject and text window),
// 6 and 8 (save as template), and what the subject and text window and the stage and process
// windows offer their callers.
#pragma once

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

// Procedures of the subject and text fields and of their buttons.
int ACT_MessageFieldNfy(void* field, int event);
int ACT_MessageButtonNfy(void* button, int event);
int ACT_TemplateButtonNfy(void* button, int event);

// The record of a subject or text field: text flag, source indicator ("T" typed, "V" template,
// "W" work variable, empty: no text) and message id. Nothing happens without a record.
void ACT_SetMessageTextFlag(void* field, int flag);
void ACT_SetMessageSource(void* field, const char* source);
void ACT_SetMessageId(void* field, const char* id);
const char* ACT_GetMessageSource(void* field);
const char* ACT_GetMessageId(void* field);
// The status line and tip beside the field.
void ACT_UpdateMessageStatus(void* field);
// Writes the subject ("S") or text ("T") source into the shown action and its destinations.
void S_SetMessageSource(void* window, const char* which, const char* indicator, const char* id);
// Saves the subject ("S") or text ("V") field as a new message template; false (and said on the
// status line) when it was not saved.
bool S_SaveMessageTemplate(void* window, const char* which);
// The subject (10) or text (11) of the shown action in a PTR_New buffer of 1001 bytes.
char* RULE_GetActionMessage(void* window, int kind);

// The subject and text window on a field, opened by its button: 1 when a row was taken.
int SBTXT_Run(void* field, void* button);
// The stage window (kind 9) or process window (kind 8) on the destination field: 1 when OK
// stored a choice.
int DEST_RunStageProcessWin(void* field, int kind);
// Puts the chosen stage or process id into the caller's destination field.
void DEST_StoreStageOrProcess(void* window, const char* id);
