// PSTVIM's records, its failure and warning reporters and the status mappings of its operations.
#pragma once

#include "platform/mail/vim32/vim.h"
#include "pst/pst.h"
#include "utilbox/elog.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace pstvim {

inline constexpr char kModule[] = "PstVIM";
inline constexpr char kSource[] = "pstvim";
inline constexpr size_t kDirectoryMax = 256;   // longest current directory used for a file path
inline constexpr size_t kSetSubjectLength = 93;
inline constexpr size_t kLongUserSubjectOffset = 262;
inline constexpr size_t kLongSenderOffset = 8;
inline constexpr uint32_t kAttachmentFlags = 55;
inline constexpr uint32_t kEnumerateFilter = 58;
inline constexpr uint32_t kListStep = 1024;
inline constexpr uint32_t kScanStep = 10;
inline constexpr uint32_t kItemNameSize = 13;

// Call numbers: the ordinals of the VIM calls and the lines of "PSTVIM.TXT".
enum CallNumber {
    kCallInitialize = 1,
    kCallQueryCapability = 2,
    kCallDefaultSessionInfo = 3,
    kCallOpenSession = 4,
    kCallPrepareRecipient = 5,
    kCallCloseSession = 6,
    kCallTerminate = 7,
    kCallStatusText = 8,
    kCallCreateMessage = 9,
    kCallSetHeader = 11,
    kCallSetRecipient = 12,
    kCallSetItem = 13,
    kCallSendMessage = 14,
    kCallCloseMessage = 15,
    kCallOpenContainer = 16,
    kCallEnumerateMessages = 17,
    kCallRemoveMessage = 19,
    kCallCloseContainer = 24,
    kCallOpenMessage = 25,
    kCallMarkAsRead = 26,
    kCallEnumerateItems = 29,
    kCallGetItem = 30,
};

// The standard code of a VIM status.
inline int StandardCode(VimStatus status) {
    return static_cast<int>(status & 0xFFFFu);
}

// Maps the standard code of a failed call by the operation's table; every other code gives 11.
int MapStatus(int code, std::initializer_list<std::pair<int, int>> table);

// Logs a failed VIM call (name, codes and texts), writes the reporter's record with the caller's
// chain and jumps to the nearest catch point; returns the status only when the chain has none.
int S_VimFailure(VimSession session, VimStatus status, int callNumber, ElogRecord* caller);
// The same with severity WARNING; always returns, with what writing the record gave (0 or 8).
int S_VimWarning(VimSession session, VimStatus status, int callNumber, ElogRecord* caller);
// Writes a record of its own with the caller's chain, without leaving the operation.
void S_WriteRecord(ElogRecord* caller, const char* function, int severity, int code, const char* text);

// One message, outgoing (CreateMessage) or received (retrieval).
struct PstVimMessage {
    std::optional<std::string> subject;   // outgoing: columns 10 on; received: the user subject
    std::optional<std::string> sender;
    std::optional<std::string> body;
    char worker[PST_WORKER_SIZE] = "";
    char workerName[PST_WORKER_NAME_SIZE] = "";
    char application[PST_APPLICATION_SIZE] = "";
    VimMessage vimMessage = nullptr;
    VimReference reference{};
    uint16_t unread = 0;
    uint16_t priority = 0;                 // outgoing: PST priority; received: VIM's value
    int32_t timeZone = 0;
    int32_t date = -1;
    int32_t time = -1;
    VimContainer container = nullptr;
    VimSession session = nullptr;
};

struct PstVimInbox {
    VimContainer container = nullptr;
    VimPosition position{};
    VimPosition previous{};                // the position before the last enumeration step
    VimReference lastExamined{};
    VimSession session = nullptr;
    bool endReached = false;
};

template <class T>
T* S_Deref(PstHandle* ref) {
    return ref ? static_cast<T*>(*ref) : nullptr;
}

// The file path of an attachment: the name itself when it holds a "\", else the current directory
// (".\" when it cannot be read within 256 characters), a "\" when missing, and the name.
std::string S_FilePath(const char* name);

// Frees a message record's texts and the record; no VIM call.
void S_DeleteRecord(PstVimMessage* message);

}  // namespace pstvim
