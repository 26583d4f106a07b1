// PSTVIM: the mail interface over VIM. The operations below are exported under their own names;
// the functions of slots 18, 19, 31, 33 and 34 are reachable through the table only.
#pragma once

#include "pst/pst.h"

extern "C" {

// Declares the mail operations that callers reach either by exported name or through the table
// filled here. A session comes first; from it a caller creates and sends messages, or opens an
// inbox and reads messages out of it. Operations take the address of a handle, which lets those
// that create or close an object update the caller's variable. They return a status, with results
// going through pointers.
int PST_InitFunctions(PstFunctionTable* table);

int PST_Init(PstHandle* session, const char* postOffice, const char* userId, const char* mailUserName,
             const char* password);
int PST_Terminate(PstHandle* session);
int PST_GetUserID(PstHandle* session, char* buffer);

int PST_CreateMessage(PstHandle* session, PstHandle* message);
int PST_SetSubject(PstHandle* message, const char* userSubject, const char* worker, const char* workerName,
                   const char* application);
int PST_SetSender(PstHandle* message, const char* sender);
int PST_SetPriority(PstHandle* message, int priority);
int PST_SetText(PstHandle* message, const char* text);
int PST_SetAttachment(PstHandle* message, const char* fileName);
int PST_AddRecipient(PstHandle* message, const char* recipient);
int PST_VerifyRecipient(PstHandle* session, const char* name, HlLst* list);
int PST_SendMessage(PstHandle* message);
int PST_FreeMessage(PstHandle* message);

// The inbox name is used only if VIM refuses to open the container without one.
int PST_OpenInbox(PstHandle* session, PstHandle* inbox, const char* inboxName);
// Starts again at the beginning of the container, whereas PST_GetNextMessage goes on from the
// inbox's stored position.
int PST_GetFirstMessage(PstHandle* inbox, PstHandle* message);
int PST_GetNextMessage(PstHandle* inbox, PstHandle* message);
// The inbox may be absent, in which case a container is opened for the count and closed again; an
// inbox that is given keeps its position.
int PST_NewMail(PstHandle* session, PstHandle* inbox, const char* inboxName, int* newMail, int* count);
int PST_CloseInbox(PstHandle* inbox);

int PST_GetSubject(PstHandle* message, char* buffer);
int PST_GetText(PstHandle* message, char* buffer);
int PST_GetSender(PstHandle* message, char* buffer);
int PST_GetPriority(PstHandle* message, int* priority);
int PST_GetReadStatus(PstHandle* message, int* unread);
int PST_GetDateTime(PstHandle* message, PstDateTime* dateTime);
int PST_GetNumAttachments(PstHandle* message, int* count);
int PST_GetAttachment(PstHandle* message, const char* destination, int index);
int PST_DeleteMessage(PstHandle* message);
int PST_SetMessageAsRead(PstHandle* message);

}  // extern "C"

namespace pstvim {

// The operations reachable through the table only.
int S_GetWorker(PstHandle* message, char* buffer);
int S_GetWorkerName(PstHandle* message, char* buffer);
// The list must already exist. An empty one makes reading start at the beginning, a filled one at
// the current position.
int S_GetHLMessages(PstHandle* inbox, HlLst** list);
int S_GetApplication(PstHandle* message, char* buffer);
int S_DestroyMsgListElement(PstHandle message);

}  // namespace pstvim
