// The Simple MAPI calls, records, flags and status codes as the mail libraries use them, and the
// control calls through which tests drive the stand-in (status injection, call log, buffer count).
#pragma once

#include <cstdint>

extern "C" {

typedef uintptr_t LHANDLE;  // session and window handles: pointer-sized on this platform
typedef uint32_t MapiStatus;

struct MapiRecipDesc {
    uint32_t reserved;
    uint32_t recipClass;  // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
    char* name;
    char* address;
    uint32_t entryIdSize;
    void* entryId;
};

struct MapiFileDesc {
    uint32_t reserved;
    uint32_t flags;       // MAPI_OLE, MAPI_OLE_STATIC
    uint32_t position;    // 0xFFFFFFFF (-1): not placed in the text
    char* pathName;
    char* fileName;
    void* fileType;
};

struct MapiMessage {
    uint32_t reserved;
    char* subject;
    char* noteText;
    char* messageType;
    char* dateReceived;   // "YYYY/MM/DD HH:MM"
    char* conversationId;
    uint32_t flags;       // MAPI_UNREAD, ...
    MapiRecipDesc* originator;
    uint32_t recipCount;
    MapiRecipDesc* recips;
    uint32_t fileCount;
    MapiFileDesc* files;
};

enum : uint32_t {
    SUCCESS_SUCCESS = 0,
    MAPI_USER_ABORT = 1,
    MAPI_E_FAILURE = 2,
    MAPI_E_LOGIN_FAILURE = 3,
    MAPI_E_DISK_FULL = 4,
    MAPI_E_INSUFFICIENT_MEMORY = 5,
    MAPI_E_ACCESS_DENIED = 6,
    MAPI_E_TOO_MANY_SESSIONS = 8,
    MAPI_E_TOO_MANY_FILES = 9,
    MAPI_E_TOO_MANY_RECIPIENTS = 10,
    MAPI_E_ATTACHMENT_NOT_FOUND = 11,
    MAPI_E_ATTACHMENT_OPEN_FAILURE = 12,
    MAPI_E_ATTACHMENT_WRITE_FAILURE = 13,
    MAPI_E_UNKNOWN_RECIPIENT = 14,
    MAPI_E_BAD_RECIPTYPE = 15,
    MAPI_E_NO_MESSAGES = 16,
    MAPI_E_INVALID_MESSAGE = 17,
    MAPI_E_TEXT_TOO_LARGE = 18,
    MAPI_E_INVALID_SESSION = 19,
    MAPI_E_TYPE_NOT_SUPPORTED = 20,
    MAPI_E_AMBIGUOUS_RECIPIENT = 21,
    MAPI_E_MESSAGE_IN_USE = 22,
    MAPI_E_NETWORK_FAILURE = 23,
    MAPI_E_INVALID_EDITFIELDS = 24,
    MAPI_E_INVALID_RECIPS = 25,
    MAPI_E_NOT_SUPPORTED = 26,
};

enum : uint32_t {
    MAPI_ORIG = 0,
    MAPI_TO = 1,
    MAPI_CC = 2,
    MAPI_BCC = 3,
    MAPI_NEW_SESSION = 0x2,
    MAPI_ENVELOPE_ONLY = 0x40,
    MAPI_PEEK = 0x80,
    MAPI_GUARANTEE_FIFO = 0x100,
    MAPI_SUPPRESS_ATTACH = 0x800,
    MAPI_LONG_MSGID = 0x4000,
    MAPI_UNREAD = 0x1,
    MAPI_OLE = 0x1,
    MAPI_OLE_STATIC = 0x2,
};

// The twelve entry points, as function pointer types.
typedef MapiStatus (*MapiLogonFn)(LHANDLE ui, const char* profileName, const char* password, uint32_t flags,
                                  uint32_t reserved, LHANDLE* session);
typedef MapiStatus (*MapiLogoffFn)(LHANDLE session, LHANDLE ui, uint32_t flags, uint32_t reserved);
typedef MapiStatus (*MapiSendMailFn)(LHANDLE session, LHANDLE ui, MapiMessage* message, uint32_t flags,
                                     uint32_t reserved);
typedef MapiStatus (*MapiSendDocumentsFn)(LHANDLE ui, const char* delimiters, const char* paths,
                                          const char* fileNames, uint32_t reserved);
typedef MapiStatus (*MapiFindNextFn)(LHANDLE session, LHANDLE ui, const char* messageType, const char* seedId,
                                     uint32_t flags, uint32_t reserved, char* foundId);
typedef MapiStatus (*MapiReadMailFn)(LHANDLE session, LHANDLE ui, const char* messageId, uint32_t flags,
                                     uint32_t reserved, MapiMessage** message);
typedef MapiStatus (*MapiSaveMailFn)(LHANDLE session, LHANDLE ui, MapiMessage* message, uint32_t flags,
                                     uint32_t reserved, char* messageId);
typedef MapiStatus (*MapiDeleteMailFn)(LHANDLE session, LHANDLE ui, const char* messageId, uint32_t flags,
                                       uint32_t reserved);
typedef MapiStatus (*MapiFreeBufferFn)(void* buffer);
typedef MapiStatus (*MapiAddressFn)(LHANDLE session, LHANDLE ui, const char* caption, uint32_t editFields,
                                    const char* labels, uint32_t recipCount, MapiRecipDesc* recips, uint32_t flags,
                                    uint32_t reserved, uint32_t* newRecipCount, MapiRecipDesc** newRecips);
typedef MapiStatus (*MapiDetailsFn)(LHANDLE ui, LHANDLE session, MapiRecipDesc* recip, uint32_t flags,
                                    uint32_t reserved);
typedef MapiStatus (*MapiResolveNameFn)(LHANDLE session, LHANDLE ui, const char* name, uint32_t flags,
                                        uint32_t reserved, MapiRecipDesc** recip);

// The entry points as the stand-in exports them.
MapiStatus MAPILogon(LHANDLE ui, const char* profileName, const char* password, uint32_t flags, uint32_t reserved,
                     LHANDLE* session);
MapiStatus MAPILogoff(LHANDLE session, LHANDLE ui, uint32_t flags, uint32_t reserved);
MapiStatus MAPISendMail(LHANDLE session, LHANDLE ui, MapiMessage* message, uint32_t flags, uint32_t reserved);
MapiStatus MAPISendDocuments(LHANDLE ui, const char* delimiters, const char* paths, const char* fileNames,
                             uint32_t reserved);
MapiStatus MAPIFindNext(LHANDLE session, LHANDLE ui, const char* messageType, const char* seedId, uint32_t flags,
                        uint32_t reserved, char* foundId);
MapiStatus MAPIReadMail(LHANDLE session, LHANDLE ui, const char* messageId, uint32_t flags, uint32_t reserved,
                        MapiMessage** message);
MapiStatus MAPISaveMail(LHANDLE session, LHANDLE ui, MapiMessage* message, uint32_t flags, uint32_t reserved,
                        char* messageId);
MapiStatus MAPIDeleteMail(LHANDLE session, LHANDLE ui, const char* messageId, uint32_t flags, uint32_t reserved);
MapiStatus MAPIFreeBuffer(void* buffer);
MapiStatus MAPIAddress(LHANDLE session, LHANDLE ui, const char* caption, uint32_t editFields, const char* labels,
                       uint32_t recipCount, MapiRecipDesc* recips, uint32_t flags, uint32_t reserved,
                       uint32_t* newRecipCount, MapiRecipDesc** newRecips);
MapiStatus MAPIDetails(LHANDLE ui, LHANDLE session, MapiRecipDesc* recip, uint32_t flags, uint32_t reserved);
MapiStatus MAPIResolveName(LHANDLE session, LHANDLE ui, const char* name, uint32_t flags, uint32_t reserved,
                           MapiRecipDesc** recip);

// Longest message id the stand-in hands out, and the size of a found-id buffer.
enum { MAPI_LONG_MSGID_BUFFER = 514 };

// ---- Control calls of the stand-in (tests and scenarios only) ---------------------------------
// The store directory comes from HL_MAPI_STORE at each logon; attachments read out of messages
// are written below $TMPDIR (or /tmp).

// Makes the count-th next call (1: the very next) of the named entry point ("MAPISendMail")
// answer status without doing anything. Several injections may wait at once.
void MapiStandInInject(const char* entry, MapiStatus status, int count);
// Makes MAPILogon change the current directory to dir (null: leave it) before it answers.
void MapiStandInSetLogonDirectory(const char* dir);
// Date stamped on mail that MAPISendMail delivers ("YYYY/MM/DD HH:MM"; null: the local time).
void MapiStandInSetClock(const char* dateReceived);
// The calls made since the last reset, one line each: entry point, flags in hex, and the message
// id or name it was given (never a password).
const char* MapiStandInCallLog(void);
// Buffers handed out by MAPIReadMail and MAPIResolveName and not yet given back.
int MapiStandInOutstandingBuffers(void);
// Forgets injections, the call log, the logon directory, the clock and the buffers not given
// back (a test that keeps one on purpose leaves none to the next).
void MapiStandInReset(void);

}  // extern "C"
