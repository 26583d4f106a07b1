// PSTMAPI's records, its binding to Simple MAPI and its failure and warning reporters.
#pragma once

#include "platform/mail/mapi32/simplemapi.h"
#include "pst/pst.h"
#include "utilbox/elog.h"
#include "utilbox/hllst.h"

#include <memory>
#include <string>
#include <vector>

namespace pstmapi {

inline constexpr char kModule[] = "PstMAPI";
inline constexpr char kSource[] = "pstmapi";
inline constexpr size_t kPathMax = 268;     // longest attachment path built or read
inline constexpr size_t kDirectoryMax = 260; // longest current directory remembered around logon
inline constexpr size_t kMessageIdMax = 513;

// Call numbers: the lines of "PSTMAPI.TXT".
enum CallNumber {
    kCallAddress = 1,
    kCallDeleteMail = 2,
    kCallDetails = 3,
    kCallFindNext = 4,
    kCallFreeBuffer = 5,
    kCallLogoff = 6,
    kCallLogon = 7,
    kCallReadMail = 8,
    kCallResolveName = 9,
    kCallSaveMail = 10,
    kCallSendDocuments = 11,
    kCallSendMail = 12,
};

// Flags of the calls into Simple MAPI.
inline constexpr uint32_t kFindFlags = MAPI_GUARANTEE_FIFO | MAPI_LONG_MSGID;                        // 0x4100
inline constexpr uint32_t kEnvelopeFlags = MAPI_ENVELOPE_ONLY | MAPI_PEEK | MAPI_SUPPRESS_ATTACH;     // 0x8C0
inline constexpr uint32_t kBodyFlags = MAPI_PEEK | MAPI_SUPPRESS_ATTACH;                              // 0x880
inline constexpr uint32_t kAttachmentFlags = MAPI_PEEK;                                               // 0x80
inline constexpr uint32_t kMarkReadFlags = MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH;                 // 0x840

// The twelve entry points, bound by every Init.
struct MapiEntries {
    MapiLogonFn Logon = nullptr;
    MapiLogoffFn Logoff = nullptr;
    MapiSendMailFn SendMail = nullptr;
    MapiSendDocumentsFn SendDocuments = nullptr;
    MapiFindNextFn FindNext = nullptr;
    MapiReadMailFn ReadMail = nullptr;
    MapiSaveMailFn SaveMail = nullptr;
    MapiDeleteMailFn DeleteMail = nullptr;
    MapiFreeBufferFn FreeBuffer = nullptr;
    MapiAddressFn Address = nullptr;
    MapiDetailsFn Details = nullptr;
    MapiResolveNameFn ResolveName = nullptr;
};

// Loads "MAPI32.DLL" and binds all twelve entry points; false when any is missing.
bool S_LoadMapi();
// The entry points of the last successful binding.
MapiEntries Mapi();

// The text of a Simple MAPI status, copied into a 256-byte buffer.
void S_MapiErrorText(uint32_t status, char* text);
// Logs a failed MAPI call and jumps to the nearest catch point of the caller's chain.
int S_MapiFailure(uint32_t status, int callNumber, ElogRecord* caller);
// Logs a failed MAPI call whose failure does not matter to the result, and returns.
int S_MapiWarning(uint32_t status, int callNumber, ElogRecord* caller);

struct PstMapiSession {
    LHANDLE mapiSession = 0;
    std::string mailUserName;
};

// The descriptor of an outgoing message with the storage it points into.
struct OutgoingDescriptor {
    MapiMessage message{};
    MapiRecipDesc originator{};
    std::vector<MapiRecipDesc> recips;
    std::vector<MapiFileDesc> files;
    std::string subject;
};

// One message, outgoing (CreateMessage) or received (retrieval).
struct PstMessageListElement {
    char userSubject[PST_USER_SUBJECT_SIZE] = "";
    char sender[PST_SENDER_SIZE] = "";
    std::unique_ptr<char[]> body;             // outgoing only; received bodies are read on demand
    char worker[PST_WORKER_SIZE] = "";
    char workerName[PST_WORKER_NAME_SIZE] = "";
    char application[PST_APPLICATION_SIZE] = "";
    int priority = 0;
    HlLst* recipients = nullptr;               // allocated texts
    HlLst* attachments = nullptr;              // allocated full paths
    std::unique_ptr<OutgoingDescriptor> outgoing;
    MapiMessage* received = nullptr;           // MAPI's buffer, given back with MAPIFreeBuffer
    std::unique_ptr<char[]> messageId;         // received only
    int unread = 1;
    char dateReceived[17] = "";
    LHANDLE mapiSession = 0;
};

struct PstMapiInbox {
    LHANDLE mapiSession = 0;
    std::unique_ptr<char[]> position;          // MAPI_LONG_MSGID_BUFFER bytes; empty: before the first
};

// Creates a message record with its two lists; null when memory runs out.
PstMessageListElement* S_NewElement(LHANDLE mapiSession);
// Releases a message of either kind; a received descriptor goes back to MAPI.
void S_ReleaseElement(PstMessageListElement* element, ElogRecord* caller);
// Gives a message descriptor MAPI handed out back to MAPI; a failure is logged as a warning.
void S_FreeMessage(MapiMessage* descriptor, ElogRecord* caller);

}  // namespace pstmapi

namespace pstmapi {

// The record behind a handle reference; null when the reference or the handle is null.
template <class T>
T* S_Deref(PstHandle* ref) {
    return ref ? static_cast<T*>(*ref) : nullptr;
}

// The current directory, or false when it cannot be read or is longer than maxChars.
bool S_CurrentDirectory(std::string& out, size_t maxChars);

// A directory and a file name joined with "\" unless the directory already ends in one; false
// when the result would be longer than kPathMax (a cut path would name another file).
bool S_JoinWithBackslash(const std::string& dir, const char* name, std::string& out);

}  // namespace pstmapi
