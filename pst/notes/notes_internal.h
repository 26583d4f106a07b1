// PSTNOTES's records, its status mapping, its failure reporter and the helpers its operations
// share (opening the mail file, the trim of received texts).
#pragma once

#include "platform/notes/notesapi.h"
#include "pst/pst.h"
#include "utilbox/elog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pstnotes {

inline constexpr char kModule[] = "PSTNote";
inline constexpr char kSource[] = "pstnotes";
inline constexpr size_t kPathField = 257;       // the 258-character path fields, terminator included
inline constexpr size_t kDirectoryMax = 256;
inline constexpr int kNoHandle = 26;
inline constexpr int kNoAttachment = 7;

// Call numbers: the lines of "pstnotes.txt".
enum CallNumber {
    kCallAddHeader = 1, kCallSetImportance = 2, kCallCreateBody = 3, kCallAppendBody = 4, kCallAddBody = 5,
    kCallLookupName = 6, kCallAllocateList = 7, kCallAddRecipients = 8, kCallAddSendTo = 9, kCallAttachFile = 10,
    kCallOpenByNetPath = 11, kCallCreateMessage = 12, kCallNoteUpdate = 14, kCallOpenMailBox = 15,
    kCallFindInbox = 17, kCallOpenCollection = 18, kCallNoteOpen = 20, kCallBodyToFile = 21,
    kCallExtractAttachment = 22, kCallNoteDelete = 23, kCallCloseCollection = 24, kCallUserName = 25,
    kCallUnreadList = 26, kCallNoteClose = 28, kCallDestroyTable = 29, kCallFormulaCompile = 30, kCallSearch = 31,
};

struct PstNotesSession {
    int sendMode = 0;
    char mailPath[kPathField + 1] = "";
    char mailServer[kPathField + 1] = "";
    char password[kPathField + 1] = "";
    char mailUserName[262] = "";
};

// What an inbox shares with the messages it listed, so that marking one as read can lower the
// inbox's unread count while the inbox is open, and does nothing once it is closed.
struct InboxCounts {
    int unread = 0;
};

struct PstNotesInbox {
    NtHandle collection = 0;
    int position = 1;                      // the first entry of the folder
    NtHandle unreadCopy = 0;               // the unread list as it was at the last retrieval
    std::shared_ptr<InboxCounts> counts = std::make_shared<InboxCounts>();
    char mailPath[kPathField + 1] = "";
};

struct PstNotesMessage {
    std::vector<std::string> attachmentPaths;
    std::vector<std::string> attachmentNames;
    std::optional<std::string> recipients;  // names joined by ":,"
    int priority = 0;
    char sender[PST_SENDER_SIZE] = "";
    char worker[PST_WORKER_SIZE] = "";
    char workerName[PST_WORKER_NAME_SIZE] = "";
    char subject[104] = "";                 // the 103 columns and a terminator
    char body[PST_TEXT_SIZE] = "";
    char application[PST_APPLICATION_SIZE] = "";
    uint16_t unread = 0;
    std::optional<PstDateTime> date;
    NtNoteId noteId = 0;
    char mailPath[kPathField + 1] = "";
    int sendMode = 0;
    std::string mailServer;
    int attachmentCount = 0;
    std::weak_ptr<InboxCounts> inbox;       // received messages: the inbox that listed them
};

template <class T>
T* S_Deref(PstHandle* ref) {
    return ref ? static_cast<T*>(*ref) : nullptr;
}

// Notes status to interface status.
int PST_MapNotesStatus(NtStatus status);
// Logs a failed Notes call with its name from "pstnotes.txt" and Notes's text; returns status.
NtStatus PST_NotesFailure(NtStatus status, int callNumber, ElogRecord* caller);
// The mapped status of a failed call, after logging it; 0 for success.
int S_Check(NtStatus status, int callNumber, ElogRecord* caller);

// Writes a FAILURE record with the code and the given words and the caller's chain; returns code.
int S_ErrorRecord(ElogRecord* caller, const char* function, int code, const char* words);

// Opens the mail file at path (call 11): 0 with the handle, 26 when no handle came back, or the
// mapped status of the failure.
int S_OpenMailFile(const char* path, NtHandle& db, ElogRecord* rec);

// A database handle closed on every way out.
struct DbCloser {
    NtHandle db = 0;
    ~DbCloser() {
        if (db) NSFDbClose(db);
    }
};
struct NoteCloser {
    NtHandle note = 0;
    ~NoteCloser() {
        if (note) NSFNoteClose(note);
    }
};
struct MemFreer {
    NtHandle handle = 0;
    ~MemFreer() {
        if (handle) OSMemFree(handle);
    }
};

// Removes leading and trailing blanks in place; newlines are kept.
void S_TrimStr(char* text);

// The full path of a file: as given when it holds a "\", else the current directory, a "\" when
// it does not end in one, and the name (".\" and the name when the directory cannot be read).
std::string S_FullPath(const char* file);

// Frees a message record.
void S_DeleteMessage(PstNotesMessage* message);

}  // namespace pstnotes
