// The mail interface shared by the mail libraries: the function table that PST_InitFunctions
// fills, the handle and date types, the status codes and the caller's buffer sizes. A caller
// loads one library, has it fill a PstFunctionTable and reaches the library only through it.
#pragma once

#include <cstdint>

#include "utilbox/hllst.h"

extern "C" {

// Session, inbox and message handles are opaque; operations take the address of the caller's
// handle variable (a handle reference), except PST_DestroyMsgListElement.
typedef void* PstHandle;

// Date and time of a received message; hour on the 12-hour clock, half 1 before noon, 2 from noon
// on, 0 when the library has no time of day.
struct PstDateTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int half;
};

// Status codes of the operations.
inline constexpr int PST_SUCCESS = 0;
inline constexpr int PST_NO_SESSION = 1;
inline constexpr int PST_NO_MEMORY = 2;
inline constexpr int PST_NO_MESSAGE = 4;
inline constexpr int PST_NO_DATE = 5;
inline constexpr int PST_NOT_WORKFLOW = 8;
inline constexpr int PST_BAD_ARGUMENT = 9;
inline constexpr int PST_BAD_USER = 10;
inline constexpr int PST_FAILURE = 11;
inline constexpr int PST_FILE_ERROR = 16;
inline constexpr int PST_NO_RECIPIENT = 17;
inline constexpr int PST_LOGON_REFUSED = 21;

// Sizes of the caller buffers the getters fill, terminator included.
enum {
    PST_USER_SUBJECT_SIZE = 45,
    PST_TEXT_SIZE = 2049,
    PST_SENDER_SIZE = 255,
    PST_WORKER_SIZE = 9,
    PST_WORKER_NAME_SIZE = 31,
    PST_APPLICATION_SIZE = 12,
    PST_USER_ID_SIZE = 129,
};

typedef int (*PstReservedFn)(void);
typedef int (*PstInitFn)(PstHandle* session, const char* postOffice, const char* userId, const char* mailUserName,
                         const char* password);
typedef int (*PstSessionFn)(PstHandle* session);
typedef int (*PstCreateMessageFn)(PstHandle* session, PstHandle* message);
typedef int (*PstSetSubjectFn)(PstHandle* message, const char* userSubject, const char* worker,
                               const char* workerName, const char* application);
typedef int (*PstMessageTextFn)(PstHandle* message, const char* text);
typedef int (*PstMessageIntFn)(PstHandle* message, int value);
typedef int (*PstMessageFn)(PstHandle* message);
typedef int (*PstOpenInboxFn)(PstHandle* session, PstHandle* inbox, const char* inboxName);
typedef int (*PstRetrieveFn)(PstHandle* inbox, PstHandle* message);
typedef int (*PstGetTextFn)(PstHandle* message, char* buffer);
typedef int (*PstGetIntFn)(PstHandle* message, int* value);
typedef int (*PstGetAttachmentFn)(PstHandle* message, const char* destination, int index);
typedef int (*PstInboxFn)(PstHandle* inbox);
typedef int (*PstNewMailFn)(PstHandle* session, PstHandle* inbox, const char* inboxName, int* newMail, int* count);
typedef int (*PstGetDateTimeFn)(PstHandle* message, PstDateTime* dateTime);
typedef int (*PstGetUserIdFn)(PstHandle* session, char* buffer);
typedef int (*PstGetHLMessagesFn)(PstHandle* inbox, HlLst** list);
typedef int (*PstVerifyRecipientFn)(PstHandle* session, const char* name, HlLst* list);
typedef int (*PstDestroyElementFn)(PstHandle message);

// 35 slots in this order; slots 0 and 1 are reserved.
struct PstFunctionTable {
    PstReservedFn reserved0;                      // 0
    PstReservedFn reserved1;                      // 1
    PstInitFn Init;                               // 2
    PstSessionFn Terminate;                       // 3
    PstCreateMessageFn CreateMessage;             // 4
    PstSetSubjectFn SetSubject;                   // 5
    PstMessageTextFn SetSender;                   // 6
    PstMessageIntFn SetPriority;                  // 7
    PstMessageTextFn SetText;                     // 8
    PstMessageTextFn SetAttachment;               // 9
    PstMessageTextFn AddRecipient;                // 10
    PstMessageFn SendMessage;                     // 11
    PstOpenInboxFn OpenInbox;                     // 12
    PstRetrieveFn GetFirstMessage;                // 13
    PstRetrieveFn GetNextMessage;                 // 14
    PstGetTextFn GetSubject;                      // 15
    PstGetTextFn GetText;                         // 16
    PstGetTextFn GetSender;                       // 17
    PstGetTextFn GetWorker;                       // 18
    PstGetTextFn GetWorkerName;                   // 19
    PstGetIntFn GetPriority;                      // 20
    PstGetAttachmentFn GetAttachment;             // 21
    PstGetIntFn GetNumAttachments;                // 22
    PstInboxFn CloseInbox;                        // 23
    PstMessageFn FreeMessage;                     // 24
    PstNewMailFn NewMail;                         // 25
    PstGetDateTimeFn GetDateTime;                 // 26
    PstGetIntFn GetReadStatus;                    // 27
    PstMessageFn DeleteMessage;                   // 28
    PstMessageFn SetMessageAsRead;                // 29
    PstGetUserIdFn GetUserID;                     // 30
    PstGetHLMessagesFn GetHLMessages;             // 31
    PstVerifyRecipientFn VerifyRecipient;         // 32
    PstGetTextFn GetApplication;                  // 33
    PstDestroyElementFn DestroyMsgListElement;    // 34
};

static_assert(sizeof(PstFunctionTable) == 35 * sizeof(void*), "one pointer per slot");

// Exported by every mail library: fills slots 2 to 34 and returns 0.
typedef int (*PstInitFunctionsFn)(PstFunctionTable* table);

}  // extern "C"
