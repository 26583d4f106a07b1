// The Notes client library stand-in (libnnotes.so, the suite's "nNOTES.dll"): a Notes client
// started with a settings file, the user named by the ID file its settings point to, mail
// databases and "mail.box" in the Notes data directory, a router that delivers what is deposited
// in "mail.box" to the recipients' mail files, an address book ("names.nsf"), selection formulas
// as far as mail retrieval uses them, per-user unread lists and note-id tables. Handles are
// numbers checked against what is open, so a stale handle gives a status instead of a crash.
#pragma once

#include <cstdint>

extern "C" {

typedef uint16_t NtStatus;
typedef uint32_t NtHandle;      // databases, notes, lists, tables, formulas, collections, buffers
typedef uint32_t NtNoteId;

// Statuses the stand-in answers (the two top bits are flags; the package is status & 0x3F00).
enum : NtStatus {
    NT_NOT_STARTED = 0x0101,
    NT_FILE_NOT_FOUND = 0x0103,
    NT_FILE_WRITE = 0x0104,
    NT_NO_MEMORY = 0x0107,
    NT_BAD_HANDLE = 0x0108,
    NT_ITEM_NOT_FOUND = 0x0221,
    NT_NOTE_NOT_FOUND = 0x0222,
    NT_NO_UNREAD_LIST = 0x0224,
    NT_FORMULA_ERROR = 0x0501,
    NT_NAME_NOT_FOUND = 0x0402,
    NT_NO_SUCH_ATTACHMENT = 0x0230,
    NT_PASSWORD_REFUSED = 0x1908,
};

// Header items of a new message (NtAddHeaderText).
enum { NT_HEADER_FROM = 2, NT_HEADER_SUBJECT = 3 };

// Data types of summary values.
enum : uint16_t { NT_TYPE_TIME = 0x0400, NT_TYPE_TEXT = 0x0500, NT_TYPE_FILE = 0x0100 };

// A time stamp: date = year * 10000 + month * 100 + day, time = hour * 10000 + minute * 100 + second.
struct NtTimeDate {
    uint32_t date;
    uint32_t time;
};

struct NtLocalTime {
    int year, month, day, hour, minute, second;
};

// What NSFSearch hands its callback for each document: match flags (bit 0: the formula matched),
// the note id and the summary buffer: uint16 item count, then per item uint16 name length and
// uint16 value length, then per item the name bytes and the value bytes, each value beginning with
// its uint16 data type. All little-endian.
struct NtSearchMatch {
    NtNoteId noteId;
    uint16_t flags;
};
typedef NtStatus (*NtSearchCallback)(void* param, const NtSearchMatch* match, const unsigned char* summary,
                                     uint32_t summaryLength);

// ---- The client and its settings -------------------------------------------------------------
NtStatus NtStartWithSettings(const char* settingsPath);                                   // 12
NtStatus NotesTerm(void);                                                                 // 13
int NtGetSetting(const char* name, char* buffer, uint16_t size);                          // 416
NtStatus NtSetSetting(const char* name, const char* value);                               // 401
NtStatus OSPathNetConstruct(const char* port, const char* server, const char* file, char* out);  // 938 (256 bytes)
uint16_t NtStatusText(NtStatus status, char* buffer, uint16_t size);                      // 707
NtStatus NtUserName(char* buffer, uint16_t size);                                         // 1562
NtStatus OSMemFree(NtHandle handle);                                                      // 143

// ---- Databases, notes and items ----------------------------------------------------------------
NtStatus NtOpenMailDatabase(const char* netPath, NtHandle* db);                           // 3832
NtStatus NSFDbOpen(const char* netPath, NtHandle* db);                                    // 2005
NtStatus NSFDbClose(NtHandle db);                                                         // 2001
NtStatus NtCreateMessage(NtHandle db, NtHandle* note);                                    // 3811
NtStatus NtAddHeaderText(NtHandle note, uint16_t item, const char* text, uint16_t length);  // 3802
NtStatus NSFItemSetText(NtHandle note, const char* item, const char* text, uint16_t length);  // 2183
NtStatus NtBodyCreate(NtHandle* body);                                                    // 3810
NtStatus NtBodyAppendLine(NtHandle body, const char* text, uint16_t length);              // 3806
NtStatus NtBodyAddToMessage(NtHandle note, NtHandle body);                                // 3801 (frees the body)
NtStatus NtNameListAllocate(NtHandle* list);                                              // 2109
NtStatus NtNameListAdd(NtHandle list, const char* name, uint16_t length);                 // 2113
NtStatus NtAddSendTo(NtHandle note, NtHandle list);                                       // 3803
NtStatus NtAddRecipients(NtHandle note, NtHandle list);                                   // 3805
NtStatus NSFNoteAttachFile(NtHandle note, const char* item, const char* path, const char* name);  // 2072
NtStatus NSFNoteUpdate(NtHandle note, uint16_t flags);                                    // 2013
NtStatus NSFNoteClose(NtHandle note);                                                     // 2008
NtStatus NSFNoteOpen(NtHandle db, NtNoteId id, uint16_t flags, NtHandle* note);           // 2011
NtStatus NSFNoteDelete(NtHandle db, NtNoteId id, uint16_t flags);                         // 2010
// Nonzero unless the note has the item; for "$FILE" *blockId (when given) gets the block id of the
// first attached file, for NSFNoteExtractFile.
NtStatus NSFItemInfo(NtHandle note, const char* item, uint32_t* blockId = nullptr);        // 2062
uint16_t NSFItemGetText(NtHandle note, const char* item, char* buffer, uint16_t size);    // 2177
NtStatus NtBodyToFile(NtHandle note, const char* item, const char* path, uint16_t lineLength,
                      const char* delimiter, uint16_t convertTabs);                       // 3845
NtStatus NtFindAttachment(NtHandle note, uint16_t index, uint32_t* attachment);           // 3819
NtStatus NtExtractAttachment(NtHandle note, uint32_t attachment, const char* path);       // 3817
NtStatus NtTimeToLocal(const NtTimeDate* time, NtLocalTime* local);                       // 230

// ---- Documents of an attachment store --------------------------------------------------------
enum : uint16_t { NT_NOTE_ID = 1 };   // selector of NSFNoteGetInfo
// Starts the client without a settings file (the arguments are not used).
NtStatus NotesInitExtended(int argc, char** argv);                                        // 3
// A new empty document (no form) of the database; stored by NSFNoteUpdate.
NtStatus NSFNoteCreate(NtHandle db, NtHandle* note);                                      // 2007
// NT_NOTE_ID: the note id (NtNoteId) of a stored note, 0 before it is stored.
NtStatus NSFNoteGetInfo(NtHandle note, uint16_t selector, void* value);                   // 2009
// Writes the attached file of the block id to path (no decryption key is accepted).
NtStatus NSFNoteExtractFile(NtHandle note, uint32_t blockId, const char* path, const void* decryptionKey);  // 2069
// Bytes held by the database's attachments, and the bytes it may still take: its quota less
// what it holds (see NtStandInSetQuota), or the free disk space when it has no quota.
NtStatus NSFDbSpaceUsage(NtHandle db, uint64_t* allocated, uint64_t* freeBytes);           // 2030

// ---- Retrieval: formulas, search, folders, unread lists, note-id tables -----------------------
NtStatus NSFFormulaCompile(const char* text, uint16_t length, NtHandle* formula);         // 2040
NtStatus NSFSearch(NtHandle db, NtHandle formula, const char* view, uint16_t flags, uint16_t noteClass,
                   const NtTimeDate* since, NtSearchCallback callback, void* param);      // 2195
NtStatus NtFindFolder(NtHandle db, const char* name, NtNoteId* folder);                   // 2856
NtStatus NtOpenCollection(NtHandle db, NtNoteId folder, NtHandle* collection);            // 2801
NtStatus NtCloseCollection(NtHandle collection);                                          // 2802
NtStatus NtRefreshCollection(NtHandle collection);                                        // 2806
NtStatus NtGetUnreadList(NtHandle db, const char* user, uint16_t create, NtHandle* table);  // 2549
NtStatus NtUpdateUnreadList(NtHandle db, NtHandle table);                                 // 2256
NtStatus NtStoreUnreadList(NtHandle db, const char* user, NtHandle original, NtHandle changed);  // 2548
NtStatus NtIdTableCopy(NtHandle table, NtHandle* copy);                                   // 357
int NtIdTableHas(NtHandle table, NtNoteId id);                                            // 325
NtStatus NtIdTableDelete(NtHandle table, NtNoteId id);                                    // 322
int NtIdTableNext(NtHandle table, NtNoteId* id, int first);                               // 323
NtStatus NtIdTableDestroy(NtHandle table);                                                // 861

// ---- The address book --------------------------------------------------------------------------
// Looks names up in "names.nsf" of the server: every Person whose FullName or ShortName equals
// the name (letter case ignored) is a match. The buffer is read with NtLock and the calls below.
NtStatus NtNameLookup(const char* server, uint16_t flags, const char* nameSpace, const char* name,
                      const char* const* items, uint16_t itemCount, NtHandle* buffer);  // 2815
const void* NtLock(NtHandle buffer);                                                      // 182
const void* NtNameNext(const void* locked, const void* previous);                         // 2839 (one per name)
const void* NtMatchNext(const void* name, const void* previous);                          // 2840
uint16_t NtMatchText(const void* match, const char* item, uint16_t valueIndex, char* out, uint16_t size);  // 2842
NtStatus NtUnlock(NtHandle buffer);                                                       // 183

// ---- Control calls of the stand-in (tests and scenarios only) ---------------------------------
// Creates or replaces an ID file "<data>/ids/<file>" for a user name with a password (kept as a
// salted hash; an empty password asks for none).
int NtStandInCreateId(const char* idFile, const char* userName, const char* password);
// Adds a Person to "names.nsf" of the server (created when missing) and creates the mail file.
int NtStandInAddPerson(const char* server, const char* fullName, const char* shortName, const char* mailFile);
// Gives the database of the network path a quota of bytes (stored in the database). 1 on success.
int NtStandInSetQuota(const char* netPath, long long bytes);
// Makes the count-th next call of the named entry answer status.
void NtStandInInject(const char* call, NtStatus status, int count);
// The calls made since the last reset, one line each (never a password).
const char* NtStandInCallLog(void);
// Handles still open.
int NtStandInOpenHandles(void);
// Forgets injections and the call log.
void NtStandInReset(void);

}  // extern "C"
